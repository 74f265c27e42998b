/*
 * Shares the owner's master with the bus by taking over its two outcome handlers while the loan
 * lives, and restoring them afterwards if the master still exists. Take and GiveBack bracket one
 * queue's exchange. Raise sends each outcome to that queue or to the owner; for an orphaned
 * exchange it closes the port and frees the owner.
 */
#include "MasterLoan.h"

#include "ModbusErrors.h"
#include "Modbusm.h"
#include "PortQueue.h"

TMasterLoan::TMasterLoan(const TLentMaster& Lent)
    : FLent(Lent), FMasterAlive(Lent.Master), FOwnerReady(Lent.Master->OnResponseReady),
      FOwnerError(Lent.Master->OnError) {
    FLent.Master->OnResponseReady = [this](QObject* Sender) { Raise(true, Sender, QString()); };
    FLent.Master->OnError = [this](QObject* Sender, const QString& Message) {
        Raise(false, Sender, Message);
    };
}

TMasterLoan::~TMasterLoan() {
    if (FMasterAlive) {
        FLent.Master->OnResponseReady = FOwnerReady;
        FLent.Master->OnError = FOwnerError;
    }
}

bool TMasterLoan::StandsOn(const QString& Device) const {
    return FLent.Device() == Device;
}

TModbusM* TMasterLoan::Take(TPortQueue* User, bool Urgent, int WithinMs) {
    // Refused while a queue holds the master, while an orphaned exchange is still out, or while
    // the owner is not free.
    if (FUser || FOrphaned || !FLent.Free(Urgent, WithinMs))
        return nullptr;
    FUser = User;
    FLent.Busy(true);
    return FLent.Master;
}

void TMasterLoan::GiveBack() {
    FUser = nullptr;
    FLent.Busy(false);
}

void TMasterLoan::CloseIfFree() {
    // Urgent with a zero window, so only the owner's outstanding exchanges stop the close.
    if (!FUser && !FOrphaned && FLent.Free(true, 0))
        FLent.Master->Disconnect();
}

void TMasterLoan::Orphan(TPortQueue* User) {
    // Only the current user can orphan; the flag keeps the master from being taken until that
    // exchange's outcome comes.
    if (FUser == User) {
        FUser = nullptr;
        FOrphaned = true;
    }
}

// An orphaned exchange ends unheard; the owner has its master back once it has.
void TMasterLoan::Raise(bool Accepted, QObject* Sender, const QString& Message) {
    if (FUser)
        return FUser->Ended(Accepted);
    if (!FOrphaned)
        return Accepted ? FOwnerReady(Sender) : FOwnerError(Sender, Message);
    // Exception 5 means the instrument needs more time, so the orphan waits for the final outcome.
    if (!Accepted && FLent.Master->FLastError == ModbusError::Acknowledge)
        return;
    FOrphaned = false;
    FLent.Master->Disconnect();
    FLent.Busy(false);
}
