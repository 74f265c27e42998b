#include "SlaveAddress.h"

std::optional<quint8> ParseSlaveAddress(const QString& text) {
    bool ok = false;
    const int address = text.trimmed().toInt(&ok, 10);
    if (!ok || address < kMinSlaveAddress || address > kMaxSlaveAddress)
        return std::nullopt;
    return quint8(address);
}
