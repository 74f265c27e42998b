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
    for (const QString& Name : CalibrationHeader())
        Columns << Name + QStringLiteral(" TEXT NOT NULL");
    return Query.exec(QStringLiteral("CREATE TABLE calibrations (id INTEGER PRIMARY KEY, %1)")
                          .arg(Columns.join(u','))) &&
           Query.exec(QStringLiteral("CREATE INDEX calibrations_serial ON calibrations (serial)"));
}

} // namespace

const std::vector<TMigration>& Migrations() {
    static const std::vector<TMigration> Steps{CreateJournal, IndexJournal, CreateCalibrations,
                                               RecordChain::CreateChain};
    return Steps;
}
