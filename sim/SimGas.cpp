/*
 * Turns one "ADDR:VALUE" option text into a sensor setting, with the address checked against
 * 1..247 and the value against the caller's bound.
 */
#include "SimGas.h"

#include <QStringList>

bool ParseSensorSetting(const QString& text, int maxValue, SimSensorSetting& setting,
                        QString& error) {
    const QStringList parts = text.split(QLatin1Char(':'));
    bool okAddress = false;
    bool okValue = false;
    if (parts.size() == 2) {
        setting.Address = parts[0].toInt(&okAddress);
        setting.Value = parts[1].toInt(&okValue);
    }
    // Both ok flags stay false unless exactly one colon split the text, so "5" and "5:1:2" fail;
    // "5:70000" with maxValue 65535 fails on range.
    if (!okAddress || !okValue || setting.Address < 1 || setting.Address > 247 ||
        setting.Value < 0 || setting.Value > maxValue) {
        error = QStringLiteral("'%1': expected ADDR:VALUE with ADDR 1..247, VALUE 0..%2")
                    .arg(text)
                    .arg(maxValue);
        return false;
    }
    return true;
}
