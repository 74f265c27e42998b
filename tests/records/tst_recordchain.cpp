/*
 * Tests the hash chain RecordChain keeps over journal records, outcomes, calibrations, read-backs
 * and reviews. init fills a fresh database with a fixed history of eleven links. The tests then
 * verify it, tamper with a copy through a plain SQLite connection after dropping the triggers, try
 * edits that the live file's triggers must refuse, and upgrade older schemas. A verdict's Number
 * is the link at which a broken chain is reported and, for an intact chain, the count of links, so
 * each tampering row fixes the exact link it must break.
 */
#include "BeforeAuthorStep.h"
#include "CalibrationTable.h"
#include "JournalTable.h"
#include "RecordChain.h"
#include "RecordsDb.h"
#include "RecordsSchema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A finished record gets outcome "Ok" and an open one none; every record has the same author, so
// tests change only what they check.
TJournalRecord Journal(const QString& Serial, bool Finished) {
    TJournalRecord R;
    R.Time = QStringLiteral("2026-12-17T10:00:00+03:00");
    R.Port = QStringLiteral("COM1");
    R.Address = 1;
    R.Serial = Serial;
    R.Command = QStringLiteral("Порог 1");
    R.Register = 4;
    R.Word = QStringLiteral("0x0014");
    R.Before = QStringLiteral("20");
    R.Finished = Finished;
    R.Outcome = Finished ? QStringLiteral("Ok") : QString();
    R.Author = {QStringLiteral("Петров П.П."), QStringLiteral("petrov"), QStringLiteral("ws-7")};
    return R;
}

// A calibration with a fixed verdict, system user and host.
TCalibrationRecord Calibration(const QString& Serial) {
    TCalibrationRecord R;
    R.Serial = Serial;
    R.Verdict = QStringLiteral("годен");
    R.SystemUser = QStringLiteral("petrov");
    R.Host = QStringLiteral("ws-7");
    return R;
}

// Statements run on their own connection, as any SQLite tool would; false with its cause.
bool Raw(const QString& Path, const QStringList& Statements, QString* Error) {
    // The connection is removed after the scope so the next call can add "raw" again. Once a
    // statement fails the rest are skipped, and Error holds that first failure.
    bool Done = true;
    {
        QSqlDatabase Db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "raw");
        Db.setDatabaseName(Path);
        Done = Db.open();
        QSqlQuery Query(Db);
        for (const QString& Statement : Statements) {
            if (Done && !Query.exec(Statement)) {
                *Error = Query.lastError().text();
                Done = false;
            }
        }
    }
    QSqlDatabase::removeDatabase("raw");
    return Done;
}

// Dropping these triggers lets a raw connection change rows the database otherwise refuses to
// change.
const QStringList kDropTriggers{"DROP TRIGGER journal_kept",      "DROP TRIGGER journal_fixed",
                                "DROP TRIGGER journal_finished",  "DROP TRIGGER journal_read_back",
                                "DROP TRIGGER calibrations_kept", "DROP TRIGGER calibrations_fixed",
                                "DROP TRIGGER chain_kept",        "DROP TRIGGER chain_fixed"};

} // namespace

class TestRecordChain : public QObject {
    Q_OBJECT

private slots:
    void init();
    void intactAfterWrites();
    void tamperingFound_data();
    void tamperingFound();
    void databaseRefusesChanges_data();
    void databaseRefusesChanges();
    void olderDatabaseChained();
    void chainHoldsAcrossAuthorStep();
    void reviewIsARecordOfItsOwn();

private:
    QString DbPath() const { return Dir->filePath(QStringLiteral("records.sqlite")); }
    RecordChain::TVerdict Verified(const QString& Path);

    std::unique_ptr<QTemporaryDir> Dir;
};

