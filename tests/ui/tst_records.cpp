/*
 * Qt Test checks of the records features around the instrument window, each run against a
 * simulated bus on which kind 3 answers at address 1. The features are the write journal in its
 * database, the journal view, the readings CSV log, the gas trend, the traffic monitor, the menu
 * bar, the scan progress bar, the save dialog and opening the journal folder. Each test builds its
 * own TRecordsOnSimBus fixture F, which holds the form, its value dialog, the bus with its devices
 * and the records bundle. Most tests read first, so the form knows the instrument and its table.
 * They then act through the same buttons the operator uses, wait for the bus to see the writes and
 * the form to settle the outcome, and only then inspect the journal, the view or the models. The
 * helpers in the anonymous namespace share that fixture and only start actions or take snapshots;
 * all waiting is done by the tests.
 */
#include "RecordsOnSimBus.h"

#include "ChangeReason.h"
#include "ExceptionAdvice.h"
#include "GasTrend.h"
#include "JournalRecord.h"
#include "JournalView.h"
#include "MenuBar.h"
#include "ReadingsLog.h"
#include "ReadingsRow.h"
#include "RecordChain.h"
#include "ScanProgress.h"
#include "StringGrid.h"
#include "TrafficModel.h"
#include "TrafficMonitor.h"
#include "ValueFormat.h"
#include "WrittenValue.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>

namespace {

constexpr int kSerial1 = 26300001; // kind 3 at address 1 in the simulator

// Carries out one write command of the window as the operator would.
void RunCommand(TWindowOnSimBus& F, const QString& Command) {
    // Opens the write dialog by the button, types the value with a decimal comma as the table
    // shows it, and presses OK; the text goes in after the click so that OK sends what was typed.
    const auto Dialog = [&](QAbstractButton* Button, const char* Value) {
        Button->click();
        F.Dlg->MEdit->setText(QString::fromUtf8(Value));
        F.Dlg->OKBtn->click();
    };
    TMForm& W = *F.Form;
    // "fix" and "release" click the same checkbox, and its state before the click decides the
    // direction, which is why the data rows set the output fixed first for "release". The current
    // loops are entered through their handlers, not by a click. A name not listed does nothing, so
    // no write follows and the caller's wait for it fails.
    if (Command == "limit1")
        Dialog(W.SBtWrLimit1, "12,34");
    else if (Command == "limit2")
        Dialog(W.SBtWrLimit2, "15,00");
    else if (Command == "magnet")
        Dialog(W.SBtWrMagnet, "30,00");
    else if (Command == "current")
        Dialog(W.SBtWrCurrent, "4,00");
    else if (Command == "calibration")
        Dialog(W.BtCalb, "1,00");
    else if (Command == "zero")
        W.BtZero->click();
    else if (Command == "reset")
        W.BtInit->click();
    else if (Command == "fix" || Command == "release")
        W.BoxFix->click();
    else if (Command == "4mA")
        W.Box4Enter(W.Box4);
    else if (Command == "20mA")
        W.Box20Enter(W.Box20);
    else if (Command == "service")
        W.SBtGo->click();
}

// Every fault targets address 1. The second field is passed through as it stands: 2 for
// "exception" is the code the data rows expect as "Ошибка 02". "port" holds the line so that the
// form cannot open it, and an empty or unknown name leaves the bus sound.
void Fail(TWindowOnSimBus& F, const QString& Failure) {
    if (Failure == "silence")
        F.Bus.SetFault(1, {SimFault::Silence, 0});
    else if (Failure == "exception")
        F.Bus.SetFault(1, {SimFault::Exception, 2});
    else if (Failure == "crc")
        F.Bus.SetFault(1, {SimFault::BadCrc, 0});
    else if (Failure == "ack")
        F.Bus.SetFault(1, {SimFault::AckThenSilence, 0});
    else if (Failure == "ack reply")
        F.Bus.SetFault(1, {SimFault::AckThenReply, 200});
    else if (Failure == "port")
        F.HoldLine();
}

// Snapshot of column 1 of the grid for every row, compared later with what the readings log wrote
// for the same read.
std::array<QString, kRowCount> ValueColumn(const TMForm& Form) {
    std::array<QString, kRowCount> Values;
    for (int Row = 0; Row < kRowCount; ++Row)
        Values[Row] = Form.Grid->Cells(1, Row);
    return Values;
}

// ISO text carries no milliseconds, so a stamp taken in the same second as Since can parse to just
// before it; the one-second slack on both ends covers that. Text that does not parse fails through
// isValid.
bool IsRecentLocalTime(const QString& Text, const QDateTime& Since) {
    const QDateTime When = QDateTime::fromString(Text, Qt::ISODate);
    return When.isValid() && When >= Since.addSecs(-1) &&
           When <= QDateTime::currentDateTime().addSecs(1);
}

// Decimal number padded to six digits, e.g. 7 gives "000007", so every frame in the ring has the
// same length and its own bytes.
QByteArray Frame(int Number) {
    return QByteArray::number(Number).rightJustified(6, '0');
}

} // namespace

// Each private slot is one test; a slot ending in _data supplies the rows that QFETCH reads in the
// slot of the same name, run once per row.
class TestRecords : public QObject {
    Q_OBJECT

private slots:
    void journalRecordsEveryWrite_data();
    void journalRecordsEveryWrite();
    void journalCommittedBeforeWire();
    void journalKeepsReason_data();
    void journalKeepsReason();
    void journalWindowClosedMidExchange_data();
    void journalWindowClosedMidExchange();
    void oldJournalImportedOnce();
    void journalFailureLeavesCommandsWorking();
    void journalViewFiltersCopiesExports();
    void journalViewShowsTheLast5000();
    void journalViewShowsChainVerdict();
    void readingsLogMatchesTable();
    void readingsLogCancelledOrUnwritable();
    void trendTakesOnePointPerRead();
    void trendKeepsOneDay();
    void trendDrawingStaysBounded();
    void monitorRowsMatchLine();
    void ringKeepsLastFrames();
    void monitorSavesCopiesAndPauses();
    void monitorExplainsExceptions();
    void menuBarAboveUnchangedLayout();
    void scanProgressWhileScanning();
    void saveDialogAddsExtension_data();
    void saveDialogAddsExtension();
    void journalFolderWithoutFileManager_data();
    void journalFolderWithoutFileManager();
};

