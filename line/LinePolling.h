#pragma once

#include "SharedMaster.h"

#include <QObject>

#include <map>
#include <memory>

class TInstruments;
class TLineModel;
class TLinePort;

// The line's polling: a port scheduler per device listed in the model, each independent of
// the others, all sharing the window's master on the window's port. Stopped until started;
// paused and stopped alike.
class TLinePolling : public QObject {
    Q_OBJECT
public:
    TLinePolling(TLineModel& Model, TInstruments& Instruments, const TSharedMaster& Shared,
                 QObject* Parent);
    ~TLinePolling() override;

    void Start();
    void Stop();
    bool Running() const { return FRunning; }
    // nullptr when no instrument of Device is listed.
    TLinePort* Port(const QString& Device) const;

    TLineModel& Model() { return FModel; }
    TInstruments& Instruments() { return FInstruments; }
    const TSharedMaster& Shared() const { return FShared; }
    // The window's master carries an exchange of Port from now on (nullptr: the window's own
    // again); its outcome goes to Port, not to the window.
    void SetSharedUser(TLinePort* Port);
    // Closes the window's port where the line left it open and the window has no use for it,
    // so that the window can take another port.
    void CloseShared();

    struct TRoute;

private:
    void FollowList();
    void RouteOutcomes();

    TLineModel& FModel;
    TInstruments& FInstruments;
    TSharedMaster FShared;
    std::map<QString, std::unique_ptr<TLinePort>> FPorts;
    std::shared_ptr<TRoute> FRoute;
    bool FRunning = false;
};
