#include "RecordChain.h"

#include "RecordsDb.h"

#include <QCryptographicHash>
#include <QList>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <map>

namespace RecordChain {
namespace {

struct TLink {
    qint64 Number = 0;
    QString Kind;
    qint64 Ref = 0;
    QString Hash;
};

// The journal's columns that are filled after the record is written, each with a link of its
// own: the outcome, and the read that followed the write.
bool IsLateColumn(const QString& Name) {
    return Name == QLatin1String("outcome") || Name == QLatin1String("readback") ||
           Name == QLatin1String("readback_same");
}

// The statement that reads the fields a link of Kind covers: a journal record's without its
// late columns.
QString FieldsStatement(const QString& Kind) {
    if (Kind == QLatin1String(kJournal))
        return QStringLiteral("SELECT * FROM journal WHERE id = ?");
    if (Kind == QLatin1String(kOutcome))
        return QStringLiteral("SELECT id, outcome FROM journal WHERE id = ?");
    if (Kind == QLatin1String(kReadBack))
        return QStringLiteral("SELECT id, readback, readback_same FROM journal WHERE id = ?");
    if (Kind == QLatin1String(kCalibration))
        return QStringLiteral("SELECT * FROM calibrations WHERE id = ?");
    if (Kind == QLatin1String(kReview))
        return QStringLiteral("SELECT * FROM reviews WHERE id = ?");
    return QString();
}

// Each field by name, in the order of the names, with its type; a NULL field is left out, so
// that a column a later version adds leaves the older records' hashes as they were.
QByteArray Serialised(const QSqlRecord& Row, bool Journal) {
    std::map<QString, QByteArray> Fields;
    for (int I = 0; I < Row.count(); ++I) {
        const QVariant Value = Row.value(I);
        if (Value.isNull() || (Journal && IsLateColumn(Row.fieldName(I))))
            continue;
        const bool Integer =
            Value.typeId() == QMetaType::LongLong || Value.typeId() == QMetaType::Int;
        Fields[Row.fieldName(I)] = (Integer ? "i:" : "t:") + Value.toString().toUtf8();
    }
    QByteArray Text;
    for (const auto& [Name, Value] : Fields)
        Text += Name.toUtf8() + '=' + Value + '\x1e';
    return Text;
}

// The fields of the record Link points to, or nothing when it is gone (an outcome or read-back
// link's record without its outcome or read-back).
std::optional<QByteArray> FieldsOf(QSqlQuery& Query, const QString& Kind, qint64 Ref) {
    const QString Statement = FieldsStatement(Kind);
    if (Statement.isEmpty())
        return QByteArray();
    Query.prepare(Statement);
    Query.addBindValue(Ref);
    if (!Query.exec() || !Query.next())
        return std::nullopt;
    const QSqlRecord Row = Query.record();
    Query.finish();
    if ((Kind == QLatin1String(kOutcome) || Kind == QLatin1String(kReadBack)) && Row.isNull(1))
        return std::nullopt;
    return Serialised(Row, Kind == QLatin1String(kJournal));
}

// Never changed once released: the chains already kept would all read as broken.
QString HashOf(const QString& Previous, qint64 Number, const QString& Kind, qint64 Ref,
               const QByteArray& Fields) {
    QCryptographicHash Hash(QCryptographicHash::Sha256);
    Hash.addData(
        QStringLiteral("%1\n%2\n%3\n%4\n").arg(Previous).arg(Number).arg(Kind).arg(Ref).toUtf8());
    Hash.addData(Fields);
    return QString::fromLatin1(Hash.result().toHex());
}

std::optional<TLink> Head(QSqlQuery& Query) {
    if (!Query.exec(QStringLiteral("SELECT seq, hash FROM chain ORDER BY seq DESC LIMIT 1")))
        return std::nullopt;
    TLink Link;
    if (Query.next()) {
        Link.Number = Query.value(0).toLongLong();
        Link.Hash = Query.value(1).toString();
    }
    Query.finish();
    return Link;
}

std::optional<QList<qint64>> Ids(QSqlQuery& Query, const QString& Statement) {
    if (!Query.exec(Statement))
        return std::nullopt;
    QList<qint64> List;
    while (Query.next())
        List << Query.value(0).toLongLong();
    Query.finish();
    return List;
}

bool Refuse(QSqlQuery& Query, const QString& Name, const QString& When, const char* Why) {
    return Query.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(Name)) &&
           Query.exec(QStringLiteral("CREATE TRIGGER %1 %2 BEGIN SELECT RAISE(ABORT, '%3'); END")
                          .arg(Name, When, QLatin1String(Why)));
}

// The journal's columns as the table stands now.
std::optional<QStringList> JournalColumns(QSqlQuery& Query) {
    if (!Query.exec(QStringLiteral("SELECT name FROM pragma_table_info('journal')")))
        return std::nullopt;
    QStringList Names;
    while (Query.next())
        Names << Query.value(0).toString();
    Query.finish();
    return Names;
}

// The records there before the chain, in their order: the journal's, each followed by its
// outcome, then the calibrations.
bool ChainExisting(QSqlQuery& Query) {
    const auto Journal = Ids(Query, QStringLiteral("SELECT id FROM journal ORDER BY id"));
    const auto Finished =
        Ids(Query, QStringLiteral("SELECT id FROM journal WHERE outcome IS NOT NULL ORDER BY id"));
    const auto Calibrations = Ids(Query, QStringLiteral("SELECT id FROM calibrations ORDER BY id"));
    if (!Journal || !Finished || !Calibrations)
        return false;
    if (!Append(Query, kStart, Journal->size() + Finished->size() + Calibrations->size()))
        return false;
    for (const qint64 Id : *Journal) {
        if (!Append(Query, kJournal, Id) ||
            (std::binary_search(Finished->begin(), Finished->end(), Id) &&
             !Append(Query, kOutcome, Id)))
            return false;
    }
    for (const qint64 Id : *Calibrations) {
        if (!Append(Query, kCalibration, Id))
            return false;
    }
    return true;
}

TVerdict Broken(qint64 Number, const QString& Fault) {
    TVerdict Verdict;
    Verdict.Number = Number;
    Verdict.Fault = Fault;
    return Verdict;
}

// The first record of a table that no link of Kind points to, and the link it would stand
// before.
std::optional<TVerdict> Outside(QSqlQuery& Query, const QList<TLink>& Links, const char* Table,
                                const char* Kind, const char* Condition, bool* Failed) {
    *Failed =
        !Query.exec(QStringLiteral("SELECT id FROM %1 WHERE %2 id NOT IN "
                                   "(SELECT ref FROM chain WHERE kind = '%3') "
                                   "ORDER BY id LIMIT 1")
                        .arg(QLatin1String(Table), QLatin1String(Condition), QLatin1String(Kind)));
    if (*Failed || !Query.next())
        return std::nullopt;
    const qint64 Id = Query.value(0).toLongLong();
    Query.finish();
    qint64 Number = Links.isEmpty() ? 1 : Links.last().Number + 1;
    for (const TLink& Link : Links) {
        if (Link.Kind == QLatin1String(Kind) && Link.Ref > Id) {
            Number = Link.Number;
            break;
        }
    }
    return Broken(Number, QStringLiteral("%1 id %2 is outside the chain (no %3 link)")
                              .arg(QLatin1String(Table))
                              .arg(Id)
                              .arg(QLatin1String(Kind)));
}

} // namespace

