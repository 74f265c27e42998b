#include "CalibrationTable.h"

#include "CsvFile.h"
#include "RecordChain.h"
#include "RecordsDb.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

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
            Marks.fill(QStringLiteral("?"), Fields.size());
            Query.prepare(QStringLiteral("INSERT INTO calibrations (%1) VALUES (%2)")
                              .arg(ColumnList(), Marks.join(u',')));
            // Qt binds a null string as NULL, which the columns refuse.
            for (const QString& Field : Fields)
                Query.addBindValue(Field.isNull() ? QStringLiteral("") : Field);
            return Query.exec() && RecordChain::Append(Query, RecordChain::kCalibration,
                                                       Query.lastInsertId().toLongLong(), Link);
        },
        Error);
}

std::optional<QList<TCalibrationRecord>> TCalibrationTable::Select(const QString& Serial,
                                                                   QString* Error) {
    if (!FDb.Open(Error))
        return std::nullopt;
    QSqlQuery Query = FDb.Query();
    Query.setForwardOnly(true);
    Query.prepare(
        QStringLiteral("SELECT %1 FROM calibrations%2 ORDER BY id")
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
        for (int I = 0; I < Columns.size(); ++I)
            R.*Columns[I].Field = Query.value(I).toString();
        Records << R;
    }
    return Records;
}

bool ExportCalibrations(TRecordsDb& Db, const QString& Serial, const QString& Path, QChar Separator,
                        QString* Error) {
    const auto Records = TCalibrationTable(Db).Select(Serial, Error);
    if (!Records)
        return false;
    QList<QStringList> Rows{CalibrationHeader()};
    for (const TCalibrationRecord& Record : *Records)
        Rows << CalibrationFields(Record);
    return ReplaceCsv(Path, Rows, Separator, Error);
}
