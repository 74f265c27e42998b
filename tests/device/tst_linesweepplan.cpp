/*
 * Tests the plan for sweeping serial line settings: the reply timeout for each speed, the order
 * and uniqueness of the planned steps, and the estimate of time left. Each test builds the plan
 * afresh with LineSweepPlan and checks its steps against SweepTimeoutMs, so the timeout table, the
 * plan and the remaining-time sum must agree. Only the timeout table and the final per-address
 * total are given as absolute numbers; the other expected values are derived from the plan itself.
 */
#include "LineSweepPlan.h"
#include "SlaveAddress.h"

#include <QtTest>

#include <numeric>
#include <set>

class TstLineSweepPlan : public QObject {
    Q_OBJECT
private slots:
    void timeoutFollowsTheWireTime_data();
    void timeoutFollowsTheWireTime();
    void everySettingOnceCommonFirst();
    void timeLeftCountsSilentProbes();
};

// The README's table: request, end of frame, the widest probe's reply (14 registers) and 50 ms.
void TstLineSweepPlan::timeoutFollowsTheWireTime_data() {
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("timeout");
    QTest::newRow("1200") << int(br1200) << 458;
    QTest::newRow("2400") << int(br2400) << 254;
    QTest::newRow("4800") << int(br4800) << 152;
    QTest::newRow("9600") << int(br9600) << 101;
    QTest::newRow("19200") << int(br19200) << 76;
    // Going down the table, each halving of the wire time shortens the timeout by 204, 102, 51 and
    // then 25 ms; from 38400 baud the step shrinks to 12 and then 4 ms, because the row name says
    // the end of frame no longer follows the speed.
    QTest::newRow("38400: fixed end of frame") << int(br38400) << 64;
    QTest::newRow("57600") << int(br57600) << 60;
    QTest::newRow("115200") << int(br115200) << 56;
}

void TstLineSweepPlan::timeoutFollowsTheWireTime() {
    QFETCH(int, speed);
    // The speed travels through an int column and is cast back to TComPortBaudRate before the
    // lookup.
    QTEST(int(SweepTimeoutMs(TComPortBaudRate(speed))), "timeout");
}

void TstLineSweepPlan::everySettingOnceCommonFirst() {
    const std::vector<TSweepStep> Plan = LineSweepPlan();
    std::set<std::pair<int, int>> Seen;
    bool OddBegun = false;
    for (const TSweepStep& Step : Plan) {
        Seen.emplace(Step.Line.Speed, Step.Line.Parity);
        // No parity goes with two stop bits, and even or odd parity with one.
        QCOMPARE(Step.Line.StopBits, Step.Line.Parity == ptNONE ? sb2BITS : sb1BITS);
        QCOMPARE(Step.TimeoutMs, SweepTimeoutMs(Step.Line.Speed));
        // Once an odd-parity step is met, every later step must be odd too, so the odd settings
        // form one block at the end of the plan.
        QVERIFY(!OddBegun || Step.Line.Parity == ptODD);
        OddBegun = Step.Line.Parity == ptODD;
    }
    // The plan has 24 steps and no (speed, parity) pair twice, which with three parities fits
    // eight speeds.
    QCOMPARE(Plan.size(), std::size_t(24));
    QCOMPARE(Seen.size(), Plan.size());
    for (const auto& [Speed, Parity] : Seen) {
        QVERIFY(Speed >= br1200 && Speed <= br115200 && Speed != br14400 && Speed != br56000);
        QVERIFY(Parity == ptNONE || Parity == ptEVEN || Parity == ptODD);
    }
    QCOMPARE(Plan[0].Line.Speed, br19200);
    QCOMPARE(Plan[0].Line.Parity, ptEVEN);
}

void TstLineSweepPlan::timeLeftCountsSilentProbes() {
    const std::vector<TSweepStep> Plan = LineSweepPlan();
    const qint64 PerAddress =
        std::accumulate(Plan.begin(), Plan.end(), qint64(0),
                        [](qint64 Sum, const TSweepStep& Step) { return Sum + Step.TimeoutMs; });
    QCOMPARE(SweepMsLeft(Plan, 0, 0), PerAddress * kMaxSlaveAddress);
    // At step 1 with 100 addresses done, step 0 is finished for every address and step 1 for 100
    // of them, so both are subtracted.
    QCOMPARE(SweepMsLeft(Plan, 1, 100),
             (PerAddress - Plan[0].TimeoutMs) * kMaxSlaveAddress - 100 * Plan[1].TimeoutMs);
    // At the last step with every address probed, nothing is left.
    QCOMPARE(SweepMsLeft(Plan, Plan.size() - 1, kMaxSlaveAddress), qint64(0));
    // A silent line: 247 times 3.663 s, about a quarter of an hour.
    QCOMPARE(PerAddress, qint64(3663));
}

QTEST_APPLESS_MAIN(TstLineSweepPlan)
#include "tst_linesweepplan.moc"
