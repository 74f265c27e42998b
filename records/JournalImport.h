#pragma once

#include "JournalRecord.h"

#include <QList>
#include <QString>

class QSqlQuery;

// The journal the earlier program appended to journal.csv, record for record. Its runs wrote
// ';' or ',' as their locale wanted, so a file may hold both: each record is read with the
// separator that gives it the journal's columns. The header is left out.
QList<TJournalRecord> ParseOldJournal(const QString& Text);
// Inserts the records of journal.csv in Folder, if there is one, within the caller's
// transaction; the file stays. One that cannot be read is passed over with a warning.
bool ImportOldJournal(QSqlQuery& Query, const QString& Folder);
