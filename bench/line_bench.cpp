// The line view's cycle: 30 simulated instruments on one pseudo-terminal (orvik-sim in a
// process of its own), polled in turn by the line view, shown as the operator has it (the
// polling runs only while it is), through the main window's master,
// beside a libmodbus master reading the same windows from the same simulator, the two taking
// turns. Then the wait of an operator's "Читать" pressed while the line polls: from the press
// to its request going out.
//
//   line_bench [ROUNDS]     (10 by default, per turn; 3 turns each)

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
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

constexpr int kInstruments = 30;
constexpr int kTurns = 3;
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

struct TTurns {
    double OursExchanges = 0, OursMs = 0, TheirsExchanges = 0, TheirsMs = 0;
    int TheirsFailed = 0;
    std::vector<double> RoundMs;
};

// Our line for Rounds rounds, from the start of one round to the end of the last.
void OurTurn(TLineView& Line, int Rounds, TTurns& Turns) {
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
    RoundStart = Start;
    RunUntil([&] { return Ended == Rounds; });
    Turns.OursMs += NowMs(CLOCK_MONOTONIC) - Start;
    Turns.OursExchanges += Port->Exchanges() - Exchanges;
    QObject::disconnect(Counting);
    Line.Polling->Stop();
    RunUntil([&] { return !Line.Polling->Shared().Master->FBusy; });
}

// libmodbus in a thread of its own, the simulator answering in this one's event loop.
void TheirTurn(const QString& Path, int Rounds, TTurns& Turns) {
    std::atomic<bool> Done{false};
    double Ms = 0;
    int Failed = 0;
    std::thread Master([&] {
        modbus_t* Context = modbus_new_rtu(Path.toLocal8Bit().constData(), 19200, 'E', 8, 1);
        modbus_set_response_timeout(Context, 0, 500000);
        if (modbus_connect(Context) == 0) {
            const double Start = NowMs(CLOCK_MONOTONIC);
            uint16_t Words[16];
            for (int Round = 0; Round < Rounds; ++Round)
                for (int Address = 1; Address <= kInstruments; ++Address) {
                    const TDevKind& Kind = DevKind(KindOf(Address));
                    modbus_set_slave(Context, Address);
                    Failed += modbus_read_registers(Context, Kind.FReadStart, Kind.FReadCount,
                                                    Words) != Kind.FReadCount;
                }
            Ms = NowMs(CLOCK_MONOTONIC) - Start;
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
    const int Rounds = argc > 1 ? std::atoi(argv[1]) : 10;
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
    QProcess Sim;
    Sim.start(QStringLiteral(ORVIK_SIM), Arguments);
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
    RunUntil([&] { return !Form.MB->FBusy; });

    TTurns Turns;
    for (int Turn = 0; Turn < kTurns; ++Turn) {
        Line->Polling->Start();
        OurTurn(*Line, Rounds, Turns);
        TheirTurn(Link, Rounds, Turns);
    }
    const TWaits Waits = OperatorWaits(Form, *Line);

    double Load[3] = {};
    getloadavg(Load, 3);
    const double Ours = Turns.OursExchanges / Turns.OursMs * 1e3;
    const double Theirs = Turns.TheirsExchanges / Turns.TheirsMs * 1e3;
    const TSpread RoundMs = TSpread::Of(Turns.RoundMs);
    std::printf(
        "%d instruments of orvik-sim (kinds 0..5, 6 to 13 registers) on one pseudo-terminal, "
        "%d turns of %d rounds each, load average %.2f:\n\n",
        kInstruments, kTurns, Rounds, Load[0]);
    std::printf("  line view (through the window's master)  %8.1f exchanges/s\n", Ours);
    std::printf("  libmodbus master                         %8.1f exchanges/s, "
                "%d failed\n",
                Theirs, Turns.TheirsFailed);
    std::printf("  time per round of %d: p50 %.1f ms, p99 %.1f ms, max %.1f ms\n", kInstruments,
                RoundMs.P50, RoundMs.P99, RoundMs.Max);
    std::printf("  operator's \"Читать\" from press to its request going out, %d presses: "
                "p50 %.2f ms, max %.2f ms;\n  an exchange meanwhile p50 %.2f ms, max %.2f ms\n",
                kPresses, Waits.Wait.P50, Waits.Wait.Max, Waits.Exchange.P50, Waits.Exchange.Max);
    const double Ratio = Theirs > 0 ? Ours / Theirs : 0;
    std::printf("\nGoal: line view >= %.1f of libmodbus's rate: %.2f, %s\n", kRateGoal, Ratio,
                Ratio >= kRateGoal ? "met" : "NOT met");
    return 0;
}
