/*
 * Checks the two value checks, IsWriteAccepted and IsEntryAccepted, which take a kind, a register,
 * a value and the current register image. Both tables share one set of columns, so Check runs
 * either rule on every row. Rows probe each bound at and just past its edge, with the limits taken
 * from the image (range, thresholds), the constant current limits, the kinds without rules and the
 * masking of values to their low 16 bits. The entry rules add a check on the gas register: a
 * calibration value up to the range that is never one of the two command codes.
 */
#include "EntryRules.h"
#include "WriteRules.h"

#include <QTest>

class TestWriteRules : public QObject {
    Q_OBJECT

private slots:
    void rules_data();
    void rules();
    void entryRules_data();
    void entryRules();
};

namespace {

// Only the words of this one reply are set: every other register of the image stays 0.
TRegImage Words(quint16 offset, const char* hex) {
    TRegImage image;
    image.StoreReply(offset, QByteArray::fromHex(hex));
    return image;
}

// Kinds 0..3: range 50,00 (register 4), threshold 1 10,00 (8), threshold 2 20,00 (9).
TRegImage MB() {
    // Register 4 is 0x1388 = 5000 (50,00), register 8 is 0x03e8 = 1000 and register 9 is 0x07d0 =
    // 2000. Registers 5 to 7 are 0.
    return Words(4, "1388 0000 0000 0000 03e8 07d0");
}
// Kind 5: threshold 1 10,00 (6), threshold 2 20,00 (7).
TRegImage X22() {
    return Words(6, "03e8 07d0");
}
// Kinds 0..3 with the widest range a word holds: the command codes lie within it.
TRegImage WideRange() {
    // With the range at 0xFFFF no code lies above it, so a refused code can only come from the
    // code check.
    return Words(4, "ffff");
}

// Both data functions declare the same columns in the same order, because Check fetches them by
// name.
void AddColumns() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<TRegImage>("image");
    QTest::addColumn<int>("reg");
    QTest::addColumn<qint32>("value");
    QTest::addColumn<bool>("accepted");
}

// The current row checked against one rule.
void Check(bool (*rule)(int, quint8, qint32, const TRegImage&)) {
    QFETCH(int, kind);
    QFETCH(TRegImage, image);
    QFETCH(int, reg);
    QFETCH(qint32, value);
    QFETCH(bool, accepted);

    // The register is narrowed to quint8 for the rule. The value is passed whole, so any masking
    // to 16 bits is left to the rule.
    QCOMPARE(rule(kind, quint8(reg), value, image), accepted);
}

void Row(const char* name, int kind, const TRegImage& image, int reg, qint32 value, bool accepted) {
    QTest::newRow(name) << kind << image << reg << value << accepted;
}

} // namespace

void TestWriteRules::rules_data() {
    AddColumns();
    // In a zero image threshold 2 and the range are 0, so threshold 1 only takes 0 and the
    // calibration gas takes nothing.
    const TRegImage zero;
    // Before the first reply every word is 0.
    Row("zero: threshold 1 takes 0", 0, zero, 8, 0, true);
    Row("zero: threshold 1 refuses 1", 0, zero, 8, 1, false);
    Row("zero: threshold 2 takes 0", 1, zero, 9, 0, true);
    Row("zero: threshold 2 refuses 1", 1, zero, 9, 1, false);
    Row("zero: calibration gas refuses 0", 2, zero, 7, 0, false);
    Row("zero: calibration gas refuses 1", 2, zero, 7, 1, false);
    // The current limits 1..5000 hold even on a zero image, so they do not come from registers.
    Row("zero: current takes 1", 3, zero, 10, 1, true);
    Row("zero: current takes 5000", 3, zero, 10, 5000, true);
    Row("zero: current refuses 0", 3, zero, 10, 0, false);
    Row("zero: current refuses 5001", 3, zero, 10, 5001, false);

    // Both threshold bounds are inclusive: threshold 1 may equal threshold 2 (2000), and threshold
    // 2 may equal threshold 1 (1000) or the range (5000).
    Row("threshold 1 takes 0", 3, MB(), 8, 0, true);
    Row("threshold 1 takes threshold 2", 3, MB(), 8, 2000, true);
    Row("threshold 1 refuses above threshold 2", 3, MB(), 8, 2001, false);
    Row("threshold 2 refuses below threshold 1", 3, MB(), 9, 999, false);
    Row("threshold 2 takes threshold 1", 3, MB(), 9, 1000, true);
    Row("threshold 2 takes the range", 3, MB(), 9, 5000, true);
    Row("threshold 2 refuses above the range", 3, MB(), 9, 5001, false);
    Row("calibration gas refuses 0", 3, MB(), 7, 0, false);
    Row("calibration gas takes 1", 3, MB(), 7, 1, true);
    Row("calibration gas takes the range", 3, MB(), 7, 5000, true);
    Row("calibration gas refuses above the range", 3, MB(), 7, 5001, false);
    // Registers without a rule, including ones past the register map, take any value.
    Row("status word takes anything", 3, MB(), 1, 0xFFFF, true);
    Row("gas register takes anything", 0, zero, 2, 0xBBBB, true);
    Row("register 6 free on kinds 0..3", 3, zero, 6, 0xFFFF, true);
    Row("command register takes anything", 3, zero, 99, 0xFFFF, true);

    // Only the low 16 bits count.
    Row("65536 + 5 checked as 5", 3, MB(), 10, 65536 + 5, true);
    Row("65536 checked as 0", 3, MB(), 10, 65536, false);
    // -1 keeps its low bits 0xFFFF = 65535, above the range of 5000. 0x7FFF0000 + 2000 keeps 2000,
    // which is still within threshold 2.
    Row("-1 checked as 65535", 3, MB(), 9, -1, false);
    Row("low bits of a huge value", 3, MB(), 8, 0x7FFF0000 + 2000, true);

    // Kind 4 has no rule on registers 6, 7 or 10, even with a zero image.
    Row("kind 4 threshold 1 unchecked", 4, zero, 6, 0xFFFF, true);
    Row("kind 4 register 7 unchecked", 4, zero, 7, 0, true);
    Row("kind 4 register 10 unchecked", 4, zero, 10, 0, true);

    Row("kind 5 zero: threshold 1 takes 0", 5, zero, 6, 0, true);
    Row("kind 5 zero: threshold 1 refuses 1", 5, zero, 6, 1, false);
    // On kind 5 threshold 2 has a lower bound from threshold 1 but no upper bound, as no range is
    // read.
    Row("kind 5 zero: threshold 2 takes anything", 5, zero, 7, 0xFFFF, true);
    Row("kind 5 threshold 1 takes threshold 2", 5, X22(), 6, 2000, true);
    Row("kind 5 threshold 1 refuses above threshold 2", 5, X22(), 6, 2001, false);
    Row("kind 5 threshold 2 refuses below threshold 1", 5, X22(), 7, 999, false);
    Row("kind 5 threshold 2 takes threshold 1", 5, X22(), 7, 1000, true);
    // The current and calibration gas rules of kinds 0..3 do not carry over to kind 5.
    Row("kind 5 has no current rule", 5, zero, 10, 0, true);
    Row("kind 5 has no calibration gas rule", 5, zero, 5, 0, true);
}

