#pragma once

#include "RegImage.h"

#include <QtGlobal>

// Registers and words that the commands write and the outcome handling looks at.

// Kinds 0 to 3: the status word; bit 10 is set while the current output is fixed.
constexpr quint8 kStatusRegister = 1;
constexpr quint16 kOutputFixedBit = 0x0400;
// Kinds 0 to 3: while the output is fixed, 0 here drives it to 4 mA, the range to 20 mA.
constexpr quint8 kCurrentSetRegister = 2;
constexpr quint8 kRangeRegister = 4;
// Every kind: the command register; the code switches the instrument to its service protocol.
constexpr quint8 kServiceRegister = 99;
constexpr quint16 kServiceCode = 0x9E2B;

// Only kinds 0 to 3 have the output-fixed bit; on 4 and 5 register 1 is part of the serial.
inline bool HasOutputFixedBit(int Kind) {
    return Kind <= 3;
}

inline bool IsOutputFixed(const TRegImage& Image) {
    return Image[kStatusRegister] & kOutputFixedBit;
}