// Each row names a command, the state of the output before it, the fault on the line, and what the
// journal record must then hold.
void TestRecords::journalRecordsEveryWrite_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("fixed"); // the output is fixed before the command
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("reg");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written"); // empty: the hex of the word on the line
    QTest::addColumn<QString>("outcome");
    // What the next read gives the record once the line is sound again: "written" or "before"
    // (the table's text), "some" (the register holds a reading, not the command's word) or
    // "none"; and the mark, "=?" where it follows whether the text before was the one written.
    QTest::addColumn<QString>("readBack");
    // The check column as the record must hold it after the next read: "совпадает", "отличается",
    // empty, or "=?", resolved by the test.
    QTest::addColumn<QString>("check");

    // One entry per command, with its expectations for when the write is confirmed and for when
    // the line is silent.
    struct TCommand {
        const char* Command;
        bool Fixed;
        int Reg;
        const char* Name;
        const char* Written;
        const char* ReadBack;       // when carried out
        const char* Check;          // when carried out
        const char* FailedReadBack; // when not
        const char* FailedCheck;
    };
    // The two words the journal's check column uses, kept here so the table lines stay short.
    const char* Same = "совпадает";
    const char* Differs = "отличается";
    // "fix" and "release" leave the written text empty, so the test takes the hex of the word
    // actually sent. Commands on register 2 expect only "some" read-back, because that register
    // then holds a reading, not the command's word.
    const TCommand Commands[] = {
        {"limit1", false, 8, "Порог №1, %об", "12,34", "written", Same, "before", "=?"},
        {"limit2", false, 9, "Порог №2, %об", "15,00", "written", Same, "before", "=?"},
        {"magnet", false, 7, "Газ магн. град-ки, %об", "30,00", "written", Same, "before", "=?"},
        {"current", true, 10, "Ток, мА", "4,00", "written", Same, "before", "=?"},
        {"calibration", false, 2, "Градуировка", "1,00", "some", "", "some", ""},
        {"zero", false, 2, "Уст. 0", "BBBB", "some", "", "some", ""},
        {"reset", false, 2, "Сброс", "FFFF", "some", "", "some", ""},
        {"fix", false, 1, "Фиксировать", "", "some", Same, "some", Differs},
        {"release", true, 1, "Фиксировать (снять)", "", "some", Same, "some", Differs},
        {"4mA", true, 2, "4мА", "0,00", "some", "", "some", ""},
        {"20mA", true, 2, "20мА", "50,00", "some", "", "some", ""},
        {"service", false, 99, "Переключить", "9E2B", "none", "", "none", ""},
    };
    // Two rows per command: with no fault the outcome is "Ok", or the switched-protocol text for
    // register 99, and with a silent line it is "Нет связи". For example, "limit1 failed" expects
    // the read-back to equal the table text from before and resolves its check from "=?".
    for (const TCommand& C : Commands) {
        const QString Ok = C.Reg == 99 ? "Переключен на служебный протокол" : "Ok";
        QTest::addRow("%s confirmed", C.Command) << C.Command << C.Fixed << "" << C.Reg << C.Name
                                                 << C.Written << Ok << C.ReadBack << C.Check;
        QTest::addRow("%s failed", C.Command)
            << C.Command << C.Fixed << "silence" << C.Reg << C.Name << C.Written << "Нет связи"
            << C.FailedReadBack << C.FailedCheck;
    }
    // The remaining rows cover each other kind of failure. An exception reply and a bad CRC name
    // their codes. An acknowledgement joins the first answer and the later outcome with "; ". A
    // port that cannot be opened means no frame at all.
    QTest::newRow("zero refused") << "zero" << false << "exception" << 2 << "Уст. 0"
                                  << "BBBB"
                                  << "Ошибка 02 (неверное значение)"
                                  << "some"
                                  << "";
    QTest::newRow("zero bad crc") << "zero" << false << "crc" << 2 << "Уст. 0"
                                  << "BBBB"
                                  << "Ошибка 09 (CRC)"
                                  << "some"
                                  << "";
    QTest::newRow("fix acknowledged only") << "fix" << false << "ack" << 1 << "Фиксировать"
                                           << ""
                                           << "Ошибка 05; Нет связи"
                                           << "some" << Same;
    QTest::newRow("fix acknowledged, then confirmed")
        << "fix" << false << "ack reply" << 1 << "Фиксировать"
        << ""
        << "Ошибка 05; Ok"
        << "some" << Same;
    QTest::newRow("zero without port") << "zero" << false << "port" << 2 << "Уст. 0"
                                       << "BBBB"
                                       << "Не могу открыть порт!"
                                       << "some"
                                       << "";
}

// One record per command, with the instrument's serial number from the read before, the
// value as the table would show it, the table's text before the write and the session's
// author. No read has followed the outcome yet: the read-back is empty until the next read
// gives it.
void TestRecords::journalRecordsEveryWrite() {
    QFETCH(QString, command);
    QFETCH(bool, fixed);
    QFETCH(QString, failure);
    QFETCH(int, reg);
    QFETCH(QString, name);
    QFETCH(QString, written);
    QFETCH(QString, outcome);
    QFETCH(QString, readBack);
    QFETCH(QString, check);

    // Kind 3 at address 1; Opened tells whether the fixture could open its port.
    TRecordsOnSimBus F(3);
    QVERIFY(F.Opened);
    // The author is set before any write, since the record takes the engineer, system user and
    // host as the write starts.
    const TRecordAuthor Author = SessionAuthor(QStringLiteral("Иванов И.И."));
    F.Records->Journal->SetAuthor(Author);
    // The fixed bit goes into the simulated register 1 before the read, so the form's checkbox
    // starts in the row's state. The read itself gives the form the serial number and the table
    // text that the record copies.
    if (fixed)
        F.Device().SetRegister(1, F.Device().Register(1) | SimDevice::kOutputFixed);
    QVERIFY(F.Read());
    QCOMPARE(F.Form->BoxFix->isChecked(), fixed);
    // A register without a row in kind 3's table gets a negative row and an empty Before.
    const int Row = RowOfRegister(3, quint16(reg));
    const QString Before = Row < 0 ? QString() : F.Form->Grid->Cells(1, Row);
    // The fault is set after the read, so only the write meets it, and Start is taken before the
    // command so the record's time falls in the checked window.
    Fail(F, failure);
    const QDateTime Start = QDateTime::currentDateTime();

    RunCommand(F, command);
    // With the port held no frame reaches the bus, so only the outcome is waited for. TimerOnes is
    // stopped so the form starts nothing more of its own before the record is inspected with its
    // read-back still empty.
    if (failure != "port")
        QVERIFY(F.WaitWrites(1));
    QVERIFY(F.WaitOutcome());
    F.Form->TimerOnes->stop();

    // For the port row no frame exists, and the word is the one the "zero" row writes, 0xBBBB;
    // otherwise it is the value of the last frame the bus took.
    QCOMPARE(F.Writes().size(), size_t(failure == "port" ? 0 : 1));
    const int Word = failure == "port" ? 0xBBBB : F.Writes().back().Value;
    if (written.isEmpty())
        written = Hex(quint16(Word));
    // The journal comes back as text: a header, then one row per record.
    QList<QStringList> Rows = F.Journal();
    QCOMPARE(Rows.size(), 2);
    QCOMPARE(Rows[0], JournalHeader());
    QVERIFY2(IsRecentLocalTime(Rows[1][0], Start), qPrintable(Rows[1][0]));
    // Fields after the time, in order: port name, port path, address, instrument type, serial,
    // command, register, word as "0x" and hex, written text, text before, outcome, read-back and
    // check (both still empty), engineer, system user, host and reason.
    QCOMPARE(Rows[1].mid(1),
             (QStringList{"COM1", PortPath(1), "1", "ОРВИК-X-X1 MB4", QString::number(kSerial1),
                          name, QString::number(reg), "0x" + Hex(quint16(Word)), written, Before,
                          outcome, "", "", Author.Engineer, Author.SystemUser, Author.Host, ""}));
    // Both must be non-empty, or the comparison above could pass with nothing recorded.
    QVERIFY(!Author.SystemUser.isEmpty() && !Author.Host.isEmpty());

    // The line is made sound and the held port let go. The following read, whose result is not
    // checked, is what fills the read-back in field 12 and the check in field 13.
    F.Bus.SetFault(1, {});
    F.LetGo();
    F.Read();
    Rows = F.Journal();
    if (readBack == "written")
        QCOMPARE(Rows[1][12], written);
    else if (readBack == "before")
        QCOMPARE(Rows[1][12], Before);
    else if (readBack == "some")
        QVERIFY(!Rows[1][12].isEmpty());
    else
        QCOMPARE(Rows[1][12], QString());
    // For example, Before "10,00" and written "12,34" expect "отличается"; if the table already
    // showed "12,34" the expected check is "совпадает".
    if (check == "=?")
        check = Before == written ? "совпадает" : "отличается";
    QCOMPARE(Rows[1][13], check);
}

// "typed" is what the operator enters as the reason. "asked" means a question box appears, "sent"
// means a frame reaches the bus, and "reason" is the record's last field after trimming, so "
// замена сенсора " is kept as "замена сенсора".
void TestRecords::journalKeepsReason_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("elsewhere"); // the window turned to another instrument meanwhile
    QTest::addColumn<bool>("required");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QString>("reason"); // as the record keeps it

    QTest::newRow("zero, reason given")
        << "zero" << false << false << " замена сенсора " << true << true << "замена сенсора";
    QTest::newRow("zero, none given") << "zero" << false << false << "" << true << true << "";
    QTest::newRow("zero, required, none given")
        << "zero" << false << true << "  " << true << false << "";
    QTest::newRow("reset, required, given")
        << "reset" << false << true << "наряд 12" << true << true << "наряд 12";
    QTest::newRow("threshold, not required")
        << "limit1" << false << false << "x" << false << true << "";
    QTest::newRow("threshold, required")
        << "limit1" << false << true << "по акту" << true << true << "по акту";
    QTest::newRow("threshold elsewhere, required")
        << "limit1" << true << true << "по акту" << true << true << "по акту";
    QTest::newRow("threshold elsewhere, required, none given")
        << "limit1" << true << true << "" << true << false << "";
}

