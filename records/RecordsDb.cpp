#include "RecordsDb.h"

#include "DbFailure.h"
#include "RecordsSchema.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QVariant>

#include <atomic>
#include <optional>

namespace {

// Long enough for another copy's transaction (a record, or an import at first start).
constexpr int kBusyTimeoutMs = 10000;

QString NewConnectionName() {
    static std::atomic<int> Count{0};
    return QStringLiteral("orvik-records-%1").arg(++Count);
}

// A statement left open would keep its read snapshot, and the write lock that follows could
// not be had while another program writes.
int UserVersion(QSqlQuery& Query) {
    const int Version = Query.exec(QStringLiteral("PRAGMA user_version")) && Query.next()
                            ? Query.value(0).toInt()
                            : -1;
    Query.finish();
    return Version;
}

// SQLite gives up at once, without its busy wait, where two connections would wait for each
// other (one opening a new file while the other turns it to write-ahead logging); that step is
// tried again, within the same time a busy wait would take.
bool IsBusy(const QSqlError& Error) {
    return (Error.nativeErrorCode().toInt() & 0xFF) == 5;
}

template <typename Step> bool WhileBusy(Step Try) {
    QDeadlineTimer Deadline(kBusyTimeoutMs);
    for (;;) {
        const std::optional<QSqlError> Busy = Try();
        if (!Busy || !IsBusy(*Busy) || Deadline.hasExpired())
            return !Busy;
        QThread::msleep(20);
    }
}

} // namespace

TRecordsDb::TRecordsDb(const QString& Path) : FPath(Path), FName(NewConnectionName()) {
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FName);
}

TRecordsDb::~TRecordsDb() {
    Connection().close();
    QSqlDatabase::removeDatabase(FName);
}

QString TRecordsDb::DefaultPath() {
    // The program's folder without the organisation's, which only names the settings' folder.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/%1/records.sqlite").arg(QCoreApplication::applicationName());
}

QString TRecordsDb::Folder() const {
    return QFileInfo(FPath).path();
}

bool TRecordsDb::Open(QString* Error) {
    if (FOpen)
        return true;
    if (!QDir().mkpath(Folder())) {
        *Error =
            QCoreApplication::translate("RecordsDb", "%1: не могу создать папку").arg(Folder());
        return false;
    }
    QSqlDatabase Db = Connection();
    Db.setDatabaseName(FPath);
    Db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    if (!Db.open()) {
        *Error = DbFailureText(Db.lastError(), FPath);
        return false;
    }
    QSqlQuery Query(Db);
    const bool Set = WhileBusy([&]() -> std::optional<QSqlError> {
        if (Query.exec(QStringLiteral("PRAGMA journal_mode = WAL")) &&
            Query.exec(QStringLiteral("PRAGMA synchronous = FULL")) &&
            Query.exec(QStringLiteral("PRAGMA foreign_keys = ON")))
            return std::nullopt;
        return Query.lastError();
    });
    if (!Set)
        *Error = FailureOf(Query);
    FSync = TSync::Durable;
    FOpen = Set && Migrate(Query, Error);
    Query.finish();
    if (!FOpen)
        Db.close();
    return FOpen;
}

// Two copies starting at once on a new file: the write lock makes the second find the schema
// the first has made.
bool TRecordsDb::Migrate(QSqlQuery& Query, QString* Error) {
    const std::vector<TMigration>& Steps = Migrations();
    const int Latest = int(Steps.size());
    if (UserVersion(Query) == Latest)
        return true;
    return Transaction(
        [&](QSqlQuery& Q) {
            int Version = UserVersion(Q);
            if (Version > Latest) {
                *Error = QCoreApplication::translate(
                             "RecordsDb", "%1: база записана более новой версией программы (%2)")
                             .arg(FPath)
                             .arg(Version);
                return false;
            }
            bool Done = Version >= 0;
            for (; Done && Version < Latest; ++Version)
                Done = Steps[Version](Q, Folder());
            return Done && Q.exec(QStringLiteral("PRAGMA user_version = %1").arg(Latest));
        },
        Error);
}

bool TRecordsDb::Write(const std::function<bool(QSqlQuery&)>& Work, QString* Error, TSync Sync) {
    if (!Open(Error))
        return false;
    QSqlQuery Query(Connection());
    if (!SetSync(Sync, Query)) {
        *Error = FailureOf(Query);
        return false;
    }
    return Transaction(Work, Error);
}

// FULL waits for the disk at each commit; NORMAL only at a checkpoint, so a commit since the
// last durable one may be lost with the power but never half kept.
bool TRecordsDb::SetSync(TSync Sync, QSqlQuery& Query) {
    if (Sync == FSync)
        return true;
    const bool Set =
        Query.exec(Sync == TSync::Durable ? QStringLiteral("PRAGMA synchronous = FULL")
                                          : QStringLiteral("PRAGMA synchronous = NORMAL"));
    if (Set)
        FSync = Sync;
    return Set;
}

bool TRecordsDb::Transaction(const std::function<bool(QSqlQuery&)>& Work, QString* Error) {
    QSqlQuery Query(Connection());
    const bool Begun = WhileBusy([&]() -> std::optional<QSqlError> {
        if (Query.exec(QStringLiteral("BEGIN IMMEDIATE")))
            return std::nullopt;
        return Query.lastError();
    });
    if (Begun && Work(Query) && Query.exec(QStringLiteral("COMMIT")))
        return true;
    // Work may have said why already.
    if (Error->isEmpty() || Query.lastError().isValid())
        *Error = FailureOf(Query);
    Query.finish();
    QSqlQuery(Connection()).exec(QStringLiteral("ROLLBACK"));
    return false;
}

QSqlQuery TRecordsDb::Query() const {
    return QSqlQuery(Connection());
}

QString TRecordsDb::FailureOf(const QSqlQuery& Query) const {
    return DbFailureText(Query.lastError(), FPath);
}

QSqlDatabase TRecordsDb::Connection() const {
    return QSqlDatabase::database(FName, false);
}
