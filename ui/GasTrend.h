#pragma once

#include <QDateTime>
#include <QMap>
#include <QWidget>

#include <deque>
#include <optional>
#include <vector>

class QChart;
class QChartView;
class QDateTimeAxis;
class QLineSeries;
class QTimer;
class QValueAxis;

// "График": the gas concentration of each instrument read against time on the local clock, a
// line per address named after its address and serial number. A reading the table shows in
// hex, a failed read and a pause of more than kGapMs without readings break the line. The
// mouse wheel zooms the time shown; "Весь период" (or the wheel out) goes back. Only the
// last 24 hours are kept. A reading only joins the kept samples; the chart is drawn from them
// while the window is shown, at most once a second, averaged over a bounded number of spans
// of time and with a bounded number of pieces per line, so that neither memory nor the cost
// of a reading grows with the length of the run or with a reading that flickers. The spans
// are kept between drawings: a drawing averages only the samples that came since.
class TGasTrend : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kKeptMs = 24 * 3600 * 1000;
    // Points drawn per line at most: samples are averaged over as many spans of time.
    static constexpr int kPointsShown = 720;
    // Pieces of a line drawn apart at most; the oldest are drawn joined beyond that.
    static constexpr int kPiecesShown = 32;
    // Longer than two polls and the time-out between them.
    static constexpr qint64 kGapMs = 10000;
    // The shortest time the wheel zooms to.
    static constexpr qint64 kZoomMinMs = 10000;

    explicit TGasTrend(QWidget* Parent);

    // Gas: the reading in %об, or nothing for a gap. Serial: empty when not known.
    void AddReading(int Address, const QString& Serial, const QDateTime& When,
                    std::optional<double> Gas);
    // A read of the instrument failed: its line breaks there.
    void Break(int Address);
    // Zooms the time shown by Factor (below 1: in) about the moment AtMs; back to the whole
    // period once zoomed out that far.
    void ZoomTime(double Factor, qint64 AtMs);
    void ZoomBack();
    bool Zoomed() const { return FZoomToMs > FZoomFromMs; }
    int PointCount(int Address) const;
    // Pieces of the line between gaps.
    int SegmentCount(int Address) const;
    QString LineName(int Address) const;
    // Series on the chart, all lines together.
    int SeriesCount() const;
    QChart* Chart() const { return FChart; }
    QDateTimeAxis* TimeAxis() const { return FTime; }
    QValueAxis* GasAxis() const { return FGas; }
    bool SavePng(const QString& Path);

protected:
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    struct TSample {
        qint64 Ms;
        float Gas;
        bool StartsPiece; // a gap came before it
    };
    // Samples averaged over one span of time, the spans counted from the epoch.
    struct TSpan {
        qint64 Index;
        double SumMs;
        double SumGas;
        int Count;
        bool StartsPiece; // a gap and at least one empty span came before it
    };
    struct TLine {
        QString Name;
        std::deque<TSample> Samples;
        int Pieces = 0;
        bool Broken = true; // the next sample starts a piece
        // The samples as drawn: the first Folded of them averaged over spans of SpanMs.
        std::deque<TSpan> Spans;
        qint64 SpanMs = 0;
        std::size_t Folded = 0;
        std::vector<QLineSeries*> Shown;
    };

    void DropOlderThan(qint64 OldestMs);
    void Draw();
    static void Fold(TLine& Line, qint64 SpanMs);
    void DrawLine(TLine& Line, qreal& MinGas, qreal& MaxGas);
    void ShowAxes(qint64 FromMs, qint64 ToMs, qreal MinGas, qreal MaxGas);
    void ShowTitle(qint64 FromMs, qint64 ToMs);
    qint64 TimeAt(const QPoint& ViewportPos) const;
    QLineSeries* ShownSeries(TLine& Line, std::size_t Index);
    void Save();

    QChart* FChart;
    QChartView* FView;
    QDateTimeAxis* FTime;
    QValueAxis* FGas;
    QTimer* FDrawTimer;
    QMap<int, TLine> FLines;
    // The whole period of the samples at the last drawing, and the part shown when zoomed.
    qint64 FFromMs = 0;
    qint64 FToMs = 0;
    qint64 FZoomFromMs = 0;
    qint64 FZoomToMs = 0;
};
