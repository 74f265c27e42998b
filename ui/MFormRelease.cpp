#include "MForm.h"

#include "CommandRegisters.h"
#include "Modbusm.h"
#include "MsgBox.h"
#include "Requests.h"

// A fixed output drives the plant's loop with a made-up current; leaving the instrument so is
// a choice the operator makes knowingly.
bool TMForm::OutputLeftAsAsked() {
    if (!HasOutputFixedBit(FDevKind) || !OutputFixed())
        return true;
    TMsgBoxQuestion Question;
    Question.Parent = this;
    Question.Title = QStringLiteral("Ток зафиксирован");
    Question.Text = InstrumentText() +
                    QStringLiteral("\n\nТоковый выход прибора зафиксирован: пока его не "
                                   "освободить, прибор выдаёт заданный ток, а не показания газа.");
    Question.Buttons = {QStringLiteral("Освободить и выйти"), QStringLiteral("Оставить и выйти"),
                        QStringLiteral("Отмена")};
    const int Answer = MsgBox::Ask(Question);
    if (Answer == 0)
        return ReleaseOutput();
    return Answer == 1;
}

// Writes the status word without the fixed bit once the line is free, and waits for its outcome.
bool TMForm::ReleaseOutput() {
    if (!WaitForOutcome())
        return false;
    const quint16 Status = ImageOf(0)[kStatusRegister];
    if (WriteRegister(0, kStatusRegister, quint16(Status & ~kOutputFixedBit)) != rrSent)
        return false;
    return WaitForOutcome() && !OutputFixed();
}
