// What the operator types: a value for a register in hundredths and a slave address, in
// the C, Russian and English notations. A number built from known parts is checked
// against exact integer arithmetic; any other text must be taken or refused without harm,
// an address as a plain decimal 1..247, and a calibration value by the gas register's rule.
#include "CommandRegisters.h"
#include "EntryRules.h"
#include "FuzzBytes.h"
#include "SlaveAddress.h"
#include "ValueEntry.h"

#include <QLocale>

#include <optional>

namespace {

using i128 = __int128;

i128 Pow10(qint64 n) {
    i128 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// digits x 10^shift in hundredths, rounded half up; beyond 0..65535 refused. A sign in front
// of what rounds to 0 leaves 0.
TEntryValue Hundredths(bool negative, quint64 digits, qint64 shift) {
    constexpr TEntryValue kOutOfRange{TEntryStatus::OutOfRange, 0};
    if (digits == 0)
        return {TEntryStatus::Ok, 0};
    if (shift > 5)
        return kOutOfRange;
    i128 value = 0;
    if (shift >= 0) {
        value = i128(digits) * Pow10(shift);
    } else if (shift > -21) { // from 10^21 on, digits < 2^64 rounds to 0
        const i128 p = Pow10(-shift);
        value = digits / p + (2 * (digits % p) >= p ? 1 : 0);
    }
    if (value > 0xFFFF || (negative && value != 0))
        return kOutOfRange;
    return {TEntryStatus::Ok, quint16(value)};
}

// Digits text of the input's choosing, with its value held at `cap`.
QString DigitsText(TFuzzBytes& in, size_t count, qint64 cap, qint64& value) {
    QString text;
    value = 0;
    for (size_t i = 0; i < count; ++i) {
        const int d = in.Byte() % 10;
        text += QChar(u'0' + d);
        value = qMin<qint64>(value * 10 + d, cap);
    }
    return text;
}

// [blank] [sign] whole [point fraction] [e [sign] digits] [blank], from its parts.
void StructuredEntry(TFuzzBytes& in, const QLocale& locale) {
    const quint8 form = in.Byte();
    quint64 digits = 0;
    for (int i = in.Byte() % 9; i > 0; --i)
        digits = digits << 8 | in.Byte();
    QString all = QString(in.Byte() % 4, u'0') + QString::number(digits);
    const qsizetype decimals = in.Byte() % 24;
    if (all.size() < decimals)
        all.prepend(QString(decimals - all.size(), u'0'));
    QString text = all.left(all.size() - decimals);
    if (text.isEmpty() && !(form & 1)) // ",5" only sometimes, "0,5" otherwise
        text = QStringLiteral("0");
    if (decimals > 0 || form & 4) // "12," is a number too
        text += locale.decimalPoint() + all.right(decimals);
    const bool negative = form & 8;
    if (negative)
        text.prepend(form & 16 ? locale.negativeSign() : QStringLiteral("-"));
    else if (form & 16)
        text.prepend(u'+');
    qint64 exponent = 0;
    if (form & 32) {
        const bool negativeExponent = form & 64;
        qint64 magnitude = 0;
        text += QStringLiteral("eE")[in.Byte() % 2];
        text += negativeExponent ? u"-" : (in.Byte() % 2 ? u"+" : u"");
        text += DigitsText(in, 1 + in.Byte() % 24, 10000000, magnitude);
        exponent = negativeExponent ? -magnitude : magnitude;
    }
    if (form & 128)
        text = QStringLiteral(" %1\t").arg(text);
    const TEntryValue got = EntryToHundredths(text);
    const TEntryValue want = Hundredths(negative, digits, exponent - decimals + 2);
    FUZZ_CHECK(got.Status == want.Status && got.Hundredths == want.Hundredths);
}

// Anything typed: refused, or a value that reads back the same in hundredths.
void AnyEntry(TFuzzBytes& in, const QLocale& locale) {
    const auto [bytes, n] = in.Rest();
    const TEntryValue got = EntryToHundredths(
        TypedEntryText(QString::fromUtf8(reinterpret_cast<const char*>(bytes), qsizetype(n))));
    if (got.Status != TEntryStatus::Ok) {
        FUZZ_CHECK(got.Hundredths == 0);
        return;
    }
    const QString back = locale.toString(got.Hundredths / 100) + locale.decimalPoint() +
                         QStringLiteral("%1").arg(got.Hundredths % 100, 2, 10, QChar(u'0'));
    const TEntryValue again = EntryToHundredths(back);
    FUZZ_CHECK(again.Status == TEntryStatus::Ok && again.Hundredths == got.Hundredths);
}

// Blanks around, one plus sign, then nothing but decimal digits worth 1..247.
std::optional<quint8> PlainAddress(QStringView text) {
    while (!text.isEmpty() && text.front().isSpace())
        text = text.mid(1);
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    if (text.startsWith(u'+'))
        text = text.mid(1);
    if (text.isEmpty())
        return std::nullopt;
    int value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = qMin(value * 10 + (c.unicode() - u'0'), 1000);
    }
    if (value < 1 || value > 247)
        return std::nullopt;
    return quint8(value);
}

void Address(TFuzzBytes& in) {
    const auto [bytes, n] = in.Rest();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(bytes), qsizetype(n));
    FUZZ_CHECK(ParseSlaveAddress(text) == PlainAddress(text));
}

// A calibration value on the gas register, by its own arithmetic: at least 0,01, never the
// zero (0xBBBB) or reset (0xFFFF) code, and on kinds 0..3 within the range in register 4.
void CalibrationRule(TFuzzBytes& in) {
    const int kind = in.Byte() % 6;
    const quint16 value = in.Word();
    const quint16 range = in.Word();
    TRegImage image;
    const quint8 rangeBytes[] = {quint8(range >> 8), quint8(range)};
    image.StoreReply(4, rangeBytes, 2);
    const bool want =
        value >= 1 && value != 48059 && value != 65535 && (kind > 3 || value <= range);
    FUZZ_CHECK(IsEntryAccepted(kind, GasRegister(kind), value, image) == want);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QLocale kLocales[] = {QLocale::c(), QLocale(QLocale::Russian, QLocale::Russia),
                                       QLocale(QLocale::English, QLocale::UnitedStates)};
    TFuzzBytes in(data, size);
    const quint8 mode = in.Byte();
    const QLocale& locale = kLocales[mode / 4 % 3];
    QLocale::setDefault(locale);
    switch (mode % 4) {
    case 0:
        StructuredEntry(in, locale);
        break;
    case 1:
        AnyEntry(in, locale);
        break;
    case 2:
        Address(in);
        break;
    default:
        CalibrationRule(in);
    }
    return 0;
}
