/*
 * Stores calibration records and their review signatures in the records database, and reads them
 * back for display and CSV export. Add and Review each run inside FDb.Write: they insert a row and
 * then append it to the record chain, and the write reports failure if either step fails. Select
 * pairs each calibration with its latest review through subqueries. ExportCalibrations writes what
 * Select returns under CalibrationHeader().
 */
#include "CalibrationTable.h"

#include "CsvFile.h"
#include "JournalRecord.h"
#include "RecordChain.h"
#include "RecordsDb.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QVariant>

namespace {

// The column names in CalibrationHeader() order, shared by the insert and the select so that
// fields and columns line up by position.
QString ColumnList() {
    return CalibrationHeader().join(QStringLiteral(", "));
}

} // namespace

bool TCalibrationTable::Add(const TCalibrationRecord& Record, QString* Error,
                            RecordChain::TLinkMark* Link) {
    return FDb.Write(
        [&](QSqlQuery& Query) {
            const QStringList Fields = CalibrationFields(Record);
            QStringList Marks;
            // One placeholder per field; for example, three fields give "?,?,?".
            Marks.fill(QStringLiteral("?"), Fields.size());
            Query.prepare(QStringLiteral("INSERT INTO calibrations (%1) VALUES (%2)")
                              .arg(ColumnList(), Marks.join(u',')));
            // Qt binds a null string as NULL, which the columns refuse.
            for (const QString& Field : Fields)
                Query.addBindValue(Field.isNull() ? QStringLiteral("") : Field);
            // The chain link uses the id the insert just assigned; Link, when given, is passed on
            // to RecordChain::Append.
            return Query.exec() && RecordChain::Append(Query, RecordChain::kCalibration,
                                                       Query.lastInsertId().toLongLong(), Link);
        },
        Error);
}

bool TCalibrationTable::Review(qint64 Id, const QString& Name, QString* Error) {
    const TRecordAuthor By = SessionAuthor(Name);
    return FDb.Write(
        [&](QSqlQuery& Query) {
            // INSERT ... SELECT inserts no row when no calibration has that id, and the row count
            // check below turns that into an error.
            Query.prepare(QStringLiteral("INSERT INTO reviews (calibration, time, name, meaning, "
                                         "os_user, host) SELECT id, ?, ?, ?, ?, ? "
                                         "FROM calibrations WHERE id = ?"));
            for (const QString& Value : {LocalTimeText(QDateTime::currentDateTime()), Name,
                                         QStringLiteral("Проверил"), By.SystemUser, By.Host})
                Query.addBindValue(Value.isNull() ? QStringLiteral("") : Value);
            Query.addBindValue(Id);
            if (!Query.exec())
                return false;
            if (Query.numRowsAffected() != 1) {
                *Error = QStringLiteral("calibration record %1 is not there").arg(Id);
                return false;
            }
            return RecordChain::Append(Query, RecordChain::kReview,
                                       Query.lastInsertId().toLongLong());
        },
        Error);
}

std::optional<QList<TCalibrationRecord>> TCalibrationTable::Select(const QString& Serial,
                                                                   QString* Error) {
    if (!FDb.Open(Error))
        return std::nullopt;
    QSqlQuery Query = FDb.Query();
    Query.setForwardOnly(true);
    // Reviewer and review time come from the review with the highest id for each calibration, so a
    // later signature supersedes earlier ones. A calibration never reviewed gets NULL, which reads
    // as an empty string.
    Query.prepare(
        QStringLiteral("SELECT %1, id, "
                       "(SELECT name FROM reviews r WHERE r.calibration = c.id "
                       "ORDER BY r.id DESC LIMIT 1), "
                       "(SELECT time FROM reviews r WHERE r.calibration = c.id "
                       "ORDER BY r.id DESC LIMIT 1) FROM calibrations c%2 ORDER BY id")
            .arg(ColumnList(), Serial.isEmpty() ? QString() : QStringLiteral(" WHERE serial = ?")));
    if (!Serial.isEmpty())
        Query.addBindValue(Serial);
    if (!Query.exec()) {
        *Error = FDb.FailureOf(Query);
        return std::nullopt;
    }
    QList<TCalibrationRecord> Records;
    const QList<TCalibrationColumn>& Columns = CalibrationColumns();
    while (Query.next()) {
        TCalibrationRecord R;
        const int Count = int(Columns.size());
        for (int I = 0; I < Count; ++I)
            R.*Columns[I].Field = Query.value(I).toString();
        R.Id = Query.value(Count).toLongLong();
        R.Reviewer = Query.value(Count + 1).toString();
        R.Reviewed = Query.value(Count + 2).toString();
        Records << R;
    }
    return Records;
}

bool ExportCalibrations(TRecordsDb& Db, const QString& Serial, const QString& Path, QChar Separator,
                        QString* Error) {
    const auto Records = TCalibrationTable(Db).Select(Serial, Error);
    if (!Records)
        return false;
    // The header row goes first, then one row per record in Select's id order.
    QList<QStringList> Rows{CalibrationHeader()};
    for (const TCalibrationRecord& Record : *Records)
        Rows << CalibrationFields(Record);
    return ReplaceCsv(Path, Rows, Separator, Error);
}
