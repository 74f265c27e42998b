/*
 * Tests the SQLite-backed command journal: each test opens a TRecordsDb in its own temporary
 * directory, adds records through TJournalTable and reads them back with Select, comparing them as
 * the text rows JournalFields makes. Other tests cover the CSV export, the import of the older CSV
 * journal, upgrades from older user_version values and the refusal of newer ones. The
 * JOURNAL_WRITER program, started as child processes, drives the cases where a writer is killed,
 * runs out of disk or writes alongside another. init replaces the directory before every test and
 * data row, so no database carries over.
 */
#include "BeforeAuthorStep.h"
#include "CsvFile.h"
#include "CsvFormat.h"
#include "JournalExport.h"
#include "JournalImport.h"
#include "JournalTable.h"
#include "RecordChain.h"
#include "RecordsDb.h"

#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <future>
#include <memory>
#include <thread>

// QTest data columns and QFETCH need the filter type registered as a metatype.
Q_DECLARE_METATYPE(TJournalFilter)

namespace {

// Every field is filled and only serial, address, command and time vary, so a test changes just
// the fields it checks; each record starts finished with outcome "Ok".
TJournalRecord Record(const QString& Serial, int Address, const QString& Command,
                      const QString& Time) {
    TJournalRecord R;
    R.Time = Time;
    R.Port = QStringLiteral("COM1");
    R.PortPath = QStringLiteral("/dev/ttyUSB0");
    R.Address = Address;
    R.Kind = QStringLiteral("ОРВИК-X-X1 MB4");
    R.Serial = Serial;
    R.Command = Command;
    R.Register = 2;
    R.Word = QStringLiteral("0xBBBB");
    R.Written = QStringLiteral("BBBB");
    R.Before = QStringLiteral("0,50");
    R.Finished = true;
    R.Outcome = QStringLiteral("Ok");
    R.Author = {QStringLiteral("Иванов И.И."), QStringLiteral("ivanov"), QStringLiteral("laptop")};
    return R;
}

// Lists of records are compared as the rows of text JournalFields gives them, so any exported
// field that differs fails the comparison.
QList<QStringList> FieldsOf(const QList<TJournalRecord>& Records) {
    QList<QStringList> Rows;
    for (const TJournalRecord& R : Records)
        Rows << JournalFields(R);
    return Rows;
}

// Every record, through an empty filter. On failure it warns with the cause and returns an empty
// list, so the caller's size check fails rather than value() throwing.
QList<TJournalRecord> All(TRecordsDb& Db) {
    QString Error;
    const auto Records = TJournalTable(Db).Select({}, &Error);
    if (!Records)
        qWarning("%s", qUtf8Printable(Error));
    return Records.value_or(QList<TJournalRecord>());
}

QString Pragma(TRecordsDb& Db, const QString& Name) {
    QString Error;
    if (!Db.Open(&Error))
        return Error;
    QSqlQuery Query = Db.Query();
    return Query.exec(QStringLiteral("PRAGMA ") + Name) && Query.next() ? Query.value(0).toString()
                                                                        : QString();
}

// The writer's output once it has ended, a line each.
QStringList RunWriter(QProcess& Writer, const QStringList& Args, int TimeoutMs) {
    Writer.start(QStringLiteral(JOURNAL_WRITER), Args);
    // If the timeout passes first, whatever the writer printed so far is still returned.
    Writer.waitForFinished(TimeoutMs);
    // SkipEmptyParts drops the empty piece after the final newline, so "a\nb\n" gives two lines.
    return QString::fromUtf8(Writer.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

} // namespace

class TestJournalDb : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function and every data row; replacing the pointer deletes the
    // previous directory with its database.
    void init() {
        Dir = std::make_unique<QTemporaryDir>();
        QVERIFY(Dir->isValid());
    }
    void settingsOfTheFile();
    void filtersPickRecords_data();
    void filtersPickRecords();
    void exportReadsBack_data();
    void exportReadsBack();
    void oldJournalEitherSeparator();
    void oldJournalLargerThanBoundPassedOver();
    void migratedFromVersion1();
    void newerFileLeftAlone();
    void killedBetweenSendAndOutcome();
    void fullDiskFailsCleanly();
    void twoProgramsLoseNothing();
    void openWaitsForAnotherWriter();

private:
    // Path of the database inside the current test's directory.
    QString DbPath() const { return Dir->filePath(QStringLiteral("records.sqlite")); }

    std::unique_ptr<QTemporaryDir> Dir; // a new one for each test
};

// The folders "new/folder" do not exist yet, so Open must create them before the file.
void TestJournalDb::settingsOfTheFile() {
    TRecordsDb Db(Dir->filePath(QStringLiteral("new/folder/records.sqlite")));
    QString Error;
    QVERIFY2(Db.Open(&Error), qPrintable(Error));
    QCOMPARE(Pragma(Db, "journal_mode"), QStringLiteral("wal"));
    QCOMPARE(Pragma(Db, "foreign_keys"), QStringLiteral("1"));
    QCOMPARE(Pragma(Db, "synchronous"), QStringLiteral("2")); // FULL
    QCOMPARE(Pragma(Db, "busy_timeout"), QStringLiteral("10000"));
    QCOMPARE(Pragma(Db, "user_version"), QStringLiteral("8"));
}

// The filter's fields in order are serial, address, command, outcome, since and before; the last
// two rows add a seventh, a count of newest records.
void TestJournalDb::filtersPickRecords_data() {
    QTest::addColumn<TJournalFilter>("filter");
    QTest::addColumn<QList<int>>("picked"); // indexes into the records the test adds
    // Record 1's time, 21:00 at offset +00:00 on the 1st, is exactly this moment. So "since"
    // includes it and "before" excludes it, while record 0 at 23:59:59+03:00 falls before it.
    const QDateTime Jan2 = QDateTime::fromString("2026-01-02T00:00:00+03:00", Qt::ISODate);
    QTest::newRow("all") << TJournalFilter{} << QList<int>{0, 1, 2, 3};
    QTest::newRow("serial") << TJournalFilter{"26300001", {}, {}, {}, {}, {}} << QList<int>{0, 2};
    QTest::newRow("address") << TJournalFilter{{}, 7, {}, {}, {}, {}} << QList<int>{1};
    QTest::newRow("command") << TJournalFilter{{}, {}, "Сброс", {}, {}, {}} << QList<int>{2, 3};
    QTest::newRow("outcome") << TJournalFilter{{}, {}, {}, "Нет связи", {}, {}} << QList<int>{1};
    QTest::newRow("unfinished") << TJournalFilter{{}, {}, {}, UnknownOutcome(), {}, {}}
                                << QList<int>{3};
    QTest::newRow("since") << TJournalFilter{{}, {}, {}, {}, Jan2, {}} << QList<int>{1, 2, 3};
    QTest::newRow("before") << TJournalFilter{{}, {}, {}, {}, {}, Jan2} << QList<int>{0};
    QTest::newRow("serial and since")
        << TJournalFilter{"26300001", {}, {}, {}, Jan2, {}} << QList<int>{2};
    // Even when only the newest are kept, they come back oldest first: records 2 then 3.
    QTest::newRow("newest two") << TJournalFilter{{}, {}, {}, {}, {}, {}, 2} << QList<int>{2, 3};
    QTest::newRow("newest of a serial")
        << TJournalFilter{"26300001", {}, {}, {}, {}, {}, 1} << QList<int>{2};
}

// Times in other offsets are compared as moments: 23:30 UTC on the 1st is the 2nd in Moscow.
void TestJournalDb::filtersPickRecords() {
    QFETCH(TJournalFilter, filter);
    QFETCH(QList<int>, picked);
    // Records 0 and 2 share a serial, record 1 is on address 7 with a UTC time, and record 3 is
    // made unfinished below.
    QList<TJournalRecord> Records{Record("26300001", 1, "Уст. 0", "2026-01-01T23:59:59+03:00"),
                                  Record("26300002", 7, "Уст. 0", "2026-01-01T21:00:00+00:00"),
                                  Record("26300001", 1, "Сброс", "2026-01-03T10:00:00+03:00"),
                                  Record("26300003", 2, "Сброс", "2026-01-04T10:00:00+03:00")};
    Records[1].Outcome = QStringLiteral("Нет связи");
    Records[3].Finished = false;
    // An unfinished record has no outcome; the filter reaches it through UnknownOutcome().
    Records[3].Outcome.clear();
    TRecordsDb Db(DbPath());
    TJournalTable Table(Db);
    QString Error;
    for (const TJournalRecord& R : Records)
        QVERIFY2(Table.Add(R, &Error), qPrintable(Error));
    QList<TJournalRecord> Expected;
    for (int Index : picked)
        Expected << Records[Index];
    // value() throws if Select failed, which fails the test with the exception.
    QCOMPARE(FieldsOf(Table.Select(filter, &Error).value()), FieldsOf(Expected));
    // The distinct outcomes, with the unfinished record's UnknownOutcome() first and the rest
    // sorted. This is the same for every data row, since all rows add the same records.
    QCOMPARE(Table.Outcomes(&Error).value(), (QStringList{UnknownOutcome(), "Ok", "Нет связи"}));
    QCOMPARE(Table.Commands(&Error).value(), (QStringList{"Сброс", "Уст. 0"}));
}

// The export in either kind of locale reads back field for field, with the separator the
// locale wants in every record, and an import of it gives the records again.
void TestJournalDb::exportReadsBack_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("ru") << QLocale(QLocale::Russian, QLocale::Russia);
    QTest::newRow("en") << QLocale(QLocale::English, QLocale::UnitedStates);
}

