#include "MForm.h"

#include "BusService.h"
#include "CommandRegisters.h"
#include "ErrText.h"
#include "ExceptionAdvice.h"
#include "Modbusm.h"
#include "Requests.h"
#include "StatusBar.h"
#include "StringGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QRadioButton>

#include <QTimer>
#include <utility>

namespace {

// Selects or unselects Box4 alone: an exclusive radio button cannot be unselected otherwise.
void SetSelected(QRadioButton* Box, bool Selected) {
    if (Selected) {
        Box->setChecked(true);
        return;
    }
    Box->setAutoExclusive(false);
    Box->setChecked(false);
    Box->setAutoExclusive(true);
}

} // namespace

void TMForm::MBResponseReady(QObject*) {
    MB->Disconnect();
    if (FSentTo.Purpose == TPurpose::KindProbe)
        return KindProbeEnded(true);
    ++FRxCount;
    StBar->SetPanelText(1, QStringLiteral("Rx: %1").arg(FRxCount));
    const quint8 Slave = MB->SlaveId;
    StBar->SetPanelText(3, QStringLiteral("№%1: Ok").arg(Slave));
    emit ExchangeEnded(MB->FunctionCode, MB->Offset, ModbusError::NoError);
    // A scan's probe reads what every kind has; its words wait for the instrument's kind.
    if (FSentTo.Purpose == TPurpose::ScanProbe) {
        ++FFoundCount;
        CBAddr->addItem(QString::number(Slave));
        // Selects the item just added: the scan emptied the list when it started.
        CBAddr->setCurrentIndex(CBAddr->count() - 1);
        StartKindQuery(Slave, true);
        EndOutcome();
        return;
    }
    StoreReply(Instruments.At(FSentTo.Device, Slave), FSentTo, MB->Offset, MB->FReadData);
    if (MB->FunctionCode == kWriteFunction) {
        if (MB->Offset == kServiceRegister) {
            StBar->SetPanelText(3, tr("№%1: Переключен на служебный протокол").arg(Slave));
            EndOutcome();
            return;
        }
        FCurrentWritten = FCurrentWritten || DrivesCurrent(MB->Offset);
        if (!BoxAuto->isChecked() && RereadAfterWrite(FDevKind, MB->Offset))
            TimerOnes->start();
    } else if (MB->FunctionCode == kReadFunction && HasOutputFixedBit(FDevKind)) {
        // Follows the instrument: BoxFixClick, run if the tick changes, finds nothing to write.
        BoxFix->setChecked(OutputFixed());
        ShowDrivenCurrent();
    }
    ShowValues();
    if (MB->FunctionCode == kReadFunction) {
        Instruments.At(FSentTo.Device, Slave).Serial = Grid->Cells(1, kSerialRow);
        Bus->NoteRead({FSentTo.Device, Slave, FSentTo.Kind}, MB->Offset,
                      quint16(MB->FReadData.size() / 2));
        emit ReadShown(Slave);
    }
    EndOutcome();
}

// A write of the output current, or of 4/20 mA to a fixed output.
bool TMForm::DrivesCurrent(quint16 Register) const {
    return HasOutputFixedBit(FDevKind) &&
           (Register == kCurrentRegister || (Register == kCurrentSetRegister && OutputFixed()));
}

// After a write to the output current, "4мА" and "20мА" show the current that the fixed output
// reports, where the kind reads it; otherwise they keep the operator's last choice.
void TMForm::ShowDrivenCurrent() {
    if (!std::exchange(FCurrentWritten, false) || !OutputFixed() ||
        FReadStart + FReadCount <= kCurrentRegister)
        return;
    const quint16 Current = ImageOf(0)[kCurrentRegister];
    SetSelected(Box4, Current == kCurrent4mA);
    SetSelected(Box20, Current == kCurrent20mA);
}

void TMForm::MBError(QObject*, const QString&) {
    // Exception 5: the instrument carries the request out and its final reply is still to
    // come, on the port left open for it.
    const bool Acknowledged = MB->FLastError == ModbusError::Acknowledge;
    if (!Acknowledged)
        MB->Disconnect();
    if (FSentTo.Purpose == TPurpose::KindProbe) {
        if (!Acknowledged)
            KindProbeEnded(false);
        return;
    }
    ShowFailure(MB->SlaveId, MB->FLastError);
    emit ExchangeEnded(MB->FunctionCode, MB->Offset, MB->FLastError);
    if (MB->FunctionCode == kWriteFunction && HasOutputFixedBit(FDevKind) &&
        (MB->Offset == kStatusRegister || MB->Offset == kCurrentSetRegister))
        FollowFailedWrite(Acknowledged);
    if (!Acknowledged)
        NoteFailure();
    EndOutcome();
}

void TMForm::ShowFailure(quint8 Slave, quint8 Code) {
    ++FErrCount;
    StBar->SetPanelText(2, QStringLiteral("Err: %1").arg(FErrCount));
    if (FScanning)
        StBar->SetPanelText(3, QStringLiteral("№%1").arg(Slave));
    else
        StBar->SetPanelText(3, QStringLiteral("№%1: %2").arg(Slave).arg(ShownErrText(Code)));
    StBar->SetPanelHint(3, ExceptionAdvice(Code));
}

// A failed write to the status word or the concentration register may still have been carried
// out (acknowledged, or only its reply lost), so the output controls follow the next read.
// A plain failure puts the choice back meanwhile; the time-out that ends an acknowledged
// exchange is no refusal, and an exchange puts back at most once.
void TMForm::FollowFailedWrite(bool Acknowledged) {
    if (FPending && !Acknowledged)
        PutBackFailedWrite(MB->Offset);
    if (!BoxAuto->isChecked())
        TimerOnes->start();
}

// The choice the failed write was to carry out goes back to what the instrument still has.
void TMForm::PutBackFailedWrite(quint16 Register) {
    if (Register == kStatusRegister)
        BoxFix->setChecked(!BoxFix->isChecked());
    else
        SetSelected(Box4, Box20->isChecked());
}

void TMForm::EndOutcome() {
    FPending = false;
    ShowEchoNote();
    QuickScanNext();
    if (FOutcomeWait)
        FOutcomeWait->quit();
    RunWaitingCommandLater();
}