bool Append(QSqlQuery& Query, const char* Kind, qint64 Ref, TLinkMark* Made) {
    const std::optional<TLink> Last = Head(Query);
    const std::optional<QByteArray> Fields = FieldsOf(Query, QLatin1String(Kind), Ref);
    if (!Last || !Fields)
        return false;
    const qint64 Number = Last->Number + 1;
    Query.prepare(QStringLiteral("INSERT INTO chain (seq, kind, ref, hash) VALUES (?, ?, ?, ?)"));
    Query.addBindValue(Number);
    Query.addBindValue(QString::fromLatin1(Kind));
    Query.addBindValue(Ref);
    const QString Hash = HashOf(Last->Hash, Number, QLatin1String(Kind), Ref, *Fields);
    Query.addBindValue(Hash);
    if (!Query.exec())
        return false;
    if (Made)
        *Made = {Number, Hash};
    return true;
}

bool Guard(QSqlQuery& Query) {
    const std::optional<QStringList> Columns = JournalColumns(Query);
    if (!Columns)
        return false;
    QStringList Fixed;
    for (const QString& Name : *Columns) {
        if (!IsLateColumn(Name))
            Fixed << Name;
    }
    const char* Kept = "records are never deleted";
    const char* Final = "a finished record is never changed";
    // The read-back's columns come with a later step than the chain's.
    const bool ReadBack = Columns->contains(QStringLiteral("readback"));
    // And the reviews' table with a later one still.
    if (!Query.exec(QStringLiteral(
            "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'reviews'")) ||
        !Query.next())
        return false;
    const bool Reviews = Query.value(0).toInt() > 0;
    Query.finish();
    return Refuse(Query, "journal_kept", "BEFORE DELETE ON journal", Kept) &&
           Refuse(Query, "journal_fixed",
                  QStringLiteral("BEFORE UPDATE OF %1 ON journal").arg(Fixed.join(u',')), Final) &&
           Refuse(Query, "journal_finished",
                  "BEFORE UPDATE OF outcome ON journal "
                  "WHEN OLD.outcome IS NOT NULL OR NEW.outcome IS NULL",
                  Final) &&
           (!ReadBack || Refuse(Query, "journal_read_back",
                                "BEFORE UPDATE OF readback, readback_same ON journal "
                                "WHEN OLD.readback IS NOT NULL OR NEW.readback IS NULL",
                                Final)) &&
           Refuse(Query, "calibrations_kept", "BEFORE DELETE ON calibrations", Kept) &&
           Refuse(Query, "calibrations_fixed", "BEFORE UPDATE ON calibrations", Final) &&
           (!Reviews || (Refuse(Query, "reviews_kept", "BEFORE DELETE ON reviews", Kept) &&
                         Refuse(Query, "reviews_fixed", "BEFORE UPDATE ON reviews", Final))) &&
           Refuse(Query, "chain_kept", "BEFORE DELETE ON chain", Kept) &&
           Refuse(Query, "chain_fixed", "BEFORE UPDATE ON chain", Final);
}

