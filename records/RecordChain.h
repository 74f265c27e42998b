#pragma once

#include <QString>

#include <optional>

class QSqlQuery;
class TRecordsDb;

// The records' chain: journal records, their outcomes and calibration records numbered in one
// sequence (the table chain), each link holding a SHA-256 over the record's own fields and the
// previous link's hash. A link is appended in the transaction that writes its record, which
// holds the write lock, so two programs writing at once still make one chain.
namespace RecordChain {

inline constexpr char kJournal[] = "journal";   // a journal record without its outcome
inline constexpr char kOutcome[] = "outcome";   // the outcome a journal record was given
inline constexpr char kReadBack[] = "readback"; // the read that followed a journal record's write
inline constexpr char kCalibration[] = "calibration";
inline constexpr char kReview[] = "review"; // a second person's signature of a calibration
inline constexpr char kStart[] = "start";   // the records before it were chained later

// A link as a copy outside the database quotes it: a later check finds the chain still holds
// that link, so a deletion at the end is caught against it.
struct TLinkMark {
    qint64 Number = 0; // 0: none
    QString Hash;
};

// Appends the link of record Ref of Kind within the caller's transaction; Made, when given, gets
// the new link, the chain's head as the transaction commits.
bool Append(QSqlQuery& Query, const char* Kind, qint64 Ref, TLinkMark* Made = nullptr);

// The schema step: the table, the links of the records already there in their order after a
// start link, and the triggers that refuse deleting records and changing finished ones.
bool CreateChain(QSqlQuery& Query, const QString& Folder);

// (Re)creates the triggers from the tables as they stand: a later step that adds a column to
// the journal runs it again, so that the new column is kept too. A journal record's outcome and
// read-back may each be given once, when still empty.
bool Guard(QSqlQuery& Query);

struct TVerdict {
    bool Intact = false;
    qint64 Number = 0; // the head's, or the first broken link's
    QString Hash;      // the head's
    QString Fault;     // what is wrong at Number, when not intact
};

// The link of record Ref of Kind, as a certificate quotes it; nothing with the cause in Error when
// the database cannot be read, a link of number 0 when the record has none.
std::optional<TLinkMark> LinkOf(TRecordsDb& Db, const char* Kind, qint64 Ref, QString* Error);

// Checks every link against its record and the one before it, and that no record is outside
// the chain; nothing with the cause in Error when the database cannot be read.
std::optional<TVerdict> Verify(TRecordsDb& Db, QString* Error);

// One line for the operator.
QString VerdictText(const TVerdict& Verdict);

} // namespace RecordChain
