/*
 * Runs the bus's port queues and the kind question of each instrument. Queue makes one TPortQueue
 * per device at its first request, through the master maker, and hands it the lent-master loan as
 * it stands then. WithKind gathers the callers of one device and address in FAsking, and Ask
 * submits the reads of the common window that the probe picks. Answered feeds each reply back to
 * the probe until it settles, then Settle stores the kind and the last accepted words in
 * TInstruments. Every waiting caller runs once, and outcomes that never reach a queue go through
 * Deliver on the event loop.
 */
#include "BusService.h"

#include "DevKinds.h"
#include "Instruments.h"
#include "MasterLoan.h"
#include "ModbusErrors.h"
#include "Modbusm.h"
#include "PortEcho.h"
#include "PortNames.h"
#include "PortQueue.h"
#include "ValueTexts.h"

#include <QTimer>

namespace {

// The COM port that stands for Device now; none when no port does.
std::unique_ptr<TModbusM> ComPortMaster(const QString& Device) {
    // Device names a port number, and TComPortNumber counts from zero, so port 3 becomes index 2;
    // the echo list is checked with the number itself.
    const std::optional<int> Number = PortNumberOf(Device);
    if (!Number)
        return nullptr;
    auto Master = std::make_unique<TModbusM>();
    Master->SetComPort(TComPortNumber(*Number - 1));
    Master->SetLocalEcho(TComPortNumber(*Number - 1), EchoingPorts().contains(*Number));
    return Master;
}

} // namespace

TBusService::TBusService(TInstruments& Instruments, QObject* Parent)
    : QObject(Parent), FInstruments(Instruments), FMaker(ComPortMaster) {}

// Questions still out are dropped before their queues tell them the port is gone.
TBusService::~TBusService() {
    // Cleared first, so when a dying queue reports, Answered finds no entry and returns, and the
    // waiting callbacks are destroyed without running.
    FAsking.clear();
    FQueues.clear();
}

TPortQueue* TBusService::Queue(const QString& Device) {
    // A device keeps its queue for the service's life, so later calls return the same one.
    if (const auto It = FQueues.find(Device); It != FQueues.end())
        return It->second.get();
    std::unique_ptr<TModbusM> Master = FMaker(Device);
    // Nothing is stored when no master can be made, so the next request for the device tries the
    // maker again.
    if (!Master)
        return nullptr;
    // The queue gets the loan pointer as it is at this moment, so a queue made before Lend gets
    // nullptr.
    auto Made = std::make_unique<TPortQueue>(Device, std::move(Master), FLoan.get(), this);
    TPortQueue* Queue = Made.get();
    FQueues.emplace(Device, std::move(Made));
    // Emitted after the queue is stored, so an observer that calls Queue for the same device gets
    // this one back.
    emit QueueMade(Queue);
    return Queue;
}

// The queue of the port the owner stands on looks again each time the owner's exchange ends.
void TBusService::Lend(const TLentMaster& Lent) {
    FLoan = std::make_unique<TMasterLoan>(Lent);
    // The device is read when Idle fires, not at lending, so the kick goes to whatever port the
    // owner stands on then, and only if a queue exists for it.
    connect(Lent.Master, &TModbusM::Idle, this, [this] {
        if (const auto It = FQueues.find(FLoan->Lent().Device()); It != FQueues.end())
            It->second->Kick();
    });
}

void TBusService::CloseLentPort() {
    if (FLoan)
        FLoan->CloseIfFree();
}

void TBusService::SetLine(const QString& Device, const TLineSetting& Line) {
    // Queue makes the port's queue if there is none yet, so a setting for a port not yet used
    // still reaches its master.
    if (TPortQueue* Port = Queue(Device))
        Port->SetLine(Line);
    // Runs even when no master could be made.
    FInstruments.ForgetLine(Device);
}

void TBusService::Deliver(TBusDone Done, const TBusOutcome& Outcome) {
    // The zero-delay timer runs Done after the caller returns, never inside it, as queues do;
    // because the timer is tied to this, the call is dropped if the service is destroyed first.
    QTimer::singleShot(0, this, [Done = std::move(Done), Outcome] { Done(Outcome); });
}

