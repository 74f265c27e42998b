#include "MForm.h"

#include "Guarded.h"
#include "Modbusm.h"
#include "PortChoices.h"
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

// The port as chosen in the list: the master may still be on another one while an exchange is
// out.
QString TMForm::Target() const {
    return QStringLiteral("%1|%2|%3").arg(ChosenDevice(), CBAddr->currentText()).arg(FDevKind);
}

// Called as each outcome has been handled. The master is busy while it raises the outcome,
// and stays busy after an acknowledge until the final reply, so the command runs later, once
// the master is free, on the port chosen meanwhile.
void TMForm::RunWaitingCommandLater() {
    if (FWaitingCommand || MB->ComPort() != PortOfItem(CBPortNum->currentIndex()))
        QTimer::singleShot(0, this, Guarded([this] {
                               TakeChosenPort();
                               RunWaitingCommand();
                           }));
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

// Looks again every 20 ms, as a waiting command that is dropped ends no exchange.
bool TMForm::WaitFor(const std::function<bool()>& Done) {
    const QPointer<TMForm> Alive(this);
    while (!Done()) {
        QEventLoop Loop;
        connect(this, &QObject::destroyed, &Loop, &QEventLoop::quit);
        QTimer::singleShot(20, &Loop, &QEventLoop::quit);
        Loop.exec();
        if (!Alive)
            return false;
    }
    return true;
}