// Links: 1 start, 2 journal 1, 3 its outcome, 4 journal 2, 5 calibration 1, 6 outcome of
// journal 2, 7 journal 3, 8 its outcome, 9 calibration 2, 10 journal 4 (open), 11 read-back of
// journal 3.
void TestRecordChain::init() {
    // Journal ids 1–4 carry serials "1"–"4" and calibration ids 1–2 carry "1"–"2", which the
    // tampering rows address by id.
    Dir = std::make_unique<QTemporaryDir>();
    QVERIFY(Dir->isValid());
    TRecordsDb Db(DbPath());
    TJournalTable Journals(Db);
    TCalibrationTable Calibrations(Db);
    QString Error;
    QVERIFY2(Journals.Add(Journal("1", true), &Error), qPrintable(Error));
    const std::optional<qint64> Open = Journals.Add(Journal("2", false), &Error);
    QVERIFY2(Open, qPrintable(Error));
    QVERIFY2(Calibrations.Add(Calibration("1"), &Error), qPrintable(Error));
    // Record 2 is finished only after calibration 1, so its outcome link, 6, comes after the
    // calibration's, 5.
    QVERIFY2(Journals.Finish(*Open, QStringLiteral("Ok"), &Error), qPrintable(Error));
    QVERIFY2(Journals.Add(Journal("3", true), &Error), qPrintable(Error));
    QVERIFY2(Calibrations.Add(Calibration("2"), &Error), qPrintable(Error));
    QVERIFY2(Journals.Add(Journal("4", false), &Error), qPrintable(Error));
    // Read-back of journal 3 as "25", marked as not the same: link 11.
    QVERIFY2(Journals.SetReadBack(3, QStringLiteral("25"), false, &Error), qPrintable(Error));
}

// Each call opens its own TRecordsDb on the given path. If Verify fails it warns and returns a
// default-constructed verdict, which the caller's checks then reject.
RecordChain::TVerdict TestRecordChain::Verified(const QString& Path) {
    TRecordsDb Db(Path);
    QString Error;
    const std::optional<RecordChain::TVerdict> Verdict = RecordChain::Verify(Db, &Error);
    if (!Verdict)
        qWarning("%s", qUtf8Printable(Error));
    return Verdict.value_or(RecordChain::TVerdict());
}

void TestRecordChain::intactAfterWrites() {
    RecordChain::TVerdict Verdict = Verified(DbPath());
    QVERIFY2(Verdict.Intact, qPrintable(RecordChain::VerdictText(Verdict)));
    QCOMPARE(Verdict.Number, 11);
    // The chain's hash is a 64-character text.
    QCOMPARE(Verdict.Hash.size(), 64);
    {
        // The open record is finished, which is a link of its own.
        TRecordsDb Db(DbPath());
        QString Error;
        // Finishing record 4 adds link 12 and so changes the chain's hash.
        QVERIFY2(TJournalTable(Db).Finish(4, QStringLiteral("Таймаут"), &Error), qPrintable(Error));
    }
    const RecordChain::TVerdict After = Verified(DbPath());
    QVERIFY2(After.Intact, qPrintable(RecordChain::VerdictText(After)));
    QCOMPARE(After.Number, 12);
    QVERIFY(After.Hash != Verdict.Hash);
}

