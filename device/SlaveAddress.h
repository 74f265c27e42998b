#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

constexpr quint8 kMinSlaveAddress = 1;
constexpr quint8 kMaxSlaveAddress = 247;

// Slave address typed in the address field: a decimal whole number 1..247, blanks around it
// and a leading plus sign allowed. Anything else is refused.
std::optional<quint8> ParseSlaveAddress(const QString& text);
