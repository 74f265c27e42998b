#pragma once

#include "RegImage.h"

#include <QtGlobal>

// Highest output current value, in hundredths of a mA.
constexpr quint16 kCurrentLimit = 5000;

// Whether a write of value to register reg is allowed on a kind, given the last known words.
// Only the low 16 bits of value are checked (and sent).
bool IsWriteAccepted(int kind, quint8 reg, qint32 value, const TRegImage& image);
