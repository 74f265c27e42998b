/*
 * Drives two Modbus RTU masters in turn against one slave and times each exchange. Run sets the
 * pattern and the figures, opens both ports when they stay open, then runs a nested event loop.
 * The single-shot pump calls Turn, which starts one master's exchange, and each exchange ends in
 * EndTurn, which rearms the pump. Our master's outcome comes later through its callbacks, while
 * the libmodbus read blocks until done, so only one exchange is ever out and FSentAt can be
 * shared.
 */
#include "InterleavedExchanges.h"

#include "BenchFigures.h"
#include "LibmodbusSlave.h"
#include "PortNames.h"

#include <QEventLoop>

namespace {

constexpr TComPortNumber kOurPort = pnCOM1;
constexpr int kFirstRegister = 1;
constexpr int kRegisters = 13;
constexpr int kTimeoutMs = 500;

} // namespace

// Pairs each accepted reply with the slave's stamp at the same request index on this master's
// line; an index past the recorded stamps is dropped, so the result can be shorter than Handled.
std::vector<double> TMasterFigures::LastByteMs(const std::vector<double>& RepliedAt) const {
    std::vector<double> Ms;
    for (const auto& [Request, At] : Handled)
        if (Request < RepliedAt.size())
            Ms.push_back(At - RepliedAt[Request]);
    return Ms;
}

TInterleavedExchanges::TInterleavedExchanges(const QString& OurPath, const QString& TheirPath)
    : FTheir(modbus_new_rtu(TheirPath.toLocal8Bit().constData(), 19200, 'E', 8, 1)) {
    SetPortPath(kOurPort + 1, OurPath);
    FOur.SetComPort(kOurPort);
    FOur.SetComPortBaudRate(br19200);
    FOur.SetComPortParity(ptEVEN);
    FOur.SetFTimeout(kTimeoutMs);
    FOur.SlaveId = TLibmodbusSlave::kSlaveId;
    FOur.FunctionCode = 3;
    FOur.Offset = kFirstRegister;
    FOur.Quantity = kRegisters;
    // Both outcomes of our query lead to OurOutcome and so to EndTurn; the run moves on only
    // through them.
    FOur.OnResponseReady = [this](QObject*) { OurOutcome(true); };
    FOur.OnError = [this](QObject*, const QString&) { OurOutcome(false); };
    modbus_set_slave(FTheir, TLibmodbusSlave::kSlaveId);
    // The same 500 ms wait as our master's, given as 0 s and 500000 µs.
    modbus_set_response_timeout(FTheir, 0, kTimeoutMs * 1000);
    FPump.setSingleShot(true);
    FPump.setTimerType(Qt::PreciseTimer);
    QObject::connect(&FPump, &QTimer::timeout, [this] { Turn(); });
}

TInterleavedExchanges::~TInterleavedExchanges() {
    modbus_free(FTheir);
}

bool TInterleavedExchanges::Run(TPortPattern Pattern, int Count, TMasterFigures& Ours,
                                TMasterFigures& Theirs) {
    FPattern = Pattern;
    FCount = Count;
    FTurn = 0;
    FOurs = &Ours;
    FTheirs = &Theirs;
    const bool KeptOpen = Pattern == TPortPattern::KeptOpen;
    if (KeptOpen && !FOur.Connect())
        return false;
    if (KeptOpen && modbus_connect(FTheir) != 0) {
        FOur.Disconnect();
        return false;
    }
    // Runs until Turn has played 2 * Count turns and quits it; the zero-delay start makes the
    // first turn come from the loop like every later one.
    QEventLoop Loop;
    FLoop = &Loop;
    FPump.start(0);
    Loop.exec();
    FLoop = nullptr;
    if (KeptOpen) {
        FOur.Disconnect();
        modbus_close(FTheir);
    }
    return true;
}

// Books the CPU of the turn that ended, then starts the next one.
void TInterleavedExchanges::Turn() {
    // The booked span covers the exchange and the pause before this call, measured over the whole
    // process.
    if (FActive)
        FActive->CpuMs += NowMs(CLOCK_PROCESS_CPUTIME_ID) - FTurnCpu;
    FActive = nullptr;
    if (FTurn == 2 * FCount) {
        FLoop->quit();
        return;
    }
    FTurnCpu = NowMs(CLOCK_PROCESS_CPUTIME_ID);
    const int Round = FTurn / 2;
    // Who goes first alternates by round: turns 0 and 1 are ours then theirs, turns 2 and 3 theirs
    // then ours, turns 4 and 5 ours again.
    if (FTurn % 2 == Round % 2)
        OurExchange();
    else
        TheirExchange();
}

void TInterleavedExchanges::OurExchange() {
    FActive = FOurs;
    if (FPattern == TPortPattern::OpenPerExchange && !FOur.Connect()) {
        ++FOurs->Failed;
        EndTurn();
        return;
    }
    // Counted across runs, like the slave's stamps, which keep growing on the line.
    FOurRequest = FOurRequests++;
    FSentAt = NowMs(CLOCK_MONOTONIC);
    FOur.Query();
}

// The reply's handler, as the main window's: the port is closed in it.
void TInterleavedExchanges::OurOutcome(bool Accepted) {
    if (Accepted)
        Book(*FOurs, FOurRequest);
    else
        ++FOurs->Failed;
    if (FPattern == TPortPattern::OpenPerExchange)
        FOur.Disconnect();
    EndTurn();
}

void TInterleavedExchanges::TheirExchange() {
    FActive = FTheirs;
    const bool OpenPerExchange = FPattern == TPortPattern::OpenPerExchange;
    if (OpenPerExchange && modbus_connect(FTheir) != 0) {
        ++FTheirs->Failed;
        EndTurn();
        return;
    }
    uint16_t Registers[kRegisters];
    const std::size_t Request = FTheirRequests++;
    FSentAt = NowMs(CLOCK_MONOTONIC);
    // A full read returns 13, the count asked; anything else, a timeout included, is a failure.
    if (modbus_read_registers(FTheir, kFirstRegister, kRegisters, Registers) == kRegisters)
        Book(*FTheirs, Request);
    else
        ++FTheirs->Failed;
    if (OpenPerExchange)
        modbus_close(FTheir);
    EndTurn();
}

void TInterleavedExchanges::Book(TMasterFigures& Figures, std::size_t Request) {
    const double Now = NowMs(CLOCK_MONOTONIC);
    Figures.ReplyMs.push_back(Now - FSentAt);
    Figures.Handled.emplace_back(Request, Now);
}

// The next turn comes from the event loop, after a pause of 0..9 ms that shifts each request
// against our master's safety poll.
void TInterleavedExchanges::EndTurn() {
    ++FTurn;
    // Turn n waits n * 7 % 10 ms: turns 1 to 4 wait 7, 4, 1 and 8 ms, and every ten turns cover 0
    // to 9 once.
    FPump.start(FTurn * 7 % 10);
}
