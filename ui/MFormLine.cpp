#include "MForm.h"

#include "BusService.h"
#include "MasterLoan.h"
#include "Modbusm.h"
#include "PortChoices.h"

#include <QComboBox>
#include <QTimer>

// Urgent requests (a procedure's step, the release of an output) wait only for the window's
// exchange; polls also for its ticks due and for an instrument being left.
void TMForm::CreateBus() {
    Bus = new TBusService(Instruments, this);
    Bus->Lend({MB, [this] { return PortDevice(); },
               [this](bool Urgent, int WithinMs) {
                   return Urgent ? !ExchangeOutstanding() && Settled() && !FCloseWhenOpened
                                 : LineFree(WithinMs);
               },
               [this](bool Busy) { SetLineExchange(Busy); },
               [this](const QString& Device, bool Busy) { SetLineOwnExchange(Device, Busy); },
               [this] { return ChosenLine(); }});
}

bool TMForm::LineFree(int WithinMs) const {
    const auto Due = [WithinMs](const QTimer* Timer) {
        return Timer->isActive() && Timer->remainingTime() < WithinMs;
    };
    return !ExchangeOutstanding() && Settled() && !FScanning && !FCloseWhenOpened && !FLeaving &&
           !Due(TimerAuto) && !Due(TimerOnes);
}

// A port chosen during the line's exchange is taken once it has ended (unless an instrument is
// being left on the master's port); a command that met the exchange runs then, and so does a
// close.
void TMForm::SetLineExchange(bool Busy) {
    FLineExchange = Busy;
    if (Busy)
        return;
    const TComPortNumber Chosen = PortOfItem(CBPortNum->currentIndex());
    if (MB->ComPort() != Chosen && (!FLeaving || FSelecting)) {
        MB->Disconnect();
        MB->SetComPort(Chosen);
    }
    RunWaitingCommandLater();
    if (FCloseWhenOpened)
        QTimer::singleShot(0, this, &QWidget::close);
}

void TMForm::SetLineOwnExchange(const QString& Device, bool Busy) {
    if (Busy)
        FLineOwnExchanges.insert(Device);
    else if (FLineOwnExchanges.remove(Device) && Device == PortDevice())
        RunWaitingCommandLater();
}

void TMForm::SelectInstrument(int Port, quint8 Address, std::optional<int> Kind) {
    TurnTo(Port - 1, Address, Kind);
}

// Each selector changed as the operator changes it; a change refused (an output fixed and the
// operator staying) ends the turn there.
void TMForm::TurnTo(int Item, quint8 Address, std::optional<int> Kind) {
    if (Item != CBPortNum->currentIndex() || PortOfItem(Item) != MB->ComPort()) {
        CBPortNum->setCurrentIndex(Item);
        CBPortNumChange(CBPortNum);
        if (CBPortNum->currentIndex() != Item)
            return;
    }
    CBAddr->setEditText(QString::number(Address));
    if (Kind && *Kind != FDevKind && CBAddr->currentText() == QString::number(Address)) {
        CBDev->setCurrentIndex(*Kind);
        CBDevChange(CBDev);
    }
}
