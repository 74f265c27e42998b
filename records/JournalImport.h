#pragma once

#include "JournalRecord.h"

#include <QList>
#include <QString>

class QSqlQuery;

// The journal the earlier program appended to journal.csv, record for record. Its runs wrote
// ';' or ',' as their locale wanted, so a file may hold both: each record is read with the
// separator that gives it the journal's columns. The header is left out.
QList<TJournalRecord> ParseOldJournal(const QString& Text);
// The earlier program writes about 150 bytes a record: this is some 200 000 records, decades
// of service writes. A larger journal.csv is something else, and reading it whole at start
// could hold the program up or run it out of memory.
constexpr qint64 kOldJournalMaxBytes = 32 * 1024 * 1024;

// Inserts the records of journal.csv in Folder, if there is one, within the caller's
// transaction; the file stays. One that cannot be read, or larger than kOldJournalMaxBytes,
// is passed over with a warning.
bool ImportOldJournal(QSqlQuery& Query, const QString& Folder);
