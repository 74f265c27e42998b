/*
 * Tests the gas trend window and the tick helpers behind its axes. TimeTicks and GasTicks are
 * checked row by row against expected ranges, tick counts and formats; the other tests feed
 * readings through AddReading and check the chart through its axes, legend, series, title and a
 * PNG save. Pieces of a line are counted with SegmentCount after pauses, Break calls and failed
 * readings (nullopt). Wheel events on the chart view zoom the time axis, and the BtZoomBack button
 * or zooming back out restores the full span. The Russian locale is set first, so dates read as
 * dd.MM.yyyy.
 */
#include "GasTrend.h"
#include "TrendAxes.h"

#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QPushButton>
#include <QValueAxis>
#include <QtTest>

#include <cmath>

namespace {

QDateTime At(int Day, int Hour, int Minute, int Second = 0) {
    return QDateTime(QDate(2026, 12, Day), QTime(Hour, Minute, Second));
}

// Polls of one instrument every 2 s from Start, the gas rising by a tenth each.
void Poll(TGasTrend& Trend, const QDateTime& Start, int Count, double From = 1.0) {
    for (int i = 0; i < Count; ++i)
        Trend.AddReading(1, QStringLiteral("26000001"), Start.addSecs(2 * i), From + 0.1 * i);
}

} // namespace

// The gas trend's axes, gaps, zoom and title.
class TstGasTrend : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void timeTicks_data();
    void timeTicks();
    void gasTicks_data();
    void gasTicks();
    void chartAxesAndTitle();
    void gapsBreakTheLine();
    void wheelZoomsAndGoesBack();
};

void TstGasTrend::timeTicks_data() {
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    QTest::addColumn<QDateTime>("first");
    QTest::addColumn<QDateTime>("last");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("format");
    // 3 s to 40 s spans 37 s; steps of 5 s from 10:00:00 to 10:00:40 give 9 ticks.
    QTest::newRow("seconds") << At(17, 10, 0, 3) << At(17, 10, 0, 40) << At(17, 10, 0, 0)
                             << At(17, 10, 0, 40) << 9 << "HH:mm:ss";
    // 10:03:17 to 10:05:41 becomes 10:03:00 to 10:06:00 in steps of 30 s: 7 ticks.
    QTest::newRow("half minutes") << At(17, 10, 3, 17) << At(17, 10, 5, 41) << At(17, 10, 3)
                                  << At(17, 10, 6) << 7 << "HH:mm:ss";
    // Steps of 10 minutes from 10:00 to 10:50: 6 ticks, seconds dropped from the format.
    QTest::newRow("ten minutes") << At(17, 10, 3, 17) << At(17, 10, 41, 5) << At(17, 10, 0)
                                 << At(17, 10, 50) << 6 << "HH:mm";
    // 08:12 to 19:40 becomes 08:00 to 20:00 in steps of 2 h: 7 ticks.
    QTest::newRow("hours") << At(17, 8, 12) << At(17, 19, 40) << At(17, 8, 0) << At(17, 20, 0) << 7
                           << "HH:mm";
    // Crossing midnight puts the date in the format; 22:00 to 02:00 in steps of 30 minutes gives 9
    // ticks.
    QTest::newRow("past midnight")
        << At(16, 22, 10) << At(17, 1, 50) << At(16, 22, 0) << At(17, 2, 0) << 9 << "dd.MM HH:mm";
    // A 26 h span becomes 06:00 to 12:00 the next day in steps of 6 h: 6 ticks, the first on a
    // round 6 h boundary.
    QTest::newRow("the day kept") << At(16, 10, 0) << At(17, 12, 0) << At(16, 6, 0) << At(17, 12, 0)
                                  << 6 << "dd.MM HH:mm";
    // A zero span is widened to one second, so the axis still has 2 ticks.
    QTest::newRow("one reading") << At(17, 10, 0, 3) << At(17, 10, 0, 3) << At(17, 10, 0, 3)
                                 << At(17, 10, 0, 4) << 2 << "HH:mm:ss";
}

// Ticks on round times of the local clock, no more than fit, covering the span.
void TstGasTrend::timeTicks() {
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    QFETCH(QDateTime, first);
    QFETCH(QDateTime, last);
    QFETCH(int, count);
    QFETCH(QString, format);
    const TTimeTicks Ticks = TimeTicks(from.toMSecsSinceEpoch(), to.toMSecsSinceEpoch());
    QCOMPARE(QDateTime::fromMSecsSinceEpoch(Ticks.FromMs), first);
    QCOMPARE(QDateTime::fromMSecsSinceEpoch(Ticks.ToMs), last);
    QCOMPARE(Ticks.Count, count);
    QCOMPARE(Ticks.Format, format);
}

