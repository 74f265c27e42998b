/*
 * Writes one journal row for each write on the bus by taking the bus service's before and after
 * callbacks. Begin adds a record built from the target's register image and remembers its row id
 * under the write's number. End finishes that row with the outcome's words, then awaits a
 * read-back of the written register. When the service reports a read kept that covers that
 * register of the same device, address and kind, the row gets the word read and whether it
 * matches. Every step emits Recorded with success and the table's error text.
 */
#include "BusJournal.h"

#include "BusService.h"
#include "Instruments.h"
#include "JournalTable.h"
#include "ModbusErrors.h"
#include "OutcomeWords.h"
#include "PortNames.h"
#include "ValueTexts.h"
#include "WrittenValue.h"

#include <algorithm>
#include <iterator>

namespace {

// The record of a write as it is about to go out, from its target's own words.
TJournalRecord RecordOf(const TBusWriteNote& Note, const TInstrument* Instrument,
                        const TRecordAuthor& Author) {
    const TBusTarget& To = Note.Target;
    // The image is used only if it belongs to this address and kind. Otherwise an empty image is
    // used, so no text comes from another instrument's words.
    const TRegImage Image = Instrument && Instrument->Image.BelongsTo(To.Address, To.Kind)
                                ? Instrument->Image
                                : TRegImage();
    // The port column reads COMn only when the device has a port number; otherwise it is empty.
    const std::optional<int> Number = PortNumberOf(To.Device);
    TJournalRecord R =
        WriteRecord(Number ? QStringLiteral("COM%1").arg(*Number) : QString(), To.Device,
                    To.Address, To.Kind, Note.Serial, Note.Register, Note.Value, Image);
    R.Author = Author;
    R.Reason = Note.Reason;
    const int Row = RowOfRegister(To.Kind, Note.Register);
    // The value before the write is shown only when the note asks for it and the register has a
    // row of its own.
    if (Row >= 0 && Note.Before)
        R.Before = ValueTexts(To.Kind, Image)[std::size_t(Row)].value_or(QString());
    return R;
}

bool IsSameInstrument(const TBusTarget& A, const TBusTarget& B) {
    // The serial number is not compared.
    return A.Device == B.Device && A.Address == B.Address && A.Kind == B.Kind;
}

} // namespace

TBusJournal::TBusJournal(TBusService& Bus, TJournalTable& Table, QObject* Parent)
    : QObject(Parent), FBus(Bus), FTable(Table) {
    Bus.JournalBefore = [this](const TBusWriteNote& Note) { return Begin(Note); };
    Bus.JournalAfter = [this](const TBusWriteNote& Note, const TBusOutcome& Outcome) {
        End(Note, Outcome);
    };
    connect(&Bus, &TBusService::ReadKept, this, &TBusJournal::ReadKept);
}

void TBusJournal::AwaitReadBack(qint64 Id, const TBusTarget& To, quint8 Register, quint16 Word) {
    // Registers beyond the image are never awaited, since a read-back indexes the image by
    // register.
    if (Register < TRegImage::kSize)
        FAwaited.push_back({Id, To, Register, Word});
}

// The register as the table would show it, and whether it holds what was written.
void TBusJournal::ReadKept(const TBusTarget& From, quint16 First, quint16 Count) {
    const TInstrument* Instrument = FBus.Instruments().Find(From.Device, From.Address);
    if (!Instrument || !Instrument->Image.BelongsTo(From.Address, From.Kind))
        return;
    const TRegImage Image = Instrument->Image;
    std::vector<TAwaited> Heard;
    const auto Read = [&](const TAwaited& A) {
        // A register is covered when it lies in First through First+Count-1. For example, First 4
        // and Count 3 cover registers 4, 5 and 6.
        return IsSameInstrument(A.To, From) && A.Register >= First && A.Register < First + Count;
    };
    std::copy_if(FAwaited.begin(), FAwaited.end(), std::back_inserter(Heard), Read);
    // Every awaited register that was heard is handled once, then dropped.
    FAwaited.erase(std::remove_if(FAwaited.begin(), FAwaited.end(), Read), FAwaited.end());
    for (const TAwaited& A : Heard) {
        const quint16 Word = Image[A.Register];
        QString Error;
        const bool Kept =
            FTable.SetReadBack(A.Id, ShownWord(From.Kind, A.Register, Word, Image),
                               ReadBackMatches(From.Kind, A.Register, A.Word, Word), &Error);
        emit Recorded(Kept, Error);
    }
}

bool TBusJournal::Begin(const TBusWriteNote& Note) {
    const TBusTarget& To = Note.Target;
    QString Error;
    const std::optional<qint64> Id =
        FTable.Add(RecordOf(Note, FBus.Instruments().Find(To.Device, To.Address), FAuthor), &Error);
    // A row that failed to add is not remembered, so End for that write returns without finishing
    // anything.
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
    // The read-back is awaited whether or not finishing succeeded.
    AwaitReadBack(Open->second, Note.Target, Note.Register, Note.Value);
    // Erased, so a second End for the same number does nothing.
    FOpen.erase(Open);
    emit Recorded(Finished, Error);
}
