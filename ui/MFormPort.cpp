#include "MForm.h"

#include "Modbusm.h"
#include "PopupShown.h"
#include "PortChoices.h"
#include "PortEcho.h"
#include "PortInfo.h"
#include "StatusBar.h"

#include <QComboBox>
#include <QTimer>

void TMForm::CreateMB() {
    MB = new TModbusM(this);
    MB->setObjectName(QStringLiteral("MB"));
    MB->SetComPort(pnCOM1);
    MB->SetComPortBaudRate(br19200);
    MB->SetComPortParity(ptEVEN);
    MB->SlaveId = 1;
    MB->FunctionCode = 3;
    MB->Offset = 0;
    MB->Quantity = 1;
    MB->RegisterDim = 2;
    MB->SetFTimeout(1000);
    SetupEcho();
    // Listing the ports walks the system's devices: done when the list is opened, not per open.
    OnPopupShown(CBPortNum, [this] { ShowPortDetails(); });
}

// Lines declared echoing on the command line; one the master finds by itself is noted once,
// after the outcome of the read that showed it.
void TMForm::SetupEcho() {
    for (int Number : EchoingPorts())
        MB->SetLocalEcho(TComPortNumber(Number - 1), true);
    connect(MB, &TModbusM::EchoDetected, this, [this] {
        const int Number = MB->ComPort() + 1;
        QTimer::singleShot(0, this, [this, Number] {
            StBar->SetPanelText(
                3, tr("%1; COM%2: эхо линии учтено").arg(StBar->PanelText(3)).arg(Number));
        });
    });
}

// The component keeps its port while one is open; the list may then show another one until
// the next change made while the port is closed.
void TMForm::CBPortNumChange(QObject*) {
    const TComPortNumber Port = PortOfItem(CBPortNum->currentIndex());
    if (Port != MB->ComPort() && !OutputLeftAsAsked(TargetAddress(0))) {
        CBPortNum->setCurrentIndex(int(MB->ComPort())); // items are the ports in order
        return;
    }
    MB->SetComPort(Port);
    ShowAge();
}

// What the instruments of the line answered holds only for the settings they answered at.
void TMForm::CBPortSpeedChange(QObject*) {
    Instruments.ForgetLine(PortDevice());
    MB->SetComPortBaudRate(SpeedOfItem(CBPortSpeed->currentIndex()));
}

void TMForm::CBParityChange(QObject*) {
    Instruments.ForgetLine(PortDevice());
    MB->SetComPortParity(ParityOfItem(CBParity->currentIndex()));
}

void TMForm::FormClose(QObject*) {
    MB->Disconnect();
}

// Each port's tooltip says which device or server it stands for, from the ports present now.
void TMForm::ShowPortDetails() {
    const std::vector<QStringList> Ports = PortDetails(CBPortNum->count());
    for (int Index = 0; Index < CBPortNum->count(); ++Index)
        CBPortNum->setItemData(Index, Ports[PortOfItem(Index)].join(u'\n'), Qt::ToolTipRole);
}
