/*
 * Keeps the service journal in the journal table. Add inserts a write's record before its outcome
 * is known, and Finish and SetReadBack fill it in later; each of the three appends a chain link
 * inside FDb.Write. Columns are kept in three groups: Insert, which imports old records, fills
 * only the first, Add fills two, and SetReadBack the third. Every insert also stores utc_ms, the
 * time in milliseconds since the epoch, which Conditions uses for date searches. A NULL outcome
 * stands for a write whose outcome never came.
 */
#include "JournalTable.h"

#include "RecordChain.h"
#include "RecordsDb.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

// Those of the first version of the table, then those a later step added.
constexpr char kColumns[] = "time, port, port_path, address, kind, serial, command, reg, word, "
                            "written, previous, outcome";
constexpr char kAuthorAndReasonColumns[] = "engineer, os_user, host, reason";
constexpr char kReadBackColumns[] = "readback, readback_same";

// A time that does not read as ISO 8601 (an old file edited by hand) is kept as text and
// left out of searches by date.
QVariant UtcMs(const QString& Time) {
    const QDateTime When = QDateTime::fromString(Time, Qt::ISODate);
    // Example: a valid ISO time becomes its epoch milliseconds, while text that does not parse
    // gives a NULL utc_ms, which neither the >= nor the < comparison matches.
    return When.isValid() ? QVariant(When.toMSecsSinceEpoch()) : QVariant();
}

// Qt binds a null string as NULL, which the text columns refuse.
QVariant Text(const QString& S) {
    return S.isNull() ? QVariant(QStringLiteral("")) : QVariant(S);
}

// Reads by position in the order SelectedColumns gives: 0-11 the first group, 12-15 author and
// reason, 16-17 the read-back.
TJournalRecord RecordAt(const QSqlQuery& Query) {
    TJournalRecord R;
    R.Time = Query.value(0).toString();
    R.Port = Query.value(1).toString();
    R.PortPath = Query.value(2).toString();
    R.Address = Query.value(3).toInt();
    R.Kind = Query.value(4).toString();
    R.Serial = Query.value(5).toString();
    R.Command = Query.value(6).toString();
    R.Register = Query.value(7).toInt();
    R.Word = Query.value(8).toString();
    R.Written = Query.value(9).toString();
    R.Before = Query.value(10).toString();
    // A NULL outcome marks a record that is still open, so Finished is derived from it rather than
    // from a column of its own.
    R.Finished = !Query.value(11).isNull();
    R.Outcome = Query.value(11).toString();
    R.Author = {Query.value(12).toString(), Query.value(13).toString(), Query.value(14).toString()};
    R.Reason = Query.value(15).toString();
    // NULL read-back columns leave ReadBack and ReadBackSame unset, which tells a record never
    // read back apart from one read as empty.
    if (!Query.value(16).isNull())
        R.ReadBack = Query.value(16).toString();
    if (!Query.value(17).isNull())
        R.ReadBackSame = Query.value(17).toBool();
    return R;
}

QString SelectedColumns() {
    return QStringLiteral("%1, %2, %3")
        .arg(QLatin1String(kColumns), QLatin1String(kAuthorAndReasonColumns),
             QLatin1String(kReadBackColumns));
}

QVariantList FirstValues(const TJournalRecord& R) {
    // The first value is utc_ms, which InsertValues names ahead of Columns; the rest follow
    // kColumns in order, with outcome NULL while the record is open.
    return {UtcMs(R.Time),
            Text(R.Time),
            Text(R.Port),
            Text(R.PortPath),
            R.Address,
            Text(R.Kind),
            Text(R.Serial),
            Text(R.Command),
            R.Register,
            Text(R.Word),
            Text(R.Written),
            Text(R.Before),
            R.Finished ? Text(R.Outcome) : QVariant()};
}

// Columns must name exactly one column per value after utc_ms; the placeholder count comes from
// Values, which includes utc_ms.
bool InsertValues(QSqlQuery& Query, const QString& Columns, const QVariantList& Values) {
    QStringList Marks;
    Marks.fill(QStringLiteral("?"), Values.size());
    Query.prepare(QStringLiteral("INSERT INTO journal (utc_ms, %1) VALUES (%2)")
                      .arg(Columns, Marks.join(u',')));
    for (const QVariant& Value : Values)
        Query.addBindValue(Value);
    return Query.exec();
}

// The WHERE clause of Filter and the values it binds, in order.
QString Conditions(const TJournalFilter& Filter, QVariantList& Values) {
    QStringList Terms;
    const auto Add = [&](const char* Term, const QVariant& Value) {
        Terms << QLatin1String(Term);
        Values << Value;
    };
    if (!Filter.Serial.isEmpty())
        Add("serial = ?", Filter.Serial);
    if (Filter.Address)
        Add("address = ?", *Filter.Address);
    if (!Filter.Command.isEmpty())
        Add("command = ?", Filter.Command);
    // UnknownOutcome() is matched with IS NULL rather than bound, because "= ?" never matches
    // NULL.
    if (Filter.Outcome == UnknownOutcome())
        Terms << QStringLiteral("outcome IS NULL");
    else if (!Filter.Outcome.isEmpty())
        Add("outcome = ?", Filter.Outcome);
    if (Filter.Since.isValid())
        Add("utc_ms >= ?", Filter.Since.toMSecsSinceEpoch());
    if (Filter.Before.isValid())
        Add("utc_ms < ?", Filter.Before.toMSecsSinceEpoch());
    // Example: with Serial and Since set, this gives " WHERE serial = ? AND utc_ms >= ?", and
    // Values holds the serial and then the epoch milliseconds.
    return Terms.isEmpty() ? QString() : QStringLiteral(" WHERE ") + Terms.join(" AND ");
}

} // namespace

