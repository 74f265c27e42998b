/*
 * Checks the calibration rules with table-driven Qt tests. It covers the default stability band
 * and the TStabilityWatch states that readings fed once a second lead to, with and without a
 * target. It also covers T90, the bump tolerance, cylinder and due dates, the loop check, and how
 * DueBySerial picks a due date from a record history. Each _data slot builds rows that QTest feeds
 * to the slot of the same name, which compares the result.
 */
#include "CalibrationRules.h"

#include <QTest>

#include <cmath>

using TState = TStabilityWatch::TState;
// Registering TState as a metatype lets it serve as a QTest column and a QFETCH target.
Q_DECLARE_METATYPE(TState)

class TestCalibrationRules : public QObject {
    Q_OBJECT

private slots:
    void band_data();
    void band();
    void stability_data();
    void stability();
    void stabilityOnTarget_data();
    void stabilityOnTarget();
    void t90();
    void bump_data();
    void bump();
    void datesAndLoop();
    void dueSkipsAborts();
};

// The expected band is the larger of 2 and 1 % of the range, rounded up: 500 gives 5, 100 gives 1
// and so 2, 5001 gives 50.01 and so 51, and a zero range still gets 2.
void TestCalibrationRules::band_data() {
    QTest::addColumn<quint32>("range");
    QTest::addColumn<qint32>("band");
    QTest::newRow("no range") << 0u << 2;
    QTest::newRow("5 %об: 0,02 is larger") << 500u << 5;
    QTest::newRow("1 %об") << 100u << 2;
    QTest::newRow("50 %об: 1 % of it") << 5000u << 50;
    QTest::newRow("rounds up") << 5001u << 51;
}

void TestCalibrationRules::band() {
    QFETCH(quint32, range);
    QFETCH(qint32, band);
    QCOMPARE(DefaultStabilityBand(range), band);
}

// Readings one a second from 0; band 3, window 5 s, limit 12 s.
void TestCalibrationRules::stability_data() {
    QTest::addColumn<QList<int>>("readings");
    QTest::addColumn<TState>("state");
    QTest::newRow("none") << QList<int>{} << TState::Settling;
    // Five readings at 0 to 4 s span only 4 s, one short of the window, so the watch stays
    // Settling; six readings span 5 s with a spread of 2, which is under the band.
    QTest::newRow("flat but shorter than the window")
        << QList<int>{50, 50, 50, 50, 50} << TState::Settling;
    QTest::newRow("flat over the window") << QList<int>{50, 50, 51, 50, 52, 51} << TState::Stable;
    // A spread of exactly 3, the band itself, keeps the watch Settling, so being stable needs a
    // spread below the band.
    QTest::newRow("moves by the band inside the window")
        << QList<int>{50, 50, 53, 50, 50, 50} << TState::Settling;
    QTest::newRow("steady after rising")
        << QList<int>{0, 40, 80, 99, 100, 100, 101, 100, 100} << TState::Stable;
    // Only the last 5 s count: every reading from 3 s on is 100, so the earlier swings are
    // ignored.
    QTest::newRow("an old swing is outside the window")
        << QList<int>{0, 100, 0, 100, 100, 100, 100, 100, 100} << TState::Stable;
    // The reading at 12 s reaches the limit while still climbing 4 a second, so the state is
    // TimedOut; one reading fewer ends at 11 s and is still Settling.
    QTest::newRow("still drifting at the limit")
        << QList<int>{0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48} << TState::TimedOut;
    QTest::newRow("drifting before the limit")
        << QList<int>{0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44} << TState::Settling;
}

void TestCalibrationRules::stability() {
    QFETCH(QList<int>, readings);
    QFETCH(TState, state);
    TStabilityWatch watch({3, 5, 12});
    for (int i = 0; i < readings.size(); ++i)
        watch.Add(i, readings[i]);
    QCOMPARE(watch.State(), state);
    // Last() gives the newest reading, and 0 when none was added.
    QCOMPARE(watch.Last(), readings.isEmpty() ? 0 : readings.back());
}

// Readings one a second from 0; band 3, window 5 s, limit 12 s; 100 applied, ±10 %.
void TestCalibrationRules::stabilityOnTarget_data() {
    QTest::addColumn<QList<int>>("readings");
    QTest::addColumn<TState>("state");
    // With 100 applied and 10 % tolerance the accepted band is 90 to 110 with both edges included:
    // a steady 89 or 111 is OffTarget and a steady 90 is Stable.
    QTest::newRow("no gas on the sensor") << QList<int>{0, 0, 1, 0, 0, 1} << TState::OffTarget;
    QTest::newRow("no gas at the limit")
        << QList<int>{0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0} << TState::TimedOut;
    QTest::newRow("steady short of the tolerance")
        << QList<int>{0, 60, 85, 89, 89, 89, 89, 89, 89} << TState::OffTarget;
    QTest::newRow("steady within the tolerance")
        << QList<int>{0, 60, 85, 90, 90, 91, 90, 90, 90} << TState::Stable;
    QTest::newRow("steady above the tolerance")
        << QList<int>{0, 60, 111, 111, 111, 111, 111, 111} << TState::OffTarget;
    // OffTarget is not final: zero is held from 0 to 4 s, then 100 from 6 to 11 s fills the window
    // on target.
    QTest::newRow("reached after a steady zero")
        << QList<int>{0, 0, 0, 0, 0, 60, 100, 100, 100, 100, 100, 100} << TState::Stable;
    QTest::newRow("still moving towards it") << QList<int>{0, 20, 40, 60, 80} << TState::Settling;
}

