#include "WriteRules.h"

namespace {

TWriteRange RangeMB(quint8 reg, const TRegImage& r) {
    switch (reg) {
    case 7: // magnetic calibration gas: within the measuring range
        return {1, r[4]};
    case 8: // threshold 1: not above threshold 2
        return {0, r[9]};
    case 9: // threshold 2: from threshold 1 up to the measuring range
        return {r[8], r[4]};
    case 10: // output current
        return {1, kCurrentLimit};
    default:
        return {};
    }
}

TWriteRange Range22(quint8 reg, const TRegImage& r) {
    switch (reg) {
    case 6:
        return {0, r[7]};
    case 7:
        return {r[6], 0xFFFF};
    default:
        return {};
    }
}

} // namespace

TWriteRange WriteRange(int kind, quint8 reg, const TRegImage& image) {
    if (kind >= 0 && kind <= 3)
        return RangeMB(reg, image);
    if (kind == 5)
        return Range22(reg, image);
    return {};
}

bool IsWriteAccepted(int kind, quint8 reg, qint32 value, const TRegImage& image) {
    const quint16 v = quint16(value);
    const TWriteRange Range = WriteRange(kind, reg, image);
    return v >= Range.Min && v <= Range.Max;
}