void TestJournalDb::exportReadsBack() {
    QFETCH(QLocale, locale);
    // CsvSeparator() is read after this, so export and parse follow the row's locale.
    QLocale::setDefault(locale);
    TRecordsDb Db(DbPath());
    TJournalTable Table(Db);
    QList<TJournalRecord> Records{
        Record("26300001", 1, "Порог №1, %об", "2026-01-01T10:00:00+03:00"),
        Record("", 2, "Уст. 0", "2026-01-02T10:00:00+03:00"),
        Record("26300003", 3, "Сброс", "2026-01-03T10:00:00+03:00")};
    // These values carry the separator's neighbours into the fields: a decimal comma, separator,
    // quotes and CRLF inside one field, a leading "=" and a leading "-", and an empty serial.
    Records[0].Written = QStringLiteral("12,34");
    Records[1].Before = QStringLiteral("a;b,\"c\"\r\nd");
    Records[1].Outcome = QStringLiteral("Ошибка 05; Нет связи");
    Records[2].Finished = false;
    Records[2].Written = QStringLiteral("=1+1");
    Records[2].Before = QStringLiteral("-0,05");
    Records[0].ReadBack = QStringLiteral("12,34");
    Records[0].ReadBackSame = true;
    Records[1].ReadBack = QStringLiteral("0,49");
    Records[2].Author.Engineer.clear();
    Records[0].Reason = QStringLiteral("замена сенсора; акт \"7\"");
    QString Error;
    for (const TJournalRecord& R : Records) {
        const std::optional<qint64> Id = Table.Add(R, &Error);
        QVERIFY2(Id, qPrintable(Error));
        // Read-back is stored with its own call after Add, and only for records that have one.
        QVERIFY2(!R.ReadBack || Table.SetReadBack(*Id, *R.ReadBack, R.ReadBackSame, &Error),
                 qPrintable(Error));
    }
    const QString Path = Dir->filePath(QStringLiteral("export.csv"));
    QVERIFY2(ExportJournal(Db, {}, Path, CsvSeparator(), &Error), qPrintable(Error));

    QFile File(Path);
    QVERIFY(File.open(QIODevice::ReadOnly));
    // The file starts with the UTF-8 byte order mark before the first header field.
    QVERIFY(File.read(3) == "\xEF\xBB\xBF");
    const QString Text = ReadCsvText(Path, &Error).value();
    const QList<QStringList> Rows = ParseCsv(Text, CsvSeparator());
    QCOMPARE(Rows.value(0), JournalHeader());
    QCOMPARE(Rows.mid(1), FieldsOf(Records));
    // Column 11 of the unfinished record is the outcome, shown as "Результат неизвестен".
    QCOMPARE(Rows[3][11], QStringLiteral("Результат неизвестен"));
    // From column 12: read-back, its mark ("совпадает" when ReadBackSame), engineer, OS user, host
    // and reason; the quotes and semicolon in the reason survive.
    QCOMPARE(Rows[1].mid(12), (QStringList{"12,34", "совпадает", "Иванов И.И.", "ivanov", "laptop",
                                           "замена сенсора; акт \"7\""}));
    // A read-back without ReadBackSame leaves the mark empty.
    QCOMPARE(Rows[2].mid(12, 2), (QStringList{"0,49", ""}));
    // No read-back, no mark and a cleared engineer give three empty fields.
    QCOMPARE(Rows[3].mid(12, 3), (QStringList{"", "", ""}));
    // The field that starts with "=" is written with an apostrophe in front, between two
    // separators.
    QVERIFY2(Text.contains(QStringLiteral("%1'=1+1%1").arg(CsvSeparator())), qPrintable(Text));
    // The old journal's parser reads the export back into the same records, so an export can be
    // imported.
    QCOMPARE(FieldsOf(ParseOldJournal(Text)), FieldsOf(Records));
    // Put back so later tests run under the C locale.
    QLocale::setDefault(QLocale::c());
}

