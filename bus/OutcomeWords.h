#pragma once

#include "BusRequest.h"

#include <QString>
#include <QtGlobal>

// An exchange's outcome in the status bar's words: "Ok", the switch to the service protocol,
// or the error text of the code.
QString OutcomeWords(quint16 Register, quint8 Code);

// The same in the interface's language; the journal keeps OutcomeWords.
QString ShownOutcomeWords(quint16 Register, quint8 Code);

// Why a request failed or never reached the line, in the interface's language: the master's
// error text, or the bus's reason for keeping it off the line.
QString ShownFailure(const TBusOutcome& Outcome);
