#pragma once

#include "DevKinds.h"
#include "RegImage.h"

#include <QtGlobal>

// Registers and words that the commands write and the outcome handling looks at.

// Kinds 0 to 3: the status word; bit 10 is set while the current output is fixed.
constexpr quint8 kStatusRegister = 1;
constexpr quint16 kOutputFixedBit = 0x0400;
// Kinds 0 to 3: while the output is fixed, 0 here drives it to 4 mA, the range to 20 mA.
constexpr quint8 kCurrentSetRegister = 2;
constexpr quint8 kRangeRegister = 4;
// Kinds 0 to 3: the output current the instrument reports, in hundredths of a mA, and the two
// that "4мА" and "20мА" drive.
constexpr quint8 kCurrentRegister = 10;
constexpr quint16 kCurrent4mA = 400;
constexpr quint16 kCurrent20mA = 2000;
// Every kind: the command register; the code switches the instrument to its service protocol.
constexpr quint8 kServiceRegister = 99;
constexpr quint16 kServiceCode = 0x9E2B;
// Written to the gas concentration register: zero the reading, or go back to the factory
// calibration.
constexpr quint16 kZeroCode = 0xBBBB;
constexpr quint16 kResetCode = 0xFFFF;

// Only kinds 0 to 3 have the output-fixed bit; on 4 and 5 register 1 is part of the serial.
inline bool HasOutputFixedBit(int Kind) {
    return Kind >= 0 && Kind <= 3;
}

inline bool IsOutputFixed(const TRegImage& Image) {
    return Image[kStatusRegister] & kOutputFixedBit;
}

// The gas concentration register, which zero, reset and calibration write.
inline quint8 GasRegister(int Kind) {
    return quint8(DevKind(Kind).Tags.BtCalb);
}

// While the output is fixed a write to register 2 drives it: where that is also the gas register,
// zero and calibration are taken only with the output free.
inline bool CommandNeedsOutputFree(int Kind) {
    return HasOutputFixedBit(Kind) && GasRegister(Kind) == kCurrentSetRegister;
}

// A confirmed write to the status word, the gas concentration register or the output current
// changes readings that the instrument reports only in a later read.
inline bool RereadAfterWrite(int Kind, quint16 Register) {
    return Register == GasRegister(Kind) ||
           (HasOutputFixedBit(Kind) &&
            (Register == kStatusRegister || Register == kCurrentRegister));
}