// The confirmation asks why, and the write's record keeps the answer, on the window's master
// and through the bus alike; where the site requires a reason, a change without one is not sent
// and a threshold is confirmed too.
void TestRecords::journalKeepsReason() {
    QFETCH(QString, command);
    QFETCH(bool, elsewhere);
    QFETCH(bool, required);
    QFETCH(QString, typed);
    QFETCH(bool, asked);
    QFETCH(bool, sent);
    QFETCH(QString, reason);

    // Address 2 gets a second kind-3 instrument for the rows where the window turns to another
    // address while the dialog is open.
    TRecordsOnSimBus F(3);
    F.AddDevice(2, 3);
    // The requirement is set back to false once the exchange is over, before the checks.
    SetReasonRequired(required);
    std::vector<TMsgBoxQuestion> Asked;
    // Stands in for the question box: each question is kept, the typed text goes into the reason
    // field when the question offers one, and the answer 0 lets the write go on in these rows
    // unless a required reason is blank.
    MsgBox::AskHook = [&](const TMsgBoxQuestion& Question) {
        Asked.push_back(Question);
        if (Question.Reason)
            *Question.Reason = typed;
        return 0;
    };
    QVERIFY(F.Read());
    // The threshold dialog is opened for address 1, the window then reads address 2, and only
    // after that is the value accepted; field 3 must still say "1", the address the dialog was
    // opened for.
    if (elsewhere) {
        F.Form->SBtWrLimit1->click();
        F.Form->CBAddr->setEditText(QStringLiteral("2"));
        QVERIFY(F.Read());
        F.Dlg->MEdit->setText(QStringLiteral("12,34"));
        F.Dlg->OKBtn->click();
    } else {
        RunCommand(F, command);
    }
    if (sent)
        QVERIFY(F.WaitWrites(1));
    QVERIFY(F.WaitIdle());
    SetReasonRequired(false);

    // At most one question per command: none for a threshold when no reason is required.
    QCOMPARE(Asked.size(), std::size_t(asked));
    if (asked) {
        QVERIFY(Asked[0].Reason);
        QCOMPARE(Asked[0].ReasonRequired, required);
    }
    QCOMPARE(F.Writes().size(), std::size_t(sent));
    const QList<QStringList> Rows = F.Journal();
    // When nothing is sent, the journal holds only its header; the header's last column is the
    // reason column.
    QCOMPARE(Rows.size(), sent ? 2 : 1);
    if (sent) {
        QCOMPARE(Rows[1][3], QStringLiteral("1"));
        QCOMPARE(Rows[1].last(), reason);
        QCOMPARE(Rows[0].last(), QStringLiteral("Причина"));
    }
}

// When the write reaches the line its record is committed already, without an outcome, as
// another program reading the database sees it; the outcome follows. The database is looked
// at as the master's bytes have been written to the port, before control goes back to the
// window: the simulator reads them only later, in the event loop, when a record written
// right after the send would be there too.
void TestRecords::journalCommittedBeforeWire() {
    TRecordsOnSimBus F(3);
    QVERIFY(F.Read());
    std::optional<QList<TJournalRecord>> Seen;
    // DirectConnection runs the handler inside the send, before control goes back to the window,
    // so the database is seen exactly as it stands when the bytes leave.
    QObject::connect(
        F.Form->MB, &TModbusM::FrameSent, &F.Bus,
        [&](const QByteArray& Frame) {
            // Only frames with function code 6, a single register write, are looked at; the read
            // frames that come before are let through.
            if (Frame.size() < 2 || Frame[1] != 6)
                return;
            QVERIFY(!Seen);
            // A second connection on the same file, as another program would open it. A failed
            // Select gives an empty list, which then fails the size check.
            TRecordsDb Other(F.DatabasePath());
            QString Error;
            Seen = TJournalTable(Other).Select({}, &Error).value_or(QList<TJournalRecord>());
        },
        Qt::DirectConnection);
    F.Form->BtZero->click();
    QVERIFY(F.WaitWrites(1));
    QVERIFY(Seen);
    QCOMPARE(Seen->size(), 1);
    QCOMPARE(Seen->at(0).Command, QStringLiteral("Уст. 0"));
    // Not finished yet at send time; the outcome "Ok" is in the same record only after the
    // exchange ends.
    QVERIFY(!Seen->at(0).Finished);
    QCOMPARE(F.Journal().value(1).value(11), QStringLiteral("Ok"));
}

// Each row gives a fault and the outcome the record must keep when the form is destroyed with the
// exchange still open.
void TestRecords::journalWindowClosedMidExchange_data() {
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("nothing came") << "silence"
                                  << "Результат неизвестен";
    QTest::newRow("acknowledged") << "ack"
                                  << "Ошибка 05";
}

// The window closes while the write is out: the record keeps what is known of the outcome.
void TestRecords::journalWindowClosedMidExchange() {
    QFETCH(QString, failure);
    QFETCH(QString, outcome);
    TRecordsOnSimBus F(3);
    QVERIFY(F.Read());
    Fail(F, failure);
    // ExchangeEnded lets the "ack" row wait until the acknowledgement has been handled while the
    // write is still outstanding.
    QSignalSpy Ended(F.Form.get(), &TMForm::ExchangeEnded);
    F.Form->BoxFix->click();
    QVERIFY(QTest::qWaitFor([&] { return F.Writes().size() == 1; }, 2000));
    if (failure == "ack")
        QVERIFY(Ended.wait(2000));
    // The exchange must still be busy here, or the close would not happen mid-exchange.
    QVERIFY(F.Form->MB->FBusy);
    // The dialog goes first and then the form, whose destruction must settle the open record with
    // what is known so far.
    F.Dlg.reset();
    F.Form.reset();
    const QList<QStringList> Rows = F.Journal();
    QCOMPARE(Rows.size(), 2);
    QCOMPARE(Rows[1][6], QStringLiteral("Фиксировать"));
    QCOMPARE(Rows[1][11], outcome);
}

