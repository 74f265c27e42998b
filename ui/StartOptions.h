#pragma once

#include "JournalTable.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

// What the command line asks for. Without arguments the program just starts its window.
struct TStartOptions {
    bool Help = false;
    bool Version = false;
    bool ListPorts = false;
    bool ResetSettings = false; // forget what the window remembered from earlier runs
    // ms of a quick scan's probe, 0 for the scan's own timing; when given, it replaces the one
    // remembered.
    std::optional<quint16> ScanTimeout;
    std::optional<QLocale::Language> Language; // --lang; else the system's locale decides
    QString ExportJournal; // write the journal to this CSV file instead of starting
    TJournalFilter ExportFilter;
    bool VerifyRecords = false;      // check the records' chain of hashes instead of starting
    std::optional<QString> Engineer; // --operator: the session's engineer, not asked then
};

// Reads the command line (Args[0] is the program) and sets the port mappings given with
// "--port COMn=PATH" and the echoing ports given with "--echo COMn". An unknown option, a stray
// argument or a malformed mapping gives nothing, with the reason in Error.
std::optional<TStartOptions> ReadStartOptions(const QStringList& Args, QString* Error);

QString StartOptionsHelp();

// The ms of a quick scan's probe in Text, in the range --scan-timeout takes, or nothing.
std::optional<quint16> ScanTimeoutValue(const QString& Text);

// COM1..COM10, one a line, with the device path each maps to and what is known of it
// (PortDetails), tab-separated.
QString PortListText();
