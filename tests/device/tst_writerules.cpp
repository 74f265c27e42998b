#include "WriteRules.h"

#include <QTest>

class TestWriteRules : public QObject {
    Q_OBJECT

private slots:
    void rules_data();
    void rules();
};

namespace {

TRegImage Words(quint16 offset, const char* hex) {
    TRegImage image;
    image.StoreReply(offset, QByteArray::fromHex(hex));
    return image;
}

// Kinds 0..3: range 50,00 (register 4), threshold 1 10,00 (8), threshold 2 20,00 (9).
TRegImage MB() {
    return Words(4, "1388 0000 0000 0000 03e8 07d0");
}
// Kind 5: threshold 1 10,00 (6), threshold 2 20,00 (7).
TRegImage X22() {
    return Words(6, "03e8 07d0");
}

} // namespace

void TestWriteRules::rules_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<TRegImage>("image");
    QTest::addColumn<int>("reg");
    QTest::addColumn<qint32>("value");
    QTest::addColumn<bool>("accepted");

    const TRegImage zero;
    const auto row = [](const char* name, int kind, const TRegImage& image, int reg, qint32 value,
                        bool accepted) {
        QTest::newRow(name) << kind << image << reg << value << accepted;
    };
    // Before the first reply every word is 0.
    row("zero: threshold 1 takes 0", 0, zero, 8, 0, true);
    row("zero: threshold 1 refuses 1", 0, zero, 8, 1, false);
    row("zero: threshold 2 takes 0", 1, zero, 9, 0, true);
    row("zero: threshold 2 refuses 1", 1, zero, 9, 1, false);
    row("zero: calibration gas refuses 0", 2, zero, 7, 0, false);
    row("zero: calibration gas refuses 1", 2, zero, 7, 1, false);
    row("zero: current takes 1", 3, zero, 10, 1, true);
    row("zero: current takes 5000", 3, zero, 10, 5000, true);
    row("zero: current refuses 0", 3, zero, 10, 0, false);
    row("zero: current refuses 5001", 3, zero, 10, 5001, false);

    row("threshold 1 takes 0", 3, MB(), 8, 0, true);
    row("threshold 1 takes threshold 2", 3, MB(), 8, 2000, true);
    row("threshold 1 refuses above threshold 2", 3, MB(), 8, 2001, false);
    row("threshold 2 refuses below threshold 1", 3, MB(), 9, 999, false);
    row("threshold 2 takes threshold 1", 3, MB(), 9, 1000, true);
    row("threshold 2 takes the range", 3, MB(), 9, 5000, true);
    row("threshold 2 refuses above the range", 3, MB(), 9, 5001, false);
    row("calibration gas refuses 0", 3, MB(), 7, 0, false);
    row("calibration gas takes 1", 3, MB(), 7, 1, true);
    row("calibration gas takes the range", 3, MB(), 7, 5000, true);
    row("calibration gas refuses above the range", 3, MB(), 7, 5001, false);
    row("status word takes anything", 3, MB(), 1, 0xFFFF, true);
    row("gas register takes anything", 0, zero, 2, 0xBBBB, true);
    row("register 6 free on kinds 0..3", 3, zero, 6, 0xFFFF, true);
    row("command register takes anything", 3, zero, 99, 0xFFFF, true);

    // Only the low 16 bits count.
    row("65536 + 5 checked as 5", 3, MB(), 10, 65536 + 5, true);
    row("65536 checked as 0", 3, MB(), 10, 65536, false);
    row("-1 checked as 65535", 3, MB(), 9, -1, false);
    row("low bits of a huge value", 3, MB(), 8, 0x7FFF0000 + 2000, true);

    row("kind 4 threshold 1 unchecked", 4, zero, 6, 0xFFFF, true);
    row("kind 4 register 7 unchecked", 4, zero, 7, 0, true);
    row("kind 4 register 10 unchecked", 4, zero, 10, 0, true);

    row("kind 5 zero: threshold 1 takes 0", 5, zero, 6, 0, true);
    row("kind 5 zero: threshold 1 refuses 1", 5, zero, 6, 1, false);
    row("kind 5 zero: threshold 2 takes anything", 5, zero, 7, 0xFFFF, true);
    row("kind 5 threshold 1 takes threshold 2", 5, X22(), 6, 2000, true);
    row("kind 5 threshold 1 refuses above threshold 2", 5, X22(), 6, 2001, false);
    row("kind 5 threshold 2 refuses below threshold 1", 5, X22(), 7, 999, false);
    row("kind 5 threshold 2 takes threshold 1", 5, X22(), 7, 1000, true);
    row("kind 5 has no current rule", 5, zero, 10, 0, true);
    row("kind 5 has no calibration gas rule", 5, zero, 5, 0, true);
}

void TestWriteRules::rules() {
    QFETCH(int, kind);
    QFETCH(TRegImage, image);
    QFETCH(int, reg);
    QFETCH(qint32, value);
    QFETCH(bool, accepted);

    QCOMPARE(IsWriteAccepted(kind, quint8(reg), value, image), accepted);
}

QTEST_APPLESS_MAIN(TestWriteRules)
#include "tst_writerules.moc"