// Runs of the earlier program in different locales appended to one file.
void TestJournalDb::oldJournalEitherSeparator() {
    // A's command holds a comma and B's a semicolon, so a line only splits right with its own
    // separator. Reading the file through one guessed separator would break half the lines; the
    // header line yields no record.
    const QStringList A = JournalFields(Record("1", 1, "Порог №1, %об", "2026-01-01"));
    const QStringList B = JournalFields(Record("2", 2, "x;y", "2026-01-02"));
    const QString Text =
        CsvLine(JournalHeader(), u';') + CsvLine(A, u';') + CsvLine(B, u',') + CsvLine(A, u',');
    QCOMPARE(FieldsOf(ParseOldJournal(Text)), (QList<QStringList>{A, B, A}));
}

// A journal.csv past the bound is not read at all: the database starts without it, and the
// warning names the file and the bound.
void TestJournalDb::oldJournalLargerThanBoundPassedOver() {
    // journal.csv sits in the same directory as the database, where Open takes it from when it
    // creates a new file.
    const QString Path = Dir->filePath(QStringLiteral("journal.csv"));
    QFile Csv(Path);
    QVERIFY(Csv.open(QIODevice::WriteOnly));
    const QByteArray Start = CsvLine(JournalHeader(), u';').toUtf8() +
                             CsvLine(JournalFields(Record("9", 9, "x", "2026")), u';').toUtf8();
    // Padding with 'x' makes the file exactly one byte over kOldJournalMaxBytes while it still
    // starts with a valid header and a record. Had it been read, that record would appear.
    Csv.write(Start + QByteArray(kOldJournalMaxBytes + 1 - Start.size(), 'x'));
    Csv.close();
    // The test fails unless this exact warning, with path and bound, is emitted.
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable(QStringLiteral("journal: not imported: %1: файл больше %2 "
                                                   "байт, не прочитан")
                                        .arg(Path)
                                        .arg(kOldJournalMaxBytes)));
    TRecordsDb Db(DbPath());
    QString Error;
    QVERIFY2(Db.Open(&Error), qPrintable(Error));
    QCOMPARE(All(Db).size(), 0);
}