bool TJournalTable::Insert(QSqlQuery& Query, const TJournalRecord& R) {
    return InsertValues(Query, QLatin1String(kColumns), FirstValues(R));
}

// The read-back comes later, with a link of its own.
std::optional<qint64> TJournalTable::Add(const TJournalRecord& Record, QString* Error) {
    qint64 Id = 0;
    const TRecordAuthor& By = Record.Author;
    const bool Added = FDb.Write(
        [&](QSqlQuery& Query) {
            if (!InsertValues(Query,
                              QStringLiteral("%1, %2").arg(QLatin1String(kColumns),
                                                           QLatin1String(kAuthorAndReasonColumns)),
                              FirstValues(Record) << Text(By.Engineer) << Text(By.SystemUser)
                                                  << Text(By.Host) << Text(Record.Reason)))
                return false;
            Id = Query.lastInsertId().toLongLong();
            // A record added with Finished set gets its outcome link at once, so the chain holds
            // the same journal-then-outcome pair as for a record finished later.
            return RecordChain::Append(Query, RecordChain::kJournal, Id) &&
                   (!Record.Finished || RecordChain::Append(Query, RecordChain::kOutcome, Id));
        },
        Error);
    return Added ? std::optional<qint64>(Id) : std::nullopt;
}

// Without waiting for the disk: the next record's durable commit takes this one along, and a
// power cut before it leaves the record open, which says no more than is known.
bool TJournalTable::Finish(qint64 Id, const QString& Outcome, QString* Error) {
    return FDb.Write(
        [&](QSqlQuery& Query) {
            Query.prepare(QStringLiteral("UPDATE journal SET outcome = ? WHERE id = ?"));
            Query.addBindValue(Outcome);
            Query.addBindValue(Id);
            return Query.exec() && RecordChain::Append(Query, RecordChain::kOutcome, Id);
        },
        Error, TRecordsDb::TSync::Committed);
}

bool TJournalTable::SetReadBack(qint64 Id, const QString& Text, std::optional<bool> Same,
                                QString* Error) {
    return FDb.Write(
        [&](QSqlQuery& Query) {
            Query.prepare(
                QStringLiteral("UPDATE journal SET readback = ?, readback_same = ? WHERE id = ?"));
            Query.addBindValue(Text.isNull() ? QStringLiteral("") : Text);
            // An absent Same is stored as NULL, and true or false as 1 or 0.
            Query.addBindValue(Same ? QVariant(int(*Same)) : QVariant());
            Query.addBindValue(Id);
            return Query.exec() && RecordChain::Append(Query, RecordChain::kReadBack, Id);
        },
        Error, TRecordsDb::TSync::Committed);
}

std::optional<QList<TJournalRecord>> TJournalTable::Select(const TJournalFilter& Filter,
                                                           QString* Error) {
    if (!FDb.Open(Error))
        return std::nullopt;
    QVariantList Values;
    QSqlQuery Query = FDb.Query();
    Query.setForwardOnly(true);
    const QString Last =
        Filter.Newest > 0 ? QStringLiteral(" DESC LIMIT %1").arg(Filter.Newest) : QString();
    // The inner query takes the Newest matching rows by descending id, and the outer one puts them
    // back in ascending order. Example: Newest 50 takes the last 50 matches, oldest first. With
    // Newest 0 both orders are ascending and nothing is limited.
    Query.prepare(QStringLiteral("SELECT %1 FROM (SELECT id, %1 FROM journal%2 ORDER BY id%3) "
                                 "ORDER BY id")
                      .arg(SelectedColumns(), Conditions(Filter, Values), Last));
    for (const QVariant& Value : Values)
        Query.addBindValue(Value);
    if (!Query.exec()) {
        *Error = FDb.FailureOf(Query);
        return std::nullopt;
    }
    QList<TJournalRecord> Records;
    while (Query.next())
        Records << RecordAt(Query);
    return Records;
}

std::optional<QStringList> TJournalTable::Commands(QString* Error) {
    return Distinct(QStringLiteral("command"), Error);
}

std::optional<QStringList> TJournalTable::Outcomes(QString* Error) {
    return Distinct(QStringLiteral("outcome"), Error);
}

std::optional<QStringList> TJournalTable::Distinct(const QString& Column, QString* Error) {
    if (!FDb.Open(Error))
        return std::nullopt;
    QSqlQuery Query = FDb.Query();
    // Column is spliced into the SQL text, so only the fixed names from Commands and Outcomes are
    // passed in.
    if (!Query.exec(QStringLiteral("SELECT DISTINCT %1 FROM journal ORDER BY %1").arg(Column))) {
        *Error = FDb.FailureOf(Query);
        return std::nullopt;
    }
    QStringList Texts;
    while (Query.next())
        Texts << (Query.value(0).isNull() ? UnknownOutcome() : Query.value(0).toString());
    return Texts;
}
