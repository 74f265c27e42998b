#include "MForm.h"

#include "Guarded.h"
#include "Modbusm.h"
#include "StatusBar.h"

#include <QComboBox>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <utility>

// An operator command that meets an outstanding exchange (or a connection being set up, or a
// kind being asked) waits for it to end and then runs; a newer command replaces the waiting
// one. It runs only where it was pressed: changed port, address or kind drop it. Polling and
// scan ticks never wait here: the next tick comes anyway.

bool TMForm::HoldWhileBusy(std::function<void()> Command) {
    if (!ExchangeOutstanding())
        return false;
    FWaitingCommand = std::move(Command);
    FWaitingTarget = Target();
    return true;
}

QString TMForm::Target() const {
    return QStringLiteral("%1|%2|%3").arg(PortDevice(), CBAddr->currentText()).arg(FDevKind);
}

// Called as each outcome has been handled. The master is busy while it raises the outcome,
// and stays busy after an acknowledge until the final reply, so the command runs later, once
// the master is free.
void TMForm::RunWaitingCommandLater() {
    if (FWaitingCommand)
        QTimer::singleShot(0, this, Guarded([this] { RunWaitingCommand(); }));
}

void TMForm::RunWaitingCommand() {
    if (!FWaitingCommand || ExchangeOutstanding())
        return;
    const std::function<void()> Command = std::exchange(FWaitingCommand, nullptr);
    if (Target() == FWaitingTarget)
        Command();
    else
        StBar->SetPanelText(3, tr("Команда отменена: порт, адрес или прибор изменены"));
}

// A waiting command that is dropped ends no exchange, so the wait looks again every 20 ms.
bool TMForm::WaitSettled() {
    const QPointer<TMForm> Alive(this);
    while (!Settled() || MB->FBusy) {
        QEventLoop Loop;
        connect(this, &QObject::destroyed, &Loop, &QEventLoop::quit);
        QTimer::singleShot(20, &Loop, &QEventLoop::quit);
        Loop.exec();
        if (!Alive)
            return false;
    }
    return true;
}
