#include "BusJournal.h"

#include "BusService.h"
#include "Instruments.h"
#include "JournalTable.h"
#include "ModbusErrors.h"
#include "OutcomeWords.h"
#include "PortNames.h"
#include "ValueTexts.h"
#include "WrittenValue.h"

namespace {

// The record of a write as it is about to go out, from its target's own words.
TJournalRecord RecordOf(const TBusWriteNote& Note, const TInstrument* Instrument) {
    const TBusTarget& To = Note.Target;
    const TRegImage Image = Instrument && Instrument->Image.BelongsTo(To.Address, To.Kind)
                                ? Instrument->Image
                                : TRegImage();
    const std::optional<int> Number = PortNumberOf(To.Device);
    TJournalRecord R =
        WriteRecord(Number ? QStringLiteral("COM%1").arg(*Number) : QString(), To.Device,
                    To.Address, To.Kind, Note.Serial, Note.Register, Note.Value, Image);
    const int Row = RowOfRegister(To.Kind, Note.Register);
    if (Row >= 0 && Note.Before)
        R.Before = ValueTexts(To.Kind, Image)[std::size_t(Row)].value_or(QString());
    return R;
}

} // namespace

TBusJournal::TBusJournal(TBusService& Bus, TJournalTable& Table, QObject* Parent)
    : QObject(Parent), FBus(Bus), FTable(Table) {
    Bus.JournalBefore = [this](const TBusWriteNote& Note) { return Begin(Note); };
    Bus.JournalAfter = [this](const TBusWriteNote& Note, const TBusOutcome& Outcome) {
        End(Note, Outcome);
    };
}

bool TBusJournal::Begin(const TBusWriteNote& Note) {
    const TBusTarget& To = Note.Target;
    QString Error;
    const std::optional<qint64> Id =
        FTable.Add(RecordOf(Note, FBus.Instruments().Find(To.Device, To.Address)), &Error);
    if (Id)
        FOpen[Note.Number] = *Id;
    emit Recorded(Id.has_value(), Error);
    return Id.has_value();
}

// An acknowledged write keeps that word before its final outcome's, as the window's did.
void TBusJournal::End(const TBusWriteNote& Note, const TBusOutcome& Outcome) {
    const auto Open = FOpen.find(Note.Number);
    if (Open == FOpen.end())
        return;
    QString Words = OutcomeWords(Note.Register, Outcome.Code);
    if (Outcome.Acknowledged)
        Words =
            OutcomeWords(Note.Register, ModbusError::Acknowledge) + QStringLiteral("; ") + Words;
    QString Error;
    const bool Finished = FTable.Finish(Open->second, Words, &Error);
    FOpen.erase(Open);
    emit Recorded(Finished, Error);
}