// Each done on a copy of the database whose triggers were dropped.
void TestRecordChain::tamperingFound_data() {
    QTest::addColumn<QStringList>("Statements");
    QTest::addColumn<int>("Number");
    // Journal 2's data is link 4; journal 1's outcome is link 3; journal 3 is link 7 and its
    // outcome link 8.
    QTest::newRow("field edited") << QStringList{"UPDATE journal SET previous = '25' WHERE id = 2"}
                                  << 4;
    QTest::newRow("outcome edited")
        << QStringList{"UPDATE journal SET outcome = 'Таймаут' WHERE id = 1"} << 3;
    // Record 4 has no outcome link, so an outcome appearing on it is reported at 12, one past the
    // last link.
    QTest::newRow("open record given an outcome")
        << QStringList{"UPDATE journal SET outcome = 'Ok' WHERE id = 4"} << 12;
    QTest::newRow("outcome taken away")
        << QStringList{"UPDATE journal SET outcome = NULL WHERE id = 3"} << 8;
    QTest::newRow("text made NULL")
        << QStringList{"UPDATE journal SET utc_ms = NULL WHERE id = 3"} << 7;
    QTest::newRow("calibration edited")
        << QStringList{"UPDATE calibrations SET verdict = 'не годен' WHERE id = 1"} << 5;
    QTest::newRow("record deleted") << QStringList{"DELETE FROM journal WHERE id = 2"} << 4;
    // Deleting the record's links as well still leaves the break at 4.
    QTest::newRow("record deleted with its links")
        << QStringList{"DELETE FROM journal WHERE id = 2",
                       "DELETE FROM chain WHERE ref = 2 AND kind IN ('journal', 'outcome')"}
        << 4;
    QTest::newRow("link deleted") << QStringList{"DELETE FROM chain WHERE seq = 5"} << 5;
    // A record with no link of its own, at id 0 before all others, is reported at 2, the first
    // journal link.
    QTest::newRow("record inserted")
        << QStringList{"INSERT INTO journal (id, time, port, port_path, address, kind, serial, "
                       "command, reg, word, written, previous, outcome) VALUES (0, 't', 'COM1', "
                       "'', 1, '', '9', 'Порог 1', 4, '0x0001', '', '20', 'Ok')"}
        << 2;
    // The copied calibration's id 7 has no link and is reported at 12, past the end.
    QTest::newRow("calibration inserted")
        << QStringList{"CREATE TEMP TABLE c AS SELECT * FROM calibrations WHERE id = 1",
                       "UPDATE c SET id = 7", "INSERT INTO calibrations SELECT * FROM c"}
        << 12;
    // Ids 1 and 3 are swapped through their negatives so no two rows share an id in between. The
    // break shows at 2, journal 1's link.
    QTest::newRow("records swapped")
        << QStringList{"UPDATE journal SET id = -id WHERE id IN (1, 3)",
                       "UPDATE journal SET id = 3 WHERE id = -1",
                       "UPDATE journal SET id = 1 WHERE id = -3"}
        << 2;
    // ref = 3 - ref turns 1 into 2 and 2 into 1, so each calibration link points at the other.
    QTest::newRow("links swapped")
        << QStringList{"UPDATE chain SET ref = 3 - ref WHERE kind = 'calibration'"} << 5;
    QTest::newRow("link moved") << QStringList{"UPDATE chain SET seq = 100 WHERE seq = 7"} << 7;
    // Each of the four author and reason columns gives two rows: edited on record 2 (link 4) and
    // made NULL on record 3 (link 7).
    for (const char* Column : {"engineer", "os_user", "host", "reason"}) {
        QTest::addRow("%s edited", Column)
            << QStringList{QStringLiteral("UPDATE journal SET %1 = 'Сидоров' WHERE id = 2")
                               .arg(QLatin1String(Column))}
            << 4;
        QTest::addRow("%s taken away", Column)
            << QStringList{QStringLiteral("UPDATE journal SET %1 = NULL WHERE id = 3")
                               .arg(QLatin1String(Column))}
            << 7;
    }
    QTest::newRow("calibration's computer edited")
        << QStringList{"UPDATE calibrations SET host = 'ws-9' WHERE id = 1"} << 5;
    QTest::newRow("calibration's system user taken away")
        << QStringList{"UPDATE calibrations SET os_user = NULL WHERE id = 2"} << 9;
    // All three read-back rows break at 11, journal 3's read-back link, even the read-back made up
    // on record 1.
    QTest::newRow("read-back edited")
        << QStringList{"UPDATE journal SET readback = '20' WHERE id = 3"} << 11;
    QTest::newRow("read-back's mark turned")
        << QStringList{"UPDATE journal SET readback_same = 1 WHERE id = 3"} << 11;
    QTest::newRow("read-back made up")
        << QStringList{"UPDATE journal SET readback = '20', readback_same = 1 WHERE id = 1"} << 11;
}

