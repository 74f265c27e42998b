/*
 * Checks that ValueTexts turns a register image into one optional display string per row, chosen
 * by instrument kind, with rows a kind leaves alone coming back empty. texts_data pairs a kind and
 * an image with the expected rows, texts flattens the result, printing empty rows as kKept, and
 * compares. initTestCase sets the Russian locale first, so every expected decimal uses a comma.
 * echoShownWithEarlierRead checks that a one-register reply changes only the rows that register
 * feeds.
 */
#include "ValueTexts.h"

#include <QLocale>
#include <QTest>

class TestValueTexts : public QObject {
    Q_OBJECT

private slots:
    // Every expected string below depends on this locale: 1234 hundredths shows as "12,34", not
    // "12.34".
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    void texts_data();
    void texts();
    void echoShownWithEarlierRead();
};

namespace {

// Marks a row the kind leaves alone.
const QString kKept = QStringLiteral("~");

// A distinct word in each register, so a row showing the wrong register is seen.
TRegImage Sample() {
    TRegImage image;
    image.StoreReply(1, QByteArray::fromHex("0401 04d2 09f6 1388 0002 0001 09c4 03e8 07d0 04b0 "
                                            "1234 0001 0069"));
    return image;
}

// The date and time of a kind 5 instrument: 15/3/19 9:5:7.
TRegImage Dated() {
    TRegImage image = Sample();
    image.StoreReply(9, QByteArray::fromHex("1303 0f09 0507"));
    return image;
}

} // namespace

void TestValueTexts::texts_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<TRegImage>("image");
    QTest::addColumn<QStringList>("texts");

    const QStringList mb{"65538", "12,34", "25,50", "0401",  "50,00", "10,00",
                         "20,00", "25,00", "12,00", "70196", "1,05"};
    // Kinds 0 to 2 show a growing prefix of the same rows, so each row is a slice of mb padded
    // with kKept.
    QTest::newRow("kind 0") << 0 << Sample() << mb.mid(0, 5) + QStringList(6, kKept);
    QTest::newRow("kind 1") << 1 << Sample() << mb.mid(0, 8) + QStringList(3, kKept);
    QTest::newRow("kind 2 leaves row 10") << 2 << Sample() << mb.mid(0, 10) + QStringList{kKept};
    QTest::newRow("kind 3") << 3 << Sample() << mb;
    // With no reply stored every word is 0: numbers show as 0 or 0,00 and the hex row as "0000".
    QTest::newRow("kind 3 zero image")
        << 3 << TRegImage() << QStringList{"0",    "0,00", "0,00", "0000", "0,00", "0,00",
                                           "0,00", "0,00", "0,00", "0",    "0,00"};
    QTest::newRow("kind 4") << 4 << Sample()
                            << QStringList{"80872449", "0,02", "50,00", "09F6", "25,00", "0,01"} +
                                   QStringList(5, kKept);
    QTest::newRow("kind 5") << 5 << Dated()
                            << QStringList{"80872449", "0,02",    "50,00", "09F6", "1000", "0,01",
                                           "25,00",    "15/3/19", "9:5:7", kKept,  kKept};
}

void TestValueTexts::texts() {
    QFETCH(int, kind);
    QFETCH(TRegImage, image);
    QFETCH(QStringList, texts);

    QStringList actual;
    // An empty optional becomes kKept, so the compared lists also check which rows a kind leaves
    // alone.
    for (const std::optional<QString>& text : ValueTexts(kind, image))
        actual << text.value_or(kKept);
    QCOMPARE(actual, texts);
}

// A write echo carries one register; the other rows keep the words of the last read.
void TestValueTexts::echoShownWithEarlierRead() {
    TRegImage image = Sample();
    // This overwrites only register 8. Row 5 now shows 0x04d2 as "12,34", while row 6 still shows
    // register 9 from Sample.
    image.StoreReply(8, QByteArray::fromHex("04d2"));
    const TValueTexts texts = ValueTexts(1, image);
    QCOMPARE(texts[5], QStringLiteral("12,34"));
    QCOMPARE(texts[6], QStringLiteral("20,00"));
}

QTEST_APPLESS_MAIN(TestValueTexts)
#include "tst_valuetexts.moc"
