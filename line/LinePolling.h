#pragma once

#include <QObject>

#include <map>
#include <memory>

class TBusService;
class TLineModel;
class TLinePort;

// The line's polling: a port scheduler per device listed in the model, each independent of
// the others, all on the bus service, whose queues put every other command before them.
// Stopped until started; paused and stopped alike.
class TLinePolling : public QObject {
    Q_OBJECT
public:
    TLinePolling(TLineModel& Model, TBusService& Bus, QObject* Parent);
    ~TLinePolling() override;

    void Start();
    void Stop();
    bool Running() const { return FRunning; }
    // nullptr when no instrument of Device is listed.
    TLinePort* Port(const QString& Device) const;

    TLineModel& Model() { return FModel; }
    TBusService& Bus() { return FBus; }

private:
    void FollowList();

    TLineModel& FModel;
    TBusService& FBus;
    std::map<QString, std::unique_ptr<TLinePort>> FPorts;
    bool FRunning = false;
};