void TestRecordChain::tamperingFound() {
    QFETCH(QStringList, Statements);
    QFETCH(int, Number);
    const QString Copy = Dir->filePath(QStringLiteral("copy.sqlite"));
    // VACUUM INTO writes a copy, so the fixture file keeps its triggers and its chain.
    QString Error;
    QVERIFY2(Raw(DbPath(), {QStringLiteral("VACUUM INTO '%1'").arg(Copy)}, &Error),
             qPrintable(Error));
    QVERIFY2(Raw(Copy, kDropTriggers + Statements, &Error), qPrintable(Error));
    const RecordChain::TVerdict Verdict = Verified(Copy);
    // VerdictText is printed when the copy wrongly verifies.
    QVERIFY2(!Verdict.Intact, qPrintable(RecordChain::VerdictText(Verdict)));
    QCOMPARE(Verdict.Number, Number);
    QVERIFY(RecordChain::VerdictText(Verdict).startsWith(
        QStringLiteral("records broken at %1: ").arg(Number)));
    // The original still verifies, so only the copy was changed.
    QVERIFY(Verified(DbPath()).Intact);
}

void TestRecordChain::databaseRefusesChanges_data() {
    QTest::addColumn<QString>("Statement");
    // Record 1 is finished, record 4 open, record 3 has a read-back. Even the open record refuses
    // edits to its fields and author, and a NULL or bundled outcome.
    QTest::newRow("journal delete") << "DELETE FROM journal WHERE id = 1";
    QTest::newRow("finished edited") << "UPDATE journal SET serial = 'x' WHERE id = 1";
    QTest::newRow("finished outcome") << "UPDATE journal SET outcome = 'x' WHERE id = 1";
    QTest::newRow("open edited") << "UPDATE journal SET previous = '1' WHERE id = 4";
    QTest::newRow("open edited while finished")
        << "UPDATE journal SET previous = '1', outcome = 'Ok' WHERE id = 4";
    QTest::newRow("open outcome NULL") << "UPDATE journal SET outcome = NULL WHERE id = 4";
    QTest::newRow("engineer edited") << "UPDATE journal SET engineer = 'x' WHERE id = 4";
    QTest::newRow("host edited") << "UPDATE journal SET host = 'x' WHERE id = 1";
    QTest::newRow("reason edited") << "UPDATE journal SET reason = 'x' WHERE id = 4";
    QTest::newRow("read-back edited") << "UPDATE journal SET readback = 'x' WHERE id = 3";
    QTest::newRow("read-back's mark set") << "UPDATE journal SET readback_same = 1 WHERE id = 1";
    QTest::newRow("calibration delete") << "DELETE FROM calibrations WHERE id = 2";
    QTest::newRow("calibration edited") << "UPDATE calibrations SET serial = 'x'";
    QTest::newRow("link delete") << "DELETE FROM chain WHERE seq = 10";
    QTest::newRow("link edited") << "UPDATE chain SET hash = '0' WHERE seq = 1";
}

void TestRecordChain::databaseRefusesChanges() {
    QFETCH(QString, Statement);
    QString Error;
    QVERIFY(!Raw(DbPath(), {Statement}, &Error));
    // The refusal is the trigger's, whose message contains "never", rather than some other SQL
    // error.
    QVERIFY2(Error.contains("never"), qPrintable(Error));
    // The refused statements left the chain intact.
    QVERIFY(Verified(DbPath()).Intact);
}

