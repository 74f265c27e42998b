#pragma once

#include "CliOptions.h"

#include <QString>

#include <optional>
#include <vector>

class QTextStream;
struct TCliPrompt;

// One command of a commissioning script, as checked before anything is sent.
struct TScriptStep {
    int Line = 0;
    QString Text; // as written
    TCliOptions Options;
};

// Reads the script of Run whole: each line a command with Run's options before its own, an
// '@ADDR' line giving the address to the commands after it. Nothing, with "PATH:LINE: why" in
// Error, when a line is wrong or asks first where no one can answer (no terminal, no --yes).
std::optional<std::vector<TScriptStep>> ReadScript(const TCliOptions& Run, bool Terminal,
                                                   QString* Error);

// Runs the steps of Run's script in order, up to the first that fails unless --continue, then
// releases the outputs it fixed unless --keep-fixed, and reports every step and instrument. Its
// exit status is the worst of its steps'.
int RunScript(const TCliOptions& Run, QTextStream& Out, QTextStream& Err, const TCliPrompt& Prompt);
