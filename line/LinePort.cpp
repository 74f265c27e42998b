#include "LinePort.h"

#include "DevKinds.h"
#include "Instruments.h"
#include "LineModel.h"
#include "LinePolling.h"
#include "Modbusm.h"
#include "PortEcho.h"
#include "ValueTexts.h"

#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

constexpr quint8 kReadFunction = 3;
constexpr quint8 kBytesPerRegister = 2;
// Polls the window's port only when its polling tick is not due before the exchange's
// time-out, with room for a coarse timer firing early.
constexpr int kTimerSlackMs = 150;
// How soon the window's port is looked at again while the window uses it.
constexpr int kWindowRetryMs = 2;

// The local time would cost a look at the time zone on disk per reply; it is shown as local time.
QDateTime Now() {
    return QDateTime::currentDateTimeUtc();
}

} // namespace

TLinePort::TLinePort(const QString& Device, int Port, TLinePolling& Polling)
    : QObject(&Polling), FDevice(Device), FPort(Port), FPolling(Polling), FTimer(new QTimer(this)) {
    FTimer->setSingleShot(true);
    connect(FTimer, &QTimer::timeout, this, &TLinePort::Next);
    if (TModbusM* Window = FPolling.Shared().Master)
        connect(Window, &TModbusM::Idle, this, &TLinePort::Resume);
}

void TLinePort::Start() {
    FRunning = true;
    if (!FOut && !FTimer->isActive())
        Schedule(0);
}

void TLinePort::Stop() {
    FRunning = false;
    FTimer->stop();
    if (!FOut && FPolling.Shared().Master && FPolling.Shared().Device() == FDevice)
        FPolling.CloseShared();
}

// Never from inside an outcome handler: the master is still busy there.
void TLinePort::Schedule(int Ms) {
    if (FRunning)
        FTimer->start(Ms);
}

// The master that ended the exchange takes the next one: started at once, which saves a turn
// of the event loop per exchange.
void TLinePort::Resume() {
    if (std::exchange(FNextDue, false) && FRunning)
        Next();
}

void TLinePort::Next() {
    const std::optional<quint8> Address = NextAddress();
    if (!Address)
        return;
    if (TModbusM* Master = TakeMaster())
        Send(*Master, *Address);
    else
        Schedule(kWindowRetryMs);
}

// Kept apart from the model, as the next address is asked twice an exchange.
void TLinePort::FollowList() {
    FAddresses.clear();
    for (const TLineRow& Row : FPolling.Model().Rows())
        if (Row.Device == FDevice)
            FAddresses.push_back(Row.Address);
    std::sort(FAddresses.begin(), FAddresses.end());
}

// The instrument whose kind is being asked keeps its turn; otherwise the next address listed
// on the port after the last one, round and round.
std::optional<quint8> TLinePort::NextAddress() const {
    if (FAddresses.empty())
        return std::nullopt;
    if (FProbe && std::binary_search(FAddresses.begin(), FAddresses.end(), FAddress))
        return FAddress;
    const auto After = std::upper_bound(FAddresses.begin(), FAddresses.end(), FAddress);
    return After == FAddresses.end() ? FAddresses.front() : *After;
}

// The window's master while the window is on this port and leaves it free; none while the
// window uses it.
TModbusM* TLinePort::TakeMaster() {
    const TSharedMaster& Shared = FPolling.Shared();
    if (!Shared.Master || Shared.Device() != FDevice) {
        if (Shared.OwnBusy)
            Shared.OwnBusy(FDevice, true);
        return &OwnMaster();
    }
    if (!Shared.Free(kTimeoutMs + kTimerSlackMs))
        return nullptr;
    FPolling.SetSharedUser(this);
    Shared.Busy(true);
    return Shared.Master;
}

// Set up as the window's at each exchange, so that a change of speed or parity there holds
// for every line.
TModbusM& TLinePort::OwnMaster() {
    if (!FOwn) {
        FOwn = new TModbusM(this);
        FOwn->SetComPort(TComPortNumber(FPort - 1));
        FOwn->SetLocalEcho(TComPortNumber(FPort - 1), EchoingPorts().contains(FPort));
        FOwn->OnResponseReady = [this](QObject*) { Ended(true); };
        FOwn->OnError = [this](QObject*, const QString&) { Ended(false); };
        connect(FOwn, &TModbusM::Idle, this, &TLinePort::Resume);
    }
    if (const TModbusM* Window = FPolling.Shared().Master) {
        FOwn->SetComPortBaudRate(Window->ComPortSpeed());
        FOwn->SetComPortDataBits(Window->ComPortDataBits());
        FOwn->SetComPortStopBits(Window->ComPortStopBits());
        FOwn->SetComPortParity(Window->ComPortParity());
    }
    return *FOwn;
}