void TestWriteRules::rules() {
    Check(IsWriteAccepted);
}

// What the entry dialog may write: the rules above, and on the gas register a calibration
// value, never a command code.
void TestWriteRules::entryRules_data() {
    AddColumns();
    const TRegImage zero;
    // The gas register takes a calibration value from 0,01 up to the range, never a command.
    for (int kind : {0, 3}) {
        // The row name is formatted with the kind, so the rows repeated in each loop stay
        // distinct.
        QTest::addRow("%d calibrates at 0,01", kind) << kind << MB() << 2 << 1 << true;
        QTest::addRow("%d calibrates at the range", kind) << kind << MB() << 2 << 5000 << true;
        QTest::addRow("%d refuses 0", kind) << kind << MB() << 2 << 0 << false;
        QTest::addRow("%d refuses above the range", kind) << kind << MB() << 2 << 5001 << false;
        // 0xBBBA just below the zero code passes on the same image, so only the exact code values
        // are refused.
        QTest::addRow("%d zero code refused", kind) << kind << WideRange() << 2 << 0xBBBB << false;
        QTest::addRow("%d reset code refused", kind) << kind << WideRange() << 2 << 0xFFFF << false;
        QTest::addRow("%d below the zero code", kind) << kind << WideRange() << 2 << 0xBBBA << true;
        // Without a reply the range is 0, so even 0,01 is refused.
        QTest::addRow("%d no range known", kind) << kind << zero << 2 << 1 << false;
    }
    // Kinds 4 and 5 report no range: any value but 0 and the two codes.
    for (int kind : {4, 5}) {
        QTest::addRow("%d calibrates at 0,01", kind) << kind << zero << 5 << 1 << true;
        // 0xBBBA is 48058 hundredths (480,58), the largest value below the zero code.
        QTest::addRow("%d calibrates at 480,58", kind) << kind << zero << 5 << 0xBBBA << true;
        QTest::addRow("%d 480,59 is the zero code", kind) << kind << zero << 5 << 0xBBBB << false;
        QTest::addRow("%d 655,35 is the reset code", kind) << kind << zero << 5 << 0xFFFF << false;
        QTest::addRow("%d refuses 0", kind) << kind << zero << 5 << 0 << false;
        // On kinds 4 and 5 the gas register is 5, so register 2 has no code check.
        QTest::addRow("%d register 2 is no gas register", kind)
            << kind << zero << 2 << 0xBBBB << true;
    }
    // Only the low 16 bits count, as they are what is sent.
    Row("zero code in the low bits", 5, zero, 5, 0x1BBBB, false);
    // Other registers keep the write rules alone.
    Row("threshold 1 as the rules say", 3, MB(), 8, 2000, true);
    Row("threshold 1 refused as the rules say", 3, MB(), 8, 2001, false);
    Row("current takes what the rules take", 3, MB(), 10, 5000, true);
    // The entry check adds no bound of its own here: threshold 2 of kind 5 stays unbounded above.
    Row("threshold 2 of kind 5 takes any high value", 5, zero, 7, 0xFFFF, true);
}

void TestWriteRules::entryRules() {
    Check(IsEntryAccepted);
}

// QTEST_APPLESS_MAIN runs the tests without creating a QCoreApplication, since the rules need no
// event loop.
QTEST_APPLESS_MAIN(TestWriteRules)
#include "tst_writerules.moc"
