/*
 * Tests ParseSlaveAddress on typed text: a plain decimal from 1 to 247 gives an address, allowing
 * surrounding whitespace, leading zeros and one plus sign, and anything else gives an empty
 * optional.
 */
#include "SlaveAddress.h"

#include <QTest>

class TestSlaveAddress : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
};

void TestSlaveAddress::parse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("address"); // 0: refused

    QTest::newRow("lowest") << "1" << 1;
    QTest::newRow("highest") << "247" << 247;
    QTest::newRow("found device") << "17" << 17;
    QTest::newRow("blanks around") << " 12 " << 12;
    QTest::newRow("plus sign") << "+7" << 7;
    QTest::newRow("leading zeros") << "007" << 7;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("248") << "248" << 0;
    QTest::newRow("300") << "300" << 0;
    // 261 is refused outright instead of being cut to 8 bits, where it would become 5.
    QTest::newRow("256 + 5 not cut to 5") << "261" << 0;
    QTest::newRow("negative") << "-5" << 0;
    QTest::newRow("letters") << "abc" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("blank") << "  " << 0;
    QTest::newRow("trailing letter") << "12a" << 0;
    QTest::newRow("decimal") << "1.0" << 0;
    QTest::newRow("hex prefix") << "0x10" << 0;
    // With an explicit length of 3 the NUL stays inside the string, so the text after it is still
    // seen.
    QTest::newRow("null character after the number") << QString::fromUtf8("1\0x", 3) << 0;
    // A number too large even for 64 bits is refused, not wrapped.
    QTest::newRow("beyond 64 bits") << "99999999999999999999" << 0;
    // Tab, CR and LF count as surrounding blanks; a blank inside the number is refused.
    QTest::newRow("tab and line end around") << "\t5\r\n" << 5;
    QTest::newRow("word after a blank") << "2 x" << 0;
    QTest::newRow("blank inside") << "2 4" << 0;
    QTest::newRow("NUL after") << QString::fromUtf16(u"2\0", 2) << 0;
    QTest::newRow("NUL before") << QString::fromUtf16(u"\0"
                                                      "2",
                                                      2)
                                << 0;
    QTest::newRow("two signs") << "++2" << 0;
    QTest::newRow("sign alone") << "+" << 0;
    QTest::newRow("sign after a blank") << "+ 2" << 0;
    // Only ASCII digits count; digits of other scripts are refused.
    QTest::newRow("other digits") << QStringLiteral("\u0662") << 0; // Arabic-Indic 2
    QTest::newRow("full-width digit") << QStringLiteral("\uFF12") << 0;
    QTest::newRow("many leading zeros") << QString(40, u'0') + "12" << 12;
}

void TestSlaveAddress::parse() {
    QFETCH(QString, text);
    QFETCH(int, address);

    const std::optional<quint8> parsed = ParseSlaveAddress(text);
    // A refused text yields an empty optional, read here as 0, which no valid address takes.
    QCOMPARE(parsed.value_or(0), address);
}

QTEST_APPLESS_MAIN(TestSlaveAddress)
#include "tst_slaveaddress.moc"
