#include "EntryRules.h"

#include "CommandRegisters.h"
#include "WriteRules.h"

namespace {

// Kinds 0 to 3 report their measuring range in register 4; kinds 4 and 5 report none.
bool ReportsRange(int kind) {
    return kind <= 3;
}

bool IsCalibrationValue(int kind, quint16 v, const TRegImage& image) {
    if (v == 0 || v == kZeroCode || v == kResetCode)
        return false;
    return !ReportsRange(kind) || v <= image[kRangeRegister];
}

} // namespace

bool IsEntryAccepted(int kind, quint8 reg, qint32 value, const TRegImage& image) {
    if (!IsWriteAccepted(kind, reg, value, image))
        return false;
    return reg != GasRegister(kind) || IsCalibrationValue(kind, quint16(value), image);
}
