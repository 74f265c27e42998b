/*
 * Writes journal records to a CSV file, header first, either from a given list or from a filtered
 * database selection.
 */
#include "JournalExport.h"

#include "CsvFile.h"
#include "JournalTable.h"

bool WriteJournalCsv(const QString& Path, const QList<TJournalRecord>& Records, QChar Separator,
                     QString* Error) {
    QList<QStringList> Rows{JournalHeader()};
    for (const TJournalRecord& Record : Records)
        Rows << JournalFields(Record);
    return ReplaceCsv(Path, Rows, Separator, Error);
}

bool ExportJournal(TRecordsDb& Db, const TJournalFilter& Filter, const QString& Path,
                   QChar Separator, QString* Error) {
    const std::optional<QList<TJournalRecord>> Records = TJournalTable(Db).Select(Filter, Error);
    // When the select fails, Error keeps the cause Select set and no file is written.
    return Records && WriteJournalCsv(Path, *Records, Separator, Error);
}
