/*
 * Builds the text that names an instrument for the operator (the port's caption and device, the
 * address, the kind's name and the serial number from the last read) and asks the operator to
 * confirm a command with that text above the warning. A confirmed command leaves the operator's
 * reason in FReason for the write that follows.
 */
#include "MForm.h"

#include "ChangeReason.h"
#include "DevKinds.h"
#include "MsgBox.h"
#include "PortChoices.h"
#include "PortNames.h"

#include <QComboBox>

// The instrument that a command pressed now goes to, as the operator knows it.
QString TMForm::InstrumentText() const {
    return InstrumentText(PortDevice(), CBAddr->currentText(), FDevKind,
                          SerialOf(TargetAddress(0)));
}

// As the last read showed it, on the port selected.
QString TMForm::SerialOf(quint8 Address) const {
    const TInstrument* Instrument = Instruments.Find(PortDevice(), Address);
    return Instrument ? Instrument->Serial : QString();
}

QString TMForm::InstrumentText(const QString& Device, const QString& Address, int Kind,
                               const QString& Serial) const {
    // A device that matches no item gives -1, which shows as a question mark in place of the
    // port's caption.
    const int Item = PortItemOf(Device);
    return tr("Порт: %1 (%2)\nАдрес: %3\nПрибор: %4\nЗаводской номер: %5")
        .arg(Item < 0 ? QStringLiteral("?") : CBPortNum->itemText(Item), Device, Address,
             ShownKindName(Kind), Serial.isEmpty() ? tr("неизвестен") : Serial);
}

int TMForm::PortItemOf(const QString& Device) const {
    // Each item is matched by the device path of its port number plus one, and the first match
    // wins.
    for (int Item = 0; Item < CBPortNum->count(); ++Item)
        if (PortPath(PortOfItem(Item) + 1) == Device)
            return Item;
    return -1;
}

QString TMForm::PortNameOf(const QString& Device) const {
    const int Item = PortItemOf(Device);
    return Item < 0 ? Device : CBPortNum->itemText(Item);
}

bool TMForm::Confirmed(TCommand Command, const QString& Value, const QString& Instrument) {
    const TCommandWarning Warning = CommandWarning(Command, Value);
    TMsgBoxQuestion Question;
    Question.Parent = this;
    Question.Title = Warning.Title;
    // An empty Instrument means the command goes to the instrument the window stands on now.
    Question.Text = (Instrument.isEmpty() ? InstrumentText() : Instrument) +
                    QStringLiteral("\n\n") + Warning.Does + QStringLiteral("\n") + Warning.Undo;
    Question.Buttons = {Warning.Go, tr("Отмена")};
    const std::optional<QString> Reason = AskWithReason(Question);
    // A cancelled question clears FReason, so a reason given for an earlier command never rides on
    // a later write.
    FReason = Reason.value_or(QString());
    return Reason.has_value();
}