// The earlier program's CSV journal comes in once at start, each record as it was (runs in
// either kind of locale), and stays on the disk; new records follow it.
void TestRecords::oldJournalImportedOnce() {
    // A UTF-8 byte order mark, the header with ';', one line separated by ';' and one by ','. The
    // second line has quoted fields, one with a doubled quote and a CRLF inside the quotes, so the
    // import must take either separator line by line.
    const QByteArray Old =
        "\xEF\xBB\xBF" + (CsvLine(JournalHeader(), u';') +
                          "2026-01-05T10:00:00+03:00;COM1;/dev/ttyUSB0;1;K;26300001;Сброс;2;0xFFFF;"
                          "FFFF;0,50;Ok\r\n"
                          "2026-01-06T11:00:00+00:00,COM2,/dev/ttyS0,2,K,,Limit,8,0x04D2,"
                          "\"12,34\",\"a\"\"b\r\nc\",\"Ошибка 05; Ok\"\r\n")
                             .toUtf8();
    // Run by the fixture before it starts, so the old file is already in the data folder when the
    // import looks for it.
    const auto PutOld = [&](const QDir& Data) {
        QVERIFY(Data.mkpath(QStringLiteral("orvik-util")));
        QFile File(Data.filePath(QStringLiteral("orvik-util/journal.csv")));
        QVERIFY(File.open(QIODevice::WriteOnly));
        File.write(Old);
    };
    TRecordsOnSimBus F(3, PutOld);
    // The old lines have twelve fields; imported rows are filled out with empty fields to the
    // journal's full width.
    const QList<QStringList> Imported{
        {"2026-01-05T10:00:00+03:00", "COM1", "/dev/ttyUSB0", "1", "K", "26300001", "Сброс", "2",
         "0xFFFF", "FFFF", "0,50", "Ok", "", "", "", "", "", ""},
        {"2026-01-06T11:00:00+00:00", "COM2", "/dev/ttyS0", "2", "K", "", "Limit", "8", "0x04D2",
         "12,34", "a\"b\r\nc", "Ошибка 05; Ok", "", "", "", "", "", ""}};
    QCOMPARE(F.Journal().mid(1), Imported);

    // Address 7 has not answered yet: its serial number is not known.
    F.AddDevice(7, 3);
    // A service switch to address 7 with no read before it, so its record's serial field stays
    // empty.
    F.Form->CBAddr->setEditText(QStringLiteral("7"));
    F.Form->SBtGo->click();
    QVERIFY(F.WaitWrites(1));
    F.Form->CBAddr->setEditText(QStringLiteral("1"));
    QVERIFY(F.Read());
    F.Form->BtInit->click();
    QVERIFY(F.WaitWrites(2));

    const QList<QStringList> Rows = F.Journal();
    // Header, two imported rows and the two new records: five rows, so the start imported each old
    // line once.
    QCOMPARE(Rows.size(), 5);
    QCOMPARE(Rows.mid(1, 2), Imported);
    QCOMPARE(Rows[3][3], QStringLiteral("7"));
    QCOMPARE(Rows[3][5], QString());
    QCOMPARE(Rows[4][6], QStringLiteral("Сброс"));
    QCOMPARE(Rows[4][5], QString::number(kSerial1));
    // The old file must stay byte for byte as written, mark included.
    QFile File(F.Data.filePath(QStringLiteral("orvik-util/journal.csv")));
    QVERIFY(File.open(QIODevice::ReadOnly));
    QCOMPARE(File.readAll(), Old);
}

// A journal that cannot be written shows at the right of the status bar with the cause in
// Russian; the commands work all the same, and the first record after it is whole.
void TestRecords::journalFailureLeavesCommandsWorking() {
    // A file where the records' folder should be.
    const QString Blocker = QStringLiteral("orvik-util");
    // An empty file created where the records folder would go, so creating the folder fails.
    TRecordsOnSimBus F(3, [&](const QDir& Data) {
        QFile File(Data.filePath(Blocker));
        QVERIFY(File.open(QIODevice::WriteOnly));
    });
    QVERIFY(F.Read());
    QLabel* Failure = F.Records->Journal->FailureLabel();
    QVERIFY(Failure->isHidden());

    // The zero command still goes out and the device's register 2 becomes 0, while the label at
    // the right of the status bar reports the failure and its cause.
    F.Form->BtZero->click();
    QVERIFY(F.WaitWrites(1));
    QCOMPARE(F.Panel(3), QStringLiteral("№1: Ok"));
    QCOMPARE(F.Device().Register(2), quint16(0));
    QVERIFY(!Failure->isHidden());
    QCOMPARE(Failure->text(), QStringLiteral("Журнал не записан!"));
    QCOMPARE(Failure->toolTip(), F.Data.filePath(Blocker) + ": не могу создать папку");

    // With the blocker gone, the next write creates the folder. The label hides again, and the
    // journal holds only that write, since the earlier one was never stored.
    QVERIFY(QFile::remove(F.Data.filePath(Blocker)));
    F.Form->BtInit->click();
    QVERIFY(F.WaitWrites(2));
    QVERIFY(Failure->isHidden());
    const QList<QStringList> Rows = F.Journal();
    QCOMPARE(Rows.size(), 2);
    QCOMPARE(Rows[1][6], QStringLiteral("Сброс"));
    QCOMPARE(Rows[1][11], QStringLiteral("Ok"));
}

// The view shows the records newest first, the open one marked, narrows them by each filter,
// copies and exports what it shows, and follows the window's writes while open.
void TestRecords::journalViewFiltersCopiesExports() {
    TRecordsOnSimBus F(3);
    {
        TRecordsDb Db(F.DatabasePath());
        TJournalTable Table(Db);
        QString Error;
        // Three records put straight into the table: the third has no outcome, so it stays
        // unfinished and the view must show it as unknown, in red.
        const char* Rows[][5] = {{"2026-01-01T10:00:00+03:00", "1", "26300001", "Уст. 0", "Ok"},
                                 {"2026-01-02T10:00:00+03:00", "7", "26300007", "Сброс", "Ok"},
                                 {"2026-01-03T10:00:00+03:00", "1", "26300001", "Сброс", ""}};
        for (const auto& Row : Rows) {
            TJournalRecord R;
            R.Time = Row[0];
            R.Address = QString(Row[1]).toInt();
            R.Serial = Row[2];
            R.Command = Row[3];
            R.Outcome = Row[4];
            R.Finished = !R.Outcome.isEmpty();
            QVERIFY2(Table.Add(R, &Error), qPrintable(Error));
        }
        // Record 2 gets a read-back; the false flag is expected to show as "отличается" and mark
        // the row's background.
        QVERIFY2(Table.SetReadBack(2, QStringLiteral("FFFE"), false, &Error), qPrintable(Error));
    }
    F.Records->Menu->ActJournal->trigger();
    TJournalView* View = F.Records->JournalView;
    QVERIFY(View->isVisible());
    const auto Shown = [View] {
        QStringList Column; // the time of each row shown
        for (int Row = 0; Row < View->Table->rowCount(); ++Row)
            Column << View->Table->item(Row, 0)->text().left(10);
        return Column;
    };
    // Newest first: the unfinished record heads the table.
    QCOMPARE(Shown(), (QStringList{"2026-01-03", "2026-01-02", "2026-01-01"}));
    QCOMPARE(View->Table->item(0, 11)->text(), QStringLiteral("Результат неизвестен"));
    QCOMPARE(View->Table->item(0, 11)->foreground().color(), QColor(Qt::red));
    QCOMPARE(View->Table->item(1, 11)->foreground().color() == QColor(Qt::red), false);
    // The read-back that differs from what was written marks its row.
    QCOMPARE(View->Table->item(1, 12)->text(), QStringLiteral("FFFE"));
    QCOMPARE(View->Table->item(1, 13)->text(), QStringLiteral("отличается"));
    QVERIFY(View->Table->item(1, 0)->background() != View->Table->item(2, 0)->background());
    QCOMPARE(View->Table->item(2, 12)->text(), QString());

    // Each filter narrows the rows on its own and is cleared before the next one. A To date before
    // the From date leaves nothing, and unticking To brings the newer record back.
    View->Serial->setText("26300001");
    QCOMPARE(Shown(), (QStringList{"2026-01-03", "2026-01-01"}));
    View->Serial->clear();
    View->Address->setText("7");
    QCOMPARE(Shown(), QStringList{"2026-01-02"});
    View->Address->clear();
    View->Command->setCurrentText("Сброс");
    QCOMPARE(Shown(), (QStringList{"2026-01-03", "2026-01-02"}));
    View->Outcome->setCurrentText("Результат неизвестен");
    QCOMPARE(Shown(), QStringList{"2026-01-03"});
    View->Outcome->setCurrentIndex(0);
    View->To->setDate(QDate(2026, 1, 2));
    View->ToOn->setChecked(true);
    QCOMPARE(Shown(), QStringList{"2026-01-02"});
    View->From->setDate(QDate(2026, 1, 3));
    View->FromOn->setChecked(true);
    QCOMPARE(Shown(), QStringList());
    View->ToOn->setChecked(false);
    QCOMPARE(Shown(), QStringList{"2026-01-03"});
    View->FromOn->setChecked(false);
    View->Command->setCurrentIndex(0);

    // With no row selected, every shown row is copied, giving two line breaks for three rows. With
    // a row selected, only that row is copied, tab separated and starting with its time.
    View->CopyShown();
    QCOMPARE(QApplication::clipboard()->text().count('\n'), 2);
    View->Table->selectRow(1);
    View->CopyShown();
    QVERIFY(QApplication::clipboard()->text().startsWith("2026-01-02T10:00:00+03:00\t"));
    View->Serial->setText("26300001");
    // F.Answer is what the fixture's save dialog returns. The export holds the header and only the
    // two rows the serial filter leaves, the older one first, the reverse of the view's order.
    F.Answer = F.Data.filePath(QStringLiteral("shown.csv"));
    View->findChild<QPushButton*>("BtExport")->click();
    const QList<QStringList> Rows = ReadCsv(F.Answer, CsvSeparator()).Rows;
    QCOMPARE(Rows.size(), 3);
    QCOMPARE(Rows[0], JournalHeader());
    QCOMPARE(Rows[1][0].left(10), QStringLiteral("2026-01-01"));
    QCOMPARE(Rows[2][11], QStringLiteral("Результат неизвестен"));

    // The view stays open through a write: the new record has the filtered serial, so it appears
    // on top with "Ok", and the command filter offers its name.
    QVERIFY(F.Read());
    F.Form->BtZero->click();
    QVERIFY(F.WaitWrites(1));
    QCOMPARE(View->Table->rowCount(), 3);
    QCOMPARE(View->Table->item(0, 11)->text(), QStringLiteral("Ok"));
    QCOMPARE(View->Command->findText("Уст. 0") > 0, true);
}

