/*
 * Turns typed speed and parity text into the port's enum values, and builds a line setting with
 * the stop bits that match its parity.
 */
#include "LineSettingText.h"

std::optional<TComPortBaudRate> SpeedNamed(const QString& Text) {
    bool Ok = false;
    const uint Bps = Text.toUInt(&Ok);
    // When the text is not a whole number, Ok stops the search at once; the speed returned is its
    // index in BaudRateTable.
    for (int Rate = 0; Ok && Rate < BaudRateCount; ++Rate)
        if (BaudRateTable[Rate] == Bps)
            return TComPortBaudRate(Rate);
    return std::nullopt;
}

std::optional<TComPortParity> ParityNamed(const QString& Text) {
    const QString P = Text.toLower();
    if (P == QLatin1String("none") || P == QLatin1String("n"))
        return ptNONE;
    if (P == QLatin1String("even") || P == QLatin1String("e"))
        return ptEVEN;
    if (P == QLatin1String("odd") || P == QLatin1String("o"))
        return ptODD;
    return std::nullopt;
}

TLineSetting WithParity(TLineSetting Line, TComPortParity Parity) {
    Line.Parity = Parity;
    Line.StopBits = Parity == ptNONE ? sb2BITS : sb1BITS;
    return Line;
}
