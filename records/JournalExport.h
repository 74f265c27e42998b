#pragma once

#include "JournalRecord.h"

#include <QChar>
#include <QList>
#include <QString>

class TRecordsDb;
struct TJournalFilter;

// The journal as a spreadsheet file: the header and Records in the columns the journal has
// always had, the unfinished ones saying so; false with the cause in Error.
bool WriteJournalCsv(const QString& Path, const QList<TJournalRecord>& Records, QChar Separator,
                     QString* Error);
// The records of Db that Filter takes, oldest first, into Path.
bool ExportJournal(TRecordsDb& Db, const TJournalFilter& Filter, const QString& Path,
                   QChar Separator, QString* Error);
