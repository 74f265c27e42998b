#include "SlaveAddress.h"

#include <QRegularExpression>

std::optional<quint8> ParseSlaveAddress(const QString& text) {
    // toInt alone would stop at a null character and take "1\0x" as 1.
    static const QRegularExpression kDecimal(
        QRegularExpression::anchoredPattern(QStringLiteral("\\+?[0-9]+")));
    const QString trimmed = text.trimmed();
    if (!kDecimal.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int address = trimmed.toInt(&ok, 10);
    if (!ok || address < kMinSlaveAddress || address > kMaxSlaveAddress)
        return std::nullopt;
    return quint8(address);
}
