#pragma once

#include "CliOptions.h"

#include <QString>

#include <functional>
#include <optional>

class QTextStream;
class TCliSession;

// How a command that changes an instrument is confirmed: asked on a terminal, refused without
// one unless --yes.
struct TCliPrompt {
    bool Terminal = false;
    // True when the operator answered yes.
    std::function<bool(const QString& Question)> Ask;
    // The line the operator typed after Question; a null string at the end of the input.
    std::function<QString(const QString& Question)> Line;
};

// Runs the command of Options; its exit status (TCliExit).
int RunCli(const TCliOptions& Options, QTextStream& Out, QTextStream& Err,
           const TCliPrompt& Prompt);

// The commands that change an instrument: set, zero, reset, output, switch.
int RunWrite(TCliSession& Session, QTextStream& Out, const TCliPrompt& Prompt);
// calibrate ADDR CONC and bump ADDR CONC: the calibration procedure, led on a terminal.
int RunCalibration(TCliSession& Session, QTextStream& Out, const TCliPrompt& Prompt);
// backup ADDR FILE and restore ADDR FILE: an instrument's settings to a file and back.
int RunBackup(TCliSession& Session, QTextStream& Out, const TCliPrompt& Prompt);
int RunRestore(TCliSession& Session, QTextStream& Out, const TCliPrompt& Prompt);

// The typed decimal in hundredths, with a point or a comma whatever the locale.
std::optional<quint16> TypedHundredths(QString Text);
// What the arguments of a write after its address say, before anything is sent; empty when
// they are well formed.
QString WriteArgumentsFault(const TCliOptions& Options);
// The command of Options changes a safety setting, the site requires a reason for that (the
// window's setting) and none was given.
bool MissesReason(const TCliOptions& Options);
// Whether the command of Options asks before it goes out, whatever the instrument.
bool AlwaysAsks(const TCliOptions& Options);
