// The simulated instrument's register model: what reads return per kind, what writes do.
#include "SimDevice.h"

#include <QtTest>

using Words = QVector<quint16>;
using Writes = QVector<QPair<int, int>>; // register, value

// Lets Words be the type of a test data column; the tables below hold register windows as such
// vectors.
Q_DECLARE_METATYPE(Words)

namespace {

// Low and High split a 32-bit value into the two registers that hold it, low word first in the
// tables: 0x00010002 gives 2, then 1.
quint16 Low(quint32 v) {
    return quint16(v & 0xFFFF);
}
quint16 High(quint32 v) {
    return quint16(v >> 16);
}

// The address is folded into the serial number and the hour counter, so the expected windows below
// hold only at this address.
constexpr int kAddress = 7;

// Kind 5's clock, packed as the utility decodes it: 15/3/19 and 9:5:7.
const QDateTime kClock(QDate(2019, 3, 15), QTime(9, 5, 7));

} // namespace

class TestSimDevice : public QObject {
    Q_OBJECT
private slots:
    void readWindowPerKind_data();
    void readWindowPerKind();
    void readRefusals_data();
    void readRefusals();
    void writeEffects_data();
    void writeEffects();
    void serviceSwitch();
    void timePassing();
    void wanderingStaysNearItsLevel();
    void wanderingIsRepeatable();
    void gasFollowsFirstOrder();
    void zeroAndSpanActOnTheSensor();
};

void TestSimDevice::readWindowPerKind_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<Words>("words");

    // Kinds 2 and 3 carry a counter in registers 11 (low) and 12 (high) that starts at 3600000
    // plus the address, 3600007 here.
    const quint32 hours = 3600000 + kAddress;
    // Kind 3 at address 7 gives 26300007; kind 5 at address 1 gives 26500001.
    const auto serial = [](int kind) { return 26000000u + kind * 100000u + kAddress; };
    // Gas rests at 0,08 %об; the free output follows it: 4 + 16 * 8 / 5000 mA.
    const Words layout03{0,    8,    2150, 5000, Low(serial(0)), High(serial(0)),
                         2500, 1000, 2000, 403,  Low(hours),     High(hours),
                         203};
    // Kind 0 exposes only the first six registers: status, gas, temperature, range and the serial
    // pair.
    QTest::newRow("kind 0") << 0 << Words{0, 8, 2150, 5000, Low(serial(0)), High(serial(0))};
    // Kinds 1, 2 and 3 share one layout cut to 9, 12 and 13 registers; only the serial differs, so
    // each copy patches words 4 and 5, which are registers 5 and 6.
    Words k1 = layout03.mid(0, 9);
    k1[4] = Low(serial(1));
    k1[5] = High(serial(1));
    QTest::newRow("kind 1") << 1 << k1;
    Words k2 = layout03.mid(0, 12);
    k2[4] = Low(serial(2));
    k2[5] = High(serial(2));
    QTest::newRow("kind 2") << 2 << k2;
    Words k3 = layout03;
    k3[4] = Low(serial(3));
    k3[5] = High(serial(3));
    QTest::newRow("kind 3") << 3 << k3;
    // Kind 4 puts the serial first; gas is at register 5, threshold 1 at 6 and the read-only 110
    // at 7.
    QTest::newRow("kind 4") << 4 << Words{Low(serial(4)), High(serial(4)), 0, 2150, 8, 1000, 110};
    // Kind 5's clock fills registers 9 to 11 with two fields per word, the first in the high byte:
    // last two digits of the year and month, day and hour, minute and second; 2019-03-15 09:05:07
    // gives 0x1303, 0x0F09, 0x0507.
    QTest::newRow("kind 5") << 5
                            << Words{Low(serial(5)), High(serial(5)), 0,     2150, 8, 1000, 2000, 5,
                                     0x1303,         0x0F09,          0x0507};
}

void TestSimDevice::readWindowPerKind() {
    QFETCH(int, kind);
    QFETCH(Words, words);
    SimDevice device(kAddress, kind);
    device.SetClock(kClock);
    QCOMPARE(device.LastRegister(), words.size());
    Words read;
    // Read answers with an exception code, 0 meaning accepted; registers count from 1, so the last
    // one equals the window's length.
    QCOMPARE(device.Read(1, int(words.size()), read), quint8(0));
    QCOMPARE(read, words);
    // Any part of the window reads the same words.
    QCOMPARE(device.Read(2, 3, read), quint8(0));
    QCOMPARE(read, words.mid(1, 3));
}