// The instrument's kind is asked at the first contact; one of no known kind is read over what
// every kind has, which tells only that it answers.
void TLinePort::Send(TModbusM& Master, quint8 Address) {
    const TInstrument* Instrument = FPolling.Instruments().Find(FDevice, Address);
    const bool KindKnown = Instrument && Instrument->KindAsked;
    if (KindKnown)
        FProbe.reset();
    else if (!FProbe || FAddress != Address)
        FProbe.emplace(kStartDevKind);
    FAddress = Address;
    FOut = &Master;
    Master.SlaveId = Address;
    Master.FunctionCode = kReadFunction;
    Master.RegisterDim = kBytesPerRegister;
    Master.Offset = kFirstRegister;
    Master.Quantity = FProbe ? FProbe->NextWindow() : kCommonWindow;
    if (KindKnown && Instrument->Kind) {
        Master.Offset = DevKind(*Instrument->Kind).FReadStart;
        Master.Quantity = DevKind(*Instrument->Kind).FReadCount;
    }
    Master.SetFTimeout(kTimeoutMs);
    if (Master.Connect()) {
        FSending = true;
        Master.Query();
        FSending = false;
        return;
    }
    Release();
    Failed(ModbusError::PortClosed);
    ++FExchanges;
    Schedule(kPortRetryMs);
}

void TLinePort::Ended(bool Accepted) {
    TModbusM& Master = *FOut;
    // The final reply of an acknowledged request is still to come.
    if (!Accepted && Master.FLastError == ModbusError::Acknowledge)
        return;
    const quint8 Code = Accepted ? quint8(ModbusError::NoError) : Master.FLastError;
    const TDataByte Data = Master.FReadData;
    const quint16 Offset = Master.Offset;
    const quint8 Window = quint8(Master.Quantity);
    Release();
    ++FExchanges;
    if (FProbe)
        ProbeEnded(Accepted, Code, Data, Window);
    else if (!Accepted)
        Failed(Code);
    else if (const TInstrument* Instrument = FPolling.Instruments().Find(FDevice, FAddress);
             Instrument && Instrument->Kind)
        Store(quint8(*Instrument->Kind), Offset, Data);
    else
        FPolling.Instruments().At(FDevice, FAddress).LastReply = Now();
    if (!FProbe && NextAddress() <= FAddress)
        emit RoundEnded();
    // An outcome raised inside Query (a request refused or not written) goes by the event loop,
    // so that a line failing at once never recurses.
    if (FSending)
        Schedule(0);
    else
        FNextDue = true;
}

// The window's master goes back to the window. Its port stays open for the line's next
// exchange, which saves an open per exchange; the window's own exchanges and a port chosen there
// close it. A port of the line's own is held only for the exchange, so that the window can take
// it over at any time.
void TLinePort::Release() {
    TModbusM* Master = std::exchange(FOut, nullptr);
    if (Master == FOwn || !FRunning)
        Master->Disconnect();
    if (Master == FOwn) {
        if (FPolling.Shared().OwnBusy)
            FPolling.Shared().OwnBusy(FDevice, false);
        return;
    }
    FPolling.SetSharedUser(nullptr);
    FPolling.Shared().Busy(false);
}

// As the window asks it: exception 2 tells a window past the last register. Any other failure
// (no answer, a damaged reply, an instrument busy or failing) tells nothing: the kind stays
// unknown, to be asked again at the instrument's next turn.
void TLinePort::ProbeEnded(bool Accepted, quint8 Code, const TDataByte& Data, quint8 Window) {
    const bool Told = Accepted || Code == ModbusError::IllegalAddress;
    if (!Told) {
        FProbe.reset();
        return Failed(Code);
    }
    if (Accepted)
        FWidest = Data;
    FProbe->Answered(Window, Accepted);
    if (!FProbe->Settled())
        return;
    TInstrument& Instrument = FPolling.Instruments().At(FDevice, FAddress);
    Instrument.KindAsked = true;
    Instrument.Kind = FProbe->Kind();
    FProbe.reset();
    if (Instrument.Kind && FWidest.size() >= 2u * DevKind(*Instrument.Kind).FReadCount)
        Store(quint8(*Instrument.Kind), kFirstRegister, FWidest);
    else
        Instrument.LastReply = Now();
}

// The instrument's words, as the window keeps them, and the row's reading.
void TLinePort::Store(quint8 Kind, quint16 Offset, const TDataByte& Data) {
    TInstrument& Instrument = FPolling.Instruments().At(FDevice, FAddress);
    Instrument.LastReply = Now();
    Instrument.Image.SetOwner(FAddress, Kind);
    Instrument.Image.StoreReply(Offset, Data.data(), qsizetype(Data.size()));
    Instrument.Serial = SerialText(Kind, Instrument.Image);
    FPolling.Model().NoteReading(FDevice, FAddress, {Kind, Instrument.Image, Instrument.LastReply});
}

// An instrument that stopped answering is met anew at its next turn, as in the window.
void TLinePort::Failed(quint8 Code) {
    const bool Silent = Code == ModbusError::Timeout || Code == ModbusError::PortClosed;
    if (Code == ModbusError::Timeout)
        FPolling.Instruments().Forget(FDevice, FAddress);
    FPolling.Model().NoteFailure(FDevice, FAddress, Silent);
}
