#include "MForm.h"

#include "Modbusm.h"
#include "PortChoices.h"

#include <QComboBox>
#include <QTimer>

bool TMForm::LineFree(int WithinMs) const {
    const auto Due = [WithinMs](const QTimer* Timer) {
        return Timer->isActive() && Timer->remainingTime() < WithinMs;
    };
    return !ExchangeOutstanding() && Settled() && !FScanning && !Due(TimerAuto) && !Due(TimerOnes);
}

// A port chosen during the line's exchange is taken once it has ended; a command that met the
// exchange runs then, and so does a close.
void TMForm::SetLineExchange(bool Busy) {
    FLineExchange = Busy;
    if (Busy)
        return;
    const TComPortNumber Chosen = PortOfItem(CBPortNum->currentIndex());
    if (MB->ComPort() != Chosen)
        MB->Disconnect();
    MB->SetComPort(Chosen);
    RunWaitingCommandLater();
    if (FCloseWhenOpened)
        QTimer::singleShot(0, this, &QWidget::close);
}

void TMForm::SelectInstrument(int Port, quint8 Address, std::optional<int> Kind) {
    CBPortNum->setCurrentIndex(Port - 1);
    CBPortNumChange(CBPortNum);
    CBAddr->setEditText(QString::number(Address));
    if (!Kind)
        return;
    CBDev->setCurrentIndex(*Kind);
    CBDevChange(CBDev);
}
