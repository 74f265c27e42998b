#pragma once

#include "BusRequest.h"
#include "KindProbe.h"
#include "LineSweepPlan.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class TInstruments;
class TMasterLoan;
class TModbusM;
struct TLentMaster;
class TPortQueue;

// A write as the journal records it before it goes out: its target, why, and the word the
// instrument held before, where its words were read under the write's kind.
struct TBusWriteNote {
    quint64 Number = 0; // of the write in this process, to pair its record with its outcome
    TBusTarget Target;
    TBusPurpose Purpose = TBusPurpose::Operator;
    quint8 Register = 0;
    quint16 Value = 0;
    std::optional<quint16> Before;
    QString Serial;
    QString Reason; // why the engineer changes it; empty when none was asked or given
};

// The way to the bus for every front-end and procedure of the process: a request queue per
// port device, made at the first request for it, and the kind question of each instrument
// met, asked once for all the commands that wait on it. What the instruments answer is kept
// in the instruments' one record (TInstruments), keyed by port device and address.
class TBusService : public QObject {
    Q_OBJECT
public:
    explicit TBusService(TInstruments& Instruments, QObject* Parent = nullptr);
    ~TBusService() override;

    TInstruments& Instruments() { return FInstruments; }

    // Makes the master of a port device; the default opens the COM port that stands for it.
    using TMasterMaker = std::function<std::unique_ptr<TModbusM>(const QString& Device)>;
    void SetMasterMaker(TMasterMaker Maker) { FMaker = std::move(Maker); }
    // nullptr when no master can be made for Device.
    TPortQueue* Queue(const QString& Device);
    // A front-end's master, for the port it stands on; lent before the first request.
    void Lend(const TLentMaster& Lent);
    // Closes the port the bus left open on the lent master, unless its owner is using it, so
    // that the owner can take another port.
    void CloseLentPort();
    // Speed, parity and stop bits of one port; what its instruments said no longer holds.
    void SetLine(const QString& Device, const TLineSetting& Line);

    // The write-ahead journal: Before runs as the write's bytes are about to go out (false keeps
    // them off the line), After with its outcome.
    std::function<bool(const TBusWriteNote&)> JournalBefore;
    std::function<void(const TBusWriteNote&, const TBusOutcome&)> JournalAfter;

    // Runs Then once the instrument's kind has been asked (at once, by the event loop, when it
    // was): accepted, or the failure of the question, after which the kind stays untold and is
    // asked again at the next contact. Guess is the kind tried first.
    using TKindThen = std::function<void(const TBusOutcome&)>;
    void WithKind(const QString& Device, quint8 Address, int Guess, bool Urgent, TKindThen Then);

    // The next write's number.
    quint64 NextWrite() { return ++FWrites; }

    // Delivers an outcome that never reached a queue, by the event loop, as queues deliver theirs.
    void Deliver(TBusDone Done, const TBusOutcome& Outcome);

    // An accepted read of Count words from register First was kept in the instrument's record
    // under From's kind: by the bus, or by a front-end on its own master.
    void NoteRead(const TBusTarget& From, quint16 First, quint16 Count) {
        emit ReadKept(From, First, Count);
    }

signals:
    // A queue was made: observers of the line connect to it.
    void QueueMade(TPortQueue* Queue);
    void ReadKept(const TBusTarget& From, quint16 First, quint16 Count);

private:
    using TKey = std::pair<QString, quint8>;
    struct TAsking {
        explicit TAsking(const TKindProbe& First) : Probe(First) {}
        TKindProbe Probe;
        quint8 Window = 0;
        TDataByte Widest;
        bool Urgent = false;
        std::vector<TKindThen> Waiting;
    };
    void Ask(const TKey& Key);
    void Answered(const TKey& Key, const TBusOutcome& Outcome);
    void Settle(const TKey& Key, TAsking& Asking);

    TInstruments& FInstruments;
    TMasterMaker FMaker;
    std::unique_ptr<TMasterLoan> FLoan; // outlives the queues that borrow it
    std::map<QString, std::unique_ptr<TPortQueue>> FQueues;
    std::map<TKey, TAsking> FAsking;
    quint64 FWrites = 0;
};
