#pragma once

#include <QString>
#include <QtGlobal>

// Texts of register words as the value table shows them. Decimal separators come from
// the default QLocale.

// high:low as a signed 32-bit number.
QString PairDecimal(quint16 high, quint16 low);
// Exactly four upper-case hex digits.
QString Hex(quint16 word);
// word / 100 with two decimals, rounded half up to four significant digits from 100,00 on.
QString Hundredths(quint16 word);
// A gas word from 9999 on is a state of the instrument, not a reading.
bool IsGasMark(quint16 word);
// Hex for a mark, Hundredths below.
QString Gas(quint16 word);
QString WordDecimal(quint16 word);
// day/month/year from registers 9 and 10 (kind 5).
QString DateText(quint16 reg9, quint16 reg10);
// hours:minutes:seconds from registers 10 and 11 (kind 5).
QString TimeText(quint16 reg10, quint16 reg11);