void TestSimDevice::readRefusals_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("exception");

    // Exception 2 marks any register outside the readable window, even one past its end, and
    // register 99; exception 3 marks a count of 0 or above 125.
    QTest::newRow("register 0") << 3 << 0 << 2 << 2;
    QTest::newRow("one past kind 0") << 0 << 1 << 7 << 2;
    QTest::newRow("one past kind 1") << 1 << 9 << 2 << 2;
    QTest::newRow("one past kind 3") << 3 << 14 << 1 << 2;
    QTest::newRow("one past kind 4") << 4 << 1 << 8 << 2;
    QTest::newRow("one past kind 5") << 5 << 11 << 2 << 2;
    QTest::newRow("command register") << 5 << 99 << 1 << 2;
    QTest::newRow("no registers") << 3 << 1 << 0 << 3;
    QTest::newRow("more than 125") << 3 << 1 << 126 << 3;
}

void TestSimDevice::readRefusals() {
    QFETCH(int, kind);
    QFETCH(int, first);
    QFETCH(int, count);
    QFETCH(int, exception);
    SimDevice device(1, kind);
    Words read;
    QCOMPARE(device.Read(first, count, read), quint8(exception));
}

void TestSimDevice::writeEffects_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<Writes>("before"); // writes that must be taken first
    QTest::addColumn<int>("reg");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("exception");
    QTest::addColumn<Writes>("after"); // registers as read afterwards

    // Kinds 0..3: gas 2, range 4 (5000), magnet 7, thresholds 8 and 9, output current 10.
    QTest::newRow("threshold 1") << 3 << Writes{} << 8 << 1500 << 0 << Writes{{8, 1500}};
    QTest::newRow("threshold 2") << 1 << Writes{} << 9 << 3000 << 0 << Writes{{9, 3000}};
    QTest::newRow("magnet gas") << 2 << Writes{} << 7 << 1200 << 0 << Writes{{7, 1200}};
    // Writing a level to the gas register calibrates to it, and the free output follows: 400 +
    // (1600 × 2345 + 2500) / 5000 = 400 + 750 = 1150.
    QTest::newRow("calibrate") << 3 << Writes{} << 2 << 2345 << 0
                               << Writes{{2, 2345}, {10, 400 + 750}};
    // 0xBBBB is a zero command, not a level: the reading drops to 0 and the output to 400.
    QTest::newRow("zero") << 3 << Writes{{2, 2345}} << 2 << 0xBBBB << 0
                          << Writes{{2, 0}, {10, 400}};
    // 0xFFFF undoes an earlier zero and brings back the resting reading of 8, with its output of
    // 403.
    QTest::newRow("reset") << 3 << Writes{{2, 0xBBBB}} << 2 << 0xFFFF << 0
                           << Writes{{2, 8}, {10, 403}};
    // Bit 10 of the status register (0x0400) fixes the output; setting it leaves the current at
    // 403, and any other status bit written is dropped.
    QTest::newRow("fix keeps output")
        << 3 << Writes{} << 1 << 0x0400 << 0 << Writes{{1, 0x0400}, {10, 403}};
    QTest::newRow("only bit 10 of status")
        << 3 << Writes{} << 1 << 0xFFFF << 0 << Writes{{1, 0x0400}};
    // While the output is fixed, a gas-register write sets the current instead of calibrating: the
    // range 5000 gives 2000 and 0 gives 400, while the reading stays at 8.
    QTest::newRow("fixed: range drives 20 mA")
        << 3 << Writes{{1, 0x0400}} << 2 << 5000 << 0 << Writes{{2, 8}, {10, 2000}};
    QTest::newRow("fixed: 0 drives 4 mA")
        << 2 << Writes{{1, 0x0400}, {2, 5000}} << 2 << 0 << 0 << Writes{{2, 8}, {10, 400}};
    // While fixed, a value above the range or the zero command is refused with exception 3 and
    // changes nothing.
    QTest::newRow("fixed: above range refused")
        << 3 << Writes{{1, 0x0400}} << 2 << 5001 << 3 << Writes{{2, 8}, {10, 403}};
    QTest::newRow("fixed: zero refused")
        << 3 << Writes{{1, 0x0400}} << 2 << 0xBBBB << 3 << Writes{{2, 8}};
    // A fixed output holds a current written to register 10; a free output accepts the write but
    // keeps following gas at 403.
    QTest::newRow("fixed: current told is held")
        << 3 << Writes{{1, 0x0400}, {2, 5000}} << 10 << 2005 << 0 << Writes{{10, 2005}};
    QTest::newRow("free: current follows gas")
        << 3 << Writes{} << 10 << 2005 << 0 << Writes{{10, 403}};
    QTest::newRow("release follows gas again")
        << 3 << Writes{{1, 0x0400}, {2, 5000}} << 1 << 0 << 0 << Writes{{1, 0}, {10, 403}};
    // A register outside a kind's window, and the read-only temperature and range, are refused
    // with exception 2; the values stay.
    QTest::newRow("kind 0: threshold outside map") << 0 << Writes{} << 8 << 1 << 2 << Writes{};
    QTest::newRow("kind 1: current outside map") << 1 << Writes{} << 10 << 1 << 2 << Writes{};
    QTest::newRow("read-only temperature") << 3 << Writes{} << 3 << 1 << 2 << Writes{{3, 2150}};
    QTest::newRow("read-only range") << 3 << Writes{} << 4 << 1 << 2 << Writes{{4, 5000}};
    // Kinds 4 and 5: gas 5, threshold 1 at 6, kind 5 threshold 2 at 7.
    QTest::newRow("kind 5 zero") << 5 << Writes{{5, 900}} << 5 << 0xBBBB << 0 << Writes{{5, 0}};
    QTest::newRow("kind 5 reset") << 5 << Writes{{5, 900}} << 5 << 0xFFFF << 0 << Writes{{5, 8}};
    QTest::newRow("kind 4 calibrate") << 4 << Writes{} << 5 << 777 << 0 << Writes{{5, 777}};
    QTest::newRow("kind 4 threshold 1") << 4 << Writes{} << 6 << 900 << 0 << Writes{{6, 900}};
    QTest::newRow("kind 5 threshold 2") << 5 << Writes{} << 7 << 3000 << 0 << Writes{{7, 3000}};
    QTest::newRow("kind 4 version read-only") << 4 << Writes{} << 7 << 1 << 2 << Writes{{7, 110}};
    // On kind 5 register 1 is the low serial word, so a status write there is refused.
    QTest::newRow("kind 5 serial not a status")
        << 5 << Writes{} << 1 << 0x0400 << 2 << Writes{{1, Low(26500001)}};
    // Register 99 takes only the service code; any other value is refused with exception 3.
    QTest::newRow("command register wrong code") << 3 << Writes{} << 99 << 0x1234 << 3 << Writes{};
}

