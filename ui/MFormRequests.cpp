#include "MForm.h"

#include "ErrText.h"
#include "Modbusm.h"
#include "MsgBox.h"
#include "Requests.h"
#include "SlaveAddress.h"
#include "StatusBar.h"
#include "WriteRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

namespace {

constexpr quint8 kBytesPerRegister = 2;
constexpr quint16 kRequestTimeoutMs = 500;
const QColor kRefusedAddressColour(255, 0, 0);

} // namespace

// An explicit address is used as it is; 0 takes the address field's text.
std::optional<quint8> TMForm::WorkOutAddress(quint8 Address) {
    if (Address != 0)
        return Address;
    const std::optional<quint8> Typed = ParseSlaveAddress(CBAddr->currentText());
    if (Typed) {
        FLastAddress = *Typed;
        return Typed;
    }
    QPalette Palette = CBAddr->palette();
    Palette.setColor(QPalette::Base, kRefusedAddressColour);
    CBAddr->setPalette(Palette);
    TimerEdit->start();
    StBar->SetPanelText(3, tr("Адрес «%1» не принят: допустимы 1…247; остаётся %2")
                               .arg(CBAddr->currentText())
                               .arg(FLastAddress));
    return Typed;
}

// Opens the port unless it is open. A failure shows the port error box, but never a second
// one while the first is still on screen: polling ticks go on under a modal box.
// A serial server's connection takes a while, with the event loop turning: requests meanwhile
// count as busy, and a close waits for its end.
bool TMForm::OpenPort() {
    if (!MB->Connected()) {
        FOpening = true;
        MB->Connect();
        FOpening = false;
        if (FCloseWhenOpened)
            QTimer::singleShot(0, this, &QWidget::close);
    }
    if (MB->Connected())
        return true;
    // One box for a lasting failure: polling stops (a scan that did not start leaves it be), and
    // a kind question or a command waiting for this exchange would only fail again.
    if (!FScanning)
        BoxAuto->setChecked(false);
    FWaitingCommand = nullptr;
    FKindQuery.reset();
    StBar->SetPanelText(3, tr("COM%1: Не могу открыть порт!").arg(MB->ComPort() + 1));
    FShownFailed = true;
    ShowAge();
    if (!FPortBoxOpen) {
        FPortBoxOpen = true;
        const auto BoxClosed = qScopeGuard([this] { FPortBoxOpen = false; });
        MsgBox::Show({this, QMessageBox::Critical, QStringLiteral("ORVIK Modbus"),
                      tr("Ошибка:\n Не могу открыть порт!"), MB->LastConnectError()});
    }
    return false;
}

bool TMForm::ExchangeOutstanding() const {
    return MB->FBusy || FOpening || FLineExchange || FKindQuery ||
           FLineOwnExchanges.contains(PortDevice());
}

bool TMForm::Settled() const {
    return !FPending && !FKindQuery && !FWaitingCommand;
}

// The operator's requests and the scan's probes count in the status bar.
int TMForm::SendRequest(quint8 Slave, quint8 Function, quint8 Register) {
    // While a scan runs every read is one of its probes: nothing else reads then.
    const bool Probe = FScanning && Function == kReadFunction;
    const int Result =
        SendExchange(Slave, Function, Register, Probe ? TPurpose::ScanProbe : TPurpose::Operator);
    if (Result == rrSent) {
        BtKind->hide();
        ++FTxCount;
        StBar->SetPanelText(0, QStringLiteral("Tx: %1").arg(FTxCount));
    }
    return Result;
}

// Loads what reads and writes share, then opens the port and sends. The outcome handlers may
// run inside Query, before the request is counted.
int TMForm::SendExchange(quint8 Slave, quint8 Function, quint8 Register, TPurpose Purpose) {
    MB->SlaveId = Slave;
    MB->FunctionCode = Function;
    MB->Offset = Register;
    MB->RegisterDim = kBytesPerRegister;
    const bool QuickProbe = FScanning && FScanTimeout != 0 && Function == kReadFunction;
    MB->SetFTimeout(QuickProbe ? FScanTimeout : kRequestTimeoutMs);
    if (!OpenPort()) {
        emit PortFailed();
        return rrPortFailed;
    }
    FPending = true;
    FSentTo = {PortDevice(), Slave, FDevKind, Purpose};
    MB->Query();
    return rrSent;
}

int TMForm::ReadRegisters(quint8 Address, quint8 First, quint8 Count) {
    const std::optional<quint8> Slave = WorkOutAddress(Address);
    if (!Slave)
        return rrAddressRefused;
    // The outstanding exchange keeps its settings and its open port.
    if (ExchangeOutstanding())
        return rrBusy;
    MB->Quantity = Count;
    return SendRequest(*Slave, kReadFunction, First);
}

int TMForm::WriteRegister(quint8 Address, quint8 Register, qint32 Value) {
    // A scan is only probes.
    if (FScanning)
        return rrBusy;
    if (!IsWriteAccepted(FDevKind, Register, Value, ImageOf(Address)))
        return rrRejected;
    const std::optional<quint8> Slave = WorkOutAddress(Address);
    if (!Slave)
        return rrAddressRefused;
    if (ExchangeOutstanding()) {
        StBar->SetPanelText(
            3, QStringLiteral("№%1: %2").arg(*Slave).arg(ShownErrText(ModbusError::MasterBusy)));
        return rrBusy;
    }
    if (MB->EchoKnown() || FEchoAsked)
        return SendWrite(*Slave, Register, quint16(Value));
    if (OpenPort())
        return WriteAfterRead(*Slave, Address, Register, Value);
    // As a write whose port does not open: its record says so.
    emit WriteSent(*Slave, Register, quint16(Value));
    emit PortFailed();
    return rrPortFailed;
}

// Until a read has shown whether the line echoes, a copy of a write that comes back may be the
// echo or the instrument's answer: the kind question reads first, and the write waits for it
// as a command pressed during an exchange does. It goes out only to an instrument of the kind
// selected; a question that fails fails it.
int TMForm::WriteAfterRead(quint8 Slave, quint8 Address, quint8 Register, qint32 Value) {
    FWaitingCommand = [this, Address, Register, Value] {
        if (WithKnownKind(Address, nullptr))
            return;
        FEchoAsked = true;
        WriteRegister(Address, Register, Value);
        FEchoAsked = false;
    };
    FWaitingTarget = Target();
    StartKindQuery(Slave, false);
    FKindQuery->Write = Register;
    return rrSent;
}

// The journal's record is begun before the request goes out.
int TMForm::SendWrite(quint8 Slave, quint8 Register, quint16 Word) {
    MB->FWriteData = {quint8(Word >> 8), quint8(Word & 0xFF)};
    emit WriteSent(Slave, Register, Word);
    return SendRequest(Slave, kWriteFunction, Register);
}
