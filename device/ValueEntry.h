#pragma once

#include <QString>
#include <QtGlobal>

// Converting the value typed in the entry dialog to the register's hundredths.

enum class TEntryStatus {
    Ok,
    NotANumber, // not a complete decimal number in the default locale's notation
    OutOfRange, // a number, but its hundredths do not fit 0..65535
};

struct TEntryValue {
    TEntryStatus Status;
    quint16 Hundredths; // valid when Status is Ok, 0 otherwise
};

// Rounds the typed decimal to the nearest hundredth (half up) digit by digit, so what the
// operator typed is what gets written. An optional exponent ("1,5e2") is accepted.
TEntryValue EntryToHundredths(const QString& text);

// A typed full stop becomes the locale's decimal separator; other text passes unchanged.
QString TypedEntryText(const QString& typed);
