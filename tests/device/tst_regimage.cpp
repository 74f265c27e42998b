/*
 * Tests TRegImage, a fixed block of TRegImage::kSize register words filled from reply bytes.
 * StoreReply takes a starting register and big-endian bytes, writes whole words only and drops any
 * word that falls outside the block. SetOwner ties the words to an address and a kind, and a
 * different owner clears them; the tests read the block back word by word through operator[].
 */
#include "RegImage.h"

#include <QTest>

// StoreReply into an image whose words are all 0xEEEE, so untouched registers show.
class TestRegImage : public QObject {
    Q_OBJECT

private slots:
    void startsZero();
    void storeReply_data();
    void storeReply();
    void owner();
};

namespace {

using Words = QList<quint16>;

constexpr quint16 kOld = 0xEEEE;

TRegImage Filled() {
    TRegImage image;
    // One reply of 2 × kSize bytes from register 0 sets every word to 0xEEEE.
    image.StoreReply(0, QByteArray(2 * TRegImage::kSize, char(0xEE)));
    return image;
}

Words Contents(const TRegImage& image) {
    Words words;
    for (int reg = 0; reg < TRegImage::kSize; ++reg)
        words << image[reg];
    return words;
}

// Image words with the given registers overwritten.
Words Expected(std::initializer_list<std::pair<int, quint16>> changed) {
    Words words(TRegImage::kSize, kOld);
    for (const auto& [reg, word] : changed)
        words[reg] = word;
    return words;
}

} // namespace

void TestRegImage::startsZero() {
    const TRegImage image;
    QCOMPARE(Contents(image), Words(TRegImage::kSize, 0));
    // Indices before or past the block read as 0 rather than failing.
    QCOMPARE(image[-1], quint16(0));
    QCOMPARE(image[99], quint16(0));
}

void TestRegImage::storeReply_data() {
    QTest::addColumn<quint16>("offset");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<Words>("words");

    // Nine words from register 1 fill registers 1..9; register 0 and 10..13 keep 0xEEEE.
    QTest::newRow("read of registers 1..9 leaves 10..13")
        << quint16(1) << QByteArray::fromHex("0401 04d2 09f6 1388 0002 0001 09c4 03e8 07d0")
        << Expected({{1, 0x0401},
                     {2, 1234},
                     {3, 2550},
                     {4, 5000},
                     {5, 2},
                     {6, 1},
                     {7, 2500},
                     {8, 1000},
                     {9, 2000}});
    QTest::newRow("high byte first")
        << quint16(0) << QByteArray::fromHex("ff00") << Expected({{0, 0xFF00}});
    QTest::newRow("write echo") << quint16(8) << QByteArray::fromHex("04d2")
                                << Expected({{8, 1234}});
    QTest::newRow("odd trailing byte ignored")
        << quint16(3) << QByteArray::fromHex("000102") << Expected({{3, 0x0001}});
    QTest::newRow("single byte stores nothing")
        << quint16(3) << QByteArray::fromHex("01") << Expected({});
    QTest::newRow("empty") << quint16(3) << QByteArray() << Expected({});
    // From register 12 only two of the four words fit; the others are dropped rather than wrapped
    // to register 0.
    QTest::newRow("words above 13 dropped")
        << quint16(12) << QByteArray::fromHex("1111 2222 3333 4444")
        << Expected({{12, 0x1111}, {13, 0x2222}});
    QTest::newRow("command register 99 echo dropped")
        << quint16(99) << QByteArray::fromHex("aaaa") << Expected({});
    // From offset 0xFFFF the second word's register would pass 16 bits; neither word is stored,
    // register 0 included.
    QTest::newRow("highest offset dropped")
        << quint16(0xFFFF) << QByteArray::fromHex("aaaabbbb") << Expected({});
}

void TestRegImage::storeReply() {
    QFETCH(quint16, offset);
    QFETCH(QByteArray, data);
    QFETCH(Words, words);

    TRegImage image = Filled();
    image.StoreReply(offset, data);
    QCOMPARE(Contents(image), words);
}

// The words belong to one instrument: its next reply adds to them, another's starts afresh.
void TestRegImage::owner() {
    TRegImage image;
    // A fresh image belongs to no one, not even address 0 with kind -1.
    QVERIFY(!image.BelongsTo(0, -1));
    QVERIFY(!image.BelongsTo(1, 3));

    image.SetOwner(1, 3);
    image.StoreReply(1, QByteArray::fromHex("0401 04d2"));
    // Setting the same owner again keeps the words, so the echo at register 8 adds to registers 1
    // and 2.
    image.SetOwner(1, 3);
    image.StoreReply(8, QByteArray::fromHex("03e8"));
    QVERIFY(image.BelongsTo(1, 3));
    QCOMPARE(Contents(image), Words({0, 0x0401, 1234, 0, 0, 0, 0, 0, 1000, 0, 0, 0, 0, 0}));

    // A new address (2, 3) or a new kind (1, 5) each counts as a new owner: the words go back to
    // zero and the old owner no longer matches. The store at the end of each pass makes the next
    // pass start from a non-zero word.
    for (const auto& [address, kind] : {std::pair{2, 3}, std::pair{1, 5}}) {
        QVERIFY(!image.BelongsTo(quint8(address), kind));
        image.SetOwner(quint8(address), kind);
        QVERIFY(image.BelongsTo(quint8(address), kind));
        QVERIFY(!image.BelongsTo(1, 3));
        QCOMPARE(Contents(image), Words(TRegImage::kSize, 0));
        image.StoreReply(1, QByteArray::fromHex("0401"));
    }
}

QTEST_APPLESS_MAIN(TestRegImage)
#include "tst_regimage.moc"
