#include "SlaveAddress.h"

std::optional<quint8> ParseSlaveAddress(const QString& text) {
    QStringView digits = QStringView(text).trimmed();
    if (digits.startsWith(u'+'))
        digits = digits.mid(1);
    if (digits.isEmpty())
        return std::nullopt;
    int address = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // Held just above the highest address, so that no length of digits overflows.
        address = qMin(address * 10 + (c.unicode() - u'0'), kMaxSlaveAddress + 1);
    }
    if (address < kMinSlaveAddress || address > kMaxSlaveAddress)
        return std::nullopt;
    return quint8(address);
}
