/*
 * Divides the kind's gas word by 100, so 1250 gives 12.5, unless it is a mark.
 */
#include "GasReading.h"

#include "CommandRegisters.h"
#include "ValueFormat.h"

std::optional<double> GasReading(int Kind, const TRegImage& Image) {
    const quint16 Word = Image[GasRegister(Kind)];
    if (IsGasMark(Word))
        return std::nullopt;
    return Word / 100.0;
}
