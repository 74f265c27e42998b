#include "PortQueue.h"

#include "MasterLoan.h"
#include "ModbusErrors.h"
#include "Modbusm.h"

#include <utility>
#include <vector>

namespace {

constexpr quint8 kBytesPerRegister = 2;
// How long a port stays open with nothing to send: the line's next poll is on its way.
constexpr int kLingerMs = 100;
// How soon a lent master that its owner uses is looked at again.
constexpr int kLoanRetryMs = 2;
// A poll takes the lent master only when the owner's own tick is not due before the poll's
// time-out, with room for a coarse timer firing early.
constexpr int kTimerSlackMs = 150;

// Every kind answers a read of its first register: enough for a port to show whether it echoes.
TBusRequest EchoProbeFor(const TBusRequest& Write) {
    TBusRequest Probe;
    Probe.Target = {Write.Target.Device, Write.Target.Address, -1};
    Probe.Purpose = TBusPurpose::Probe;
    Probe.Function = kBusRead;
    Probe.Register = 1;
    Probe.Quantity = 1;
    Probe.TimeoutMs = Write.TimeoutMs;
    return Probe;
}

} // namespace

TPortQueue::TPortQueue(const QString& Device, std::unique_ptr<TModbusM> Master, TMasterLoan* Loan,
                       QObject* Parent)
    : QObject(Parent), FDevice(Device), FMaster(std::move(Master)), FLoan(Loan) {
    FMaster->setParent(nullptr);
    FMaster->OnResponseReady = [this](QObject*) { Ended(true); };
    FMaster->OnError = [this](QObject*, const QString&) { Ended(false); };
    // The next exchange starts as soon as the master takes it, saving a turn of the event loop.
    connect(FMaster.get(), &TModbusM::Idle, this, [this] { FInQuery ? Kick() : RunNext(); });
    FKick.setSingleShot(true);
    FKick.setInterval(0);
    connect(&FKick, &QTimer::timeout, this, &TPortQueue::RunNext);
    FLinger.setSingleShot(true);
    FLinger.setInterval(kLingerMs);
    connect(&FLinger, &QTimer::timeout, this, &TPortQueue::CloseUnused);
    FExpiry.setSingleShot(true);
    connect(&FExpiry, &QTimer::timeout, this, &TPortQueue::ExpireOverdue);
    FRetry.setSingleShot(true);
    FRetry.setInterval(kLoanRetryMs);
    connect(&FRetry, &QTimer::timeout, this, &TPortQueue::RunNext);
}

// Whoever still waits hears that the port is gone.
TPortQueue::~TPortQueue() {
    for (auto* Lane : {&FUrgent, &FBackground})
        while (!Lane->empty()) {
            TEntry Entry = std::move(Lane->front());
            Lane->pop_front();
            Refuse(Entry, TBusRefusal::Cancelled);
        }
    FMaster->OnResponseReady = nullptr;
    FMaster->OnError = nullptr;
    if (FLoan && FOut && FOutMaster != FMaster.get())
        FLoan->Orphan(this);
    if (FOut) {
        TBusOutcome Outcome;
        Outcome.Code = ModbusError::PortClosed;
        std::exchange(FOut, std::nullopt)->Done(Outcome);
    }
    FMaster->Disconnect();
}

void TPortQueue::SetLine(const TLineSetting& Line) {
    FLine = Line;
}

QString TPortQueue::LastConnectError() const {
    return FMaster->LastConnectError();
}

quint64 TPortQueue::Submit(const TBusRequest& Request, TBusDone Done, TBusStarting Starting) {
    TEntry Entry{++FLastTicket, Request, std::move(Done), std::move(Starting),
                 QDeadlineTimer(FMaxWaitMs)};
    (Request.Urgent ? FUrgent : FBackground).push_back(std::move(Entry));
    FLinger.stop();
    ArmExpiry();
    Kick();
    return FLastTicket;
}

bool TPortQueue::Cancel(quint64 Ticket) {
    for (auto* Lane : {&FUrgent, &FBackground})
        for (auto It = Lane->begin(); It != Lane->end(); ++It)
            if (It->Ticket == Ticket) {
                TEntry Entry = std::move(*It);
                Lane->erase(It);
                Refuse(Entry, TBusRefusal::Cancelled);
                return true;
            }
    return false;
}

