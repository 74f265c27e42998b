#include "CalibrationTable.h"
#include "JournalTable.h"
#include "RecordChain.h"
#include "RecordsDb.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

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
    return R;
}

TCalibrationRecord Calibration(const QString& Serial) {
    TCalibrationRecord R;
    R.Serial = Serial;
    R.Verdict = QStringLiteral("годен");
    return R;
}

// Statements run on their own connection, as any SQLite tool would; false with its cause.
bool Raw(const QString& Path, const QStringList& Statements, QString* Error) {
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

const QStringList kDropTriggers{"DROP TRIGGER journal_kept",       "DROP TRIGGER journal_fixed",
                                "DROP TRIGGER journal_finished",   "DROP TRIGGER calibrations_kept",
                                "DROP TRIGGER calibrations_fixed", "DROP TRIGGER chain_kept",
                                "DROP TRIGGER chain_fixed"};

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

private:
    QString DbPath() const { return Dir->filePath(QStringLiteral("records.sqlite")); }
    RecordChain::TVerdict Verified(const QString& Path);

    std::unique_ptr<QTemporaryDir> Dir;
};

// Links: 1 start, 2 journal 1, 3 its outcome, 4 journal 2, 5 calibration 1, 6 outcome of
// journal 2, 7 journal 3, 8 its outcome, 9 calibration 2, 10 journal 4 (open).
void TestRecordChain::init() {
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
    QVERIFY2(Journals.Finish(*Open, QStringLiteral("Ok"), &Error), qPrintable(Error));
    QVERIFY2(Journals.Add(Journal("3", true), &Error), qPrintable(Error));
    QVERIFY2(Calibrations.Add(Calibration("2"), &Error), qPrintable(Error));
    QVERIFY2(Journals.Add(Journal("4", false), &Error), qPrintable(Error));
}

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
    QCOMPARE(Verdict.Number, 10);
    QCOMPARE(Verdict.Hash.size(), 64);
    {
        // The open record is finished, which is a link of its own.
        TRecordsDb Db(DbPath());
        QString Error;
        QVERIFY2(TJournalTable(Db).Finish(4, QStringLiteral("Таймаут"), &Error), qPrintable(Error));
    }
    const RecordChain::TVerdict After = Verified(DbPath());
    QVERIFY2(After.Intact, qPrintable(RecordChain::VerdictText(After)));
    QCOMPARE(After.Number, 11);
    QVERIFY(After.Hash != Verdict.Hash);
}

// Each done on a copy of the database whose triggers were dropped.
void TestRecordChain::tamperingFound_data() {
    QTest::addColumn<QStringList>("Statements");
    QTest::addColumn<int>("Number");
    QTest::newRow("field edited") << QStringList{"UPDATE journal SET previous = '25' WHERE id = 2"}
                                  << 4;
    QTest::newRow("outcome edited")
        << QStringList{"UPDATE journal SET outcome = 'Таймаут' WHERE id = 1"} << 3;
    QTest::newRow("open record given an outcome")
        << QStringList{"UPDATE journal SET outcome = 'Ok' WHERE id = 4"} << 11;
    QTest::newRow("outcome taken away")
        << QStringList{"UPDATE journal SET outcome = NULL WHERE id = 3"} << 8;
    QTest::newRow("text made NULL")
        << QStringList{"UPDATE journal SET utc_ms = NULL WHERE id = 3"} << 7;
    QTest::newRow("calibration edited")
        << QStringList{"UPDATE calibrations SET verdict = 'не годен' WHERE id = 1"} << 5;
    QTest::newRow("record deleted") << QStringList{"DELETE FROM journal WHERE id = 2"} << 4;
    QTest::newRow("record deleted with its links")
        << QStringList{"DELETE FROM journal WHERE id = 2",
                       "DELETE FROM chain WHERE ref = 2 AND kind IN ('journal', 'outcome')"}
        << 4;
    QTest::newRow("link deleted") << QStringList{"DELETE FROM chain WHERE seq = 5"} << 5;
    QTest::newRow("record inserted")
        << QStringList{"INSERT INTO journal (id, time, port, port_path, address, kind, serial, "
                       "command, reg, word, written, previous, outcome) VALUES (0, 't', 'COM1', "
                       "'', 1, '', '9', 'Порог 1', 4, '0x0001', '', '20', 'Ok')"}
        << 2;
    QTest::newRow("calibration inserted")
        << QStringList{"CREATE TEMP TABLE c AS SELECT * FROM calibrations WHERE id = 1",
                       "UPDATE c SET id = 7", "INSERT INTO calibrations SELECT * FROM c"}
        << 11;
    QTest::newRow("records swapped")
        << QStringList{"UPDATE journal SET id = -id WHERE id IN (1, 3)",
                       "UPDATE journal SET id = 3 WHERE id = -1",
                       "UPDATE journal SET id = 1 WHERE id = -3"}
        << 2;
    QTest::newRow("links swapped")
        << QStringList{"UPDATE chain SET ref = 3 - ref WHERE kind = 'calibration'"} << 5;
    QTest::newRow("link moved") << QStringList{"UPDATE chain SET seq = 100 WHERE seq = 7"} << 7;
}