void TestSimDevice::writeEffects() {
    QFETCH(int, kind);
    QFETCH(Writes, before);
    QFETCH(int, reg);
    QFETCH(int, value);
    QFETCH(int, exception);
    QFETCH(Writes, after);
    SimDevice device(1, kind);
    for (const auto& [r, v] : before)
        QCOMPARE(device.Write(r, quint16(v)), quint8(0));
    QCOMPARE(device.Write(reg, quint16(value)), quint8(exception));
    for (const auto& [r, v] : after)
        QCOMPARE(device.Register(r), quint16(v));
    // None of these values may trip the service switch.
    QVERIFY(!device.InService());
}

void TestSimDevice::serviceSwitch() {
    SimDevice device(1, 4);
    QCOMPARE(device.Write(SimDevice::kServiceRegister, SimDevice::kServiceCode), quint8(0));
    QVERIFY(device.InService());
}

void TestSimDevice::timePassing() {
    SimDevice k3(1, 3);
    // Kind 3's counter spans registers 11 (low) and 12 (high), read as one 32-bit number that must
    // grow by the 5 seconds advanced.
    const quint32 before = quint32(k3.Register(12)) << 16 | k3.Register(11);
    k3.Advance(5);
    QCOMPARE(quint32(k3.Register(12)) << 16 | k3.Register(11), before + 5);

    SimDevice k5(1, 5);
    // Three seconds from 23:59:58 on the last day of 2019 cross into the next year, so every clock
    // field rolls over.
    k5.SetClock(QDateTime(QDate(2019, 12, 31), QTime(23, 59, 58)));
    k5.Advance(3);
    // 1/1/20 0:0:1
    QCOMPARE(k5.Register(9), quint16(0x1401));
    QCOMPARE(k5.Register(10), quint16(0x0100));
    QCOMPARE(k5.Register(11), quint16(0x0001));

    // In service mode time stands still: the counter does not move when the device is advanced.
    k3.Write(SimDevice::kServiceRegister, SimDevice::kServiceCode);
    const quint16 frozen = k3.Register(11);
    k3.Advance(5);
    QCOMPARE(k3.Register(11), frozen);
}

