#pragma once

#include <QString>
#include <QtGlobal>

// What a failed exchange's error code means for the operator and what to check, in plain
// Russian; empty for codes that need no more than their status text.
QString ExceptionAdvice(quint8 Code);