// A database of the version before the chain: its records kept and chained in their order
// after a start link, and written to as before.
void TestRecordChain::olderDatabaseChained() {
    // The fixture is turned back into a version-3 file. The triggers and chain go, the pre-author
    // steps for journal and calibrations run, and user_version is set to 3.
    QString Error;
    QVERIFY2(Raw(DbPath(),
                 kDropTriggers + kBeforeAuthorStep + kBeforeCalibrationAuthorStep +
                     QStringList{"DROP TABLE chain", "PRAGMA user_version = 3"},
                 &Error),
             qPrintable(Error));
    {
        TRecordsDb Db(DbPath());
        QVERIFY2(Db.Open(&Error), qPrintable(Error));
        QSqlQuery Query = Db.Query();
        // The rebuilt chain lists its links in seq order as kind and ref.
        QVERIFY(Query.exec("SELECT kind || ' ' || ref FROM chain ORDER BY seq"));
        QStringList Links;
        while (Query.next())
            Links << Query.value(0).toString();
        // After the start link each journal record brings its journal link and, if finished, its
        // outcome link, in id order, with the calibrations after all journal records.
        QCOMPARE(Links, (QStringList{"start 9", "journal 1", "outcome 1", "journal 2", "outcome 2",
                                     "journal 3", "outcome 3", "journal 4", "calibration 1",
                                     "calibration 2"}));
        // Finishing the open record 4 adds link 11.
        QVERIFY2(TJournalTable(Db).Finish(4, QStringLiteral("Ok"), &Error), qPrintable(Error));
    }
    const RecordChain::TVerdict Verdict = Verified(DbPath());
    QVERIFY2(Verdict.Intact, qPrintable(RecordChain::VerdictText(Verdict)));
    QCOMPARE(Verdict.Number, 11);
    // The delete is refused again, so the upgrade put the triggers back.
    QVERIFY(!Raw(DbPath(), {"DELETE FROM journal WHERE id = 1"}, &Error));
}

// A database of the version before the records named their author, made by that version's
// steps and chained as it chained: after the steps its chain verifies, its records have no
// author, no read-back and no reason, and those after it are chained with theirs.
void TestRecordChain::chainHoldsAcrossAuthorStep() {
    // A version-4 file is built by running the first four migration steps in one transaction. Each
    // record then gets a journal link and, when finished, an outcome link, as that version did.
    const QString Path = Dir->filePath(QStringLiteral("version4.sqlite"));
    {
        QSqlDatabase Old = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "v4");
        Old.setDatabaseName(Path);
        QVERIFY(Old.open());
        QSqlQuery Q(Old);
        QVERIFY(Q.exec("BEGIN"));
        for (int Step = 0; Step < 4; ++Step)
            QVERIFY(Migrations()[std::size_t(Step)](Q, Dir->path()));
        for (const bool Finished : {true, false}) {
            QVERIFY(TJournalTable::Insert(Q, Journal("1", Finished)));
            const qint64 Id = Q.lastInsertId().toLongLong();
            QVERIFY(RecordChain::Append(Q, RecordChain::kJournal, Id));
            QVERIFY(!Finished || RecordChain::Append(Q, RecordChain::kOutcome, Id));
        }
        QVERIFY(Q.exec("PRAGMA user_version = 4"));
        QVERIFY(Q.exec("COMMIT"));
    }
    QSqlDatabase::removeDatabase("v4");
    const RecordChain::TVerdict Before = Verified(Path);
    QVERIFY2(Before.Intact, qPrintable(RecordChain::VerdictText(Before)));
    // Four links: start, record 1 and its outcome, and open record 2.
    QCOMPARE(Before.Number, 4);
    {
        TRecordsDb Db(Path);
        TJournalTable Table(Db);
        QString Error;
        // Finish, read-back, a finished new record and its read-back add 1 + 1 + 2 + 1 links: 4 +
        // 5 = 9.
        QVERIFY2(Table.Finish(2, QStringLiteral("Ok"), &Error), qPrintable(Error));
        QVERIFY2(Table.SetReadBack(2, QStringLiteral("20"), true, &Error), qPrintable(Error));
        TJournalRecord Later = Journal("2", true);
        Later.Reason = QStringLiteral("замена сенсора");
        const std::optional<qint64> New = Table.Add(Later, &Error);
        QVERIFY2(New, qPrintable(Error));
        // With nullopt as the mark, the read-back is stored as not the same.
        QVERIFY2(Table.SetReadBack(*New, QStringLiteral("0BBB"), std::nullopt, &Error),
                 qPrintable(Error));
        const QList<TJournalRecord> Records = Table.Select({}, &Error).value();
        QCOMPARE(Records.size(), 3);
        // Records from before the author step read back with no system user and no read-back.
        QCOMPARE(Records[0].Author.SystemUser, QString());
        QVERIFY(!Records[0].ReadBack);
        QCOMPARE(Records[1].ReadBack, QStringLiteral("20"));
        QCOMPARE(Records[1].ReadBackSame, true);
        QCOMPARE(Records[2].Author.Engineer, QStringLiteral("Петров П.П."));
        QCOMPARE(Records[2].Author.SystemUser, QStringLiteral("petrov"));
        QCOMPARE(Records[2].Author.Host, QStringLiteral("ws-7"));
        QCOMPARE(Records[2].ReadBack, QStringLiteral("0BBB"));
        QCOMPARE(Records[2].Reason, QStringLiteral("замена сенсора"));
        QVERIFY(!Records[2].ReadBackSame);
    }
    const RecordChain::TVerdict After = Verified(Path);
    QVERIFY2(After.Intact, qPrintable(RecordChain::VerdictText(After)));
    QCOMPARE(After.Number, 9);
    // A record from before the step given an author afterwards breaks its link.
    QString Error;
    // The old record had no engineer at all; an empty string in its place breaks its link, 2.
    QVERIFY2(Raw(Path, kDropTriggers + QStringList{"UPDATE journal SET engineer = '' WHERE id = 1"},
                 &Error),
             qPrintable(Error));
    QCOMPARE(Verified(Path).Number, 2);
}

