#pragma once

#include <QDateTime>
#include <QMap>
#include <QWidget>

#include <optional>
#include <vector>

class QChart;
class QChartView;
class QDateTimeAxis;
class QLineSeries;
class QValueAxis;

// "График": the gas concentration of each instrument read against time, a line per address
// named after its serial number. A reading the table shows in hex breaks the line. Only the
// last 24 hours are kept.
class TGasTrend : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kKeptMs = 24 * 3600 * 1000;

    explicit TGasTrend(QWidget* Parent);

    // Gas: the reading in %об, or nothing for a gap.
    void AddReading(int Address, const QString& Serial, const QDateTime& When,
                    std::optional<double> Gas);
    int PointCount(int Address) const;
    // Pieces of the line between gaps.
    int SegmentCount(int Address) const;
    QString LineName(int Address) const;
    bool SavePng(const QString& Path);

private:
    struct TLine {
        std::vector<QLineSeries*> Segments;
        bool Broken = true; // the next point starts a new segment
    };

    QLineSeries* Segment(TLine& Line);
    void DropOlderThan(qint64 OldestMs);
    void FitAxes();
    void Save();

    QChart* FChart;
    QChartView* FView;
    QDateTimeAxis* FTime;
    QValueAxis* FGas;
    QMap<int, TLine> FLines;
};
