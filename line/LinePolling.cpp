/*
 * Keeps one TLinePort per device seen in the model's rows and passes Start and Stop on to each of
 * them. Every list change makes each port follow the list again, and makes it start when polling
 * is running.
 */
#include "LinePolling.h"

#include "LineModel.h"
#include "LinePort.h"

TLinePolling::TLinePolling(TLineModel& Model, TBusService& Bus, QObject* Parent)
    : QObject(Parent), FModel(Model), FBus(Bus) {
    connect(&FModel, &TLineModel::ListChanged, this, &TLinePolling::FollowList);
}

TLinePolling::~TLinePolling() = default;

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
    // Ports are added only for devices not seen before; existing ports keep their state and just
    // follow the new list.
    for (const TLineRow& Row : FModel.Rows())
        if (!FPorts.count(Row.Device))
            FPorts[Row.Device] = std::make_unique<TLinePort>(Row.Device, *this);
    for (const auto& [Device, Port] : FPorts) {
        Port->FollowList();
        if (FRunning)
            Port->Start();
    }
}