// A second person signs calibration 2 as checked: a link of its own, read back with the
// record; the signature cannot be edited or deleted, and one edited behind the triggers breaks
// its link. A record that is not there cannot be signed.
void TestRecordChain::reviewIsARecordOfItsOwn() {
    QString Error;
    {
        TRecordsDb Db(DbPath());
        TCalibrationTable Table(Db);
        // Signing calibration 2 succeeds, and signing 9, which does not exist, fails.
        QVERIFY2(Table.Review(2, QStringLiteral("Сидоров С.С."), &Error), qPrintable(Error));
        QVERIFY(!Table.Review(9, QStringLiteral("Сидоров С.С."), &Error));
        const QList<TCalibrationRecord> Records = Table.Select({}, &Error).value();
        QCOMPARE(Records.size(), 2);
        QCOMPARE(Records[0].Reviewer, QString());
        // Select returns calibrations in id order; only record 2 has a reviewer.
        QCOMPARE(Records[1].Id, 2);
        QCOMPARE(Records[1].Reviewer, QStringLiteral("Сидоров С.С."));
        // The review time is stored as an ISO date-time.
        QVERIFY(QDateTime::fromString(Records[1].Reviewed, Qt::ISODate).isValid());
    }
    const RecordChain::TVerdict Signed = Verified(DbPath());
    QVERIFY2(Signed.Intact, qPrintable(RecordChain::VerdictText(Signed)));
    // The review added one link after the fixture's eleven.
    QCOMPARE(Signed.Number, 12);
    // Editing a name, deleting reviews or blanking the meaning are each refused.
    for (const char* Statement : {"UPDATE reviews SET name = 'x'", "DELETE FROM reviews",
                                  "UPDATE reviews SET meaning = ''"})
        QVERIFY(!Raw(DbPath(), {QString::fromLatin1(Statement)}, &Error));
    // With reviews_fixed dropped, name and meaning are rewritten behind the trigger.
    QVERIFY2(Raw(DbPath(),
                 {"DROP TRIGGER reviews_fixed",
                  "UPDATE reviews SET name = 'Петров П.П.', meaning = 'Проверил'"},
                 &Error),
             qPrintable(Error));
    // The rewritten signature is reported at its own link, 12.
    QCOMPARE(Verified(DbPath()).Number, 12);
}

QTEST_GUILESS_MAIN(TestRecordChain)
#include "tst_recordchain.moc"
