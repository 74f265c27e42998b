// The line view's cycle: 30 simulated instruments on one pseudo-terminal (orvik-sim in a
// process of its own), polled in turn by the line view, shown as the operator has it (the
// polling runs only while it is), through the main window's master,
// beside a libmodbus master reading the same windows from the same simulator, the two taking
// turns. Then the wait of an operator's "Читать" pressed while the line polls: from the press
// to its request going out.
//
//   line_bench [ROUNDS]     (100 by default, per turn; 11 turns each)

#include "BenchFigures.h"
#include "DevKinds.h"
#include "LineModel.h"
#include "LinePolling.h"
#include "LinePort.h"
#include "LineView.h"
#include "MForm.h"
#include "Modbusm.h"
#include "MsgBox.h"
#include "PortNames.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <modbus/modbus.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

constexpr int kInstruments = 30;
// Several short turns, each side's turn beside the other's, so that a stall of the shared
// machine weighs on one pair of turns rather than on one side.
constexpr int kTurns = 11;
constexpr int kPresses = 60;
constexpr int kWindowAddress = 31; // the window's own instrument, not in the line's list
constexpr int kPressEveryMs = 37;
constexpr double kRateGoal = 0.9;

int KindOf(int Address) {
    return Address % kDevKindCount;
}

// Runs the event loop until Done, looking every millisecond.
void RunUntil(const std::function<bool()>& Done) {
    QEventLoop Loop;
    QTimer Watch;
    QObject::connect(&Watch, &QTimer::timeout, &Loop, [&] {
        if (Done())
            Loop.quit();
    });
    Watch.start(1);
    Loop.exec();
}

// orvik-sim out of this process's event loop: a QProcess would add its pipes and its watch on
// the child to every poll of the loop the line view's master runs in, which the libmodbus
// master in its thread has not.
struct TDetachedSim {
    qint64 Pid = 0;

    bool Start(const QStringList& Arguments) {
        QProcess Sim;
        Sim.setProgram(QStringLiteral(ORVIK_SIM));
        Sim.setArguments(Arguments);
        Sim.setStandardOutputFile(QProcess::nullDevice());
        Sim.setStandardErrorFile(QProcess::nullDevice());
        return Sim.startDetached(&Pid);
    }
    ~TDetachedSim() {
        if (Pid > 0)
            ::kill(pid_t(Pid), SIGTERM);
    }
};

struct TTurns {
    double OursExchanges = 0, OursMs = 0, TheirsExchanges = 0, TheirsMs = 0;
    int TheirsFailed = 0;
    std::vector<double> RoundMs;
    std::vector<double> Ratios; // ours to theirs, turn by turn
    // CPU of the master's thread an exchange, in microseconds, turn by turn
    std::vector<double> OursCpuUs, TheirsCpuUs;

    double Ours() const { return OursExchanges / OursMs * 1e3; }
    double Theirs() const { return TheirsExchanges / TheirsMs * 1e3; }
};

// Our line for Rounds rounds, from the start of one round to the end of the last.
void OurTurn(TMForm& Form, TLineView& Line, int Rounds, TTurns& Turns) {
    TLinePort* Port = Line.Polling->Port(Line.Model->Rows()[0].Device);
    int Ended = 0;
    double RoundStart = NowMs(CLOCK_MONOTONIC);
    const QMetaObject::Connection Counting = QObject::connect(Port, &TLinePort::RoundEnded, [&] {
        const double Now = NowMs(CLOCK_MONOTONIC);
        Turns.RoundMs.push_back(Now - RoundStart);
        RoundStart = Now;
        ++Ended;
    });
    // Counted from a round's start.
    RunUntil([&] { return Ended == 1; });
    Ended = 0;
    Turns.RoundMs.pop_back();
    const int Exchanges = Port->Exchanges();
    const double Start = NowMs(CLOCK_MONOTONIC);
    const double Cpu = NowMs(CLOCK_THREAD_CPUTIME_ID);
    RoundStart = Start;
    RunUntil([&] { return Ended == Rounds; });
    Turns.OursMs += NowMs(CLOCK_MONOTONIC) - Start;
    Turns.OursExchanges += Port->Exchanges() - Exchanges;
    Turns.OursCpuUs.push_back((NowMs(CLOCK_THREAD_CPUTIME_ID) - Cpu) * 1e3 /
                              (Port->Exchanges() - Exchanges));
    QObject::disconnect(Counting);
    Line.Polling->Stop();
    // The port is let go once the queue has stood empty a while: libmodbus's turn needs it.
    RunUntil([&] { return !Form.MB->FBusy && !Form.MB->Connected(); });
}

