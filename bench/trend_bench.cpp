// Figures of the gas trend over a day of polling: 30 instruments read every 2 seconds, one
// in three flickering to a hex mark every other read and one in five silent 5 minutes in
// every 10. Readings are fed on a clock of their own, as fast as they are taken, with the
// window shown; every simulated hour prints the CPU per reading, the resident memory, the
// series on the chart and the time one drawing takes.
//
//   trend_bench [HOURS]   (default 26, past the day kept; run with QT_QPA_PLATFORM=offscreen)

#include "GasTrend.h"
#include "ProcessFigures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <optional>

namespace {

constexpr int kInstruments = 30;
constexpr int kPollSeconds = 2;

std::optional<double> Reading(int Address, int Poll) {
    if (Address % 3 == 0 && Poll % 2)
        return std::nullopt;
    if (Address % 5 == 0 && (Poll * kPollSeconds / 300) % 2)
        return std::nullopt;
    return 1.0 + 0.5 * std::sin(Poll / 100.0 + Address);
}

} // namespace

int main(int argc, char** argv) {
    QApplication App(argc, argv);
    const int Hours = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 26;
    QTemporaryDir Dir;
    const QString Png = Dir.filePath(QStringLiteral("trend.png"));
    TGasTrend Trend(nullptr);
    Trend.show();
    const QDateTime Start = QDateTime::currentDateTime().addSecs(-qint64(Hours) * 3600);
    const int PollsPerHour = 3600 / kPollSeconds;
    std::printf("hour  readings  CPU us/reading  RSS kB  points  series  drawing ms\n");
    int Poll = 0;
    for (int Hour = 1; Hour <= Hours; ++Hour) {
        const double Cpu = CpuMs();
        for (int End = Poll + PollsPerHour; Poll < End; ++Poll) {
            const QDateTime When = Start.addSecs(qint64(Poll) * kPollSeconds);
            for (int Address = 1; Address <= kInstruments; ++Address)
                Trend.AddReading(Address, QString::number(26000000 + Address), When,
                                 Reading(Address, Poll));
            if (Poll % 100 == 0)
                App.processEvents();
        }
        const double PerReading = (CpuMs() - Cpu) * 1000 / (PollsPerHour * kInstruments);
        QElapsedTimer Drawing;
        Drawing.start();
        Trend.SavePng(Png);
        int Points = 0;
        for (int Address = 1; Address <= kInstruments; ++Address)
            Points += Trend.PointCount(Address);
        std::printf("%4d  %8d  %14.2f  %6ld  %6d  %6d  %10lld\n", Hour, Poll * kInstruments,
                    PerReading, StatusKb("VmRSS:"), Points, Trend.SeriesCount(), Drawing.elapsed());
        std::fflush(stdout);
    }
    return 0;
}
