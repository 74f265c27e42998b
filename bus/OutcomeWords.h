#pragma once

#include <QString>
#include <QtGlobal>

// An exchange's outcome in the status bar's words: "Ok", the switch to the service protocol,
// or the error text of the code.
QString OutcomeWords(quint16 Register, quint8 Code);

// The same in the interface's language; the journal keeps OutcomeWords.
QString ShownOutcomeWords(quint16 Register, quint8 Code);
