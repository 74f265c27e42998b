// The master's reply path: arbitrary bytes in arbitrary pieces reach the fake port and are
// read by the poll, as the reply to an outstanding read or write and while idle. Every
// accepted request must end in exactly one final outcome: the reply, or an error other
// than the acknowledge (5), which keeps the request open.
#include "FakeSerialPort.h"
#include "FuzzBytes.h"
#include "ManualTimers.h"
#include "Modbusm.h"
#include "PortNames.h"
#include "RtuFrame.h"

#include <QTimer>

namespace {

TManualTimers* Timers = nullptr;

class TRun {
public:
    explicit TRun(TFuzzBytes& in) : In(in) {
        MB.OnResponseReady = [this](QObject*) { Outcome(false, 0); };
        MB.OnError = [this](QObject*, const QString&) { Outcome(true, MB.FLastError); };
        MB.Connect();
        Timeout = MB.findChild<QTimer*>();
        FUZZ_CHECK(Timeout && MB.Connected());
    }

    void Step() {
        switch (In.Byte() % 7) {
        case 0:
            return Query(true);
        case 1:
            return Query(false);
        case 2:
            return Queue(false, false);
        case 3:
            return Queue(true, false);
        case 4:
            return Queue(true, true);
        case 5:
            return Poll();
        default:
            return Expire();
        }
    }

    // The line falls silent: what is queued is read, then an open request times out.
    void Finish() {
        while (!Port->Incoming.empty())
            Poll();
        Expire();
        FUZZ_CHECK(!Outstanding && !MB.FBusy);
    }

private:
    void Query(bool read) {
        MB.SlaveId = In.Byte();
        MB.Offset = In.Byte();
        MB.Quantity = 1 + In.Byte() % 16;
        MB.FunctionCode = read ? 3 : (In.Byte() % 2 ? 6 : 16);
        MB.FWriteData.assign(MB.Quantity * 2u, 0x5A);
        const bool wasOutstanding = Outstanding;
        QueryErrors = 0;
        InQuery = true;
        MB.Query();
        InQuery = false;
        if (wasOutstanding) // refused as busy; the open request is untouched
            FUZZ_CHECK(QueryErrors == 1 && MB.FLastError == ModbusError::MasterBusy);
        else
            Outstanding = QueryErrors == 0;
        Invariants();
    }

    // Queues one piece of the line: raw bytes, bytes with a CRC appended, or a frame
    // that starts as the reply to the request loaded (any function byte it names).
    void Queue(bool crc, bool replyHead) {
        TDataByte piece;
        if (replyHead) {
            piece.push_back(MB.SlaveId);
            const quint8 f = In.Byte();
            piece.push_back(f % 4 == 0 ? f : MB.FunctionCode | (f % 4 == 1 ? 0x80 : 0));
        }
        const auto [bytes, n] = In.Take(In.Byte() % 40);
        piece.insert(piece.end(), bytes, bytes + n);
        if (crc)
            AppendFrameCRC(piece);
        Port->Incoming.push_back(piece);
    }

    void Poll() {
        Timers->Fire(Timers->OtherTimer(Timeout));
        Invariants();
    }

    void Expire() {
        if (Timeout->isActive())
            Timers->Fire(Timeout->timerId());
        Invariants();
    }

    void Outcome(bool error, quint8 code) {
        if (InQuery) {
            FUZZ_CHECK(error);
            ++QueryErrors;
            return;
        }
        if (!Outstanding) { // bytes while idle can only be reported as an error
            FUZZ_CHECK(error);
            return;
        }
        if (error && code == ModbusError::Acknowledge)
            return;
        if (!error && MB.FunctionCode == 3)
            FUZZ_CHECK(MB.FReadData.size() == MB.Quantity * 2u);
        Outstanding = false;
    }

    // Between events the master is busy exactly while a request is open, and only then
    // does a time-out run.
    void Invariants() const {
        FUZZ_CHECK(MB.FBusy == Outstanding);
        FUZZ_CHECK(Timeout->isActive() == Outstanding);
    }

    TFuzzBytes& In;
    std::shared_ptr<TFakePortState> Port = std::make_shared<TFakePortState>();
    TModbusM MB{nullptr, std::make_unique<TFakeSerialPort>(Port)};
    QTimer* Timeout = nullptr;
    bool Outstanding = false;
    bool InQuery = false;
    int QueryErrors = 0;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Timers = new TManualTimers;
    QCoreApplication::setEventDispatcher(Timers);
    new QCoreApplication(*argc, *argv);
    SetPortPath(2, QStringLiteral("/fake/com2"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzBytes in(data, size);
    TRun run(in);
    while (!in.AtEnd())
        run.Step();
    run.Finish();
    return 0;
}
