/*
 * Tests how register words are turned into text: hundredths, gas readings, hex words, signed
 * pairs, plain words, dates and times. Each row runs under a Russian and an English default
 * locale. Convert maps the Conversion enum to one formatter, so a single data table drives all of
 * them, with a and b as the one or two words read.
 */
#include "ValueFormat.h"

#include <QLocale>
#include <QTest>

// Texts are written with a comma; each case also runs under a point locale.
class TestValueFormat : public QObject {
    Q_OBJECT

public:
    enum Conversion { Pair, HexWord, Hundred, GasWord, Decimal, Date, Time };
    // Q_ENUM registers Conversion with the meta-object system, so it can serve as a QTest column.
    Q_ENUM(Conversion)

private slots:
    void conversions_data();
    void conversions();
    void cleanup() { QLocale::setDefault(QLocale::c()); }

private:
    // For one-word conversions b is ignored.
    static QString Convert(Conversion conversion, quint16 a, quint16 b);
};

QString TestValueFormat::Convert(Conversion conversion, quint16 a, quint16 b) {
    switch (conversion) {
    case Pair:
        return PairDecimal(a, b);
    case HexWord:
        return Hex(a);
    case Hundred:
        return Hundredths(a);
    case GasWord:
        return Gas(a);
    case Decimal:
        return WordDecimal(a);
    case Date:
        return DateText(a, b);
    case Time:
        return TimeText(a, b);
    }
    return {};
}

void TestValueFormat::conversions_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<Conversion>("conversion");
    QTest::addColumn<quint16>("a");
    QTest::addColumn<quint16>("b");
    QTest::addColumn<QString>("text");

    const auto row = [](const char* name, Conversion c, quint16 a, quint16 b, QString text) {
        const QLocale ru(QLocale::Russian, QLocale::Russia);
        const QLocale en(QLocale::English, QLocale::UnitedStates);
        QTest::addRow("%s ru", name) << ru << c << a << b << text;
        // replace changes the copy passed in only after the ru row has taken the comma text.
        QTest::addRow("%s en", name) << en << c << a << b << text.replace(',', '.');
    };
    row("hundredths 0", Hundred, 0, 0, "0,00");
    row("hundredths 5", Hundred, 5, 0, "0,05");
    row("hundredths 1234", Hundred, 1234, 0, "12,34");
    row("hundredths 9999", Hundred, 9999, 0, "99,99");
    row("hundredths 10000", Hundred, 10000, 0, "100,00");
    // Above 9999 only one decimal is kept and a half rounds up: 10005 shows 100,10, 12344 shows
    // 123,40, 12345 shows 123,50 and 19995 shows 200,00.
    row("hundredths 10005", Hundred, 10005, 0, "100,10");
    row("hundredths 12344", Hundred, 12344, 0, "123,40");
    row("hundredths 12345", Hundred, 12345, 0, "123,50");
    row("hundredths 19995", Hundred, 19995, 0, "200,00");
    // The word is read unsigned, so 65036 gives 650,40, not a negative value.
    row("hundredths 65036 never negative", Hundred, 65036, 0, "650,40");
    row("hundredths 65535", Hundred, 65535, 0, "655,40");
    row("gas 0", GasWord, 0, 0, "0,00");
    row("gas 9998", GasWord, 9998, 0, "99,98");
    // The marks 9999 and 65535 are shown in hex.
    row("gas 9999 mark", GasWord, 9999, 0, "270F");
    row("gas 65535 mark", GasWord, 65535, 0, "FFFF");
    row("hex status", HexWord, 0x0400, 0, "0400");
    row("hex upper case", HexWord, 0x1A2F, 0, "1A2F");
    row("hex zero", HexWord, 0, 0, "0000");
    row("pair 1:2", Pair, 1, 2, "65538");
    row("pair zero", Pair, 0, 0, "0");
    // The first word is the high half and the second the low half of a signed 32-bit value: 1 and
    // 2 give 65538, all ones gives -1.
    row("pair all ones", Pair, 0xFFFF, 0xFFFF, "-1");
    row("pair lowest", Pair, 0x8000, 0, "-2147483648");
    row("pair highest", Pair, 0x7FFF, 0xFFFF, "2147483647");
    row("word decimal", Decimal, 65535, 0, "65535");
    row("word decimal zero", Decimal, 0, 0, "0");
    // 0x1303 and 0x0F09 give day 15, month 3 and year 19; in 0x13F3 the upper bits of the month
    // byte are ignored.
    row("date", Date, 0x1303, 0x0F09, "15/3/19");
    row("date unused bits", Date, 0x13F3, 0x0F09, "15/3/19");
    // Hours come from the low byte of a, minutes and seconds from the high and low bytes of b; in
    // the second row the higher bits of those bytes are ignored.
    row("time", Time, 0x0F09, 0x0507, "9:5:7");
    row("time unused bits", Time, 0x0FE9, 0x05C7, "9:5:7");
}

void TestValueFormat::conversions() {
    QFETCH(QLocale, locale);
    QFETCH(Conversion, conversion);
    QFETCH(quint16, a);
    QFETCH(quint16, b);
    QFETCH(QString, text);

    QLocale::setDefault(locale);
    // The default locale decides the decimal point, so it is set before converting; cleanup
    // restores C.
    QCOMPARE(Convert(conversion, a, b), text);
}

QTEST_APPLESS_MAIN(TestValueFormat)
#include "tst_valueformat.moc"