void TstGasTrend::gasTicks_data() {
    QTest::addColumn<double>("lowest");
    QTest::addColumn<double>("highest");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("decimals");
    // 20.63 rounds up to 25 in steps of 5: 6 ticks, no decimals.
    QTest::newRow("one instrument near 20") << 0.0 << 20.63 << 0.0 << 25.0 << 6 << 0;
    QTest::newRow("tenths") << 0.0 << 0.37 << 0.0 << 0.4 << 5 << 1;
    // 0 to 11 becomes 0 to 12.5 in steps of 2.5: 6 ticks, one decimal for the half.
    QTest::newRow("steps of 2,5") << 0.0 << 11.0 << 0.0 << 12.5 << 6 << 1;
    QTest::newRow("top on a tick") << 0.0 << 50.0 << 0.0 << 50.0 << 6 << 0;
    // A value just below zero pulls the bottom to -0.25; steps of 0.25 up to 1.25 give 7 ticks and
    // two decimals.
    QTest::newRow("below zero") << -0.03 << 1.2 << -0.25 << 1.25 << 7 << 2;
    // All readings zero still get a span of 0 to 0.2 with 2 ticks.
    QTest::newRow("all zero") << 0.0 << 0.0 << 0.0 << 0.2 << 2 << 1;
}

void TstGasTrend::gasTicks() {
    QFETCH(double, lowest);
    QFETCH(double, highest);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(int, count);
    QFETCH(int, decimals);
    const TGasTicks Ticks = GasTicks(lowest, highest);
    // The tick bounds are compared with a tolerance because they come from floating-point
    // arithmetic.
    QVERIFY2(std::abs(Ticks.Min - min) < 1e-9, qPrintable(QString::number(Ticks.Min)));
    QVERIFY2(std::abs(Ticks.Max - max) < 1e-9, qPrintable(QString::number(Ticks.Max)));
    QCOMPARE(Ticks.Count, count);
    QCOMPARE(Ticks.Decimals, decimals);
}

// The chart as drawn and as saved: its axes from the ticks above, the legend naming address
// and serial number, a title naming instruments, span and date.
void TstGasTrend::chartAxesAndTitle() {
    TGasTrend Trend(nullptr);
    Trend.show();
    // 60 polls 2 s apart run from 10:03:17 to 10:05:15; the one reading of 20.63 at address 5 sets
    // the gas axis to 0–25.
    Poll(Trend, At(17, 10, 3, 17), 60);
    Trend.AddReading(5, QStringLiteral("26300005"), At(17, 10, 4), 20.63);
    QTemporaryDir Dir;
    QVERIFY(Trend.SavePng(Dir.filePath(QStringLiteral("trend.png"))));

    // 118 s of readings with 9 ticks gives steps of 15 s, from 10:03:15 to 10:05:15.
    QCOMPARE(Trend.TimeAxis()->min(), At(17, 10, 3, 15));
    QCOMPARE(Trend.TimeAxis()->max(), At(17, 10, 5, 15));
    QCOMPARE(Trend.TimeAxis()->tickCount(), 9);
    QCOMPARE(Trend.TimeAxis()->format(), QStringLiteral("HH:mm:ss"));
    QCOMPARE(Trend.GasAxis()->min(), 0.0);
    QCOMPARE(Trend.GasAxis()->max(), 25.0);
    QCOMPARE(Trend.GasAxis()->tickCount(), 6);
    QCOMPARE(Trend.GasAxis()->labelFormat(), QStringLiteral("%.0f"));

    QStringList Legend;
    for (QLegendMarker* Marker : Trend.Chart()->legend()->markers())
        if (Marker->isVisible())
            Legend << Marker->label();
    QCOMPARE(Legend, (QStringList{"№1: 26000001", "№5: 26300005"}));
    // A single reading has no line: its point is drawn.
    for (QAbstractSeries* Series : Trend.Chart()->series()) {
        // Every series the trend draws is assumed to be a QLineSeries; address 5 has a single
        // reading, so only its points are visible.
        const auto* Line = static_cast<QLineSeries*>(Series);
        QCOMPARE(Line->pointsVisible(), Line->count() == 1);
    }
    // The span in the title runs from the first reading to the last, not to the axis ends.
    QCOMPARE(Trend.Chart()->title(),
             QStringLiteral("№1: 26000001, №5: 26300005; 17.12.2026, 10:03:17–10:05:15"));
}

