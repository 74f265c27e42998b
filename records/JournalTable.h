#pragma once

#include "JournalRecord.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QSqlQuery;
class TRecordsDb;

// Which records of the journal to take; an empty or invalid field takes any.
struct TJournalFilter {
    QString Serial;
    std::optional<int> Address;
    QString Command;
    QString Outcome;  // UnknownOutcome() takes the records whose outcome never came
    QDateTime Since;  // from this moment on
    QDateTime Before; // up to, not including, this moment
    int Newest = 0;   // only the last this many of those, when above 0
};

// The service journal's table: a write's record is added before the request leaves and
// finished with the outcome in a transaction of its own.
class TJournalTable {
public:
    explicit TJournalTable(TRecordsDb& Db) : FDb(Db) {}

    // Commits Record as it stands, open unless Finished; its id, or nothing with the cause in
    // Error.
    std::optional<qint64> Add(const TJournalRecord& Record, QString* Error);
    // Gives the open record Id its outcome. Committed, not waited for on the disk.
    bool Finish(qint64 Id, const QString& Outcome, QString* Error);
    // Gives record Id the read that followed its write, once: Text as the table shows the
    // register, Same whether it shows what was written (nothing where that means nothing).
    // Committed, not waited for on the disk.
    bool SetReadBack(qint64 Id, const QString& Text, std::optional<bool> Same, QString* Error);
    // The records Filter takes, oldest first.
    std::optional<QList<TJournalRecord>> Select(const TJournalFilter& Filter, QString* Error);
    // The commands and the outcomes on record, each once, for choosing a filter.
    std::optional<QStringList> Commands(QString* Error);
    std::optional<QStringList> Outcomes(QString* Error);

    // Inserts Record within the caller's transaction, outside the chain of records (an import
    // that the chain takes in later), in the columns of the table's first version.
    static bool Insert(QSqlQuery& Query, const TJournalRecord& Record);

private:
    std::optional<QStringList> Distinct(const QString& Column, QString* Error);

    TRecordsDb& FDb;
};
