#include "JournalRecorder.h"

#include "CsvFile.h"
#include "MForm.h"
#include "Modbusm.h"
#include "OutcomeWords.h"
#include "PortNames.h"
#include "Requests.h"
#include "StatusBar.h"
#include "StringGrid.h"
#include "WrittenValue.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QStandardPaths>

TJournalRecorder::TJournalRecorder(TMForm* Form, const QString& Path)
    : QObject(Form), FForm(Form), FPath(Path), FFailure(new QLabel(Form->StBar)) {
    FFailure->setObjectName(QStringLiteral("JournalFailure"));
    FFailure->setText(QStringLiteral("Журнал не записан!"));
    FFailure->setStyleSheet(QStringLiteral("color: red"));
    FFailure->setMaximumHeight(Form->StBar->PanelHeight());
    FFailure->hide();
    Form->StBar->addPermanentWidget(FFailure);
    connect(Form, &TMForm::WriteSent, this, &TJournalRecorder::Begin);
    connect(Form, &TMForm::ExchangeEnded, this, &TJournalRecorder::End);
    connect(Form, &TMForm::PortFailed, this, &TJournalRecorder::EndWithoutPort);
}

TJournalRecorder::~TJournalRecorder() {
    if (FOpen)
        Finish();
}

QString TJournalRecorder::DefaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/journal.csv");
}

// Everything but the outcome is taken now, as the window stands before the write.
void TJournalRecorder::Begin(quint8 Address, quint8 Register, quint16 Word) {
    if (FOpen)
        Finish();
    const int Kind = FForm->FDevKind;
    const int Port = FForm->MB->ComPort() + 1;
    const int Row = RowOfRegister(Kind, Register);
    TJournalRecord R;
    R.When = QDateTime::currentDateTime();
    R.Port = QStringLiteral("COM%1").arg(Port);
    R.PortPath = PortPath(Port);
    R.Address = Address;
    R.Kind = DevKind(Kind).Item.toString();
    const TInstrument* Instrument = FForm->Instruments.Find(FForm->PortDevice(), Address);
    R.Serial = Instrument ? Instrument->Serial : QString();
    const TRegImage& Image = FForm->ImageOf(Address);
    R.Command = WriteCommandName(Kind, Register, Word, Image);
    R.Register = Register;
    R.Word = Word;
    R.Written = ShownWord(Kind, Register, Word, Image);
    R.Before = Row < 0 ? QString() : FForm->ShownText(Address, Row);
    FOpen = R;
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

void TJournalRecorder::Finish() {
    const TJournalRecord Record = *FOpen;
    FOpen.reset();
    QString Error;
    const bool Written = QDir().mkpath(QFileInfo(FPath).path()) &&
                         AppendCsv(FPath, JournalHeader(), {JournalFields(Record)}, &Error);
    if (!Written && Error.isEmpty())
        Error = QStringLiteral("%1: cannot create the folder").arg(FPath);
    if (FFailure) {
        FFailure->setToolTip(Error);
        FFailure->setVisible(!Written);
    }
    if (!Written)
        qWarning("journal: %s", qUtf8Printable(Error));
}
