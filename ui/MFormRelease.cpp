#include "MForm.h"

#include "BusService.h"
#include "CommandRegisters.h"
#include "InstrumentHandle.h"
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
        if (!ReleaseOutput(Fixed))
            return false;
    return true;
}

// Writes the status word without the fixed bit to the instrument through the bus, on its own
// port wherever the window stands, and reads it back. The word is the one last known: an
// instrument that stopped answering has no other. Only a read-back without the fixed bit frees
// the output.
bool TMForm::ReleaseOutput(const TFixedOutput& Fixed) {
    const TInstrumentHandle Instrument(*Bus, Fixed.Device, Fixed.Address);
    const auto Freed = std::make_shared<std::optional<bool>>();
    const auto ReadBack = [this, Instrument, Fixed, Freed](const TBusOutcome& Written) {
        if (!Written.Accepted()) {
            *Freed = false;
            return;
        }
        // Only an accepted read comes while the window lives.
        Instrument.Read(
            Fixed.Kind, TBusPurpose::Operator, [this, Fixed, Freed](const TBusOutcome& Read) {
                const TRegImage& Image = ImageOf(Fixed.Device, Fixed.Address, Fixed.Kind);
                *Freed = Read.Accepted() && !IsOutputFixed(Image);
            });
    };
    Instrument.Write(Fixed.Kind, kStatusRegister, quint16(Fixed.Status & ~kOutputFixedBit),
                     TBusPurpose::Operator, ReadBack);
    if (!WaitFor([Freed] { return Freed->has_value(); }) || !**Freed)
        return false;
    // The tick follows the instrument selected, which may be another one with its output fixed:
    // it writes nothing then.
    if (ReplyReceived())
        ShowValues();
    BoxFix->setChecked(OutputFixed());
    return true;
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
