// Figures of the field records during a long poll against orvik-sim in its own process: the
// window polls with "Авто" while the traffic monitor and the gas trend are open and the
// readings log is on. Prints the CPU per read and the resident memory at start and end.
//
//   records_bench [POLL-MINUTES]   (default 1; run with QT_QPA_PLATFORM=offscreen)

#include "FormRecords.h"
#include "GasTrend.h"
#include "MForm.h"
#include "MenuBar.h"
#include "ReadingsLog.h"
#include "SimOnCom1.h"
#include "TrafficModel.h"
#include "TrafficMonitor.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    QApplication App(argc, argv);
    const int Minutes = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1;

    QTemporaryDir Dir;
    QProcess Sim;
    if (!StartSimOnCom1(Sim, Dir, "records_bench"))
        return 1;

    TMForm Form;
    auto* Records = new TFormRecords(&Form, Dir.filePath(QStringLiteral("records.sqlite")));
    Form.show();
    Records->Menu->ActTraffic->trigger();
    Records->Menu->ActTrend->trigger();
    QString Error;
    const QString LogPath = Dir.filePath(QStringLiteral("readings.csv"));
    if (!Records->Log->Start(LogPath, &Error)) {
        std::fprintf(stderr, "records_bench: %s\n", qPrintable(Error));
        return 1;
    }
    RunEventLoopFor(1000); // start-up settled

    const long RssStart = StatusKb("VmRSS:");
    const double CpuStart = CpuMs();
    QElapsedTimer Wall;
    Wall.start();
    Form.BoxAuto->click();
    for (int Minute = 1; Minute <= Minutes; ++Minute) {
        RunEventLoopFor(60 * 1000);
        std::printf("minute %d: %d reads, RSS %ld kB, monitor rows %d\n", Minute, Form.FRxCount,
                    StatusKb("VmRSS:"), Records->Monitor->Model()->rowCount());
        std::fflush(stdout);
    }
    Form.BoxAuto->click();
    const double Cpu = CpuMs() - CpuStart;
    const double WallMs = Wall.elapsed();
    if (!QTest::qWaitFor([&] { return !Form.FPending; }, 2000))
        std::fprintf(stderr, "records_bench: the last poll did not end\n");

    const int Reads = Form.FRxCount;
    std::printf("polled %d min with the monitor and the trend open and the log on\n", Minutes);
    std::printf("reads: %d sent, %d answered, %d failed\n", Form.FTxCount, Reads, Form.FErrCount);
    std::printf("CPU: %.1f ms in all, %.2f ms per read, %.3f %% of a core\n", Cpu,
                Reads ? Cpu / Reads : 0.0, WallMs > 0 ? 100.0 * Cpu / WallMs : 0.0);
    std::printf("RSS: %ld kB at start, %ld kB at end\n", RssStart, StatusKb("VmRSS:"));
    std::printf("monitor rows %d, trend points %d, log %lld bytes\n",
                Records->Monitor->Model()->rowCount(), Records->Trend->PointCount(1),
                QFileInfo(LogPath).size());

    Sim.terminate();
    Sim.waitForFinished();
    return 0;
}