// A file as the first version of the schema left it keeps its records and gains what came
// after: the search by serial number uses its index.
void TestJournalDb::migratedFromVersion1() {
    {
        // The version-1 file is built on a separate named connection. The inner scope destroys the
        // connection and query before removeDatabase, which needs them gone.
        QSqlDatabase Old = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "v1");
        Old.setDatabaseName(DbPath());
        QVERIFY(Old.open());
        QSqlQuery Q(Old);
        QVERIFY(Q.exec("CREATE TABLE journal (id INTEGER PRIMARY KEY, time TEXT NOT NULL, "
                       "utc_ms INTEGER, port TEXT NOT NULL, port_path TEXT NOT NULL, "
                       "address INTEGER NOT NULL, kind TEXT NOT NULL, serial TEXT NOT NULL, "
                       "command TEXT NOT NULL, reg INTEGER NOT NULL, word TEXT NOT NULL, "
                       "written TEXT NOT NULL, previous TEXT NOT NULL, outcome TEXT)"));
        // NULL outcome: this record was never finished.
        QVERIFY(Q.exec("INSERT INTO journal VALUES (1, '2026-01-01T10:00:00+03:00', "
                       "1767250800000, 'COM1', '/dev/ttyUSB0', 1, 'K', '26300001', 'Сброс', 2, "
                       "'0xFFFF', 'FFFF', '0,50', NULL)"));
        // Marks the file as version 1, so Open runs every later step.
        QVERIFY(Q.exec("PRAGMA user_version = 1"));
    }
    QSqlDatabase::removeDatabase("v1");
    // Had the import run again, this would come in.
    QFile Csv(Dir->filePath(QStringLiteral("journal.csv")));
    QVERIFY(Csv.open(QIODevice::WriteOnly));
    // This journal.csv is only imported when a new file is created, so the upgraded database must
    // not take it in; the count of 1 checks that.
    Csv.write(CsvLine(JournalFields(Record("9", 9, "x", "2026")), u';').toUtf8());
    Csv.close();

    TRecordsDb Db(DbPath());
    QString Error;
    QVERIFY2(Db.Open(&Error), qPrintable(Error));
    // Open has brought the file all the way to version 8.
    QCOMPARE(Pragma(Db, "user_version"), QStringLiteral("8"));
    const QList<TJournalRecord> Records = All(Db);
    QCOMPARE(Records.size(), 1);
    QCOMPARE(Records[0].Serial, QStringLiteral("26300001"));
    // The NULL outcome reads back as an unfinished record.
    QVERIFY(!Records[0].Finished);
    const std::optional<RecordChain::TVerdict> Verdict = RecordChain::Verify(Db, &Error);
    QVERIFY2(Verdict && Verdict->Intact, qPrintable(Error));
    // The upgrade built the chain over the existing row: a start link and the record's journal
    // link, with no outcome link because it is unfinished. That makes 2.
    QCOMPARE(Verdict->Number, 2);
    QSqlQuery Plan = Db.Query();
    QVERIFY(Plan.exec("EXPLAIN QUERY PLAN SELECT * FROM journal WHERE serial = '26300001'"));
    QVERIFY(Plan.next());
    // Column 3 of EXPLAIN QUERY PLAN is the detail text; it names the journal_serial index the
    // upgrade created.
    QVERIFY2(Plan.value(3).toString().contains("journal_serial"),
             qPrintable(Plan.value(3).toString()));
}