// A hex reading, a failed read and a pause longer than kGapMs each start a piece; polls a
// failed exchange apart, without a failure noted, do not.
void TstGasTrend::gapsBreakTheLine() {
    TGasTrend Trend(nullptr);
    const QDateTime Start = At(17, 10, 0);
    Poll(Trend, Start, 10);
    QCOMPARE(Trend.SegmentCount(1), 1);
    // 6 s after the last poll at 18 s: the line continues.
    Trend.AddReading(1, QString(), Start.addSecs(24), 2.0);
    QCOMPARE(Trend.SegmentCount(1), 1);
    // An 11 s pause starts a second piece.
    Trend.AddReading(1, QString(), Start.addSecs(24 + 11), 2.0);
    QCOMPARE(Trend.SegmentCount(1), 2);
    Trend.Break(1);
    Trend.AddReading(1, QString(), Start.addSecs(37), 2.0);
    QCOMPARE(Trend.SegmentCount(1), 3);
    // A failed reading (nullopt) breaks the line, so the reading at 41 s starts a fourth piece.
    Trend.AddReading(1, QString(), Start.addSecs(39), std::nullopt);
    Trend.AddReading(1, QString(), Start.addSecs(41), 2.0);
    QCOMPARE(Trend.SegmentCount(1), 4);
    Trend.Break(9); // no line yet: nothing to break
    QCOMPARE(Trend.PointCount(9), 0);

    // Drawn as pieces apart: the series of one line, its legend entry once.
    Poll(Trend, Start.addSecs(120), 10);
    // The polls 79 s after the reading at 41 s start a fifth piece.
    QCOMPARE(Trend.SegmentCount(1), 5);
    QTemporaryDir Dir;
    QVERIFY(Trend.SavePng(Dir.filePath(QStringLiteral("trend.png"))));
    // Each piece is a series of its own, yet only one legend marker is visible for the instrument.
    QCOMPARE(Trend.SeriesCount(), 5);
    int Named = 0;
    for (QLegendMarker* Marker : Trend.Chart()->legend()->markers())
        Named += Marker->isVisible() ? 1 : 0;
    QCOMPARE(Named, 1);
}

void TstGasTrend::wheelZoomsAndGoesBack() {
    TGasTrend Trend(nullptr);
    Trend.resize(720, 420);
    Trend.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Trend));
    // 1800 polls × 2 s cover an hour, so the axis runs from 10:00 to 11:00.
    Poll(Trend, At(17, 10, 0), 1800); // an hour
    QTemporaryDir Dir;
    QVERIFY(Trend.SavePng(Dir.filePath(QStringLiteral("trend.png"))));
    QCOMPARE(Trend.TimeAxis()->min(), At(17, 10, 0));
    QCOMPARE(Trend.TimeAxis()->max(), At(17, 11, 0));

    auto* View = Trend.findChild<QChartView*>();
    QVERIFY(View);
    const QPointF Centre = View->viewport()->rect().center();
    auto Wheel = [&](int Delta) {
        // A delta of 120 is one standard wheel notch, sent at the viewport centre.
        QWheelEvent Event(Centre, View->viewport()->mapToGlobal(Centre), QPoint(), QPoint(0, Delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(View->viewport(), &Event);
    };
    for (int Notch = 0; Notch < 6; ++Notch)
        Wheel(120);
    QVERIFY(Trend.Zoomed());
    const qint64 Shown =
        Trend.TimeAxis()->max().toMSecsSinceEpoch() - Trend.TimeAxis()->min().toMSecsSinceEpoch();
    // Six notches in must show less than half of the hour.
    QVERIFY2(Shown < 30 * 60 * 1000, qPrintable(QString::number(Shown)));
    QVERIFY(Trend.Chart()->title().contains(QStringLiteral("17.12.2026")));

    Trend.findChild<QPushButton*>(QStringLiteral("BtZoomBack"))->click();
    QVERIFY(!Trend.Zoomed());
    QCOMPARE(Trend.TimeAxis()->min(), At(17, 10, 0));

    // One notch in and two notches out end the zoom, and the axis is back at the full hour.
    Wheel(120);
    QVERIFY(Trend.Zoomed());
    Wheel(-120);
    Wheel(-120);
    QVERIFY(!Trend.Zoomed());
    QCOMPARE(Trend.TimeAxis()->max(), At(17, 11, 0));
}

QTEST_MAIN(TstGasTrend)
#include "tst_gastrend.moc"
