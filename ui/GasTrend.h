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

// "График": the gas concentration of each instrument read against time, a line per address
// named after its serial number. A reading the table shows in hex breaks the line. Only the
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

    explicit TGasTrend(QWidget* Parent);

    // Gas: the reading in %об, or nothing for a gap.
    void AddReading(int Address, const QString& Serial, const QDateTime& When,
                    std::optional<double> Gas);
    int PointCount(int Address) const;
    // Pieces of the line between gaps.
    int SegmentCount(int Address) const;
    QString LineName(int Address) const;
    // Series on the chart, all lines together.
    int SeriesCount() const;
    bool SavePng(const QString& Path);

protected:
    void showEvent(QShowEvent* Event) override;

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
    void DrawLine(TLine& Line, qreal& MaxGas);
    QLineSeries* ShownSeries(TLine& Line, std::size_t Index);
    void Save();

    QChart* FChart;
    QChartView* FView;
    QDateTimeAxis* FTime;
    QValueAxis* FGas;
    QTimer* FDrawTimer;
    QMap<int, TLine> FLines;
};
