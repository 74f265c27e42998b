/*
 * Checks that calibration records are kept, selected by serial, exported to CSV and read back, and
 * that a record can be added to a file of an older version. Each record gets a distinct text in
 * every column, so a field mapped to the wrong column fails the comparison. All slots share one
 * temporary file, so records from one test are still there in the next.
 */
#include "BeforeAuthorStep.h"
#include "CalibrationTable.h"
#include "CsvFile.h"
#include "CsvFormat.h"
#include "RecordsDb.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Every column different, so that a column read into or written from the wrong field shows.
TCalibrationRecord Record(const QString& Serial, const QString& Verdict) {
    TCalibrationRecord R;
    int N = 0;
    // Numbers the columns in order, so each field reads, for example, "time 1" or "serial 2",
    // before the fields below overwrite their own.
    for (const TCalibrationColumn& C : CalibrationColumns())
        R.*C.Field = QStringLiteral("%1 %2").arg(QLatin1String(C.Name)).arg(++N);
    R.Serial = Serial;
    R.Verdict = Verdict;
    // Holds both separators, a quote and a CR LF, so the CSV round trip must quote and escape
    // them.
    R.Reason = QStringLiteral("a;b,\"c\"\r\nd");
    R.Version = QString(); // a kind without one
    return R;
}

QList<QStringList> FieldsOf(const QList<TCalibrationRecord>& Records) {
    QList<QStringList> Rows;
    for (const TCalibrationRecord& R : Records)
        Rows << CalibrationFields(R);
    return Rows;
}

} // namespace

class TestCalibrationDb : public QObject {
    Q_OBJECT

private slots:
    void keptPerInstrument();
    void exportReadsBack();
    void addedToAnOlderFile();

private:
    // Dir lives as long as the test object, so every slot opens this same file.
    QString DbPath() const { return Dir.filePath(QStringLiteral("records.sqlite")); }
    QTemporaryDir Dir;
};

void TestCalibrationDb::keptPerInstrument() {
    TRecordsDb Db(DbPath());
    TCalibrationTable Table(Db);
    const QList<TCalibrationRecord> Records{Record("26300001", "Годен"),
                                            Record("26300002", "Не годен"),
                                            Record("26300001", "Прервано")};
    QString Error;
    for (const TCalibrationRecord& R : Records)
        QVERIFY2(Table.Add(R, &Error), qPrintable(Error));
    // An empty serial selects every record, in the order they were added.
    QCOMPARE(FieldsOf(Table.Select(QString(), &Error).value()), FieldsOf(Records));
    QCOMPARE(FieldsOf(Table.Select("26300001", &Error).value()),
             FieldsOf({Records[0], Records[2]}));
    // A serial that is only part of a stored one selects nothing.
    QCOMPARE(Table.Select("1", &Error).value().size(), 0);
}

void TestCalibrationDb::exportReadsBack() {
    TRecordsDb Db(DbPath());
    const QList<TCalibrationRecord> Records{Record("26300003", "Годен"),
                                            Record("26300004", "Годен")};
    QString Error;
    for (const TCalibrationRecord& R : Records)
        QVERIFY2(TCalibrationTable(Db).Add(R, &Error), qPrintable(Error));
    const QString Path = Dir.filePath(QStringLiteral("calibrations.csv"));
    // Only 26300004 is exported, which also keeps out the records keptPerInstrument left in the
    // shared file.
    QVERIFY2(ExportCalibrations(Db, "26300004", Path, u';', &Error), qPrintable(Error));
    const QList<QStringList> Rows = ParseCsv(ReadCsvText(Path, &Error).value(), u';');
    QCOMPARE(Rows.value(0).first(), QStringLiteral("time"));
    QCOMPARE(Rows.value(0), CalibrationHeader());
    QCOMPARE(Rows.mid(1), FieldsOf({Records[1]}));
}

// A file of the version before the register gets it, its journal kept.
void TestCalibrationDb::addedToAnOlderFile() {
    QTemporaryDir Older;
    const QString Path = Older.filePath(QStringLiteral("records.sqlite"));
    {
        TRecordsDb Db(Path);
        QString Error;
        QVERIFY2(Db.Open(&Error), qPrintable(Error));
        QSqlQuery Q = Db.Query();
        // Removing the newer tables and columns and setting user_version to 2 makes the file look
        // like the older version, journal kept, which Add must then accept.
        QVERIFY(Q.exec("DROP TABLE calibrations"));
        QVERIFY(Q.exec("DROP TABLE chain"));
        for (const QString& Statement : kBeforeAuthorStep)
            QVERIFY2(Q.exec(Statement), qPrintable(Statement));
        QVERIFY(Q.exec("PRAGMA user_version = 2"));
    }
    TRecordsDb Db(Path);
    QString Error;
    QVERIFY2(TCalibrationTable(Db).Add(Record("26300005", "Годен"), &Error), qPrintable(Error));
    QCOMPARE(TCalibrationTable(Db).Select(QString(), &Error).value().size(), 1);
}

QTEST_GUILESS_MAIN(TestCalibrationDb)
#include "tst_calibrationdb.moc"
