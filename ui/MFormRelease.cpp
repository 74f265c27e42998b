#include "MForm.h"

#include "CommandRegisters.h"
#include "Modbusm.h"
#include "MsgBox.h"
#include "PortChoices.h"
#include "Requests.h"
#include "SlaveAddress.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QScopeGuard>

// A fixed output drives the plant's loop with a made-up current; leaving an instrument so, by
// closing the window or by turning to another one, is a choice the operator makes knowingly.

namespace {

// Sets Flag while the guard lives; the window it belongs to may be gone by the end.
auto Holding(TMForm* Form, bool& Flag) {
    Flag = true;
    return qScopeGuard([Alive = QPointer<TMForm>(Form), &Flag] {
        if (Alive)
            Flag = false;
    });
}

} // namespace

// Going: what the operator is about to do, in the buttons' words ("выйти", "перейти").
int TMForm::AskLeaving(const QString& Instrument, const QString& Going) {
    TMsgBoxQuestion Question;
    Question.Parent = this;
    Question.Title = tr("Ток зафиксирован");
    Question.Text = Instrument + tr("\n\nТоковый выход прибора зафиксирован: пока его не "
                                    "освободить, прибор выдаёт заданный ток, а не показания газа.");
    Question.Buttons = {tr("Освободить и ") + Going, tr("Оставить и ") + Going, tr("Отмена")};
    return MsgBox::Ask(Question);
}

// While one instrument is being left (the question, then the release, with the event loop
// turning), any other change of the selection is put back.
bool TMForm::OutputLeftAsAsked(quint8 Address) {
    if (FSelecting)
        return true;
    if (FLeaving)
        return false;
    if (Address == 0 || !HasOutputFixedBit(FDevKind) || !IsOutputFixed(ImageOf(Address)))
        return true;
    const auto Left = Holding(this, FLeaving);
    const int Answer = AskLeaving(
        InstrumentText(PortDevice(), QString::number(Address), FDevKind, SerialOf(Address)),
        tr("перейти"));
    if (Answer == 0)
        return ReleaseOutput({PortDevice(), Address, FDevKind, ImageOf(Address)[kStatusRegister],
                              SerialOf(Address)});
    return Answer == 1;
}

// Every answer is given before anything is written, so that "Отмена" leaves all as it was.
bool TMForm::OutputsLeftAsAsked() {
    const auto Left = Holding(this, FLeaving);
    std::vector<TFixedOutput> Release;
    for (const TFixedOutput& Fixed : Instruments.WithOutputFixed()) {
        const int Answer = AskLeaving(
            InstrumentText(Fixed.Device, QString::number(Fixed.Address), Fixed.Kind, Fixed.Serial),
            tr("выйти"));
        if (Answer == 0)
            Release.push_back(Fixed);
        else if (Answer != 1)
            return false;
    }
    for (const TFixedOutput& Fixed : Release)
        if (!TurnToFixed(Fixed) || !ReleaseOutput(Fixed))
            return false;
    return true;
}

// Writes the status word without the fixed bit once the port is free (the line view leaves the
// window's master alone meanwhile), on the instrument's own port, and waits for its outcome.
// The word is the one last known: an instrument that stopped answering has no other. Only the
// instrument's echo of the word frees the output; a time-out forgets its words, and frees
// nothing.
bool TMForm::ReleaseOutput(const TFixedOutput& Fixed) {
    if (!WaitPortFree())
        return false;
    if (PortDevice() != Fixed.Device ||
        WriteRegister(Fixed.Address, kStatusRegister, quint16(Fixed.Status & ~kOutputFixedBit)) !=
            rrSent ||
        !WaitSettled())
        return false;
    const TRegImage& Image = ImageOf(Fixed.Device, Fixed.Address, Fixed.Kind);
    if (!Image.BelongsTo(Fixed.Address, Fixed.Kind) || IsOutputFixed(Image))
        return false;
    // The tick follows the instrument selected, which may be another one with its output fixed:
    // it writes nothing then.
    BoxFix->setChecked(OutputFixed());
    return true;
}

// The window turns to the instrument as the operator would, so that the journal names it, once
// nothing is out on its master; it asks nothing, being the one asking. False when it is not on
// that instrument after all.
bool TMForm::TurnToFixed(const TFixedOutput& Fixed) {
    const int Item = PortItemOf(Fixed.Device);
    if (Item < 0 || !WaitPortFree())
        return false;
    FSelecting = true;
    TurnTo(Item, Fixed.Address, Fixed.Kind);
    FSelecting = false;
    return PortDevice() == Fixed.Device && TargetAddress(0) == Fixed.Address &&
           FDevKind == Fixed.Kind;
}

// Runs on every change of the field's text; a scan's own changes ask nothing.
void TMForm::CBAddrChange() {
    const QString Text = CBAddr->currentText();
    if (Text == FAddrText)
        return;
    if (!FScanning && !OutputLeftAsAsked(ParseSlaveAddress(FAddrText).value_or(0))) {
        const QString Kept = FAddrText;
        FSelecting = true;
        CBAddr->setEditText(Kept);
        FSelecting = false;
        return;
    }
    FAddrText = Text;
    // A change refused while the instrument was left has put the field back meanwhile.
    if (CBAddr->currentText() != Text)
        CBAddr->setEditText(Text);
    ShowAge();
}
