/*
 * Parses a typed decimal into sign, digit string and power-of-ten exponent, then turns that into
 * hundredths within 0..65535, rounding half up and never using floating point. TCursor walks the
 * trimmed text, and ToHundredths shifts the digits by the exponent plus two.
 */
#include "ValueEntry.h"

#include <QLocale>

#include <optional>

namespace {

// If the significant digits plus a non-negative shift exceed this count, the number is refused
// before any multiplication.
constexpr int kMaxHundredthsDigits = 5; // 65535
constexpr qint64 kExponentCap = 1000000;

// A decimal number as typed: Digits x 10^Exponent, leading zeros included.
struct TDecimal {
    bool Negative;
    QString Digits;
    qint64 Exponent;
};

class TCursor {
public:
    explicit TCursor(QStringView text) : FText(text) {}

    bool AtEnd() const { return FPos == FText.size(); }

    bool Take(QStringView token) {
        // An empty token never matches; otherwise a locale with an empty sign string would match
        // at every position.
        if (token.isEmpty() || !FText.mid(FPos).startsWith(token))
            return false;
        FPos += token.size();
        return true;
    }

    QStringView TakeDigits() {
        const qsizetype start = FPos;
        while (FPos < FText.size() && FText[FPos] >= u'0' && FText[FPos] <= u'9')
            ++FPos;
        return FText.mid(start, FPos - start);
    }

    // True for a minus sign; a plus sign or none gives false.
    bool TakeSign(const QLocale& locale) {
        if (Take(u"-") || Take(locale.negativeSign()))
            return true;
        if (!Take(u"+"))
            Take(locale.positiveSign());
        return false;
    }

private:
    QStringView FText;
    qsizetype FPos = 0;
};

// Exponents beyond the cap give the same result, so larger ones are held at it.
std::optional<qint64> TakeExponent(TCursor& cursor, const QLocale& locale) {
    if (!cursor.Take(u"e") && !cursor.Take(u"E"))
        return 0;
    const bool negative = cursor.TakeSign(locale);
    const QStringView digits = cursor.TakeDigits();
    if (digits.isEmpty())
        return std::nullopt;
    qint64 exponent = 0;
    for (QChar c : digits)
        exponent = qMin(exponent * 10 + (c.unicode() - u'0'), kExponentCap);
    return negative ? -exponent : exponent;
}

// [sign] digits [separator digits] [e [sign] digits], at least one digit before the exponent.
std::optional<TDecimal> ParseDecimal(const QString& text) {
    const QLocale locale;
    const QString trimmed = text.trimmed();
    TCursor cursor(trimmed);
    const bool negative = cursor.TakeSign(locale);
    const QStringView whole = cursor.TakeDigits();
    QStringView fraction;
    if (cursor.Take(locale.decimalPoint()))
        fraction = cursor.TakeDigits();
    // ".5" and "5." both pass; "." alone or "e3" does not.
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    const std::optional<qint64> exponent = TakeExponent(cursor, locale);
    if (!exponent || !cursor.AtEnd())
        return std::nullopt;
    // The fraction digits join the whole part and lower the exponent: "12.34", with '.' as
    // separator, gives digits 1234 and exponent -2.
    return TDecimal{negative, whole.toString() + fraction.toString(), *exponent - fraction.size()};
}

qint64 Pow10(qint64 n) {
    qint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

TEntryValue ToHundredths(const TDecimal& d) {
    constexpr TEntryValue kOutOfRange{TEntryStatus::OutOfRange, 0};
    QStringView digits = d.Digits;
    // Leading zeros are stripped so that they count toward neither the digit limit nor the
    // rounding position.
    while (!digits.isEmpty() && digits.front() == u'0')
        digits = digits.mid(1);
    if (digits.isEmpty())
        return {TEntryStatus::Ok, 0};
    const qint64 shift = d.Exponent + 2; // hundredths = digits x 10^shift
    qint64 n = 0;
    if (shift >= 0) {
        // For example, 655.35 gives digits 65535, exponent -2 and shift 0, so n = 65535; 1e3 gives
        // shift 5, and 1 + 5 > 5 is out of range.
        if (digits.size() + shift > kMaxHundredthsDigits)
            return kOutOfRange;
        n = digits.toLongLong() * Pow10(shift);
    } else if (-shift <= digits.size()) {
        const qsizetype keep = digits.size() + shift;
        if (keep > kMaxHundredthsDigits)
            return kOutOfRange;
        n = digits.left(keep).toLongLong() + (digits[keep] >= u'5' ? 1 : 0);
    }
    // A sign in front of what rounds to nothing leaves 0.
    if (n > 0xFFFF || (d.Negative && n != 0))
        return kOutOfRange;
    return {TEntryStatus::Ok, quint16(n)};
}

} // namespace

TEntryValue EntryToHundredths(const QString& text) {
    const std::optional<TDecimal> decimal = ParseDecimal(text);
    if (!decimal)
        return {TEntryStatus::NotANumber, 0};
    return ToHundredths(*decimal);
}

QString TypedEntryText(const QString& typed) {
    return typed == u"." ? QLocale().decimalPoint() : typed;
}
