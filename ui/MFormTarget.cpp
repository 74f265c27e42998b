#include "MForm.h"

#include "Modbusm.h"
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

const TInstrument* TMForm::InstrumentAt(quint8 Address) const {
    if (Address == 0)
        Address = ParseSlaveAddress(CBAddr->currentText()).value_or(0);
    return Instruments.Find(PortDevice(), Address);
}

const TRegImage& TMForm::ImageOf(quint8 Address) const {
    static const TRegImage Empty;
    if (Address == 0)
        Address = ParseSlaveAddress(CBAddr->currentText()).value_or(0);
    const TInstrument* Instrument = InstrumentAt(Address);
    return Instrument && Instrument->Image.BelongsTo(Address, FDevKind) ? Instrument->Image : Empty;
}

// A reply of the instrument that the port, the address field and the kind name.
bool TMForm::ReplyReceived() const {
    const std::optional<quint8> Address = ParseSlaveAddress(CBAddr->currentText());
    return Address && ImageOf(*Address).BelongsTo(*Address, FDevKind);
}

QString TMForm::ShownText(quint8 Address, int Row) const {
    if (Address == 0)
        Address = ParseSlaveAddress(CBAddr->currentText()).value_or(0);
    const bool Shown =
        FShown.Address == Address && FShown.Kind == FDevKind && FShown.Device == PortDevice();
    return Shown ? Grid->Cells(1, Row) : QString();
}

// An accepted reply: the instrument's words, and the table's from now on.
void TMForm::StoreReply(TInstrument& Instrument, const TSentTo& To, quint16 Offset,
                        const TDataByte& Data) {
    Instrument.Answered = true;
    Instrument.LastReply = QDateTime::currentDateTime();
    Instrument.Image.SetOwner(To.Address, To.Kind);
    Instrument.Image.StoreReply(Offset, Data.data(), qsizetype(Data.size()));
    RegImage = Instrument.Image;
    FShown = To;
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
    const bool Current = !FShownFailed && FShown.Address != 0 && FShown.Kind == FDevKind &&
                         FShown.Device == PortDevice() &&
                         ParseSlaveAddress(CBAddr->currentText()) == FShown.Address;
    Grid->SetColGreyed(1, !Current && FShown.Address != 0);
    const TInstrument* Shown = Instruments.Find(FShown.Device, FShown.Address);
    if (Current || !Shown) {
        LabelAge->clear();
        return;
    }
    const QDateTime When = Shown->LastReply;
    const QString Format = When.date() == QDate::currentDate()
                               ? QStringLiteral("hh:mm:ss")
                               : QStringLiteral("dd.MM.yyyy hh:mm:ss");
    LabelAge->setText(QStringLiteral("Показания от %1").arg(When.toString(Format)));
}
