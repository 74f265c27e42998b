#include "MForm.h"

#include "Modbusm.h"
#include "PopupShown.h"
#include "PortChoices.h"
#include "PortEcho.h"
#include "PortInfo.h"
#include "StatusBar.h"

#include <QComboBox>
#include <QTimer>

#include <utility>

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
// after the outcome shown next (a kind question's read shows none of its own).
void TMForm::SetupEcho() {
    for (int Number : EchoingPorts())
        MB->SetLocalEcho(TComPortNumber(Number - 1), true);
    connect(MB, &TModbusM::EchoDetected, this, [this] { FEchoNote = MB->ComPort() + 1; });
}

void TMForm::ShowEchoNote() {
    if (const int Number = std::exchange(FEchoNote, 0))
        StBar->SetPanelText(3,
                            tr("%1; COM%2: эхо линии учтено").arg(StBar->PanelText(3)).arg(Number));
}

// The master keeps the port of an exchange out (the window's or the line view's, which also
// keeps it open between its exchanges); the port chosen meanwhile is taken once it ends.
void TMForm::CBPortNumChange(QObject*) {
    const TComPortNumber Port = PortOfItem(CBPortNum->currentIndex());
    if (Port != MB->ComPort() && !OutputLeftAsAsked(TargetAddress(0))) {
        CBPortNum->setCurrentIndex(int(MB->ComPort())); // items are the ports in order
        return;
    }
    TakeChosenPort();
    ShowAge();
}

// While an instrument is being left, the master stays on its port, unless the window turns to
// that instrument.
void TMForm::TakeChosenPort() {
    const TComPortNumber Port = PortOfItem(CBPortNum->currentIndex());
    if (Port == MB->ComPort() || MB->FBusy || FOpening || FLineExchange ||
        (FLeaving && !FSelecting))
        return;
    MB->Disconnect();
    MB->SetComPort(Port);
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