void TestJournalDb::newerFileLeftAlone() {
    {
        QSqlDatabase Newer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "newer");
        Newer.setDatabaseName(DbPath());
        QVERIFY(Newer.open());
        // An empty file whose only mark is a user_version above 8.
        QVERIFY(QSqlQuery(Newer).exec("PRAGMA user_version = 99"));
    }
    QSqlDatabase::removeDatabase("newer");
    TRecordsDb Db(DbPath());
    TJournalTable Table(Db);
    QString Error;
    // Add opens the database itself and fails, with a message naming the path and the version it
    // found.
    QVERIFY(!Table.Add(Record("1", 1, "x", "2026"), &Error));
    QCOMPARE(Error, DbPath() + ": база записана более новой версией программы (99)");
}

// The window's program dies while its write is on the line: the record is there, open.
void TestJournalDb::killedBetweenSendAndOutcome() {
    QProcess Writer;
    // In "window" mode the writer prints "sent" once its record is written, then is killed before
    // it can store an outcome.
    Writer.start(QStringLiteral(JOURNAL_WRITER), {"window", DbPath()});
    QVERIFY(Writer.waitForReadyRead(10000));
    QCOMPARE(Writer.readLine().trimmed(), QByteArray("sent"));
    ::kill(pid_t(Writer.processId()), SIGKILL);
    QVERIFY(Writer.waitForFinished(5000));

    TRecordsDb Db(DbPath());
    const QList<TJournalRecord> Records = All(Db);
    QCOMPARE(Records.size(), 1);
    QCOMPARE(Records[0].Command, QStringLiteral("Уст. 0"));
    QCOMPARE(Records[0].Serial, QStringLiteral("26300001"));
    QVERIFY(!Records[0].Finished);
    // Column 11 of an open record reads as the unknown outcome.
    QCOMPARE(JournalFields(Records[0])[11], QStringLiteral("Результат неизвестен"));
}