// A long journal shows its last 5000 records and says so; a filter reaches the older ones.
void TestRecords::journalViewShowsTheLast5000() {
    TRecordsOnSimBus F(3);
    {
        TRecordsDb Db(F.DatabasePath());
        QString Error;
        // 5001 finished records with serials 1 to 5001, inserted through one Write call.
        QVERIFY2(Db.Write(
                     [](QSqlQuery& Query) {
                         TJournalRecord R;
                         R.Finished = true;
                         for (int Number = 1; Number <= 5001; ++Number) {
                             R.Serial = QString::number(Number);
                             if (!TJournalTable::Insert(Query, R))
                                 return false;
                         }
                         return true;
                     },
                     &Error),
                 qPrintable(Error));
    }
    F.Records->Menu->ActJournal->trigger();
    TJournalView* View = F.Records->JournalView;
    // The view keeps the newest 5000: serial 5001 on top and serial 2 at the bottom, so serial 1
    // is only reached through a filter.
    QCOMPARE(View->Table->rowCount(), 5000);
    QCOMPARE(View->Table->item(0, 5)->text(), QStringLiteral("5001"));
    QCOMPARE(View->Table->item(4999, 5)->text(), QStringLiteral("2"));
    QCOMPARE(View->Status->text(),
             QStringLiteral("Последние 5000 записей; более ранние найдёт отбор"));
    // Serial "1" must match one record and not "10" or "100", so this filter compares whole
    // serials.
    View->Serial->setText("1");
    QCOMPARE(View->Table->rowCount(), 1);
    QCOMPARE(View->Status->text(), QStringLiteral("Записей: 1"));
}

// The view checks the chain as it opens and on "Проверить записи", in --verify-records' words:
// an edit made meanwhile by another program is named at its link.
void TestRecords::journalViewShowsChainVerdict() {
    TRecordsOnSimBus F(3);
    QVERIFY(F.Read());
    F.Form->BtZero->click();
    QVERIFY(F.WaitWrites(1));
    QVERIFY(F.WaitOutcome());
    F.Records->Menu->ActJournal->trigger();
    TJournalView* View = F.Records->JournalView;
    QString Error;
    {
        TRecordsDb Db(F.DatabasePath());
        // The verdict is computed on a separate connection; the view's text starts with the same
        // words, followed by a parenthesis.
        const std::optional<RecordChain::TVerdict> Verdict = RecordChain::Verify(Db, &Error);
        QVERIFY2(Verdict && Verdict->Intact, qPrintable(Error));
        QVERIFY2(View->Verdict->text().startsWith(RecordChain::VerdictText(*Verdict) + " ("),
                 qPrintable(View->Verdict->text()));
    }
    {
        // A raw SQLite connection under its own name edits record 1 after dropping the trigger
        // journal_fixed. The block closes the query and the handle before removeDatabase, which Qt
        // expects when a connection is removed.
        QSqlDatabase Other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "other");
        Other.setDatabaseName(F.DatabasePath());
        QVERIFY(Other.open());
        QSqlQuery Edit(Other);
        QVERIFY(Edit.exec("DROP TRIGGER journal_fixed"));
        QVERIFY(Edit.exec("UPDATE journal SET previous = '0,00' WHERE id = 1"));
    }
    QSqlDatabase::removeDatabase("other");
    // Checking again must name the break at link 2, although the edit was made to record 1.
    View->findChild<QPushButton*>("BtVerify")->click();
    QVERIFY2(View->Verdict->text().startsWith("records broken at 2: "),
             qPrintable(View->Verdict->text()));
}

// Each read adds the value column as shown; a change of kind starts a new header.
void TestRecords::readingsLogMatchesTable() {
    TRecordsOnSimBus F(3);
    F.KindUntold(1); // read under two kinds

    // A file already at the answered path, holding other text, must be replaced: its first row
    // afterwards is the header.
    QTemporaryDir Dir;
    F.Answer = Dir.filePath(QStringLiteral("log.csv"));
    QFile Stale(F.Answer);
    QVERIFY(Stale.open(QIODevice::WriteOnly));
    Stale.write("replaced");
    Stale.close();
    TMenuBar* Menu = F.Records->Menu;
    Menu->ActLog->trigger();
    QVERIFY(Menu->ActLog->isChecked());

    QList<std::array<QString, kRowCount>> Shown;
    const QDateTime Start = QDateTime::currentDateTime();
    // Three threshold words go into register 8; 1234 is shown in the table as "12,34", which the
    // last check finds in the log.
    for (quint16 Limit : {1000, 1111, 1234}) {
        F.Device().SetRegister(8, Limit);
        QVERIFY(F.Read());
        Shown << ValueColumn(*F.Form);
    }
    // A locale writing decimal points from here on leaves the file's separator as it was.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The kind is switched by hand, with its handler called directly, so the log gets a second
    // header, for kind 1.
    F.Form->CBDev->setCurrentIndex(1);
    F.Form->CBDevChange(F.Form->CBDev);
    QVERIFY(F.Read());
    Shown << ValueColumn(*F.Form);
    // Turning the log off means the read after it adds nothing: six rows in all, header, three
    // readings, header, one reading.
    Menu->ActLog->trigger();
    QVERIFY(!F.Records->Log->IsOn());
    QVERIFY(F.Read());

    const TCsvFile Csv = ReadCsv(F.Answer, u';');
    QVERIFY(Csv.HasBom);
    QCOMPARE(Csv.Rows.size(), 6);
    QCOMPARE(Csv.Rows[0], ReadingsHeader(3));
    QCOMPARE(Csv.Rows[4], ReadingsHeader(1));
    const QList<int> DataRows{1, 2, 3, 5};
    for (int i = 0; i < DataRows.size(); ++i) {
        const QStringList& Row = Csv.Rows[DataRows[i]];
        const int Kind = i < 3 ? 3 : 1;
        QVERIFY2(IsRecentLocalTime(Row[0], Start), qPrintable(Row[0]));
        // Each reading must equal what the table showed for it; the time is only checked to lie in
        // the window.
        QCOMPARE(Row.mid(1), ReadingsFields(Start, 1, Kind, Shown[i]).mid(1));
    }
    QCOMPARE(Csv.Rows[3][3 + 5], QStringLiteral("12,34"));
}