bool CreateChain(QSqlQuery& Query, const QString&) {
    return Query.exec(QStringLiteral("CREATE TABLE chain (seq INTEGER PRIMARY KEY, "
                                     "kind TEXT NOT NULL, ref INTEGER NOT NULL, "
                                     "hash TEXT NOT NULL)")) &&
           Query.exec(QStringLiteral("CREATE INDEX chain_record ON chain (kind, ref)")) &&
           ChainExisting(Query) && Guard(Query);
}

std::optional<TVerdict> Verify(TRecordsDb& Db, QString* Error) {
    if (!Db.Open(Error))
        return std::nullopt;
    QSqlQuery Query = Db.Query();
    // One read snapshot for all that follows.
    if (!Query.exec(QStringLiteral("BEGIN"))) {
        *Error = Db.FailureOf(Query);
        return std::nullopt;
    }
    QList<TLink> Links;
    bool Failed =
        !Query.exec(QStringLiteral("SELECT seq, kind, ref, hash FROM chain ORDER BY seq"));
    while (!Failed && Query.next())
        Links << TLink{Query.value(0).toLongLong(), Query.value(1).toString(),
                       Query.value(2).toLongLong(), Query.value(3).toString()};
    std::optional<TVerdict> Verdict;
    TLink Previous;
    for (const TLink& Link : Links) {
        if (Failed || Verdict)
            break;
        const std::optional<QByteArray> Fields = FieldsOf(Query, Link.Kind, Link.Ref);
        if (Link.Number != Previous.Number + 1)
            Verdict = Broken(Previous.Number + 1, QStringLiteral("the record is missing"));
        else if (!Fields)
            Verdict = Broken(Link.Number, QStringLiteral("its %1 record is gone").arg(Link.Kind));
        else if (HashOf(Previous.Hash, Link.Number, Link.Kind, Link.Ref, *Fields) != Link.Hash)
            Verdict = Broken(Link.Number, QStringLiteral("the record or its place was changed"));
        Previous = Link;
    }
    const std::pair<const char*, const char*> Covered[] = {{kJournal, ""},
                                                           {kOutcome, "outcome IS NOT NULL AND"},
                                                           {kReadBack, "readback IS NOT NULL AND"}};
    for (const auto& [Kind, Condition] : Covered) {
        if (!Verdict && !Failed)
            Verdict = Outside(Query, Links, "journal", Kind, Condition, &Failed);
    }
    if (!Verdict && !Failed)
        Verdict = Outside(Query, Links, "calibrations", kCalibration, "", &Failed);
    if (!Verdict && !Failed)
        Verdict = Outside(Query, Links, "reviews", kReview, "", &Failed);
    if (Failed) {
        *Error = Db.FailureOf(Query);
        Query.exec(QStringLiteral("ROLLBACK"));
        return std::nullopt;
    }
    Query.exec(QStringLiteral("ROLLBACK"));
    if (Verdict)
        return Verdict;
    TVerdict Intact;
    Intact.Intact = true;
    Intact.Number = Previous.Number;
    Intact.Hash = Previous.Hash;
    return Intact;
}

std::optional<TLinkMark> LinkOf(TRecordsDb& Db, const char* Kind, qint64 Ref, QString* Error) {
    if (!Db.Open(Error))
        return std::nullopt;
    QSqlQuery Query = Db.Query();
    Query.prepare(QStringLiteral("SELECT seq, hash FROM chain WHERE kind = ? AND ref = ?"));
    Query.addBindValue(QString::fromLatin1(Kind));
    Query.addBindValue(Ref);
    if (!Query.exec()) {
        *Error = Db.FailureOf(Query);
        return std::nullopt;
    }
    TLinkMark Link;
    if (Query.next())
        Link = {Query.value(0).toLongLong(), Query.value(1).toString()};
    return Link;
}

QString VerdictText(const TVerdict& Verdict) {
    if (Verdict.Intact)
        return QStringLiteral("records intact: head %1, SHA-256 %2")
            .arg(Verdict.Number)
            .arg(Verdict.Hash);
    return QStringLiteral("records broken at %1: %2").arg(Verdict.Number).arg(Verdict.Fault);
}

} // namespace RecordChain
