#include "RecordsSchema.h"

#include "CalibrationRecord.h"
#include "JournalImport.h"
#include "JournalTable.h"
#include "RecordChain.h"

#include <QSqlQuery>

namespace {

// The service journal; an outcome of NULL is a write whose outcome never came. The journal
// the earlier program kept as CSV comes in with it.
bool CreateJournal(QSqlQuery& Query, const QString& Folder) {
    const bool Created = Query.exec(QStringLiteral("CREATE TABLE journal ("
                                                   "id INTEGER PRIMARY KEY,"
                                                   "time TEXT NOT NULL,"
                                                   "utc_ms INTEGER,"
                                                   "port TEXT NOT NULL,"
                                                   "port_path TEXT NOT NULL,"
                                                   "address INTEGER NOT NULL,"
                                                   "kind TEXT NOT NULL,"
                                                   "serial TEXT NOT NULL,"
                                                   "command TEXT NOT NULL,"
                                                   "reg INTEGER NOT NULL,"
                                                   "word TEXT NOT NULL,"
                                                   "written TEXT NOT NULL,"
                                                   "previous TEXT NOT NULL,"
                                                   "outcome TEXT)"));
    return Created && ImportOldJournal(Query, Folder);
}

// An instrument's records are looked up by its serial number, and all by date.
bool IndexJournal(QSqlQuery& Query, const QString&) {
    return Query.exec(QStringLiteral("CREATE INDEX journal_serial ON journal (serial, utc_ms)")) &&
           Query.exec(QStringLiteral("CREATE INDEX journal_time ON journal (utc_ms)"));
}

// The calibration register: every figure as text, as the certificate prints it.
bool CreateCalibrations(QSqlQuery& Query, const QString&) {
    QStringList Columns;
    for (const QString& Name : CalibrationHeader().mid(0, kFirstCalibrationColumns))
        Columns << Name + QStringLiteral(" TEXT NOT NULL");
    return Query.exec(QStringLiteral("CREATE TABLE calibrations (id INTEGER PRIMARY KEY, %1)")
                          .arg(Columns.join(u','))) &&
           Query.exec(QStringLiteral("CREATE INDEX calibrations_serial ON calibrations (serial)"));
}

// Who made each journal record (the engineer named, the system user, the computer), and what
// the instrument's register read after the write. Empty in the records before: the chain's
// hashes leave NULL fields out, so theirs still hold. The triggers are made again to keep
// the new columns.
bool AddAuthorAndReadBack(QSqlQuery& Query, const QString&) {
    for (const char* Column :
         {"engineer TEXT", "os_user TEXT", "host TEXT", "readback TEXT", "readback_same INTEGER"}) {
        if (!Query.exec(
                QStringLiteral("ALTER TABLE journal ADD COLUMN %1").arg(QLatin1String(Column))))
            return false;
    }
    return RecordChain::Guard(Query);
}

// Why each change was made, as the engineer gave it at the confirmation; empty in the records
// before, which the chain's hashes leave out as for the author.
bool AddReason(QSqlQuery& Query, const QString&) {
    return Query.exec(QStringLiteral("ALTER TABLE journal ADD COLUMN reason TEXT")) &&
           RecordChain::Guard(Query);
}

// The system user and computer of each calibration record, beside the engineer it named
// already; NULL in the records before, which the chain's hashes leave out.
bool AddCalibrationAuthor(QSqlQuery& Query, const QString&) {
    return Query.exec(QStringLiteral("ALTER TABLE calibrations ADD COLUMN os_user TEXT")) &&
           Query.exec(QStringLiteral("ALTER TABLE calibrations ADD COLUMN host TEXT"));
}

// A second person's signature of a calibration record ("Проверил"), a record of its own: who,
// when, what the signature means, and from which account and computer.
bool CreateReviews(QSqlQuery& Query, const QString&) {
    return Query.exec(QStringLiteral("CREATE TABLE reviews (id INTEGER PRIMARY KEY, "
                                     "calibration INTEGER NOT NULL REFERENCES calibrations (id), "
                                     "time TEXT NOT NULL, name TEXT NOT NULL, "
                                     "meaning TEXT NOT NULL, os_user TEXT NOT NULL, "
                                     "host TEXT NOT NULL)")) &&
           Query.exec(
               QStringLiteral("CREATE INDEX reviews_calibration ON reviews (calibration)")) &&
           RecordChain::Guard(Query);
}

} // namespace

const std::vector<TMigration>& Migrations() {
    static const std::vector<TMigration> Steps{
        CreateJournal,        IndexJournal, CreateCalibrations,   RecordChain::CreateChain,
        AddAuthorAndReadBack, AddReason,    AddCalibrationAuthor, CreateReviews};
    return Steps;
}
