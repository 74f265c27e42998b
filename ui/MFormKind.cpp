#include "MForm.h"

#include "CommandRegisters.h"
#include "FoundItemDelegate.h"
#include "Guarded.h"
#include "Modbusm.h"
#include "Requests.h"
#include "StatusBar.h"
#include "StringGrid.h"
#include "ValueTexts.h"

#include <QComboBox>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

// An instrument is asked its kind at the first contact on its port: after a scan finds it, or
// before the first command to it, which waits meanwhile. What it answers is remembered until
// it stops answering or its line's settings change; a command to an instrument of another
// kind than the one selected is refused, and the window offers that kind. A question that
// fails tells nothing: the kind stays unknown and the command that waited fails with it.

bool TMForm::WithKnownKind(quint8 Address, std::function<void()> Command) {
    Address = TargetAddress(Address);
    if (Address == 0)
        return false;
    const TInstrument* Instrument = Instruments.Find(PortDevice(), Address);
    if (!Instrument || !Instrument->KindAsked) {
        FWaitingCommand = std::move(Command);
        FWaitingTarget = Target();
        StartKindQuery(Address, false);
        return true;
    }
    if (!Instrument->Kind || *Instrument->Kind == FDevKind)
        return false;
    OfferKind(Address, *Instrument->Kind);
    return true;
}

// The probes go out once the handler that started the question has returned. A scan's find
// has answered the common window already.
void TMForm::StartKindQuery(quint8 Address, bool Found) {
    FKindQuery = TKindQuery{PortDevice(), Address, TKindProbe(FDevKind),
                            {},           Found,   Found ? QString() : FWaitingTarget};
    if (Found) {
        FKindQuery->Probe.Answered(kCommonWindow, true);
        FKindQuery->Widest = MB->FReadData;
    }
    QTimer::singleShot(0, this, Guarded([this] { SendKindProbe(); }));
}

void TMForm::SendKindProbe() {
    if (!FKindQuery)
        return;
    // Another port selected meanwhile: the question is void.
    if (FKindQuery->Device != PortDevice())
        return FinishKindQuery(false);
    MB->Quantity = FKindQuery->Probe.NextWindow();
    // A port that does not open has ended the question already.
    if (SendExchange(FKindQuery->Address, kReadFunction, kFirstRegister, TPurpose::KindProbe) !=
            rrSent &&
        FKindQuery)
        FinishKindQuery(false);
}

// Exception 2 says the window is past the instrument's registers; any other failure ends the
// question with the kind unknown.
void TMForm::KindProbeEnded(bool Accepted) {
    FPending = false;
    const bool Told = Accepted || MB->FLastError == ModbusError::IllegalAddress;
    if (Accepted)
        FKindQuery->Widest = MB->FReadData;
    if (Told)
        FKindQuery->Probe.Answered(quint8(MB->Quantity), Accepted);
    if (!Told)
        FailKindQuery(MB->FLastError);
    else if (!FKindQuery->Probe.Settled())
        QTimer::singleShot(0, this, Guarded([this] { SendKindProbe(); }));
    else
        FinishKindQuery(true);
    if (FOutcomeWait)
        FOutcomeWait->quit();
}

// Asked is false when no probe reached the line (the port did not open).
void TMForm::FinishKindQuery(bool Asked) {
    const TKindQuery Query = std::move(*FKindQuery);
    FKindQuery.reset();
    if (Asked) {
        TInstrument& Instrument = Instruments.At(Query.Device, Query.Address);
        Instrument.KindAsked = true;
        Instrument.Kind = Query.Probe.Kind();
        if (Query.Found)
            ShowFound(Query, Instrument);
    }
    RunWaitingCommandLater();
    QuickScanNext();
}

// Not asked: the next contact asks again. A scan's find is told untold; the command that waited
// for the answer is not sent, and its failure is shown as its own exchange's would be.
void TMForm::FailKindQuery(quint8 Code) {
    const TKindQuery Query = std::move(*FKindQuery);
    FKindQuery.reset();
    if (Query.Found)
        emit InstrumentFound(Query.Address, -1, QString());
    if (FWaitingCommand && !Query.ForTarget.isEmpty() && FWaitingTarget == Query.ForTarget) {
        FWaitingCommand = nullptr;
        ShowFailure(Query.Address, Code);
        ShowEchoNote();
        // The output's choice that the write was to carry out goes back.
        if (Query.Write && HasOutputFixedBit(FDevKind) &&
            (*Query.Write == kStatusRegister || *Query.Write == kCurrentSetRegister))
            PutBackFailedWrite(*Query.Write);
    }
    NoteFailure();
    RunWaitingCommandLater();
    QuickScanNext();
}

// A scan's find names its kind and serial number in the address list. Its words are drawn into
// the table when it is of the kind selected (or of none known, as the operator chose), as a
// read of that kind would have drawn them.
void TMForm::ShowFound(const TKindQuery& Query, TInstrument& Instrument) {
    const int Index = CBAddr->findText(QString::number(Query.Address));
    const int ShownKind = Instrument.Kind.value_or(FDevKind);
    TRegImage Image;
    Image.StoreReply(kFirstRegister, Query.Widest.data(), qsizetype(Query.Widest.size()));
    const QString Serial = SerialText(ShownKind, Image);
    if (Index >= 0 && Instrument.Kind) {
        CBAddr->setItemData(Index, *Instrument.Kind, TFoundItemDelegate::KindRole);
        const QString Detail =
            QStringLiteral("%1, № %2").arg(ShownKindName(*Instrument.Kind), Serial);
        CBAddr->setItemData(Index, Detail, TFoundItemDelegate::DetailRole);
        CBAddr->setItemData(Index, Detail, Qt::ToolTipRole);
    }
    emit InstrumentFound(Query.Address, Instrument.Kind.value_or(-1),
                         Instrument.Kind ? Serial : QString());
    if (ShownKind != FDevKind || Query.Widest.size() < 2u * FReadCount)
        return;
    StoreReply(Instrument, {Query.Device, Query.Address, FDevKind, TPurpose::ScanProbe},
               kFirstRegister, Query.Widest);
    ShowValues();
    Instrument.Serial = Grid->Cells(1, kSerialRow);
    emit ReadShown(Query.Address);
}

void TMForm::OfferKind(quint8 Address, int Kind) {
    FOfferedKind = Kind;
    const QString Name = ShownKindName(Kind);
    StBar->SetPanelText(
        3, tr("№%1: это %2, выбран %3").arg(Address).arg(Name, ShownKindName(FDevKind)));
    BtKind->setText(tr("Выбрать %1").arg(Name));
    BtKind->show();
}

// One click: the kind the instrument said, and a read under it.
void TMForm::TakeOfferedKind() {
    BtKind->hide();
    if (FOfferedKind < 0)
        return;
    CBDev->setCurrentIndex(std::exchange(FOfferedKind, -1));
    CBDevChange(CBDev);
    SBtReadClick(SBtRead);
}

void TMForm::FoundAddressChosen(int Index) {
    const QVariant Kind = CBAddr->itemData(Index, TFoundItemDelegate::KindRole);
    if (!Kind.isValid() || Kind.toInt() == FDevKind)
        return;
    CBDev->setCurrentIndex(Kind.toInt());
    CBDevChange(CBDev);
}
