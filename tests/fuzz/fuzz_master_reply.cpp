// The master's reply path: arbitrary bytes in arbitrary pieces reach the fake port and are
// read by the poll, as the reply to an outstanding read or write and while idle. Every
// accepted request must end in exactly one final outcome: the reply, or an error other
// than the acknowledge (5), which keeps the request open. Each input runs twice: on a port
// without a descriptor, written at once, and on one with a descriptor, where the request is
// written without blocking as the line makes room, taking part, nothing or failing.
#include "FakeSerialPort.h"
#include "FuzzLine.h"
#include "ManualTimers.h"
#include "Modbusm.h"
#include "PortNames.h"

#include <QSocketNotifier>
#include <QTimer>

#include <sys/eventfd.h>

namespace {

TManualTimers* Timers = nullptr;
int Descriptor = -1; // never readable: the manual dispatcher watches no descriptor

class TRun {
public:
    TRun(TFuzzBytes& in, bool nonBlocking) : In(in), NonBlocking(nonBlocking) {
        Port->ReadableFd = nonBlocking ? Descriptor : -1;
        MB.OnResponseReady = [this](QObject*) { Outcome(false, 0); };
        MB.OnError = [this](QObject*, const QString&) { Outcome(true, MB.FLastError); };
        QObject::connect(&MB, &TModbusM::FrameReceived, [this](const QByteArray& f, bool belongs) {
            if (belongs)
                Judged = TDataByte(f.begin(), f.end());
        });
        MB.Connect();
        // In the order the master makes them: the time-out, the wait for a second frame after
        // an echo, the stall limit and the retry for room.
        const QList<QTimer*> timers = MB.findChildren<QTimer*>(Qt::FindDirectChildrenOnly);
        FUZZ_CHECK(timers.size() >= 4 && MB.Connected());
        Timeout = timers[0];
        Stall = timers[2];
        for (QSocketNotifier* notifier : MB.findChildren<QSocketNotifier*>())
            if (notifier->type() == QSocketNotifier::Write)
                Writable = notifier;
        FUZZ_CHECK(!NonBlocking || Writable);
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

    // The line falls silent: what is queued is read, a write still under way stalls, then an
    // open request times out.
    void Finish() {
        while (!Port->Incoming.empty())
            Poll();
        if (Stall->isActive())
            Timers->Fire(Stall->timerId());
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
        if (NonBlocking)
            LineTakes(In.Byte());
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
        TDataByte head;
        if (replyHead) {
            const quint8 f = In.Byte();
            head = {MB.SlaveId, quint8(f % 4 == 0 ? f : MB.FunctionCode | (f % 4 == 1 ? 0x80 : 0))};
        }
        Port->Incoming.push_back(LinePiece(In, head, 40, crc));
    }

    // How the line takes the request: all of it, some bytes per write, up to a budget and
    // then nothing, no room in its queue for a while, or a failing write.
    void LineTakes(quint8 choice) {
        Port->WriteLimit = choice % 8 == 0 ? -1 : choice % 8;
        Port->WriteBudget = choice & 0x08 ? choice >> 4 : -1;
        Port->OutQueued = choice & 0x80 ? 0xFFFF : 0;
        Port->WriteFails = choice == 0xFF;
    }

    // Time passes for one of the master's timers other than the time-out, and the line may
    // have room again.
    void Poll() {
        Timers->Fire(Timers->OtherTimer(Timeout));
        if (NonBlocking) {
            Port->OutQueued = 0;
            Port->WriteBudget = -1;
            QEvent room(QEvent::SockAct);
            if (Writable->isEnabled())
                QCoreApplication::sendEvent(Writable, &room);
        }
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
        if (!error)
            CheckAccepted();
        Outstanding = false;
    }

    // An accepted frame answers the request asked: address, function, for a write the
    // register it starts at and, for a read, the byte count and the words that reach FReadData.
    void CheckAccepted() const {
        FUZZ_CHECK(FrameCRCValid(Judged) && Judged[0] == MB.SlaveId &&
                   Judged[1] == MB.FunctionCode);
        if (MB.FunctionCode != 3) {
            FUZZ_CHECK(Judged.size() >= 4 && (Judged[2] << 8 | Judged[3]) == MB.Offset);
            return;
        }
        const std::size_t bytes = MB.Quantity * 2u;
        FUZZ_CHECK(Judged.size() == bytes + 5 && Judged[2] == bytes);
        FUZZ_CHECK(MB.FReadData == TDataByte(Judged.begin() + 3, Judged.end() - 2));
    }

    // Between events the master is busy exactly while a request is open, and only then is
    // it being written (its stall limit runs) or awaiting its reply (its time-out runs).
    void Invariants() const {
        FUZZ_CHECK(MB.FBusy == Outstanding);
        FUZZ_CHECK((Timeout->isActive() || Stall->isActive()) == Outstanding);
        FUZZ_CHECK(!(Timeout->isActive() && Stall->isActive()));
    }

    TFuzzBytes& In;
    const bool NonBlocking;
    std::shared_ptr<TFakePortState> Port = std::make_shared<TFakePortState>();
    TModbusM MB{nullptr, std::make_unique<TFakeSerialPort>(Port)};
    QTimer* Timeout = nullptr;
    QTimer* Stall = nullptr;
    QSocketNotifier* Writable = nullptr;
    TDataByte Judged; // the last frame the master took as belonging to its request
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
    Descriptor = eventfd(0, EFD_CLOEXEC);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RunSteps<TRun>(data, size, false);
    return RunSteps<TRun>(data, size, true);
}
