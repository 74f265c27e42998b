/*
 * Turns 16-bit register words into the value table's texts: signed 32-bit pairs, four-digit hex,
 * hundredths with the default locale's decimal point, gas words that fall back to hex for
 * instrument marks, and dates and times packed into bytes and bit fields of registers 9 to 11.
 */
#include "ValueFormat.h"

#include <QLocale>

namespace {

constexpr quint16 kGasMarkFrom = 9999;

QString Joined(int a, int b, int c, QChar sep) {
    return QString::number(a) + sep + QString::number(b) + sep + QString::number(c);
}

int HighByte(quint16 word) {
    return word >> 8;
}

} // namespace

QString PairDecimal(quint16 high, quint16 low) {
    // The cast makes a high word from 0x8000 on negative: high 0xFFFF with low 0xFFFE gives -2.
    return QString::number(qint32(quint32(high) << 16 | low));
}

QString Hex(quint16 word) {
    return QStringLiteral("%1").arg(word, 4, 16, QLatin1Char('0')).toUpper();
}

// Integer form of fixed-point formatting with 4 significant digits and 2 decimals: from
// 100,00 on the third significant decimal is rounded half up and the last decimal is 0.
QString Hundredths(quint16 word) {
    int whole = word / 100;
    int decimals = word % 100;
    if (word >= 10000) {
        // Example: 12345 gives tenths 1235, so whole 123 and decimals 50, shown as 123,50 where
        // the locale's decimal point is a comma.
        const int tenths = (word + 5) / 10;
        whole = tenths / 10;
        decimals = tenths % 10 * 10;
    }
    return QString::number(whole) + QLocale().decimalPoint() +
           QStringLiteral("%1").arg(decimals, 2, 10, QLatin1Char('0'));
}

bool IsGasMark(quint16 word) {
    return word >= kGasMarkFrom;
}

QString Gas(quint16 word) {
    return IsGasMark(word) ? Hex(word) : Hundredths(word);
}

QString WordDecimal(quint16 word) {
    return QString::number(word);
}

QString DateText(quint16 reg9, quint16 reg10) {
    return Joined(HighByte(reg10), reg9 & 0x0F, HighByte(reg9), u'/');
}

QString TimeText(quint16 reg10, quint16 reg11) {
    return Joined(reg10 & 0x1F, HighByte(reg11), reg11 & 0x3F, u':');
}
