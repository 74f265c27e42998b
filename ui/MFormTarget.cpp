#include "MForm.h"

#include "ClockText.h"
#include "Modbusm.h"
#include "PortChoices.h"
#include "PortNames.h"
#include "SlaveAddress.h"
#include "StringGrid.h"

#include <QComboBox>
#include <QLabel>

// Each instrument's words belong to it alone, on its port and under the kind they were read
// with. For any other port, address or kind the commands see no words at all, as before the
// first reply.

QString TMForm::PortDevice() const {
    return PortPath(MB->ComPort() + 1);
}

QString TMForm::ChosenDevice() const {
    return PortPath(PortOfItem(CBPortNum->currentIndex()) + 1);
}

quint8 TMForm::TargetAddress(quint8 Address) const {
    return Address != 0 ? Address : ParseSlaveAddress(CBAddr->currentText()).value_or(0);
}

const TRegImage& TMForm::ImageOf(quint8 Address) const {
    return ImageOf(PortDevice(), TargetAddress(Address), FDevKind);
}

const TRegImage& TMForm::ImageOf(const QString& Device, quint8 Address, int Kind) const {
    static const TRegImage Empty;
    const TInstrument* Instrument = Instruments.Find(Device, Address);
    return Instrument && Instrument->Image.BelongsTo(Address, Kind) ? Instrument->Image : Empty;
}

// A reply of the instrument that the port, the address field and the kind name.
bool TMForm::ReplyReceived() const {
    const quint8 Address = TargetAddress(0);
    return ImageOf(Address).BelongsTo(Address, FDevKind);
}

bool TMForm::TableShows(quint8 Address) const {
    return FShown.Address != 0 && FShown.Address == TargetAddress(Address) &&
           FShown.Kind == FDevKind && FShown.Device == PortDevice();
}

QString TMForm::ShownText(quint8 Address, int Row) const {
    return TableShows(Address) ? Grid->Cells(1, Row) : QString();
}

// An accepted reply: the instrument's words, and the table's from now on.
void TMForm::StoreReply(TInstrument& Instrument, const TSentTo& To, quint16 Offset,
                        const TDataByte& Data) {
    Instrument.LastReply = QDateTime::currentDateTime();
    Instrument.Image.SetOwner(To.Address, To.Kind);
    Instrument.Image.StoreReply(Offset, Data.data(), qsizetype(Data.size()));
    RegImage = Instrument.Image;
    FShown = To;
    FShownAt = Instrument.LastReply;
    FShownFailed = false;
}

// A failed exchange leaves the table's values behind if they are that instrument's; one that
// stopped answering is asked its kind again at the next contact.
void TMForm::NoteFailure() {
    if (FSentTo.Address == FShown.Address && FSentTo.Device == FShown.Device)
        FShownFailed = true;
    if (MB->FLastError == ModbusError::Timeout)
        Instruments.Forget(FSentTo.Device, FSentTo.Address);
    ShowAge();
}

void TMForm::ShowAge() {
    const bool Stale = FShown.Address != 0 && (FShownFailed || !TableShows(0));
    Grid->SetColGreyed(1, Stale);
    if (!Stale) {
        LabelAge->clear();
        return;
    }
    LabelAge->setText(tr("Показания от %1").arg(ClockText(FShownAt)));
}
