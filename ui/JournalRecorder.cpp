#include "JournalRecorder.h"

#include "BusJournal.h"
#include "MForm.h"
#include "Modbusm.h"
#include "OutcomeWords.h"
#include "PortNames.h"
#include "Requests.h"
#include "StatusBar.h"
#include "StringGrid.h"
#include "WrittenValue.h"

#include <QLabel>

TJournalRecorder::TJournalRecorder(TMForm* Form, const QString& DatabasePath)
    : QObject(Form), FForm(Form), FDb(DatabasePath), FTable(FDb),
      FBusJournal(new TBusJournal(*Form->Bus, FTable, this)), FFailure(new QLabel(Form->StBar)) {
    FFailure->setObjectName(QStringLiteral("JournalFailure"));
    FFailure->setText(tr("Журнал не записан!"));
    FFailure->setStyleSheet(QStringLiteral("color: red"));
    FFailure->setMaximumHeight(Form->StBar->PanelHeight());
    FFailure->hide();
    Form->StBar->addPermanentWidget(FFailure);
    connect(Form, &TMForm::WriteSent, this, &TJournalRecorder::Begin);
    connect(Form, &TMForm::ExchangeEnded, this, &TJournalRecorder::End);
    connect(Form, &TMForm::PortFailed, this, &TJournalRecorder::EndWithoutPort);
    connect(FBusJournal, &TBusJournal::Recorded, this, &TJournalRecorder::ShowWritten);
    // At start, so that an earlier CSV journal comes in now; a failure shows at the first
    // record, which tries again.
    QString Error;
    if (!FDb.Open(&Error))
        qWarning("journal: %s", qUtf8Printable(Error));
}

// The status bar may be gone already: a failure here is only logged.
TJournalRecorder::~TJournalRecorder() {
    QString Error;
    if (FOpen && FOpenId && !FOpen->Outcome.isEmpty() &&
        !FTable.Finish(*FOpenId, FOpen->Outcome, &Error))
        qWarning("journal: %s", qUtf8Printable(Error));
}

// Everything but the outcome is taken now, as the window stands before the write, and
// committed before the request leaves: a write the instrument may carry out always has its
// record.
void TJournalRecorder::Begin(quint8 Address, quint8 Register, quint16 Word) {
    if (FOpen)
        Finish();
    const int Kind = FForm->FDevKind;
    const int Port = FForm->MB->ComPort() + 1;
    const int Row = RowOfRegister(Kind, Register);
    const TInstrument* Instrument = FForm->Instruments.Find(FForm->PortDevice(), Address);
    TJournalRecord R = WriteRecord(QStringLiteral("COM%1").arg(Port), PortPath(Port), Address, Kind,
                                   Instrument ? Instrument->Serial : QString(), Register, Word,
                                   FForm->ImageOf(Address));
    R.Before = Row < 0 ? QString() : FForm->ShownText(Address, Row);
    R.Author = Author();
    R.Reason = FForm->TakeReason();
    FOpen = R;
    FOpenTarget = {FForm->PortDevice(), Address, Kind};
    FOpenWord = Word;
    QString Error;
    FOpenId = FTable.Add(R, &Error);
    ShowWritten(FOpenId.has_value(), Error);
}

// Exception 5 only says the instrument is still at work: the record waits for what follows.
void TJournalRecorder::End(quint8 Function, quint16 Register, quint8 Code) {
    if (!FOpen || Function != kWriteFunction || Register != FOpen->Register)
        return;
    if (!FOpen->Outcome.isEmpty())
        FOpen->Outcome += QStringLiteral("; ");
    FOpen->Outcome += OutcomeWords(Register, Code);
    if (Code != ModbusError::Acknowledge)
        Finish();
}

void TJournalRecorder::EndWithoutPort() {
    if (!FOpen)
        return;
    FOpen->Outcome = QStringLiteral("Не могу открыть порт!");
    Finish();
}

// A record that could not be committed before the write is added whole now, if it can be.
void TJournalRecorder::Finish() {
    TJournalRecord Record = *FOpen;
    Record.Finished = true;
    const std::optional<qint64> Id = FOpenId;
    FOpen.reset();
    FOpenId.reset();
    QString Error;
    const std::optional<qint64> Kept =
        Id ? (FTable.Finish(*Id, Record.Outcome, &Error) ? Id : std::nullopt)
           : FTable.Add(Record, &Error);
    // A record whose outcome could not be kept could not be given its read-back either.
    if (Kept)
        FBusJournal->AwaitReadBack(*Kept, FOpenTarget, quint8(Record.Register), FOpenWord);
    ShowWritten(Kept.has_value(), Error);
}

void TJournalRecorder::SetAuthor(const TRecordAuthor& Author) {
    FBusJournal->SetAuthor(Author);
}

const TRecordAuthor& TJournalRecorder::Author() const {
    return FBusJournal->Author();
}

void TJournalRecorder::ShowWritten(bool Done, const QString& Error) {
    if (FFailure) {
        FFailure->setToolTip(Error);
        FFailure->setVisible(!Done);
    }
    if (Done)
        emit Written();
    else
        qWarning("journal: %s", qUtf8Printable(Error));
}
