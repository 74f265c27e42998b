#pragma once

#include "DataByte.h"

#include <QString>

#include <functional>
#include <vector>

// A fault that an instrument or its line shows on demand, per address.
struct SimFault {
    enum TKind {
        None,
        Silence,        // no answer at all; the request is not carried out
        Delay,          // the answer after Arg ms
        BadCrc,         // the answer with a damaged CRC
        Exception,      // exception Arg instead of the answer; not carried out
        AckThenSilence, // carried out, but only exception 5 (acknowledge) comes back
        AckThenReply,   // carried out; exception 5 (acknowledge), then the answer Arg ms later
        Split,          // the answer in two parts, Arg ms apart
        Garbage,        // Arg stray bytes before the answer
        Echo,           // the request back first, as from an adapter that echoes, then the answer,
                        // or exception Arg (when not 0) instead; not carried out then
    };
    TKind Kind = None;
    int Arg = 0;
};

// Default pause of a split answer: longer than the master's 100 ms reception poll.
constexpr int kDefaultSplitMs = 200;
constexpr int kDefaultGarbageBytes = 4;

// Parses "ADDR:FAULT[=ARG]", e.g. "5:delay=300", "17:exception=2", "1:none".
bool ParseFault(const QString& text, int& address, SimFault& fault, QString& error);
// One line per fault for --help.
QString FaultHelp();

// Bytes put on the line, `DelayMs` after the previous part.
struct SimChunk {
    int DelayMs;
    TDataByte Bytes;
};

// What goes back for a request to an instrument with `fault`; `answer` carries the
// request out and returns the instrument's own reply (empty for none).
std::vector<SimChunk> FaultyReply(const SimFault& fault, const TDataByte& request,
                                  const std::function<TDataByte()>& answer);