// Out of room part-way: the record that did not fit is not there at all, the file is sound,
// the cause is said in Russian, and the first record once there is room again is whole.
void TestJournalDb::fullDiskFailsCleanly() {
    QProcess Writer;
    // In "fill" mode the writer prints three lines: a count of records added, the error that
    // stopped it, and "after ok" once a record fits again.
    const QStringList Out = RunWriter(Writer, {"fill", DbPath()}, 60000);
    QCOMPARE(Writer.exitCode(), 0);
    QCOMPARE(Out.size(), 3);
    // The count is the second space-separated word of the first line.
    const int Added = Out[0].section(' ', 1).toInt();
    QVERIFY2(Added > 0, qPrintable(Out[0]));
    // Either wording is accepted for the out-of-space error.
    QVERIFY2(Out[1].contains("нет места на диске") || Out[1].contains("ошибка записи на диск"),
             qPrintable(Out[1]));
    QCOMPARE(Out[2], QStringLiteral("after ok"));

    TRecordsDb Db(DbPath());
    QCOMPARE(Pragma(Db, "integrity_check"), QStringLiteral("ok"));
    const QList<TJournalRecord> Records = All(Db);
    // The last full one may have been added and not finished.
    QVERIFY(Records.size() == Added + 1 || Records.size() == Added + 2);
    // Every record carries 3000 'Ж' characters, which fills the disk in few records.
    const QString Before(3000, QChar(u'Ж'));
    for (int Index = 0; Index < Records.size(); ++Index) {
        const bool Last = Index + 1 == Records.size();
        QCOMPARE(Records[Index].Before, Before);
        QCOMPARE(Records[Index].Command, Last ? QStringLiteral("after") : QStringLiteral("fill"));
        // Fill records are numbered 1, 2, ... in their register and the "after" record has 0. With
        // Added = 5 and 7 records, indexes 0–4 are fills 1–5, index 5 is the sixth fill and index
        // 6 is "after".
        QCOMPARE(Records[Index].Register, Last ? 0 : Index + 1);
        // The one possible extra fill record is left unchecked because it may be open.
        if (Last || Index < Added)
            QVERIFY(Records[Index].Finished);
    }
}

