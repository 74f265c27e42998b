#include "LinePolling.h"

#include "LineModel.h"
#include "LinePort.h"
#include "Modbusm.h"

#include <QPointer>

// The window's master raises its outcomes to whoever sent the exchange: the window's handlers,
// or the line port whose exchange is out. It outlives the polling when the polling goes first
// with an exchange out, whose outcome is then dropped.
struct TLinePolling::TRoute {
    QPointer<TModbusM> Master;
    TModbusM::TNotifyEvent WindowReady;
    TModbusM::TOnErrorEvent WindowError;
    std::function<void(bool)> Busy;
    TLinePort* User = nullptr;
    bool Orphaned = false; // the polling is gone with an exchange of the line out

    void Raise(bool Accepted, QObject* Sender, const QString& Message) {
        if (User)
            return User->Ended(Accepted);
        if (!Orphaned)
            return Accepted ? WindowReady(Sender) : WindowError(Sender, Message);
        if (!Accepted && Master->FLastError == ModbusError::Acknowledge)
            return;
        Orphaned = false;
        Master->Disconnect();
        Busy(false);
    }
};

TLinePolling::TLinePolling(TLineModel& Model, TInstruments& Instruments,
                           const TSharedMaster& Shared, QObject* Parent)
    : QObject(Parent), FModel(Model), FInstruments(Instruments), FShared(Shared) {
    RouteOutcomes();
    connect(&FModel, &TLineModel::ListChanged, this, &TLinePolling::FollowList);
}

TLinePolling::~TLinePolling() {
    if (FRoute && FRoute->User) {
        FRoute->User = nullptr;
        FRoute->Orphaned = true;
    }
}

void TLinePolling::RouteOutcomes() {
    if (!FShared.Master)
        return;
    FRoute = std::make_shared<TRoute>();
    FRoute->Master = FShared.Master;
    FRoute->WindowReady = FShared.Master->OnResponseReady;
    FRoute->WindowError = FShared.Master->OnError;
    FRoute->Busy = FShared.Busy;
    const std::shared_ptr<TRoute> Route = FRoute;
    FShared.Master->OnResponseReady = [Route](QObject* Sender) {
        Route->Raise(true, Sender, QString());
    };
    FShared.Master->OnError = [Route](QObject* Sender, const QString& Message) {
        Route->Raise(false, Sender, Message);
    };
}

void TLinePolling::SetSharedUser(TLinePort* Port) {
    FRoute->User = Port;
}

// The window never leaves its port open between its own exchanges: open and free, it is the
// line's.
void TLinePolling::CloseShared() {
    if (FRoute && !FRoute->User && FShared.Free(0))
        FShared.Master->Disconnect();
}

void TLinePolling::Start() {
    FRunning = true;
    FollowList();
}

void TLinePolling::Stop() {
    FRunning = false;
    for (const auto& [Device, Port] : FPorts)
        Port->Stop();
}

TLinePort* TLinePolling::Port(const QString& Device) const {
    const auto Found = FPorts.find(Device);
    return Found == FPorts.end() ? nullptr : Found->second.get();
}

// A port per device listed; one whose instruments were all removed idles until one is added.
void TLinePolling::FollowList() {
    for (const TLineRow& Row : FModel.Rows())
        if (!FPorts.count(Row.Device))
            FPorts[Row.Device] = std::make_unique<TLinePort>(Row.Device, Row.Port, *this);
    for (const auto& [Device, Port] : FPorts) {
        Port->FollowList();
        if (FRunning)
            Port->Start();
    }
}
