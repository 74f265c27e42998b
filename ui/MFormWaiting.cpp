#include "MForm.h"

#include "Modbusm.h"

#include <QTimer>

#include <utility>

// An operator command that meets an outstanding exchange waits for that exchange to end and
// then runs; a newer command replaces the waiting one. Polling and scan ticks never wait here:
// the next tick comes anyway.

bool TMForm::HoldWhileBusy(std::function<void()> Command) {
    if (!MB->FBusy)
        return false;
    FWaitingCommand = std::move(Command);
    return true;
}

// Called as each outcome has been handled. The master is busy while it raises the outcome,
// and stays busy after an acknowledge until the final reply, so the command runs later, once
// the master is free.
void TMForm::RunWaitingCommandLater() {
    if (!FWaitingCommand)
        return;
    QTimer::singleShot(0, this, [this] {
        if (FWaitingCommand && !MB->FBusy)
            std::exchange(FWaitingCommand, nullptr)();
    });
}
