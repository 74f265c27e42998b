#pragma once

#include "CliOptions.h"

#include <QString>

#include <functional>

class QTextStream;
class TCliSession;

// How a command that changes an instrument is confirmed: asked on a terminal, refused without
// one unless --yes.
struct TCliPrompt {
    bool Terminal = false;
    // True when the operator answered yes.
    std::function<bool(const QString& Question)> Ask;
};

// Runs the command of Options; its exit status (TCliExit).
int RunCli(const TCliOptions& Options, QTextStream& Out, QTextStream& Err,
           const TCliPrompt& Prompt);

// The commands that change an instrument: set, zero, reset, output, switch.
int RunWrite(TCliSession& Session, QTextStream& Out, const TCliPrompt& Prompt);
// Whether the command of Options asks before it goes out, whatever the instrument.
bool AlwaysAsks(const TCliOptions& Options);
