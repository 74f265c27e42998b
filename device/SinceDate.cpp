/*
 * Tries a plain ISO day first, then an ISO date and time.
 */
#include "SinceDate.h"

QDateTime SinceDate(const QString& Text) {
    const QDate Day = QDate::fromString(Text, Qt::ISODate);
    if (Day.isValid())
        return Day.startOfDay();
    return QDateTime::fromString(Text, Qt::ISODate);
}