void TestRecords::readingsLogCancelledOrUnwritable() {
    // With no answer set, the file dialog counts as cancelled: the action stays unchecked and no
    // message box appears.
    TRecordsOnSimBus F(3);
    TMenuBar* Menu = F.Records->Menu;
    Menu->ActLog->trigger(); // the file dialog cancelled
    QVERIFY(!Menu->ActLog->isChecked());
    QVERIFY(!F.Records->Log->IsOn());
    QVERIFY(F.Boxes.isEmpty());

    // A path inside missing folders cannot be opened: the log stays off, one message box is shown,
    // and reads still work.
    F.Answer = F.Data.filePath(QStringLiteral("no/such/folder/log.csv"));
    Menu->ActLog->trigger();
    QVERIFY(!Menu->ActLog->isChecked());
    QVERIFY(!F.Records->Log->IsOn());
    QCOMPARE(F.Boxes.size(), 1);
    QVERIFY(F.Read());
}

// Every accepted read is a point of its address's line; a gas word shown in hex, and a read
// that failed, break it. The legend names the serial number only as read under the kind the
// instrument said it is.
void TestRecords::trendTakesOnePointPerRead() {
    TRecordsOnSimBus F(3);
    TGasTrend* Trend = F.Records->Trend;
    // Three good reads make three points in one piece, and the legend carries the serial number
    // read before.
    for (int i = 0; i < 3; ++i)
        QVERIFY(F.Read());
    QCOMPARE(Trend->PointCount(1), 3);
    QCOMPARE(Trend->SegmentCount(1), 1);
    QVERIFY2(Trend->LineName(1).contains(QString::number(kSerial1)),
             qPrintable(Trend->LineName(1)));

    // 9999 is shown in hex as "270F", so it adds no point, and the next good reading starts a
    // second piece.
    F.Device().SetRegister(2, 9999);
    QVERIFY(F.Read());
    QCOMPARE(F.Form->Grid->Cells(1, 1), QStringLiteral("270F"));
    QCOMPARE(Trend->PointCount(1), 3);
    F.Device().SetRegister(2, 120);
    QVERIFY(F.Read());
    QCOMPARE(Trend->PointCount(1), 4);
    QCOMPARE(Trend->SegmentCount(1), 2);

    // Address 7 gets its own line; address 1's points stay as they were.
    F.AddDevice(7, 3);
    F.Form->CBAddr->setEditText(QStringLiteral("7"));
    QVERIFY(F.Read());
    QCOMPARE(Trend->PointCount(7), 1);
    QCOMPARE(Trend->PointCount(1), 4);
    QVERIFY(Trend->LineName(7).contains(QStringLiteral("26300007")));

    // A silent read adds no point, and the next good read at address 7 opens a new piece.
    F.Bus.SetFault(7, {SimFault::Silence, 0});
    F.Form->SBtReadClick(F.Form->SBtRead);
    QVERIFY(F.WaitIdle());
    QCOMPARE(Trend->PointCount(7), 1);
    F.Bus.SetFault(7, {SimFault::None, 0});
    F.Meet(7, 3);
    QVERIFY(F.Read());
    QCOMPARE(Trend->PointCount(7), 2);
    QCOMPARE(Trend->SegmentCount(7), 2);

    F.Form->CBAddr->setEditText(QStringLiteral("1"));
    // Read with the kind left untold, the legend loses the serial number and keeps only the
    // address.
    F.KindUntold(1);
    QVERIFY(F.Read());
    QCOMPARE(Trend->LineName(1), QStringLiteral("№1"));

    QTemporaryDir Dir;
    const QString Png = Dir.filePath(QStringLiteral("trend.png"));
    QVERIFY(Trend->SavePng(Png));
    QVERIFY(QImage(Png).width() > 0);
}

void TestRecords::trendKeepsOneDay() {
    // A point 25 hours old, then a break, then a point 23 hours old: two points in two pieces.
    TGasTrend Trend(nullptr);
    const QDateTime Now = QDateTime::currentDateTime();
    Trend.AddReading(1, QStringLiteral("1"), Now.addSecs(-25 * 3600), 1.0);
    Trend.AddReading(1, QStringLiteral("1"), Now.addSecs(-23 * 3600), std::nullopt);
    Trend.AddReading(1, QStringLiteral("1"), Now.addSecs(-23 * 3600), 2.0);
    QCOMPARE(Trend.PointCount(1), 2);
    QCOMPARE(Trend.SegmentCount(1), 2);
    // A point at Now pushes the 25-hour point out of the day; the count stays at 2, the 23-hour
    // point and this one.
    Trend.AddReading(1, QStringLiteral("1"), Now, 3.0);
    QCOMPARE(Trend.PointCount(1), 2);
    // The piece that emptied keeps the line's name.
    QCOMPARE(Trend.LineName(1), QStringLiteral("№1: 1"));
}

// A gap between readings is drawn. A day of readings that flicker to a hex mark, with
// outages of 5 minutes every 10, keeps one day and draws it with a bounded number of series.
void TestRecords::trendDrawingStaysBounded() {
    TGasTrend Trend(nullptr);
    // Shown so that saving the picture draws the chart.
    Trend.show();
    QTemporaryDir Dir;
    const QString Png = Dir.filePath(QStringLiteral("trend.png"));
    const QDateTime Start = QDateTime::currentDateTime().addSecs(-26 * 3600);
    // Odd polls give no reading, and so do whole blocks of 150 polls, 5 minutes at 2 seconds,
    // whose block number is odd. The result is an outage of 5 minutes in every 10, with flicker
    // between.
    const auto Reading = [](int i) {
        return i % 2 || (i / 150) % 2 ? std::nullopt : std::optional<double>(1.0);
    };
    for (int i = 0; i < 3; ++i)
        Trend.AddReading(1, QStringLiteral("1"), Start.addSecs(2 * i), Reading(i));
    QVERIFY(Trend.SavePng(Png));
    // Polls 0, 1 and 2 give a reading, a gap and a reading: two pieces, drawn as two series.
    QCOMPARE(Trend.SeriesCount(), 2);

    // 26 hours of 2-second polls, the last one read.
    const int Polls = 26 * 1800 + 1;
    int Kept = 0;
    for (int i = 3; i < Polls; ++i) {
        Trend.AddReading(1, QStringLiteral("1"), Start.addSecs(2 * i), Reading(i));
        Kept += Reading(i) && i >= Polls - 1 - 24 * 1800 ? 1 : 0;
    }
    QCOMPARE(Trend.PointCount(1), Kept);
    QVERIFY(Trend.SavePng(Png));
    // However many pieces the day holds, the drawing may use at most kPiecesShown series.
    QVERIFY2(Trend.SeriesCount() <= TGasTrend::kPiecesShown,
             qPrintable(QString::number(Trend.SeriesCount())));
}

// What the monitor shows is what the simulator took off the line and put on it, frame for
// frame and byte for byte, with each exchange's outcome.
void TestRecords::monitorRowsMatchLine() {
    TRecordsOnSimBus F(3);
    QByteArray Replies;
    // Every byte the simulator sent and every frame it received, taken straight from the bus for
    // comparison with the monitor.
    QObject::connect(&F.Bus, &SimBus::ReplySent, &F.Bus,
                     [&](const QByteArray& Bytes) { Replies += Bytes; });
    QStringList Requests;
    QObject::connect(&F.Bus, &SimBus::RequestReceived, &F.Bus, [&](const QByteArray& Frame) {
        Requests << QString::fromLatin1(Frame.toHex(' ').toUpper());
    });
    // Each exchange's outcome as the status bar says it.
    QStringList Outcomes;
    // Each exchange must raise the form's send count by exactly one, and its outcome is the
    // status-bar panel's text after ": ", e.g. "№1: Ok" gives "Ok".
    const auto Exchange = [&](const std::function<void()>& Start) {
        const int Sent = F.Form->FTxCount;
        Start();
        QVERIFY(F.Form->FTxCount == Sent + 1 && F.WaitOutcome());
        Outcomes << F.Panel(3).section(QStringLiteral(": "), 1);
    };
    const auto Read = [&] { F.Form->SBtReadClick(F.Form->SBtRead); };
    Exchange(Read);
    // Four exchanges: a good read, a read answered with garbage, a zero write, and a silent read.
    F.Bus.SetFault(1, {SimFault::Garbage, 3});
    Exchange(Read);
    F.Bus.SetFault(1, {});
    Exchange([&] { F.Form->BtZero->click(); });
    F.Bus.SetFault(1, {SimFault::Silence, 0});
    Exchange(Read);
    QCOMPARE(Outcomes.first(), QStringLiteral("Ok"));
    QCOMPARE(Outcomes.last(), QStringLiteral("Нет связи"));

    const TTrafficModel* Model = F.Records->Monitor->Model();
    QStringList Sent, SentOutcomes;
    QByteArray Received;
    // Sent rows, marked "→", must equal the bus's requests one for one and carry each exchange's
    // outcome. The received rows' hex, joined, must equal every reply byte.
    for (int Row = 0; Row < Model->rowCount(); ++Row) {
        const QStringList Texts = Model->RowTexts(Row);
        if (Texts[1] == QStringLiteral("→")) {
            Sent << Texts[4];
            SentOutcomes << Texts[5];
            QCOMPARE(Texts[2], QStringLiteral("1"));
        } else {
            Received += QByteArray::fromHex(Texts[4].toLatin1());
        }
    }
    QCOMPARE(Sent, Requests);
    QCOMPARE(SentOutcomes, Outcomes);
    QCOMPARE(Received.toHex(' '), Replies.toHex(' '));
    QVERIFY(QTime::fromString(Model->RowTexts(0)[0], QStringLiteral("HH:mm:ss.zzz")).isValid());
}

