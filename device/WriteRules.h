#pragma once

#include "RegImage.h"

#include <QtGlobal>

// Highest output current value, in hundredths of a mA.
constexpr quint16 kCurrentLimit = 5000;

// The words a register takes on a kind, from Min to Max, given the last known words.
struct TWriteRange {
    quint16 Min = 0;
    quint16 Max = 0xFFFF;
};
TWriteRange WriteRange(int kind, quint8 reg, const TRegImage& image);

// Whether a write of value to register reg is allowed on a kind, given the last known words.
// Only the low 16 bits of value are checked (and sent).
bool IsWriteAccepted(int kind, quint8 reg, qint32 value, const TRegImage& image);
