#include "PortQueue.h"

#include "ModbusErrors.h"
#include "Modbusm.h"

#include <utility>
#include <vector>

namespace {

constexpr quint8 kBytesPerRegister = 2;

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

TPortQueue::TPortQueue(const QString& Device, std::unique_ptr<TModbusM> Master, QObject* Parent)
    : QObject(Parent), FDevice(Device), FMaster(std::move(Master)) {
    FMaster->setParent(nullptr);
    FMaster->OnResponseReady = [this](QObject*) { Ended(true); };
    FMaster->OnError = [this](QObject*, const QString&) { Ended(false); };
    // The next exchange starts as soon as the master takes it, saving a turn of the event loop.
    connect(FMaster.get(), &TModbusM::Idle, this, [this] { FInQuery ? Kick() : RunNext(); });
    FKick.setSingleShot(true);
    FKick.setInterval(0);
    connect(&FKick, &QTimer::timeout, this, &TPortQueue::RunNext);
    FLinger.setSingleShot(true);
    FLinger.setInterval(0);
    connect(&FLinger, &QTimer::timeout, this, &TPortQueue::CloseUnused);
    FExpiry.setSingleShot(true);
    connect(&FExpiry, &QTimer::timeout, this, &TPortQueue::ExpireOverdue);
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
    if (FOut) {
        TBusOutcome Outcome;
        Outcome.Code = ModbusError::PortClosed;
        std::exchange(FOut, std::nullopt)->Done(Outcome);
    }
    FMaster->Disconnect();
}

void TPortQueue::SetLine(const TLineSetting& Line) {
    FLine = Line;
    FLineChanged = true;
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

void TPortQueue::Kick() {
    if (!FOut)
        FKick.start();
}

void TPortQueue::RunNext() {
    if (FOut || FMaster->FBusy)
        return;
    std::optional<TEntry> Next = TakeNext();
    if (!Next) {
        FLinger.start();
        emit Drained();
        return;
    }
    if (Next->Request.Function == kBusWrite && !FMaster->EchoKnown())
        return LearnEchoFirst(std::move(*Next));
    Send(std::move(*Next));
}

std::optional<TPortQueue::TEntry> TPortQueue::TakeNext() {
    ExpireOverdue();
    for (auto* Lane : {&FUrgent, &FBackground})
        if (!Lane->empty()) {
            TEntry Entry = std::move(Lane->front());
            Lane->pop_front();
            return Entry;
        }
    return std::nullopt;
}

// An exact copy of a write may be its answer or the line's echo: a read first tells which
// this port gives. A port whose read failed would only fail the write too.
void TPortQueue::LearnEchoFirst(TEntry Write) {
    auto Held = std::make_shared<TEntry>(std::move(Write));
    TEntry Probe{++FLastTicket,
                 EchoProbeFor(Held->Request),
                 [this, Held](const TBusOutcome& Outcome) {
                     if (FMaster->EchoKnown()) {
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

void TPortQueue::Send(TEntry Entry) {
    FMaster->SetFTimeout(quint16(Entry.Request.TimeoutMs));
    if (FLineChanged) {
        FMaster->SetComPortBaudRate(FLine.Speed);
        FMaster->SetComPortParity(FLine.Parity);
        FMaster->SetComPortStopBits(FLine.StopBits);
        FLineChanged = false;
    }
    if (!FMaster->Connected() && !FMaster->Connect()) {
        TBusOutcome Outcome;
        Outcome.Code = ModbusError::PortClosed;
        Entry.Done(Outcome);
        emit Exchanged(Entry.Request, Outcome);
        return Kick();
    }
    if (Entry.Starting && !Entry.Starting()) {
        Refuse(Entry, TBusRefusal::JournalFailed);
        return Kick();
    }
    const TBusRequest& R = Entry.Request;
    FMaster->SlaveId = R.Target.Address;
    FMaster->FunctionCode = R.Function;
    FMaster->Offset = R.Register;
    FMaster->RegisterDim = kBytesPerRegister;
    FMaster->Quantity = R.Function == kBusWrite ? 1 : R.Quantity;
    FMaster->FWriteData = {quint8(R.Value >> 8), quint8(R.Value & 0xFF)};
    FAcknowledged = false;
    FOut = std::move(Entry);
    FInQuery = true;
    FMaster->Query();
    FInQuery = false;
}

// Exception 5 is no outcome: the instrument's answer follows within a new time-out.
void TPortQueue::Ended(bool Accepted) {
    if (!FOut)
        return;
    if (!Accepted && FMaster->FLastError == ModbusError::Acknowledge) {
        FAcknowledged = true;
        return;
    }
    TBusOutcome Outcome;
    Outcome.Code = Accepted ? quint8(ModbusError::NoError) : FMaster->FLastError;
    Outcome.Acknowledged = FAcknowledged;
    if (Accepted)
        Outcome.Data = FMaster->FReadData;
    TEntry Entry = std::move(*FOut);
    FOut.reset();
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
    if (Idle())
        FMaster->Disconnect();
}
