#pragma once

#include <QString>

// A fault of the TCP listener itself, as a serial server on a bad day shows it, whatever
// instrument is asked.
struct SimServerFault {
    enum TKind {
        None,
        Drop,  // the connection closed at a request, which is not carried out
        Flood, // Arg KiB of stray bytes at a request instead of its answer
        Stall, // nothing read or answered, the connection kept; what waits is read once it ends
    };
    TKind Kind = None;
    int Arg = 0;
};

constexpr int kDefaultFloodKib = 64;

// Parses "FAULT[=ARG]", e.g. "drop", "flood=16", "none".
bool ParseServerFault(const QString& text, SimServerFault& fault, QString& error);
// One line per fault for --help.
QString ServerFaultHelp();