void TestRecords::ringKeepsLastFrames() {
    TTrafficModel Model;
    const int Extra = 7;
    // Seven frames more than the ring holds: the oldest seven go, so row 0 is Frame(7) and the
    // last row the final frame.
    for (int i = 0; i < TTrafficModel::kCapacity + Extra; ++i)
        Model.AddSent(Frame(i));
    QCOMPARE(Model.rowCount(), TTrafficModel::kCapacity);
    QCOMPARE(Model.RowTexts(0)[4], QString::fromLatin1(Frame(Extra).toHex(' ').toUpper()));
    QCOMPARE(Model.RowTexts(TTrafficModel::kCapacity - 1)[4],
             QString::fromLatin1(Frame(TTrafficModel::kCapacity + Extra - 1).toHex(' ').toUpper()));
    // Two received frames: one flagged true and one flagged false. Outcome 7 then shows as "Нет
    // связи" on the last sent frame and the first received one, while the frame flagged false
    // shows "чужой кадр".
    Model.AddReceived(QByteArray("\x01\x03", 2), true);
    Model.AddReceived(QByteArray("\x09", 1), false);
    Model.SetOutcome(7);
    const int Last = Model.rowCount() - 1;
    QCOMPARE(Model.RowTexts(Last - 2)[5], QStringLiteral("Нет связи"));
    QCOMPARE(Model.RowTexts(Last - 1)[5], QStringLiteral("Нет связи"));
    QCOMPARE(Model.RowTexts(Last)[5], QStringLiteral("чужой кадр"));
    // The sent frame before the last keeps no outcome: the outcome only reaches the rows of the
    // latest exchange.
    QCOMPARE(Model.RowTexts(Last - 3)[5], QString());
    // An outcome set on an empty model adds no rows.
    Model.Clear();
    QCOMPARE(Model.rowCount(), 0);
    Model.SetOutcome(0);
    QCOMPARE(Model.rowCount(), 0);
}

// An exception reply names its function and code, and explains the code as the status bar's
// tooltip does; every cell's whole text is in its tooltip, and the columns fit what they hold.
void TestRecords::monitorExplainsExceptions() {
    TRecordsOnSimBus F(3);
    // Shown, so the view sizes its columns to their contents.
    F.Records->Monitor->show();
    F.Bus.SetFault(1, {SimFault::Exception, 2});
    F.Form->SBtReadClick(F.Form->SBtRead);
    QVERIFY(F.WaitOutcome());
    const TTrafficModel* Model = F.Records->Monitor->Model();
    QCOMPARE(Model->rowCount(), 2);
    const QStringList Sent = Model->RowTexts(0);
    const QStringList Reply = Model->RowTexts(1);
    // The sent row names function 03; its outcome is the status bar's text. The reply row names
    // the exception with its code and adds " — " and the advice for that code.
    QCOMPARE(Sent[3], QStringLiteral("03"));
    QCOMPARE(Sent[5], F.Panel(3).section(QStringLiteral(": "), 1));
    QCOMPARE(Reply[3], QStringLiteral("03 исключение 02"));
    QCOMPARE(Reply[5], Sent[5] + QStringLiteral(" — ") + ExceptionAdvice(2));
    QVERIFY(Reply[5].contains(QStringLiteral("нет такого регистра")));
    QCOMPARE(F.Form->StBar->PanelHint(3), ExceptionAdvice(2));

    QTableView* View = F.Records->Monitor->View();
    // Pending events are run first, so the columns have been resized before their widths are
    // measured.
    QCoreApplication::processEvents();
    // Every cell of the reply row carries its whole text as tooltip; every column but the last is
    // at least as wide as that text.
    for (int Column = 0; Column < Model->columnCount(); ++Column) {
        const QModelIndex Cell = Model->index(1, Column);
        QCOMPARE(Model->data(Cell, Qt::ToolTipRole).toString(), Reply[Column]);
        if (Column + 1 < Model->columnCount())
            QVERIFY2(View->horizontalHeader()->sectionSize(Column) >=
                         View->fontMetrics().horizontalAdvance(Reply[Column]),
                     qPrintable(Reply[Column]));
    }
}

void TestRecords::monitorSavesCopiesAndPauses() {
    TTrafficMonitor Monitor(nullptr);
    Monitor.AddSent(QByteArray::fromHex("0103000100")); // odd bytes are the line's business
    Monitor.AddReceived(QByteArray::fromHex("0103020008"), true);
    // Outcome 0 shows as "Ok" on both rows of the exchange.
    Monitor.SetOutcome(0);
    TTrafficModel* Model = Monitor.Model();
    // After the time come the direction, address, function, bytes in hex and outcome.
    QCOMPARE(Model->RowTexts(0).mid(1), (QStringList{"→", "1", "03", "01 03 00 01 00", "Ok"}));
    QCOMPARE(Model->RowTexts(1).mid(1), (QStringList{"←", "1", "03", "01 03 02 00 08", "Ok"}));

    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("traffic.csv"));
    QString Error;
    // The saved file must hold the header and the two rows, field for field.
    QVERIFY2(Monitor.SaveTo(Path, &Error), qPrintable(Error));
    QCOMPARE(ReadCsv(Path, CsvSeparator()).Rows,
             (QList<QStringList>{TTrafficModel::Header(), Model->RowTexts(0), Model->RowTexts(1)}));

    Monitor.View()->selectRow(1);
    Monitor.CopySelected();
    QCOMPARE(QGuiApplication::clipboard()->text(), Model->RowTexts(1).join(QLatin1Char('\t')));

    // While paused, frames are dropped, not queued: after the pause only the new frame is added,
    // three rows and not four.
    Monitor.SetPaused(true);
    Monitor.AddSent(QByteArray::fromHex("0106"));
    QCOMPARE(Model->rowCount(), 2);
    Monitor.SetPaused(false);
    Monitor.AddSent(QByteArray::fromHex("0106"));
    QCOMPARE(Model->rowCount(), 3);
}

