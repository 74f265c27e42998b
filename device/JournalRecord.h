#pragma once

#include "RegImage.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// Who made a record.
struct TRecordAuthor {
    QString Engineer;   // named for the window's session; empty when not named
    QString SystemUser; // the account the program runs under
    QString Host;       // the computer's name
};

// One write to an instrument as the service journal keeps it.
struct TJournalRecord {
    QString Time;     // LocalTimeText of when the write went out
    QString Port;     // COMn
    QString PortPath; // the device COMn stood for
    int Address = 0;
    QString Kind;   // the device list's item
    QString Serial; // from the instrument's last reply; empty before one
    QString Command;
    int Register = 0;
    QString Word;          // the raw word as 0xHHHH
    QString Written;       // Word as the table shows it
    QString Before;        // what the table showed before the write
    bool Finished = false; // the outcome came; a record left open says the program stopped
    QString Outcome;       // in the status bar's words
    TRecordAuthor Author;
    // The register as the table shows it at the first accepted read of it after the write;
    // nothing while none came.
    std::optional<QString> ReadBack;
    // Whether ReadBack shows what was written; nothing where the word written is a command, not
    // a value the register keeps.
    std::optional<bool> ReadBackSame;
    QString Reason; // why the engineer made the change, as given at its confirmation
};

// This process's system user and computer, with Engineer.
TRecordAuthor SessionAuthor(const QString& Engineer);

// The record of a write about to go out to the instrument at Address on Port (COMn) standing
// for Device, with Image its words read under Kind; what the table showed before and the
// outcome are the caller's to add.
TJournalRecord WriteRecord(const QString& Port, const QString& Device, int Address, int Kind,
                           const QString& Serial, quint16 Register, quint16 Word,
                           const TRegImage& Image);

QStringList JournalHeader();
// The columns of the journal the earlier program wrote, the first of JournalHeader().
constexpr int kOldJournalColumns = 12;
// The same in the interface's language, for the journal's view.
QStringList ShownJournalHeader();
QStringList JournalFields(const TJournalRecord& Record);
// A record of JournalFields' columns (or the earlier program's) as it was written, the file's
// own outcome kept.
TJournalRecord JournalRecordOf(const QStringList& Fields);
// The record's read-back came and shows another value than the one written.
bool IsReadBackDifferent(const TJournalRecord& Record);
// What an open record says in place of the outcome.
QString UnknownOutcome();
// Local date and time with its offset from UTC, to the second (ISO 8601).
QString LocalTimeText(const QDateTime& When);
