#include "GasTrend.h"

#include "FilePrompt.h"
#include "MsgBox.h"

#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>

TGasTrend::TGasTrend(QWidget* Parent)
    : QWidget(Parent, Qt::Window), FChart(new QChart), FView(new QChartView(FChart, this)),
      FTime(new QDateTimeAxis), FGas(new QValueAxis) {
    setObjectName(QStringLiteral("GasTrend"));
    setWindowTitle(QStringLiteral("График"));
    FTime->setFormat(QStringLiteral("HH:mm:ss"));
    FTime->setTitleText(QStringLiteral("Время"));
    FGas->setTitleText(QStringLiteral("Газ, %об."));
    FGas->setLabelFormat(QStringLiteral("%.2f"));
    FChart->addAxis(FTime, Qt::AlignBottom);
    FChart->addAxis(FGas, Qt::AlignLeft);
    FView->setRenderHint(QPainter::Antialiasing);
    auto* SaveBtn = new QPushButton(QStringLiteral("Сохранить PNG…"), this);
    SaveBtn->setObjectName(QStringLiteral("BtSavePng"));
    auto* Root = new QVBoxLayout(this);
    Root->addWidget(SaveBtn, 0, Qt::AlignLeft);
    Root->addWidget(FView);
    resize(720, 420);
    connect(SaveBtn, &QPushButton::clicked, this, &TGasTrend::Save);
}

void TGasTrend::AddReading(int Address, const QString& Serial, const QDateTime& When,
                           std::optional<double> Gas) {
    TLine& Line = FLines[Address];
    if (!Gas) {
        Line.Broken = true;
        return;
    }
    QLineSeries* Series = Segment(Line);
    Series->append(double(When.toMSecsSinceEpoch()), *Gas);
    Line.Segments.front()->setName(QStringLiteral("№%1: %2").arg(Address).arg(Serial));
    DropOlderThan(When.toMSecsSinceEpoch() - kKeptMs);
    FitAxes();
}

// After a gap a new piece of the line begins, in the line's colour and without its own entry
// in the legend.
QLineSeries* TGasTrend::Segment(TLine& Line) {
    if (!Line.Broken && !Line.Segments.empty())
        return Line.Segments.back();
    auto* Series = new QLineSeries(this);
    FChart->addSeries(Series);
    Series->attachAxis(FTime);
    Series->attachAxis(FGas);
    if (!Line.Segments.empty()) {
        Series->setColor(Line.Segments.front()->color());
        for (QLegendMarker* Marker : FChart->legend()->markers(Series))
            Marker->setVisible(false);
    }
    Line.Segments.push_back(Series);
    Line.Broken = false;
    return Series;
}

void TGasTrend::DropOlderThan(qint64 OldestMs) {
    for (TLine& Line : FLines) {
        for (QLineSeries* Series : Line.Segments) {
            int Old = 0;
            while (Old < Series->count() && Series->at(Old).x() < OldestMs)
                ++Old;
            if (Old > 0)
                Series->removePoints(0, Old);
        }
        // An empty first piece stays: it carries the line's name and colour.
        while (Line.Segments.size() > 1 && Line.Segments[1]->count() == 0) {
            FChart->removeSeries(Line.Segments[1]);
            delete Line.Segments[1];
            Line.Segments.erase(Line.Segments.begin() + 1);
        }
    }
}

void TGasTrend::FitAxes() {
    qreal MinX = 0, MaxX = 0, MaxY = 0;
    bool Any = false;
    for (const TLine& Line : FLines)
        for (const QLineSeries* Series : Line.Segments)
            for (int i = 0; i < Series->count(); ++i) {
                const QPointF& P = Series->at(i);
                MinX = Any ? qMin(MinX, P.x()) : P.x();
                MaxX = Any ? qMax(MaxX, P.x()) : P.x();
                MaxY = qMax(MaxY, P.y());
                Any = true;
            }
    if (!Any)
        return;
    FTime->setRange(QDateTime::fromMSecsSinceEpoch(qint64(MinX)),
                    QDateTime::fromMSecsSinceEpoch(qint64(qMax(MaxX, MinX + 1000))));
    FGas->setRange(0, MaxY > 0 ? MaxY * 1.1 : 1.0);
}

int TGasTrend::PointCount(int Address) const {
    int Count = 0;
    for (const QLineSeries* Series : FLines.value(Address).Segments)
        Count += Series->count();
    return Count;
}

int TGasTrend::SegmentCount(int Address) const {
    return int(FLines.value(Address).Segments.size());
}

QString TGasTrend::LineName(int Address) const {
    const std::vector<QLineSeries*>& Segments = FLines.value(Address).Segments;
    return Segments.empty() ? QString() : Segments.front()->name();
}

bool TGasTrend::SavePng(const QString& Path) {
    return FView->grab().save(Path, "PNG");
}

void TGasTrend::Save() {
    const QString Path = FilePrompt::AskSavePath(this, QStringLiteral("Сохранить график"),
                                                 QStringLiteral("PNG (*.png)"));
    if (!Path.isEmpty() && !SavePng(Path))
        MsgBox::Show({this, QMessageBox::Critical, windowTitle(),
                      QStringLiteral("Файл не записан: %1").arg(Path), QString()});
}
