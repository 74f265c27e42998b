/*
 * Formats a time as hh:mm:ss when its date is today, otherwise with dd.MM.yyyy in front.
 */
#include "ClockText.h"

QString ClockText(const QDateTime& When) {
    const QString Format = When.date() == QDate::currentDate()
                               ? QStringLiteral("hh:mm:ss")
                               : QStringLiteral("dd.MM.yyyy hh:mm:ss");
    return When.toString(Format);
}
