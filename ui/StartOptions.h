#pragma once

#include "JournalTable.h"

#include <QString>
#include <QStringList>

#include <optional>

// What the command line asks for. Without arguments the program just starts its window.
struct TStartOptions {
    bool Help = false;
    bool Version = false;
    bool ListPorts = false;
    quint16 ScanTimeout = 0; // ms of a quick scan's probe; 0 keeps the scan's own timing
    QString ExportJournal;   // write the journal to this CSV file instead of starting
    TJournalFilter ExportFilter;
};

// Reads the command line (Args[0] is the program) and sets the port mappings given with
// "--port COMn=PATH" and the echoing ports given with "--echo COMn". An unknown option, a stray
// argument or a malformed mapping gives nothing, with the reason in Error.
std::optional<TStartOptions> ReadStartOptions(const QStringList& Args, QString* Error);

QString StartOptionsHelp();

// COM1..COM10, one a line, with the device path each maps to and what is known of it
// (PortDetails), tab-separated.
QString PortListText();
