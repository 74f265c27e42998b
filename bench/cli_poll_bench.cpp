// orvik-cli's poll beside mbpoll: one MB4 of orvik-sim (a process of its own) on a
// pseudo-terminal, each program reading its window of 13 registers every 50 ms, TURNS turns of
// POLLS polls each. Each poll is timed when the program prints it. Prints
// each side's polls a second (from its first poll printed to its last), their ratio (the goal:
// at least 0.95 of mbpoll's), and orvik-cli's time from its start to its first poll printed,
// which holds its start-up, the kind question and the first read (the goal: under 50 ms).
//
//   cli_poll_bench [POLLS [TURNS]]     (200 and 5 by default: 1,000 polls each)

#include "BenchFigures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <vector>

namespace {

constexpr int kIntervalMs = 50;
constexpr double kRateGoal = 0.95;
constexpr double kStartGoalMs = 50;

// One turn of a program: when it printed each poll, and when it was started.
struct TTurn {
    double StartedMs = 0;
    std::vector<double> PollsMs;
    double Rate() const {
        if (PollsMs.size() < 2)
            return 0;
        return (PollsMs.size() - 1) * 1000.0 / (PollsMs.back() - PollsMs.front());
    }
};

// Runs Program until it has printed Polls lines holding Mark (one a poll), then stops it.
TTurn RunTurn(const QString& Program, const QStringList& Args, const QByteArray& Mark, int Polls) {
    TTurn Turn;
    QProcess Run;
    Run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Turn.StartedMs = NowMs(CLOCK_MONOTONIC);
    Run.start(Program, Args);
    QElapsedTimer Limit;
    Limit.start();
    while (int(Turn.PollsMs.size()) < Polls && Limit.elapsed() < Polls * kIntervalMs * 4 + 10000) {
        if (!Run.waitForReadyRead(100) && Run.state() == QProcess::NotRunning)
            break;
        while (Run.canReadLine())
            if (Run.readLine().contains(Mark))
                Turn.PollsMs.push_back(NowMs(CLOCK_MONOTONIC));
    }
    // orvik-cli ends by itself after its count, letting the line go; mbpoll is stopped.
    if (!Run.waitForFinished(2000)) {
        Run.terminate();
        Run.waitForFinished(5000);
    }
    return Turn;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication App(argc, argv);
    const int Polls = argc > 1 ? QByteArray(argv[1]).toInt() : 200;
    const int Turns = argc > 2 ? QByteArray(argv[2]).toInt() : 5;
    QTemporaryDir Data;
    qputenv("XDG_DATA_HOME", Data.path().toLocal8Bit());
    const QString Line = Data.filePath(QStringLiteral("tty"));
    QProcess Sim;
    Sim.start(QStringLiteral(ORVIK_SIM), {"--device", "1:3", "--frozen", "--link", Line});
    if (!Sim.waitForReadyRead(5000)) {
        std::fprintf(stderr, "orvik-sim did not start\n");
        return 1;
    }
    const QStringList CliArgs = {"poll",        "1",
                                 "--count",     QString::number(Polls),
                                 "--interval",  QString::number(kIntervalMs / 1000.0),
                                 "--csv",       "--kind",
                                 "MB4",         "--port",
                                 "COM1=" + Line};
    const QStringList MbpollArgs = {
        "-m", "rtu", "-a", "1", "-b", "19200", "-P", "even",
        "-t", "4",   "-r", "2", "-c", "13",    "-l", QString::number(kIntervalMs),
        "-o", "0.5", Line};
    // mbpoll in one run, after orvik-cli's turns: once stopped during an exchange, mbpoll's
    // settings are refused on that terminal at its next start ("Invalid argument").
    std::vector<double> CliRates, MbpollRates, StartMs;
    for (int Turn = 0; Turn < Turns; ++Turn) {
        const TTurn Ours = RunTurn(QStringLiteral(ORVIK_CLI), CliArgs, "Сер. номер", Polls);
        if (Ours.PollsMs.size() < 2) {
            std::fprintf(stderr, "turn %d: orvik-cli printed no polls\n", Turn + 1);
            return 1;
        }
        CliRates.push_back(Ours.Rate());
        StartMs.push_back(Ours.PollsMs.front() - Ours.StartedMs);
    }
    // mbpoll's last register, once a poll.
    // Its output line by line (stdbuf), as a pipe would otherwise hold it in blocks.
    const TTurn Theirs = RunTurn(QStringLiteral("stdbuf"),
                                 QStringList{"-oL", "mbpoll"} + MbpollArgs, "[14]:", Polls * Turns);
    if (Theirs.PollsMs.size() < 2) {
        std::fprintf(stderr, "mbpoll printed no polls\n");
        return 1;
    }
    MbpollRates.push_back(Theirs.Rate());
    Sim.terminate();
    Sim.waitForFinished(5000);
    const double Ratio = TSpread::Of(CliRates).P50 / MbpollRates.front();
    const TSpread Start = TSpread::Of(StartMs);
    std::printf("one simulated MB4, a read of 13 registers every %d ms, %d turns of %d polls "
                "each side:\n\n",
                kIntervalMs, Turns, Polls);
    std::printf("  orvik-cli poll   %.2f polls/s (median of the turns)\n",
                TSpread::Of(CliRates).P50);
    std::printf("  mbpoll           %.2f polls/s (one run of them all)\n", MbpollRates.front());
    std::printf("  ratio of the medians: %.3f\n", Ratio);
    std::printf("  orvik-cli from its start to its first poll printed: median %.1f ms, "
                "largest %.1f ms\n\n",
                Start.P50, Start.Max);
    std::printf("Goal: rate >= %.2f of mbpoll's: %.3f, %s\n", kRateGoal, Ratio,
                Ratio >= kRateGoal ? "met" : "NOT met");
    std::printf("Goal: start to first poll < %.0f ms: %.1f ms, %s\n", kStartGoalMs, Start.P50,
                Start.P50 < kStartGoalMs ? "met" : "NOT met");
    return 0;
}