// libmodbus in a thread of its own, while this one's event loop waits as in our turn.
void TheirTurn(const QString& Path, int Rounds, TTurns& Turns) {
    std::atomic<bool> Done{false};
    double Ms = 0;
    double CpuMs = 0;
    int Failed = 0;
    std::thread Master([&] {
        modbus_t* Context = modbus_new_rtu(Path.toLocal8Bit().constData(), 19200, 'E', 8, 1);
        modbus_set_response_timeout(Context, 0, 500000);
        if (modbus_connect(Context) == 0) {
            const double Start = NowMs(CLOCK_MONOTONIC);
            const double Cpu = NowMs(CLOCK_THREAD_CPUTIME_ID);
            uint16_t Words[16];
            for (int Round = 0; Round < Rounds; ++Round)
                for (int Address = 1; Address <= kInstruments; ++Address) {
                    const TDevKind& Kind = DevKind(KindOf(Address));
                    modbus_set_slave(Context, Address);
                    Failed += modbus_read_registers(Context, Kind.FReadStart, Kind.FReadCount,
                                                    Words) != Kind.FReadCount;
                }
            Ms = NowMs(CLOCK_MONOTONIC) - Start;
            CpuMs = NowMs(CLOCK_THREAD_CPUTIME_ID) - Cpu;
            modbus_close(Context);
        } else {
            Failed = Rounds * kInstruments;
        }
        modbus_free(Context);
        Done = true;
    });
    RunUntil([&] { return Done.load(); });
    Master.join();
    Turns.TheirsMs += Ms;
    Turns.TheirsExchanges += Rounds * kInstruments;
    Turns.TheirsFailed += Failed;
    Turns.TheirsCpuUs.push_back(CpuMs * 1e3 / (Rounds * kInstruments));
}

struct TWaits {
    TSpread Wait;     // from the press to the request going out
    TSpread Exchange; // from a request going out to its outcome, every exchange meanwhile
};

