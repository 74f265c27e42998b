// Figures of the main window's reading modes against orvik-sim in its own process: CPU and
// peak memory while the window idles and while "Авто" polls, and how long "Стоп" takes to end a
// scan whose probe is still out, with the CPU used meanwhile.
//
//   reading_bench [POLL-SECONDS]   (default 60; run with QT_QPA_PLATFORM=offscreen)

#include "MForm.h"
#include "SimOnCom1.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int kStopRounds = 5;

long PeakRssKb() {
    rusage Usage;
    getrusage(RUSAGE_SELF, &Usage);
    return Usage.ru_maxrss;
}

// CPU over Seconds of the event loop, as a share of one core.
double CpuShare(int Seconds) {
    const double Cpu = CpuMs();
    QElapsedTimer Wall;
    Wall.start();
    RunEventLoopFor(Seconds * 1000);
    return 100.0 * (CpuMs() - Cpu) / Wall.elapsed();
}

void PollFor(TMForm& Form, int Seconds) {
    QTest::qWait(1000); // start-up settled
    const double Idle = CpuShare(Seconds);
    Form.BoxAuto->click();
    const double Polling = CpuShare(Seconds);
    Form.BoxAuto->click();
    if (!QTest::qWaitFor([&] { return !Form.FPending; }, 2000))
        std::fprintf(stderr, "reading_bench: the last poll did not end\n");
    std::printf("idle %d s: CPU %.3f %% of a core\n", Seconds, Idle);
    std::printf("polling %d s: %d reads (%d answered, %d failed), CPU %.3f %% of a core\n", Seconds,
                Form.FTxCount, Form.FRxCount, Form.FErrCount, Polling);
    std::printf("peak memory (max RSS) %ld kB\n", PeakRssKb());
}

// Starts a scan and presses "Стоп" just after the probe of address 2, which nothing answers,
// went out: the stop has to wait for that probe's time-out.
void StopRound(TMForm& Form, std::vector<double>& WallMs, std::vector<double>& Cpu) {
    Form.SBtFind->click();
    if (!QTest::qWaitFor([&] { return Form.FScanAddr == 2; }, 5000))
        std::fprintf(stderr, "reading_bench: the scan did not reach address 2\n");
    const double CpuBefore = CpuMs();
    QElapsedTimer Wall;
    Wall.start();
    Form.SBtFind->click();
    WallMs.push_back(Wall.nsecsElapsed() / 1e6);
    Cpu.push_back(CpuMs() - CpuBefore);
}

void Print(const char* Name, std::vector<double> Values) {
    std::sort(Values.begin(), Values.end());
    std::printf("  %s: min %.1f, median %.1f, max %.1f ms\n", Name, Values.front(),
                Values[Values.size() / 2], Values.back());
}

} // namespace

int main(int argc, char** argv) {
    QApplication App(argc, argv);
    const int Seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 60;

    QTemporaryDir Dir;
    QProcess Sim;
    if (!StartSimOnCom1(Sim, Dir, "reading_bench"))
        return 1;

    TMForm Form;
    Form.show();
    PollFor(Form, Seconds);

    std::vector<double> WallMs;
    std::vector<double> Cpu;
    for (int Round = 0; Round < kStopRounds; ++Round)
        StopRound(Form, WallMs, Cpu);
    std::printf("\"Стоп\" with a probe out (%d rounds, response time-out 500 ms):\n", kStopRounds);
    Print("until stopped", WallMs);
    Print("CPU meanwhile", Cpu);

    Sim.terminate();
    Sim.waitForFinished();
    return 0;
}
