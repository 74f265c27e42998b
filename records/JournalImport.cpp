/*
 * Reads the earlier program's journal.csv and inserts its records during the caller's transaction.
 * Each record is parsed twice, once with ';' and once with ',', and the separator that gives a
 * journal-width row wins.
 */
#include "JournalImport.h"

#include "CsvFile.h"
#include "CsvFormat.h"
#include "JournalTable.h"

#include <QFileInfo>

namespace {

// A record of the earlier program's columns or of this one's export.
bool IsJournalRecord(const QStringList& Fields) {
    return Fields.size() == kOldJournalColumns || Fields.size() == JournalHeader().size();
}

QStringList ReadEitherWay(const QString& Text, qsizetype& At) {
    qsizetype End = At;
    const QStringList Semicolons = ReadCsvRecord(Text, End, u';');
    qsizetype CommaEnd = At;
    const QStringList Commas = ReadCsvRecord(Text, CommaEnd, u',');
    // Semicolon is preferred: comma is taken only when it alone gives a recognised column count,
    // so a record that fits both or neither is read with ';'.
    if (!IsJournalRecord(Semicolons) && IsJournalRecord(Commas)) {
        At = CommaEnd;
        return Commas;
    }
    At = End;
    return Semicolons;
}

} // namespace

QList<TJournalRecord> ParseOldJournal(const QString& Text) {
    const QStringList Header = JournalHeader();
    QList<TJournalRecord> Records;
    qsizetype At = 0;
    while (At < Text.size()) {
        const QStringList Fields = ReadEitherWay(Text, At);
        // Header lines of either width are dropped, and so are blank lines, which parse as a
        // single empty field.
        if (Fields != Header && Fields != Header.mid(0, kOldJournalColumns) &&
            Fields != QStringList{QString()})
            Records << JournalRecordOf(Fields);
    }
    return Records;
}

bool ImportOldJournal(QSqlQuery& Query, const QString& Folder) {
    const QString Path = Folder + QStringLiteral("/journal.csv");
    // A missing or unreadable file returns true so the caller's transaction goes on; only a failed
    // insert returns false.
    if (!QFileInfo::exists(Path))
        return true;
    QString Error;
    const std::optional<QString> Text = ReadCsvText(Path, &Error, kOldJournalMaxBytes);
    if (!Text) {
        qWarning("journal: not imported: %s", qUtf8Printable(Error));
        return true;
    }
    for (const TJournalRecord& Record : ParseOldJournal(*Text)) {
        if (!TJournalTable::Insert(Query, Record))
            return false;
    }
    return true;
}