// Presses "Читать" every kPressEveryMs while the line polls.
TWaits OperatorWaits(TMForm& Form, TLineView& Line) {
    std::vector<double> Waits;
    std::vector<double> Exchanges;
    double Sent = 0;
    QObject::connect(Form.MB, &TModbusM::FrameSent, [&] { Sent = NowMs(CLOCK_MONOTONIC); });
    QObject::connect(Form.MB, &TModbusM::Outcome,
                     [&] { Exchanges.push_back(NowMs(CLOCK_MONOTONIC) - Sent); });
    double Pressed = 0;
    QObject::connect(Form.MB, &TModbusM::FrameSent, [&](const QByteArray& Frame) {
        if (Pressed > 0 && quint8(Frame[0]) == kWindowAddress) {
            Waits.push_back(NowMs(CLOCK_MONOTONIC) - Pressed);
            Pressed = 0;
        }
    });
    Line.Polling->Start();
    QTimer Press;
    QObject::connect(&Press, &QTimer::timeout, [&] {
        if (Pressed > 0 || !Form.Settled())
            return;
        Pressed = NowMs(CLOCK_MONOTONIC);
        Form.SBtReadClick(Form.SBtRead);
    });
    Press.start(kPressEveryMs);
    RunUntil([&] { return int(Waits.size()) >= kPresses; });
    Press.stop();
    Line.Polling->Stop();
    return {TSpread::Of(Waits), TSpread::Of(Exchanges)};
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    const int Rounds = argc > 1 ? std::atoi(argv[1]) : 100;
    if (Rounds <= 0) {
        std::fprintf(stderr, "usage: line_bench [ROUNDS]\n");
        return 2;
    }
    MsgBox::Hook = [](const TMsgBoxRequest& Box) {
        std::fprintf(stderr, "line_bench: %s %s\n", qPrintable(Box.Text), qPrintable(Box.Details));
    };
    QTemporaryDir Dir;
    const QString Link = Dir.filePath(QStringLiteral("bus"));
    QStringList Arguments{QStringLiteral("--link"), Link, QStringLiteral("--device"),
                          QStringLiteral("%1:%2").arg(kWindowAddress).arg(kStartDevKind)};
    for (int Address = 1; Address <= kInstruments; ++Address)
        Arguments << QStringLiteral("--device")
                  << QStringLiteral("%1:%2").arg(Address).arg(KindOf(Address));
    TDetachedSim Sim;
    if (!Sim.Start(Arguments)) {
        std::fprintf(stderr, "line_bench: orvik-sim did not start\n");
        return 1;
    }
    const double Started = NowMs(CLOCK_MONOTONIC);
    RunUntil([&] { return QFileInfo::exists(Link) || NowMs(CLOCK_MONOTONIC) - Started > 5000; });
    if (!QFileInfo::exists(Link)) {
        std::fprintf(stderr, "line_bench: orvik-sim did not come up\n");
        return 1;
    }
    SetPortPath(1, Link);
    TMForm Form;
    Form.CBAddr->setEditText(QString::number(kWindowAddress));
    auto* Line = new TLineView(&Form);
    for (int Address = 1; Address <= kInstruments; ++Address)
        Line->AddInstrument(1, QString::number(Address));
    Form.show();
    // The first round asks each instrument its kind; the turns read windows only.
    Line->show();
    RunUntil([&] {
        for (const TLineRow& Row : Line->Model->Rows())
            if (!Row.Last)
                return false;
        return true;
    });
    Line->Polling->Stop();
    // The port is let go once the queue has stood empty a while: libmodbus's turn needs it.
    RunUntil([&] { return !Form.MB->FBusy && !Form.MB->Connected(); });

    TTurns Turns;
    for (int Turn = 0; Turn < kTurns; ++Turn) {
        TTurns Pair;
        Line->Polling->Start();
        OurTurn(Form, *Line, Rounds, Pair);
        TheirTurn(Link, Rounds, Pair);
        Turns.OursExchanges += Pair.OursExchanges;
        Turns.OursMs += Pair.OursMs;
        Turns.TheirsExchanges += Pair.TheirsExchanges;
        Turns.TheirsMs += Pair.TheirsMs;
        Turns.TheirsFailed += Pair.TheirsFailed;
        Turns.RoundMs.insert(Turns.RoundMs.end(), Pair.RoundMs.begin(), Pair.RoundMs.end());
        Turns.OursCpuUs.push_back(Pair.OursCpuUs[0]);
        Turns.TheirsCpuUs.push_back(Pair.TheirsCpuUs[0]);
        Turns.Ratios.push_back(Pair.Theirs() > 0 ? Pair.Ours() / Pair.Theirs() : 0);
    }
    const TWaits Waits = OperatorWaits(Form, *Line);

    double Load[3] = {};
    getloadavg(Load, 3);
    const double Ours = Turns.Ours();
    const double Theirs = Turns.Theirs();
    const TSpread RoundMs = TSpread::Of(Turns.RoundMs);
    std::printf(
        "%d instruments of orvik-sim (kinds 0..5, 6 to 13 registers) on one pseudo-terminal, "
        "%d turns of %d rounds each, load average %.2f:\n\n",
        kInstruments, kTurns, Rounds, Load[0]);
    std::printf("  line view (through the window's master)  %8.1f exchanges/s\n", Ours);
    std::printf("  libmodbus master                         %8.1f exchanges/s, "
                "%d failed\n",
                Theirs, Turns.TheirsFailed);
    std::printf(
        "  CPU of the master's thread an exchange (median of the turns): line view %.1f us, "
        "libmodbus %.1f us\n",
        TSpread::Of(Turns.OursCpuUs).P50, TSpread::Of(Turns.TheirsCpuUs).P50);
    std::printf("  time per round of %d: p50 %.1f ms, p99 %.1f ms, max %.1f ms\n", kInstruments,
                RoundMs.P50, RoundMs.P99, RoundMs.Max);
    std::printf("  operator's \"Читать\" from press to its request going out, %d presses: "
                "p50 %.2f ms, max %.2f ms;\n  an exchange meanwhile p50 %.2f ms, max %.2f ms\n",
                kPresses, Waits.Wait.P50, Waits.Wait.Max, Waits.Exchange.P50, Waits.Exchange.Max);
    const TSpread Ratios = TSpread::Of(Turns.Ratios);
    std::printf("  ratio of the two turn by turn: median %.2f, all turns %.2f\n", Ratios.P50,
                Theirs > 0 ? Ours / Theirs : 0);
    std::printf("\nGoal: line view >= %.1f of libmodbus's rate (median of the turns): %.2f, %s\n",
                kRateGoal, Ratios.P50, Ratios.P50 >= kRateGoal ? "met" : "NOT met");
    return 0;
}
