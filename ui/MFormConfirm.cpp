#include "MForm.h"

#include "DevKinds.h"
#include "MsgBox.h"
#include "PortChoices.h"
#include "PortNames.h"
#include "SlaveAddress.h"

#include <QComboBox>

// The instrument that a command pressed now goes to, as the operator knows it.
QString TMForm::InstrumentText() const {
    return InstrumentText(PortDevice(), CBAddr->currentText(), FDevKind);
}

QString TMForm::InstrumentText(const QString& Device, const QString& Address, int Kind) const {
    const TInstrument* Instrument =
        Instruments.Find(Device, ParseSlaveAddress(Address).value_or(0));
    const QString Serial = Instrument && !Instrument->Serial.isEmpty()
                               ? Instrument->Serial
                               : QStringLiteral("неизвестен");
    const int Item = PortItemOf(Device);
    return QStringLiteral("Порт: %1 (%2)\nАдрес: %3\nПрибор: %4\nЗаводской номер: %5")
        .arg(Item < 0 ? QStringLiteral("?") : CBPortNum->itemText(Item), Device, Address,
             DevKind(Kind).Item.toString(), Serial);
}

int TMForm::PortItemOf(const QString& Device) const {
    for (int Item = 0; Item < CBPortNum->count(); ++Item)
        if (PortPath(PortOfItem(Item) + 1) == Device)
            return Item;
    return -1;
}

bool TMForm::Confirmed(TCommand Command, const QString& Value) {
    const TCommandWarning Warning = CommandWarning(Command, Value);
    TMsgBoxQuestion Question;
    Question.Parent = this;
    Question.Title = Warning.Title;
    Question.Text = InstrumentText() + QStringLiteral("\n\n") + Warning.Does +
                    QStringLiteral("\n") + Warning.Undo;
    Question.Buttons = {Warning.Go, QStringLiteral("Отмена")};
    return MsgBox::Ask(Question) == 0;
}