void TBusService::WithKind(const QString& Device, quint8 Address, int Guess, bool Urgent,
                           TKindThen Then) {
    const TInstrument* Known = FInstruments.Find(Device, Address);
    // Already asked: Then still runs through the event loop, with an empty, accepted outcome.
    if (Known && Known->KindAsked)
        return Deliver(std::move(Then), {});
    const TKey Key{Device, Address};
    // One probe per device and address, so a later caller joins the question already under way and
    // its Guess is ignored; a Guess of -1 starts from kStartDevKind.
    auto [It, Fresh] = FAsking.try_emplace(Key, TKindProbe(Guess < 0 ? kStartDevKind : Guess));
    // Urgency only rises: once any caller is urgent, every later window of this question is asked
    // urgently.
    It->second.Urgent = It->second.Urgent || Urgent;
    It->second.Waiting.push_back(std::move(Then));
    // Only the caller that made the entry starts asking; the others just wait.
    if (Fresh)
        Ask(Key);
}

void TBusService::Ask(const TKey& Key) {
    TAsking& Asking = FAsking.at(Key);
    // The window is kept so that Answered can tell the probe which window the reply was for.
    Asking.Window = Asking.Probe.NextWindow();
    const TBusRequest Request =
        CommonRead(Key.first, Key.second, Asking.Window, TBusPurpose::KindQuestion, Asking.Urgent);
    TPortQueue* Port = Queue(Key.first);
    // With no master, the failure still comes back through Answered by the event loop, carrying
    // the code a closed port gives.
    if (!Port) {
        TBusOutcome Closed;
        Closed.Code = ModbusError::PortClosed;
        return Deliver([this, Key](const TBusOutcome& Outcome) { Answered(Key, Outcome); }, Closed);
    }
    Port->Submit(Request, [this, Key](const TBusOutcome& Outcome) { Answered(Key, Outcome); });
}

// Exception 2 says the window is past the instrument's registers; any other failure leaves the
// kind untold, and fails every command waiting on it with that failure.
void TBusService::Answered(const TKey& Key, const TBusOutcome& Outcome) {
    const auto Found = FAsking.find(Key);
    if (Found == FAsking.end())
        return;
    TAsking& Asking = Found->second;
    // Told means the reply was accepted, or it reached the line and answered illegal address;
    // timeouts, refusals and other codes leave the kind untold.
    const bool Told =
        Outcome.Accepted() || (Outcome.Sent() && Outcome.Code == ModbusError::IllegalAddress);
    // Only an accepted reply replaces Widest, so it holds the words of the last accepted window.
    if (Outcome.Accepted())
        Asking.Widest = Outcome.Data;
    if (Told)
        Asking.Probe.Answered(Asking.Window, Outcome.Accepted());
    // Not settled yet: the next window is asked, and the entry stays with its callers still
    // waiting.
    if (Told && !Asking.Probe.Settled())
        return Ask(Key);
    // The entry is moved out and erased before any callback runs, so a callback that calls
    // WithKind for the same key starts a fresh question instead of joining this finished one.
    TAsking Ended = std::move(Asking);
    FAsking.erase(Found);
    if (Told)
        Settle(Key, Ended);
    else if (Outcome.Code == ModbusError::Timeout)
        FInstruments.Forget(Key.first, Key.second);
    // On success the waiting callers get an empty, accepted outcome; otherwise they get the
    // question's own failure.
    const TBusOutcome Result = Told ? TBusOutcome{} : Outcome;
    for (TKindThen& Then : Ended.Waiting)
        Then(Result);
}

// The widest reply holds the words of a kind whose window it covers.
void TBusService::Settle(const TKey& Key, TAsking& Asking) {
    TInstrument& Instrument = FInstruments.At(Key.first, Key.second);
    Instrument.KindAsked = true;
    Instrument.Kind = Asking.Probe.Kind();
    Instrument.LastReply = QDateTime::currentDateTimeUtc();
    // Words are stored only when a kind was told and Widest holds two bytes for every register of
    // that kind's window; for example, a kind that reads 10 registers needs 20 bytes.
    if (Instrument.Kind && Asking.Widest.size() >= 2u * DevKind(*Instrument.Kind).FReadCount) {
        // The owner is set before the store, so that the image belongs to this address and kind.
        Instrument.Image.SetOwner(Key.second, *Instrument.Kind);
        Instrument.Image.StoreReply(kFirstRegister, Asking.Widest.data(),
                                    qsizetype(Asking.Widest.size()));
        Instrument.Serial = SerialText(*Instrument.Kind, Instrument.Image);
        // Reported like any accepted read, so that observers of ReadKept learn of these words too;
        // the count in registers is the byte count over two.
        NoteRead({Key.first, Key.second, *Instrument.Kind}, kFirstRegister,
                 quint16(Asking.Widest.size() / 2));
    }
}
