/*
 * Lists the items of the port, speed and parity selectors and maps an item's index back to its
 * setting. Port and parity map by casting the index, so the order of their items must match the
 * enums' ordinals; speed maps through kSpeeds.
 */
#include "PortChoices.h"

#include <array>

namespace {
constexpr int kPortCount = 10;
constexpr std::array<TComPortBaudRate, 8> kSpeeds{br1200,  br2400,  br4800,  br9600,
                                                  br19200, br38400, br57600, br115200};
} // namespace

QStringList PortItems() {
    QStringList Items;
    for (int Number = 1; Number <= kPortCount; ++Number)
        Items << QStringLiteral("COM%1").arg(Number);
    return Items;
}

TComPortNumber PortOfItem(int Index) {
    // Index 0, "COM1", becomes port ordinal 0.
    return static_cast<TComPortNumber>(Index);
}

QStringList SpeedItems() {
    QStringList Items;
    for (TComPortBaudRate Speed : kSpeeds)
        Items << QString::number(BaudRateTable[Speed]);
    return Items;
}

TComPortBaudRate SpeedOfItem(int Index) {
    // at() throws std::out_of_range for an index outside 0..7, such as -1 when nothing is
    // selected.
    return kSpeeds.at(Index);
}

QStringList ParityItems() {
    return {QStringLiteral("None"), QStringLiteral("Odd"), QStringLiteral("Even")};
}

TComPortParity ParityOfItem(int Index) {
    return static_cast<TComPortParity>(Index);
}