void TPortQueue::CancelAll(TBusPurpose Purpose) {
    std::vector<TEntry> Cancelled;
    for (auto* Lane : {&FUrgent, &FBackground})
        for (auto It = Lane->begin(); It != Lane->end();) {
            if (It->Request.Purpose == Purpose) {
                Cancelled.push_back(std::move(*It));
                It = Lane->erase(It);
            } else {
                ++It;
            }
        }
    for (TEntry& Entry : Cancelled)
        Refuse(Entry, TBusRefusal::Cancelled);
}

void TPortQueue::Kick() {
    if (!FOut)
        FKick.start();
}

void TPortQueue::RunNext() {
    if (FOut || FMaster->FBusy)
        return;
    ExpireOverdue();
    const auto* Lane = FUrgent.empty() ? &FBackground : &FUrgent;
    if (Lane->empty()) {
        FLinger.start();
        emit Drained();
        return;
    }
    FOutMaster = TakeMaster(Lane->front().Request);
    if (!FOutMaster)
        return FRetry.start();
    TEntry Next = std::move(*TakeNext());
    if (Next.Request.Function == kBusWrite && !FOutMaster->EchoKnown())
        return LearnEchoFirst(std::move(Next));
    Send(std::move(Next));
}

std::optional<TPortQueue::TEntry> TPortQueue::TakeNext() {
    for (auto* Lane : {&FUrgent, &FBackground})
        if (!Lane->empty()) {
            TEntry Entry = std::move(Lane->front());
            Lane->pop_front();
            return Entry;
        }
    return std::nullopt;
}

// The lent master while its owner stands on this port; the queue's own otherwise, which keeps
// the port from the owner until it is let go.
TModbusM* TPortQueue::TakeMaster(const TBusRequest& Next) {
    if (FLoan && FLoan->StandsOn(FDevice)) {
        // One connection per port: a serial server may take one client only.
        if (FMaster->Connected())
            HandOver();
        TModbusM* Lent = FLoan->Take(this, Next.Urgent, Next.TimeoutMs + kTimerSlackMs);
        if (Lent)
            Lent->LearnEchoFrom(*FMaster);
        return Lent;
    }
    if (FLoan && FLoan->Lent().OwnBusy)
        FLoan->Lent().OwnBusy(FDevice, true);
    if (FLoan)
        FMaster->LearnEchoFrom(*FLoan->Lent().Master);
    ApplyLine();
    return FMaster.get();
}

void TPortQueue::ApplyLine() {
    TLineSetting Line = FLine.value_or(TLineSetting());
    if (!FLine && FLoan && FLoan->Lent().Line)
        Line = FLoan->Lent().Line();
    if (FMaster->ComPortSpeed() != Line.Speed)
        FMaster->SetComPortBaudRate(Line.Speed);
    if (FMaster->ComPortParity() != Line.Parity)
        FMaster->SetComPortParity(Line.Parity);
    if (FMaster->ComPortStopBits() != Line.StopBits)
        FMaster->SetComPortStopBits(Line.StopBits);
}

// The lent master goes back to its owner; the queue's own lets the port go at once when the
// owner has turned to it.
void TPortQueue::Release() {
    TModbusM* Master = std::exchange(FOutMaster, nullptr);
    if (Master != FMaster.get())
        return FLoan->GiveBack();
    if (FLoan && FLoan->StandsOn(FDevice))
        HandOver();
}

// The owner has turned to this port: it takes the queue's connection rather than opening a
// second one, which a serial server taking one client would refuse.
void TPortQueue::HandOver() {
    if (!FLoan->Lent().Master->TakeConnection(*FMaster))
        FMaster->Disconnect();
    if (FLoan->Lent().OwnBusy)
        FLoan->Lent().OwnBusy(FDevice, false);
}

void TPortQueue::CloseOwn() {
    FMaster->Disconnect();
    if (FLoan && FLoan->Lent().OwnBusy)
        FLoan->Lent().OwnBusy(FDevice, false);
}