// The menu sits above the controls, which keep their sizes and their places among themselves.
void TestRecords::menuBarAboveUnchangedLayout() {
    // Shown, as the layout places the controls at the window's size.
    TMForm Plain;
    // A plain form without the records bundle, shown at its size as the reference for where the
    // controls sit.
    Plain.show();
    TRecordsOnSimBus F(3);
    F.Form->CBDev->setCurrentIndex(3);
    F.Form->CBDevChange(F.Form->CBDev);
    F.Form->show();
    // Pending posted events, layout requests among them, are handled before any control is
    // measured.
    QCoreApplication::sendPostedEvents();
    TMenuBar* Menu = F.Records->Menu;
    QCOMPARE(F.Form->layout()->menuBar(), Menu);
    const int MenuHeight = Menu->sizeHint().height();
    // Each named control has the plain form's size and lies lower by exactly the menu bar's
    // height.
    for (const char* Name : {"GBPort", "GBDev", "Grid", "SBtRead", "BtZero", "GBCur", "StBar"}) {
        const auto* Mine = F.Form->findChild<QWidget*>(QLatin1String(Name));
        const auto* Theirs = Plain.findChild<QWidget*>(QLatin1String(Name));
        QCOMPARE(Mine->size(), Theirs->size());
        QCOMPARE(Mine->pos(), Theirs->pos() + QPoint(0, MenuHeight));
    }
    QStringList Titles;
    for (QAction* Action : Menu->actions())
        Titles << Action->text();
    QCOMPARE(Titles, (QStringList{"Файл", "Вид", "Сервис", "Справка"}));
    QCOMPARE(Menu->ActExportJournal->text(), QStringLiteral("Экспорт журнала…"));
    QCOMPARE(Menu->ActJournal->text(), QStringLiteral("Журнал…"));
    QCOMPARE(Menu->ActJournal->shortcut(), QKeySequence(QStringLiteral("Ctrl+J")));
    QCOMPARE(Menu->ActTraffic->shortcut(), QKeySequence(QStringLiteral("Ctrl+T")));
    QCOMPARE(Menu->ActTrend->shortcut(), QKeySequence(QStringLiteral("Ctrl+G")));

    // The View menu's actions bring up the monitor and the trend windows.
    Menu->ActTraffic->trigger();
    QVERIFY(F.Records->Monitor->isVisible());
    Menu->ActTrend->trigger();
    QVERIFY(F.Records->Trend->isVisible());
    // F.Boxes collects the texts of the message boxes the fixture caught; About adds one, naming
    // the Qt version in use and the one it was built with.
    Menu->ActAbout->trigger();
    QCOMPARE(F.Boxes.size(), 1);
    QVERIFY(F.Boxes[0].contains(QStringLiteral("Qt %1 (собрана с Qt ").arg(qVersion())));
    // The product's name and version as the menu entry and the package give them.
    QVERIFY(F.Boxes[0].startsWith(QStringLiteral("Сервисная утилита ОРВИК 2.1.0\n")));
}

void TestRecords::scanProgressWhileScanning() {
    TRecordsOnSimBus F(3);
    // Layout is settled first, so the form's size before the scan is the one kept through it.
    F.Form->layout()->activate();
    const QSize Size = F.Form->size();
    TScanProgress* Progress = F.Records->Progress;
    QVERIFY(Progress->isHidden());

    // The scan starts on the first address with nothing found; once address 1 answers, the count
    // becomes 1. Moving to address 2 sets the bar's value to 2 and adds the remaining time.
    F.Form->SBtFindClick(F.Form->SBtFind);
    QVERIFY(!Progress->isHidden());
    QVERIFY2(Progress->text().startsWith(QStringLiteral("1 из 247, найдено 0")),
             qPrintable(Progress->text()));
    QTRY_VERIFY_WITH_TIMEOUT(Progress->text().startsWith(QStringLiteral("1 из 247, найдено 1")),
                             2000);
    QTRY_COMPARE_WITH_TIMEOUT(Progress->value(), 2, 2000);
    QCOMPARE(Progress->text(), QStringLiteral("2 из 247, найдено 1, ещё 4:05"));
    // The longest text fits inside the bar's frame, whole and in its height.
    const QFontMetrics Metrics = Progress->fontMetrics();
    // The widest text the bar can show, at the last address with everything found, must fit its
    // frame in width and height.
    const QString Longest = QStringLiteral("247 из 247, найдено 247, ещё 59:59");
    QVERIFY2(Progress->contentsRect().width() > Metrics.horizontalAdvance(Longest),
             qPrintable(QString::number(Progress->contentsRect().width())));
    QVERIFY(Progress->contentsRect().height() >= Metrics.height());
    QCOMPARE(Progress->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    F.Form->layout()->activate();
    QCOMPARE(F.Form->size(), Size);
    // The status-bar panel names the address being scanned.
    QCOMPARE(F.Panel(3), QStringLiteral("№2"));

    // A second click stops the scan and hides the bar.
    F.Form->SBtFindClick(F.Form->SBtFind);
    QVERIFY(!F.Form->FScanning);
    QVERIFY(Progress->isHidden());
}

// A name typed without an extension gets the filter's extension; a name that already has one, even
// one the filter does not name, is kept.
void TestRecords::saveDialogAddsExtension_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::newRow("picture, no extension") << "PNG (*.png)"
                                           << "trend"
                                           << "trend.png";
    QTest::newRow("log, no extension") << "CSV (*.csv)"
                                       << "readings"
                                       << "readings.csv";
    QTest::newRow("extension typed") << "CSV (*.csv)"
                                     << "readings.csv"
                                     << "readings.csv";
    QTest::newRow("another extension kept") << "CSV (*.csv)"
                                            << "readings.txt"
                                            << "readings.txt";
}

// The real dialog, answered as the operator would: a name typed and accepted.
void TestRecords::saveDialogAddsExtension() {
    QFETCH(QString, filter);
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    QTemporaryDir Dir;
    // AskSavePath blocks in the dialog's own event loop, so the zero timer fires only once the
    // dialog is up. It types the full path into the name field of Qt's widget-based dialog and
    // accepts, as the operator would.
    QTimer::singleShot(0, this, [&] {
        auto* Dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(Dialog);
        auto* Name = Dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(Name);
        Name->setText(Dir.filePath(typed));
        QMetaObject::invokeMethod(Dialog, "accept");
    });
    QCOMPARE(FilePrompt::AskSavePath(nullptr, QStringLiteral("Сохранить"), filter),
             Dir.filePath(saved));
}

void TestRecords::journalFolderWithoutFileManager_data() {
    // -1 means no opener exists; 3 is an opener that fails and 0 one that succeeds.
    QTest::addColumn<int>("opener"); // the desktop opener's exit code; -1: none installed
    QTest::addColumn<bool>("shown");
    QTest::newRow("no opener") << -1 << true;
    QTest::newRow("no file manager") << 3 << true;
    QTest::newRow("file manager opened") << 0 << false;
}

// Where nothing opens the folder, the operator is told where it is.
void TestRecords::journalFolderWithoutFileManager() {
    QFETCH(int, opener);
    QFETCH(bool, shown);
    TRecordsOnSimBus F(3);
    QTemporaryDir Bin;
    if (opener >= 0) {
        // A script named xdg-open that only exits with the row's code, made readable and
        // executable for its owner.
        QFile Script(Bin.filePath(QStringLiteral("xdg-open")));
        QVERIFY(Script.open(QIODevice::WriteOnly));
        Script.write(QStringLiteral("#!/bin/sh\nexit %1\n").arg(opener).toUtf8());
        Script.close();
        Script.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    }
    const QByteArray Path = qgetenv("PATH");
    // PATH holds only the temporary folder, so no system opener can be found. It is set back right
    // after the trigger, by which time the opener has been started.
    qputenv("PATH", QFile::encodeName(Bin.path()));
    auto* Menu = F.Records->Menu;
    Menu->ActJournalFolder->trigger();
    qputenv("PATH", Path);
    // Waits until the opener process has ended and gone, since the message box depends on its
    // exit.
    QTRY_VERIFY(F.Form->findChildren<QProcess*>().isEmpty());
    // One message box ending with the records folder's path when the folder was not opened; none
    // when the opener succeeded.
    QCOMPARE(F.Boxes.size(), shown ? 1 : 0);
    if (shown)
        QVERIFY2(F.Boxes[0].endsWith(F.Data.filePath(QStringLiteral("orvik-util"))),
                 qPrintable(F.Boxes[0]));
}

// Creates the application and runs every slot of TestRecords in the order declared, each with all
// its data rows.
QTEST_MAIN(TestRecords)
#include "tst_records.moc"
