// The value table for every kind, from a register image that replies of any offset and
// length have filled. Each row a kind shows must read back as the word(s) behind it.
#include "FuzzBytes.h"
#include "ValueTexts.h"

#include <QLocale>
#include <QRegularExpression>

#include <array>
#include <vector>

namespace {

// How a row shows its registers: the format and the register numbers it reads.
enum TFormat { None, Pair, Gas, Hund, Hex, Dec, Date, Time };
// A and B index the 14-word mirror in CheckRow; B is read only by Pair, Date and Time, and zero
// elsewhere, so it then reads register 0 harmlessly.
struct TRow {
    TFormat Format;
    int A;
    int B = 0;
};
using TLayout = std::array<TRow, kRowCount>;

TLayout MBLayout(int kind) {
    TLayout rows{{{Pair, 6, 5},
                  {Gas, 2},
                  {Hund, 3},
                  {Hex, 1},
                  {Hund, 4},
                  {Hund, 8},
                  {Hund, 9},
                  {Hund, 7},
                  {Hund, 10},
                  {Pair, 12, 11},
                  {Hund, 13}}};
    // Kinds 0, 1 and 2 show only the first 5, 8 and 10 rows; rows past that become None, so
    // CheckRow skips them and the main loop requires them to be empty.
    const int shown = kind == 0 ? 5 : kind == 1 ? 8 : kind == 2 ? 10 : 11;
    for (int row = shown; row < kRowCount; ++row)
        rows[row] = {None, 0, 0};
    return rows;
}

TLayout Layout(int kind) {
    if (kind <= 3)
        return MBLayout(kind);
    // Rows past those listed are value-initialised to {None, 0, 0}, since None is the enum's zero.
    if (kind == 4)
        return {{{Pair, 2, 1}, {Gas, 5}, {Hund, 4}, {Hex, 3}, {Hund, 7}, {Hund, 6}}};
    return {{{Pair, 2, 1},
             {Gas, 5},
             {Hund, 4},
             {Hex, 3},
             {Dec, 8},
             {Hund, 6},
             {Hund, 7},
             {Date, 9, 10},
             {Time, 10, 11}}};
}

// The hundredths a "12,34" text shows; -1 when it is not one.
int ShownHundredths(const QString& text) {
    // The split uses the default locale that the fuzz entry point sets, so "12,34" parses under
    // the Russian locale and "12.34" under C.
    const QStringList parts = text.split(QLocale().decimalPoint());
    if (parts.size() != 2 || parts[1].size() != 2)
        return -1;
    const int whole = parts[0].toInt();
    const int cents = parts[1].toInt();
    // Comparing with QString::number refuses leading zeros, a plus sign and "-0". For example,
    // "012,34" and "-0,05" both give -1.
    const bool digits =
        parts[0] == QString::number(whole) && parts[1][0].isDigit() && parts[1][1].isDigit();
    return digits ? whole * 100 + cents : -1;
}

void CheckHundredths(const QString& text, quint16 word) {
    const int shown = ShownHundredths(text);
    if (word < 10000) {
        FUZZ_CHECK(shown == word);
        return;
    }
    // Four significant digits, half up: the shown value is the nearest multiple of ten.
    FUZZ_CHECK(shown % 10 == 0 && shown - 5 <= word && word < shown + 5);
}

void CheckHex(const QString& text, quint16 word) {
    // Only four upper-case hex digits match, so "ffff" or "FFF" fail even when they parse to the
    // word.
    static const QRegularExpression form(QStringLiteral("^[0-9A-F]{4}$"));
    FUZZ_CHECK(form.match(text).hasMatch() && text.toUShort(nullptr, 16) == word);
}

QString Three(int a, int b, int c, char sep) {
    return QStringLiteral("%1%2%3%2%4")
        .arg(QString::number(a), QChar(sep), QString::number(b), QString::number(c));
}

void CheckRow(const TRow& row, const QString& text, const std::array<quint16, 14>& r) {
    const quint16 a = r[row.A];
    const quint16 b = r[row.B];
    switch (row.Format) {
    case Pair:
        // A is the high word and B the low. The 32 bits are read as signed, so A = 0xFFFF and B =
        // 0xFFFE must show "-2".
        FUZZ_CHECK(text == QString::number(qint32(quint32(a) << 16 | b)));
        return;
    case Gas:
        // From 9999 up, the gas word is shown as its hex code, not as hundredths.
        return a >= 9999 ? CheckHex(text, a) : CheckHundredths(text, a);
    case Hund:
        return CheckHundredths(text, a);
    case Hex:
        return CheckHex(text, a);
    case Dec:
        FUZZ_CHECK(text == QString::number(a));
        return;
    case Date:
        FUZZ_CHECK(text == Three(b >> 8, a & 0x0F, a >> 8, '/'));
        return;
    case Time:
        FUZZ_CHECK(text == Three(a & 0x1F, b >> 8, b & 0x3F, ':'));
        return;
    case None:
        return;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QLocale kLocales[] = {QLocale(QLocale::Russian, QLocale::Russia), QLocale::c()};
    TFuzzBytes in(data, size);
    QLocale::setDefault(kLocales[in.Byte() % 2]);
    TRegImage image;
    std::array<quint16, 14> words{};
    while (!in.AtEnd()) {
        // Offsets reach 19 and lengths reach 39 bytes, so replies can start past, or run past, the
        // 14 mirrored registers.
        const quint16 offset = in.Byte() % 20;
        const auto [bytes, n] = in.Take(in.Byte() % 40);
        image.StoreReply(offset, bytes, qsizetype(n));
        // Each byte pair becomes one big-endian word, and an odd last byte is dropped. Later
        // replies overwrite earlier ones, which the image must match.
        for (size_t i = 0; i + 1 < n && offset + i / 2 < words.size(); i += 2)
            words[offset + i / 2] = quint16(bytes[i] << 8 | bytes[i + 1]);
    }
    // Reads below 0 or from 14 up must give 0.
    for (int reg = -2; reg < 16; ++reg)
        FUZZ_CHECK(image[reg] == (reg >= 0 && reg < 14 ? words[reg] : 0));
    for (int kind = 0; kind < kDevKindCount; ++kind) {
        const TValueTexts texts = ValueTexts(kind, image);
        const TLayout layout = Layout(kind);
        for (int row = 0; row < kRowCount; ++row) {
            FUZZ_CHECK(texts[row].has_value() == (layout[row].Format != None));
            if (texts[row])
                CheckRow(layout[row], *texts[row], words);
        }
    }
    return 0;
}