void TestCalibrationRules::stabilityOnTarget() {
    QFETCH(QList<int>, readings);
    QFETCH(TState, state);
    TStabilityWatch watch({3, 5, 12});
    watch.SetTarget(100, 10);
    for (int i = 0; i < readings.size(); ++i)
        watch.Add(i, readings[i]);
    QCOMPARE(watch.State(), state);
    // Steady() is expected to be true in every state except Settling, including OffTarget and
    // TimedOut.
    QCOMPARE(watch.Steady(), state != TState::Settling);
}

// A first-order rise with the time constant of T90 = 30 s crosses 90 % at 30 s.
void TestCalibrationRules::t90() {
    // tau = 30 / ln 10 makes exp(-30 / tau) equal 0.1, so the rise is at 900 of 1000 at 30 s and
    // the fall is at 100 at the same second.
    const double tau = 30 / std::log(10.0);
    TStabilityWatch rise({2, 15, 180});
    for (int s = 0; s <= 120; ++s)
        rise.Add(s, qint32(std::lround(1000 * (1 - std::exp(-s / tau)))));
    QCOMPARE(rise.State(), TState::Stable);
    QCOMPARE(rise.T90(), 30.0);

    TStabilityWatch fall({2, 15, 180});
    for (int s = 0; s <= 120; ++s)
        fall.Add(s, qint32(std::lround(1000 * std::exp(-s / tau))));
    QCOMPARE(fall.T90(), 30.0);

    // Readings of 100 to 102 stay inside band 5, so there is no step to time and T90 is expected
    // to be 0.
    TStabilityWatch still({5, 15, 180});
    for (int s = 0; s <= 20; ++s)
        still.Add(s, 100 + s % 3);
    QCOMPARE(still.T90(), 0.0);
}

void TestCalibrationRules::bump_data() {
    QTest::addColumn<int>("reading");
    QTest::addColumn<int>("applied");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<bool>("passed");
    // The tolerance is a percentage of the applied gas: 250 at 10 % accepts 225 to 275 with both
    // edges passing, 20 % widens this to 200 to 300, and zero applied never passes.
    QTest::newRow("exact") << 250 << 250 << 10.0 << true;
    QTest::newRow("low edge") << 225 << 250 << 10.0 << true;
    QTest::newRow("below") << 224 << 250 << 10.0 << false;
    QTest::newRow("high edge") << 275 << 250 << 10.0 << true;
    QTest::newRow("above") << 276 << 250 << 10.0 << false;
    QTest::newRow("wider site tolerance") << 205 << 250 << 20.0 << true;
    QTest::newRow("no gas applied") << 0 << 0 << 10.0 << false;
}

void TestCalibrationRules::bump() {
    QFETCH(int, reading);
    QFETCH(int, applied);
    QFETCH(double, tolerance);
    QFETCH(bool, passed);
    QCOMPARE(IsBumpPassed(reading, applied, tolerance), passed);
}

void TestCalibrationRules::datesAndLoop() {
    const QDate today(2026, 12, 17);
    // A cylinder is valid through its expiry day and invalid from the next day; a null expiry is
    // invalid.
    QVERIFY(IsCylinderValid(today, today));
    QVERIFY(IsCylinderValid(today.addDays(1), today));
    QVERIFY(!IsCylinderValid(today.addDays(-1), today));
    QVERIFY(!IsCylinderValid(QDate(), today));

    // The due date lies 180 calendar days on; a due date of today is not yet overdue, yesterday's
    // is, and a null due date never is.
    QCOMPARE(NextDue(today, 180), QDate(2027, 6, 15));
    QVERIFY(!IsOverdue(today, today));
    QVERIFY(IsOverdue(today.addDays(-1), today));
    QVERIFY(!IsOverdue(QDate(), today));

    // A loop reading passes within 0.1 of the nominal at both 4 and 20, with the edge included;
    // 4.11 fails.
    QVERIFY(IsLoopWithin(4.1, 4.0, 0.1));
    QVERIFY(IsLoopWithin(19.9, 20.0, 0.1));
    QVERIFY(!IsLoopWithin(4.11, 4.0, 0.1));
}

// Oldest first: a failure after a pass counts, an abort after a pass does not.
void TestCalibrationRules::dueSkipsAborts() {
    // Builds a record with only the serial, the verdict's text and the due text set.
    const auto Record = [](const char* Serial, TVerdict Verdict, const char* Due) {
        TCalibrationRecord R;
        R.Serial = QString::fromLatin1(Serial);
        R.Verdict = VerdictText(Verdict);
        R.Due = QString::fromLatin1(Due);
        return R;
    };
    // Serial 1 keeps its pass's due date past a later abort. Serial 2's later failure gives an
    // empty due, but the serial stays in the hash. Serial 3, with only an abort, gets no entry.
    const QHash<QString, QString> Due = DueBySerial(
        {Record("1", TVerdict::Passed, "2027-06-15"), Record("1", TVerdict::Aborted, ""),
         Record("2", TVerdict::Passed, "2027-06-15"), Record("2", TVerdict::Failed, ""),
         Record("2", TVerdict::Aborted, ""), Record("3", TVerdict::Aborted, "")});
    QCOMPARE(Due.value("1"), QStringLiteral("2027-06-15"));
    QVERIFY(Due.contains("2"));
    QCOMPARE(Due.value("2"), QString());
    QVERIFY(!Due.contains("3"));
}

QTEST_GUILESS_MAIN(TestCalibrationRules)
#include "tst_calibrationrules.moc"
