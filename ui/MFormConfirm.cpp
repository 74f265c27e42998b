#include "MForm.h"

#include "DevKinds.h"
#include "MsgBox.h"

#include <QComboBox>

// The instrument that a command pressed now goes to, as the operator knows it.
QString TMForm::InstrumentText() const {
    const TInstrument* Instrument = Instruments.Find(PortDevice(), TargetAddress(0));
    const QString Serial = Instrument && !Instrument->Serial.isEmpty()
                               ? Instrument->Serial
                               : QStringLiteral("неизвестен");
    return QStringLiteral("Порт: %1 (%2)\nАдрес: %3\nПрибор: %4\nЗаводской номер: %5")
        .arg(CBPortNum->currentText(), PortDevice(), CBAddr->currentText(),
             DevKind(FDevKind).Item.toString(), Serial);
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