// An exact copy of a write may be its answer or the line's echo: a read first tells which
// this port gives. A port whose read failed would only fail the write too.
void TPortQueue::LearnEchoFirst(TEntry Write) {
    auto Held = std::make_shared<TEntry>(std::move(Write));
    TEntry Probe{++FLastTicket,
                 EchoProbeFor(Held->Request),
                 [this, Held, Master = FOutMaster](const TBusOutcome& Outcome) {
                     if (Master->EchoKnown()) {
                         FUrgent.push_front(std::move(*Held));
                         return Kick();
                     }
                     TBusOutcome Failed;
                     Failed.Code =
                         Outcome.Code == 0 ? quint8(ModbusError::Communication) : Outcome.Code;
                     Held->Done(Failed);
                 },
                 {},
                 QDeadlineTimer(FMaxWaitMs)};
    Send(std::move(Probe));
}

// A learnt echo's probe and its write both go on the master taken for the first.
void TPortQueue::Send(TEntry Entry) {
    TModbusM& Master = *FOutMaster;
    Master.SetFTimeout(quint16(Entry.Request.TimeoutMs));
    if (!Master.Connected() && !Master.Connect()) {
        Release();
        TBusOutcome Outcome;
        Outcome.Code = ModbusError::PortClosed;
        Entry.Done(Outcome);
        emit Exchanged(Entry.Request, Outcome);
        return Kick();
    }
    if (Entry.Starting && !Entry.Starting()) {
        Release();
        Refuse(Entry, TBusRefusal::JournalFailed);
        return Kick();
    }
    const TBusRequest& R = Entry.Request;
    Master.SlaveId = R.Target.Address;
    Master.FunctionCode = R.Function;
    Master.Offset = R.Register;
    Master.RegisterDim = kBytesPerRegister;
    Master.Quantity = R.Function == kBusWrite ? 1 : R.Quantity;
    Master.FWriteData = {quint8(R.Value >> 8), quint8(R.Value & 0xFF)};
    FAcknowledged = false;
    FOut = std::move(Entry);
    FInQuery = true;
    Master.Query();
    FInQuery = false;
}

// Exception 5 is no outcome: the instrument's answer follows within a new time-out.
void TPortQueue::Ended(bool Accepted) {
    if (!FOut)
        return;
    const TModbusM& Master = *FOutMaster;
    if (!Accepted && Master.FLastError == ModbusError::Acknowledge) {
        FAcknowledged = true;
        return;
    }
    TBusOutcome Outcome;
    Outcome.Code = Accepted ? quint8(ModbusError::NoError) : Master.FLastError;
    Outcome.Acknowledged = FAcknowledged;
    if (Accepted)
        Outcome.Data = Master.FReadData;
    TEntry Entry = std::move(*FOut);
    FOut.reset();
    Release();
    Entry.Done(Outcome);
    emit Exchanged(Entry.Request, Outcome);
    if (FInQuery)
        Kick();
}

void TPortQueue::Refuse(TEntry& Entry, TBusRefusal Why) {
    TBusOutcome Outcome;
    Outcome.Refusal = Why;
    Entry.Done(Outcome);
}

// Taken out before any is told, as whoever is told may submit again.
void TPortQueue::ExpireOverdue() {
    std::vector<TEntry> Overdue;
    for (auto* Lane : {&FUrgent, &FBackground})
        for (auto It = Lane->begin(); It != Lane->end();) {
            if (It->Deadline.hasExpired()) {
                Overdue.push_back(std::move(*It));
                It = Lane->erase(It);
            } else {
                ++It;
            }
        }
    for (TEntry& Entry : Overdue)
        Refuse(Entry, TBusRefusal::Overdue);
    ArmExpiry();
}

// Wakes at the earliest deadline of a waiting request.
void TPortQueue::ArmExpiry() {
    std::optional<qint64> Soonest;
    for (const auto* Lane : {&FUrgent, &FBackground})
        for (const TEntry& Entry : *Lane) {
            const qint64 Left = Entry.Deadline.remainingTime();
            if (!Soonest || Left < *Soonest)
                Soonest = Left;
        }
    if (Soonest)
        FExpiry.start(int(std::max<qint64>(*Soonest, 0)) + 1);
    else
        FExpiry.stop();
}

void TPortQueue::CloseUnused() {
    if (!Idle())
        return;
    const bool OwnerHere = FLoan && FLoan->StandsOn(FDevice);
    if (FMaster->Connected())
        OwnerHere ? HandOver() : CloseOwn();
    if (OwnerHere)
        FLoan->CloseIfFree();
}
