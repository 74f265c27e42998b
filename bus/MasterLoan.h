#pragma once

#include "LineSweepPlan.h"

#include <QPointer>
#include <QString>

#include <functional>

class QObject;
class TModbusM;
class TPortQueue;

// A master that a front-end keeps for itself (the main window's, with its settings and its
// own exchanges) and lends to the bus for the port it stands on whenever it leaves it free, so
// that the port is opened once in the process whoever sends on it.
struct TLentMaster {
    TModbusM* Master = nullptr;
    // The device it stands on now.
    std::function<QString()> Device;
    // Nothing of the owner's is outstanding; for a request that is not urgent, nothing due
    // within WithinMs either.
    std::function<bool(bool Urgent, int WithinMs)> Free;
    // An exchange of the bus on it begins (true) or has been handled (false).
    std::function<void(bool Busy)> Busy;
    // The bus holds Device on a master of its own (true) or has let it go (false): an owner
    // that turned to Device meanwhile waits for it.
    std::function<void(const QString& Device, bool Busy)> OwnBusy;
    // The line settings the owner's operator chose, for the ports that have none of their own:
    // not those its master may be trying for a while (a sweep).
    std::function<TLineSetting()> Line;
};

// The lent master's outcomes go to the queue whose exchange is out on it, the owner's to the
// owner's handlers.
class TMasterLoan {
public:
    explicit TMasterLoan(const TLentMaster& Lent);
    ~TMasterLoan();

    const TLentMaster& Lent() const { return FLent; }
    bool StandsOn(const QString& Device) const;
    // The master for an exchange of User; nullptr while the owner uses it.
    TModbusM* Take(TPortQueue* User, bool Urgent, int WithinMs);
    void GiveBack();
    // The port is left open between the bus's exchanges; the owner never leaves it open.
    void CloseIfFree();
    // User is going: an outcome of its exchange out is dropped.
    void Orphan(TPortQueue* User);

private:
    void Raise(bool Accepted, QObject* Sender, const QString& Message);

    TLentMaster FLent;
    // The owner's window may delete its master before the bus that borrows it.
    QPointer<QObject> FMasterAlive;
    std::function<void(QObject*)> FOwnerReady;
    std::function<void(QObject*, const QString&)> FOwnerError;
    TPortQueue* FUser = nullptr;
    bool FOrphaned = false;
};
