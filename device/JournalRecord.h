#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// One write to an instrument as the service journal keeps it.
struct TJournalRecord {
    QDateTime When;
    QString Port;     // COMn
    QString PortPath; // the device COMn stood for
    int Address = 0;
    QString Kind;   // the device list's item
    QString Serial; // from the instrument's last reply; empty before one
    QString Command;
    int Register = 0;
    quint16 Word = 0;
    QString Written; // Word as the table shows it
    QString Before;  // what the table showed before the write
    QString Outcome; // in the status bar's words
};

QStringList JournalHeader();
QStringList JournalFields(const TJournalRecord& Record);
// Local date and time with its offset from UTC, to the second (ISO 8601).
QString LocalTimeText(const QDateTime& When);
