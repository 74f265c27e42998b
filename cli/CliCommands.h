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
// backup ADDR FILE and restore ADDR FILE: an instrument's settings to a file and back.
int RunBackup(TCliSession& Session, QTextStream& Out, const TCliPrompt& Prompt);
int RunRestore(TCliSession& Session, QTextStream& Out, const TCliPrompt& Prompt);

// What the arguments of a write after its address say, before anything is sent; empty when
// they are well formed.
QString WriteArgumentsFault(const TCliOptions& Options);
// Whether the command of Options asks before it goes out, whatever the instrument.
bool AlwaysAsks(const TCliOptions& Options);
