#pragma once

class QTextStream;
class TCliSession;

// Ctrl-C, SIGTERM and SIGHUP end a run of orvik-cli in order: the exchange out has its outcome
// and its record first. Once caught they stay caught to the end of the process, so that a
// script's later steps and its end see them too; the session whose command is out is told.
namespace CliStop {

// From now on (installed once) a signal stops Session.
void Catch(TCliSession* Session, QTextStream& Err);
// Session has ended: nothing to tell it.
void Forget(const TCliSession* Session);
// A signal came since the last Reset.
bool Stopped();
void Reset();

} // namespace CliStop
