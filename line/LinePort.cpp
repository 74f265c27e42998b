#include "LinePort.h"

#include "BusService.h"
#include "InstrumentHandle.h"
#include "Instruments.h"
#include "LineModel.h"
#include "LinePolling.h"
#include "ModbusErrors.h"
#include "PortQueue.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

TLinePort::TLinePort(const QString& Device, TLinePolling& Polling)
    : QObject(&Polling), FDevice(Device), FPolling(Polling), FTimer(new QTimer(this)) {
    FTimer->setSingleShot(true);
    connect(FTimer, &QTimer::timeout, this, &TLinePort::Next);
}

void TLinePort::Start() {
    FRunning = true;
    if (!FOut && !FTimer->isActive())
        FTimer->start(0);
}

// A request on the line runs to its outcome; one still waiting goes, and nothing follows.
void TLinePort::Stop() {
    FRunning = false;
    FTimer->stop();
    if (TPortQueue* Queue = FPolling.Bus().Queue(FDevice))
        Queue->CancelAll(TBusPurpose::LinePoll);
}

// Kept apart from the model, as the next address is asked twice an exchange.
void TLinePort::FollowList() {
    FAddresses.clear();
    for (const TLineRow& Row : FPolling.Model().Rows())
        if (Row.Device == FDevice)
            FAddresses.push_back(Row.Address);
    std::sort(FAddresses.begin(), FAddresses.end());
}

// The next address listed on the port after the last one, round and round.
std::optional<quint8> TLinePort::NextAddress() const {
    if (FAddresses.empty())
        return std::nullopt;
    const auto After = std::upper_bound(FAddresses.begin(), FAddresses.end(), FAddress);
    return After == FAddresses.end() ? FAddresses.front() : *After;
}

// The instrument's kind is asked at the first contact (the bus asks it once for everyone).
void TLinePort::Next() {
    const std::optional<quint8> Address = NextAddress();
    if (!FRunning || FOut || !Address)
        return;
    FOut = true;
    FAddress = *Address;
    const QPointer<TLinePort> Self(this);
    FPolling.Bus().WithKind(FDevice, *Address, -1, false,
                            [Self, Address](const TBusOutcome& Asked) {
                                if (!Self)
                                    return;
                                if (Asked.Accepted() && Self->FRunning)
                                    return Self->Read(*Address);
                                ++Self->FExchanges;
                                Self->Ended(Asked);
                            });
}

// An instrument of no known kind is read over what every kind has, which tells only that it
// answers.
void TLinePort::Read(quint8 Address) {
    const QPointer<TLinePort> Self(this);
    const auto Done = [Self](const TBusOutcome& Outcome) {
        if (!Self)
            return;
        ++Self->FExchanges;
        Self->Ended(Outcome);
    };
    const TInstrument* Instrument = FPolling.Bus().Instruments().Find(FDevice, Address);
    const TInstrumentHandle Handle(FPolling.Bus(), FDevice, Address);
    if (Instrument && Instrument->Kind)
        return Handle.Read(*Instrument->Kind, TBusPurpose::LinePoll, Done, kTimeoutMs);
    Handle.ReadCommon(TBusPurpose::LinePoll, Done, kTimeoutMs);
}

// The row shows what the instrument's record now holds; the next request goes at once, so that
// the port stays busy while the line is polled.
void TLinePort::Ended(const TBusOutcome& Outcome) {
    FOut = false;
    if (Outcome.Accepted()) {
        const TInstrument* Instrument = FPolling.Bus().Instruments().Find(FDevice, FAddress);
        if (Instrument && Instrument->Kind &&
            Instrument->Image.BelongsTo(FAddress, *Instrument->Kind))
            FPolling.Model().NoteReading(
                FDevice, FAddress, {*Instrument->Kind, Instrument->Image, Instrument->LastReply});
    } else if (Outcome.Sent() || Outcome.Refusal == TBusRefusal::KindUntold) {
        Failed(Outcome.Code);
    }
    if (NextAddress() <= FAddress)
        emit RoundEnded();
    if (!FRunning)
        return;
    if (Outcome.Code == ModbusError::PortClosed)
        FTimer->start(kPortRetryMs);
    else
        Next();
}

// An instrument that stopped answering is met anew at its next turn, as in the window.
void TLinePort::Failed(quint8 Code) {
    const bool Silent = Code == ModbusError::Timeout || Code == ModbusError::PortClosed;
    FPolling.Model().NoteFailure(FDevice, FAddress, Silent);
}