void TestSimDevice::wanderingStaysNearItsLevel() {
    SimDevice device(1, 3);
    device.SetRegister(2, 0); // a zeroed reading must never wrap below 0
    device.SetRegister(3, 2500);
    QSet<quint16> seen;
    for (int i = 0; i < 500; ++i) {
        device.Advance(1);
        QVERIFY2(device.Register(2) <= 3, qPrintable(QString::number(device.Register(2))));
        QVERIFY(qAbs(int(device.Register(3)) - 2500) <= 20);
        // The output is re-derived from the reading each step, rounded to nearest: a reading of 3
        // gives (4800 + 2500) / 5000 = 1, so 401.
        QCOMPARE(device.Register(10), quint16(400 + (1600 * device.Register(2) + 2500) / 5000));
        seen.insert(device.Register(2));
    }
    QVERIFY(seen.size() > 1); // it does wander
}

void TestSimDevice::wanderingIsRepeatable() {
    // Two devices with the same address and kind must wander alike, step for step.
    SimDevice a(5, 3);
    SimDevice b(5, 3);
    for (int i = 0; i < 50; ++i) {
        a.Advance(1);
        b.Advance(1);
        QCOMPARE(a.Register(2), b.Register(2));
        QCOMPARE(a.Register(3), b.Register(3));
    }
}

namespace {

constexpr int kGas = 2; // kind 3's gas register

// Within the wander of the reading.
bool Near(const SimDevice& device, int level) {
    // The tolerance of 3 matches the wander bound checked for a reading held at 0.
    return qAbs(int(device.Register(kGas)) - level) <= 3;
}

void Advance(SimDevice& device, int seconds) {
    for (int i = 0; i < seconds; ++i)
        device.Advance(1);
}

} // namespace

void TestSimDevice::gasFollowsFirstOrder() {
    SimDevice device(1, 3);
    // The zero command first removes the resting reading, so the applied gas is read from 0.
    device.Write(kGas, SimDevice::kZeroCode);
    device.ApplyGas(1000);
    // The reading rises as 1000 × (1 − 10^(−t/T90)); 537 after 10 s and 900 after 30 s fit a T90
    // of 30 s, and by 150 s it has settled at 1000.
    Advance(device, 10);
    QVERIFY2(Near(device, 537), qPrintable(QString::number(device.Register(kGas))));
    Advance(device, 20);
    QVERIFY2(Near(device, 900), qPrintable(QString::number(device.Register(kGas))));
    Advance(device, 120);
    QVERIFY(Near(device, 1000));

    // With T90 at 6 s, 6 s after the gas is removed 10 % of the 1000 remains, so the reading is
    // near 100.
    device.SetT90(6);
    device.ApplyGas(0);
    Advance(device, 6);
    QVERIFY2(Near(device, 100), qPrintable(QString::number(device.Register(kGas))));
    QCOMPARE(device.Register(10), quint16(400 + (1600 * device.Register(kGas) + 2500) / 5000));
}

// Zero takes the reading of what is on the sensor as 0; a calibration value with gas on the
// sensor scales the response, so that removing the gas brings the reading back to zero.
void TestSimDevice::zeroAndSpanActOnTheSensor() {
    SimDevice device(1, 3);
    // A T90 of 0 lets the reading reach the applied gas within one second.
    device.SetT90(0);
    device.Advance(1);
    QVERIFY(Near(device, SimDevice::kFactoryGasLevel));
    device.Write(kGas, SimDevice::kZeroCode);
    QCOMPARE(device.Register(kGas), quint16(0));
    device.ApplyGas(1000);
    device.Advance(1);
    QVERIFY(Near(device, 1000));
    // Writing 800 while 1000 is on the sensor sets the gain to 0.8, so 500 then reads 400.
    device.Write(kGas, 800);
    QCOMPARE(device.Register(kGas), quint16(800));
    device.ApplyGas(500);
    device.Advance(1);
    QVERIFY2(Near(device, 400), qPrintable(QString::number(device.Register(kGas))));
    device.ApplyGas(0);
    device.Advance(1);
    QVERIFY(Near(device, 0));
    device.ApplyGas(1000);
    // Reset drops both zero and gain: with 1000 on the sensor the reading returns to 1000 plus the
    // factory level.
    device.Write(kGas, SimDevice::kResetCode);
    device.Advance(1);
    QVERIFY(Near(device, 1000 + SimDevice::kFactoryGasLevel));
}

QTEST_APPLESS_MAIN(TestSimDevice)
#include "tst_sim_device.moc"