void TestRecordChain::tamperingFound() {
    QFETCH(QStringList, Statements);
    QFETCH(int, Number);
    const QString Copy = Dir->filePath(QStringLiteral("copy.sqlite"));
    QString Error;
    QVERIFY2(Raw(DbPath(), {QStringLiteral("VACUUM INTO '%1'").arg(Copy)}, &Error),
             qPrintable(Error));
    QVERIFY2(Raw(Copy, kDropTriggers + Statements, &Error), qPrintable(Error));
    const RecordChain::TVerdict Verdict = Verified(Copy);
    QVERIFY2(!Verdict.Intact, qPrintable(RecordChain::VerdictText(Verdict)));
    QCOMPARE(Verdict.Number, Number);
    QVERIFY(RecordChain::VerdictText(Verdict).startsWith(
        QStringLiteral("records broken at %1: ").arg(Number)));
    QVERIFY(Verified(DbPath()).Intact);
}

void TestRecordChain::databaseRefusesChanges_data() {
    QTest::addColumn<QString>("Statement");
    QTest::newRow("journal delete") << "DELETE FROM journal WHERE id = 1";
    QTest::newRow("finished edited") << "UPDATE journal SET serial = 'x' WHERE id = 1";
    QTest::newRow("finished outcome") << "UPDATE journal SET outcome = 'x' WHERE id = 1";
    QTest::newRow("open edited") << "UPDATE journal SET previous = '1' WHERE id = 4";
    QTest::newRow("open edited while finished")
        << "UPDATE journal SET previous = '1', outcome = 'Ok' WHERE id = 4";
    QTest::newRow("open outcome NULL") << "UPDATE journal SET outcome = NULL WHERE id = 4";
    QTest::newRow("calibration delete") << "DELETE FROM calibrations WHERE id = 2";
    QTest::newRow("calibration edited") << "UPDATE calibrations SET serial = 'x'";
    QTest::newRow("link delete") << "DELETE FROM chain WHERE seq = 10";
    QTest::newRow("link edited") << "UPDATE chain SET hash = '0' WHERE seq = 1";
}

void TestRecordChain::databaseRefusesChanges() {
    QFETCH(QString, Statement);
    QString Error;
    QVERIFY(!Raw(DbPath(), {Statement}, &Error));
    QVERIFY2(Error.contains("never"), qPrintable(Error));
    QVERIFY(Verified(DbPath()).Intact);
}

// A database of the version before the chain: its records kept and chained in their order
// after a start link, and written to as before.
void TestRecordChain::olderDatabaseChained() {
    QString Error;
    QVERIFY2(Raw(DbPath(),
                 kDropTriggers + QStringList{"DROP TABLE chain", "PRAGMA user_version = 3"},
                 &Error),
             qPrintable(Error));
    {
        TRecordsDb Db(DbPath());
        QVERIFY2(Db.Open(&Error), qPrintable(Error));
        QSqlQuery Query = Db.Query();
        QVERIFY(Query.exec("SELECT kind || ' ' || ref FROM chain ORDER BY seq"));
        QStringList Links;
        while (Query.next())
            Links << Query.value(0).toString();
        QCOMPARE(Links, (QStringList{"start 9", "journal 1", "outcome 1", "journal 2", "outcome 2",
                                     "journal 3", "outcome 3", "journal 4", "calibration 1",
                                     "calibration 2"}));
        QVERIFY2(TJournalTable(Db).Finish(4, QStringLiteral("Ok"), &Error), qPrintable(Error));
    }
    const RecordChain::TVerdict Verdict = Verified(DbPath());
    QVERIFY2(Verdict.Intact, qPrintable(RecordChain::VerdictText(Verdict)));
    QCOMPARE(Verdict.Number, 11);
    QVERIFY(!Raw(DbPath(), {"DELETE FROM journal WHERE id = 1"}, &Error));
}

QTEST_GUILESS_MAIN(TestRecordChain)
#include "tst_recordchain.moc"
