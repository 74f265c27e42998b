#include "WriteRules.h"

namespace {

bool AcceptedMB(quint8 reg, quint16 v, const TRegImage& r) {
    switch (reg) {
    case 7: // magnetic calibration gas: within the measuring range
        return v >= 1 && v <= r[4];
    case 8: // threshold 1: not above threshold 2
        return v <= r[9];
    case 9: // threshold 2: from threshold 1 up to the measuring range
        return v >= r[8] && v <= r[4];
    case 10: // output current
        return v >= 1 && v <= kCurrentLimit;
    default:
        return true;
    }
}

bool Accepted22(quint8 reg, quint16 v, const TRegImage& r) {
    switch (reg) {
    case 6:
        return v <= r[7];
    case 7:
        return v >= r[6];
    default:
        return true;
    }
}

} // namespace

bool IsWriteAccepted(int kind, quint8 reg, qint32 value, const TRegImage& image) {
    const quint16 v = quint16(value);
    if (kind >= 0 && kind <= 3)
        return AcceptedMB(reg, v, image);
    if (kind == 5)
        return Accepted22(reg, v, image);
    return true;
}