// Two programs write at once, each its own records, while the file is still new.
void TestJournalDb::twoProgramsLoseNothing() {
    // Each writer adds this many records with its own letter as command and numbers 1 to kEach in
    // the register.
    constexpr int kEach = 1000;
    QProcess A;
    QProcess B;
    A.start(QStringLiteral(JOURNAL_WRITER), {"many", DbPath(), QString::number(kEach), "A"});
    B.start(QStringLiteral(JOURNAL_WRITER), {"many", DbPath(), QString::number(kEach), "B"});
    QVERIFY(A.waitForFinished(240000));
    QVERIFY(B.waitForFinished(240000));
    // On failure the writer's printed output explains why.
    QVERIFY2(A.exitCode() == 0, A.readAllStandardOutput().constData());
    QVERIFY2(B.exitCode() == 0, B.readAllStandardOutput().constData());

    TRecordsDb Db(DbPath());
    QMap<QString, QList<int>> Numbers;
    // Grouping registers by command gives each writer's numbers in the order they were read back,
    // which must be 1 to kEach with none missing or doubled.
    for (const TJournalRecord& R : All(Db)) {
        QVERIFY(R.Finished);
        Numbers[R.Command] << R.Register;
    }
    QList<int> Expected;
    for (int Number = 1; Number <= kEach; ++Number)
        Expected << Number;
    // QMap sorts keys, so exactly the two letters appear and nothing else.
    QCOMPARE(Numbers.keys(), (QStringList{"A", "B"}));
    QCOMPARE(Numbers["A"], Expected);
    QCOMPARE(Numbers["B"], Expected);
    // One chain: a start, then each record and its outcome.
    QString Error;
    const std::optional<RecordChain::TVerdict> Verdict = RecordChain::Verify(Db, &Error);
    QVERIFY2(Verdict, qPrintable(Error));
    QVERIFY2(Verdict->Intact, qPrintable(RecordChain::VerdictText(*Verdict)));
    // Each program's record adds a journal link and an outcome link: 1 + 4 × 1000 = 4001.
    QCOMPARE(Verdict->Number, 1 + 4 * kEach);
}

// Another program holds the write lock while this one opens a file it must bring up to date,
// and commits a record only once this one has read the file's version: the version is read
// without keeping a statement open, whose old view of the file would make the write lock
// impossible to take once the other has committed. (Two programs starting at once meet this
// only sometimes; here every time.)
void TestJournalDb::openWaitsForAnotherWriter() {
    {
        // The file is opened at the current version, then taken back to version 2. Dropping
        // calibrations and chain, running the pre-author steps and setting user_version 2 make the
        // next Open upgrade it.
        TRecordsDb Older(DbPath());
        QString Error;
        QVERIFY2(Older.Open(&Error), qPrintable(Error));
        QSqlQuery Q = Older.Query();
        QVERIFY(Q.exec("DROP TABLE calibrations"));
        QVERIFY(Q.exec("DROP TABLE chain"));
        for (const QString& Statement : kBeforeAuthorStep)
            QVERIFY2(Q.exec(Statement), qPrintable(Statement));
        QVERIFY(Q.exec("PRAGMA user_version = 2"));
    }
    std::promise<void> Holding;
    // The other writer runs on its own thread with its own named connection, since a Qt SQL
    // connection belongs to the thread that made it.
    std::thread Other([&, Path = DbPath()] {
        {
            QSqlDatabase Db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "other");
            Db.setDatabaseName(Path);
            Db.open();
            QSqlQuery Q(Db);
            // BEGIN IMMEDIATE takes the write lock at once and holds it through the insert.
            Q.exec("BEGIN IMMEDIATE");
            Q.exec("INSERT INTO journal (time, port, port_path, address, kind, serial, command, "
                   "reg, word, written, previous) VALUES ('t', 'COM2', '', 2, '', '', 'other', "
                   "0, '', '', '')");
            // Tells the main thread the lock is held, so Open below always starts under it.
            Holding.set_value();
            // Long enough for the test's program to have read the version.
            std::this_thread::sleep_for(std::chrono::seconds(1));
            Q.exec("COMMIT");
        }
        QSqlDatabase::removeDatabase("other");
    });
    // Only after this does the test's own Open begin, while the other holds the lock.
    Holding.get_future().wait();
    TRecordsDb Db(DbPath());
    QString Error;
    const bool Opened = Db.Open(&Error);
    // Joined before any check, so the thread has ended even if Open failed and the test returns
    // early.
    Other.join();
    QVERIFY2(Opened, qPrintable(Error));
    // The upgrade went through once the other writer committed, and that writer's record survived
    // it.
    QCOMPARE(Pragma(Db, "user_version"), QStringLiteral("8"));
    const QList<TJournalRecord> Records = All(Db);
    QCOMPARE(Records.size(), 1);
    QCOMPARE(Records[0].Command, QStringLiteral("other"));
}

QTEST_GUILESS_MAIN(TestJournalDb)
#include "tst_journaldb.moc"
