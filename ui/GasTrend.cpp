#include "GasTrend.h"

#include "FilePrompt.h"
#include "MsgBox.h"
#include "TrendAxes.h"

#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QDateTimeAxis>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QWheelEvent>

namespace {
// One notch of the wheel shows this share of the time shown.
constexpr double kZoomStep = 0.8;
// Instruments named in the title; the rest are counted.
constexpr int kNamedInTitle = 4;
} // namespace

TGasTrend::TGasTrend(QWidget* Parent)
    : QWidget(Parent, Qt::Window), FChart(new QChart), FView(new QChartView(FChart, this)),
      FTime(new QDateTimeAxis), FGas(new QValueAxis), FDrawTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("GasTrend"));
    setWindowTitle(tr("График"));
    FTime->setTitleText(tr("Время"));
    FGas->setTitleText(tr("Газ, %об."));
    // Decimal separators as the table has them.
    FChart->setLocalizeNumbers(true);
    FChart->addAxis(FTime, Qt::AlignBottom);
    FChart->addAxis(FGas, Qt::AlignLeft);
    ShowAxes(0, 0, 0, 0);
    FView->setRenderHint(QPainter::Antialiasing);
    FView->viewport()->installEventFilter(this);
    auto* SaveBtn = new QPushButton(tr("Сохранить PNG…"), this);
    SaveBtn->setObjectName(QStringLiteral("BtSavePng"));
    auto* BackBtn = new QPushButton(tr("Весь период"), this);
    BackBtn->setObjectName(QStringLiteral("BtZoomBack"));
    BackBtn->setToolTip(tr("Колесо мыши над графиком меняет масштаб времени"));
    auto* Buttons = new QHBoxLayout;
    Buttons->addWidget(SaveBtn);
    Buttons->addWidget(BackBtn);
    Buttons->addStretch();
    auto* Root = new QVBoxLayout(this);
    Root->addLayout(Buttons);
    Root->addWidget(FView);
    resize(720, 420);
    connect(SaveBtn, &QPushButton::clicked, this, &TGasTrend::Save);
    connect(BackBtn, &QPushButton::clicked, this, &TGasTrend::ZoomBack);
    FDrawTimer->setSingleShot(true);
    FDrawTimer->setInterval(1000);
    connect(FDrawTimer, &QTimer::timeout, this, &TGasTrend::Draw);
}

void TGasTrend::AddReading(int Address, const QString& Serial, const QDateTime& When,
                           std::optional<double> Gas) {
    TLine& Line = FLines[Address];
    if (!Gas) {
        Line.Broken = true;
        return;
    }
    const qint64 Ms = When.toMSecsSinceEpoch();
    const bool Starts = Line.Broken || Line.Samples.empty() || Ms - Line.Samples.back().Ms > kGapMs;
    Line.Samples.push_back({Ms, float(*Gas), Starts});
    Line.Pieces += Starts ? 1 : 0;
    Line.Broken = false;
    Line.Name = Serial.isEmpty() ? QStringLiteral("№%1").arg(Address)
                                 : QStringLiteral("№%1: %2").arg(Address).arg(Serial);
    DropOlderThan(Ms - kKeptMs);
    if (isVisible() && !FDrawTimer->isActive())
        FDrawTimer->start();
}

void TGasTrend::Break(int Address) {
    const auto Line = FLines.find(Address);
    if (Line != FLines.end())
        Line->Broken = true;
}

// The first sample kept always starts a piece.
void TGasTrend::DropOlderThan(qint64 OldestMs) {
    for (TLine& Line : FLines) {
        while (!Line.Samples.empty() && Line.Samples.front().Ms < OldestMs) {
            Line.Samples.pop_front();
            Line.Folded -= Line.Folded > 0 ? 1 : 0;
            if (Line.Samples.empty() || Line.Samples.front().StartsPiece)
                --Line.Pieces;
            else
                Line.Samples.front().StartsPiece = true;
        }
        // A span partly out of the day stays until all of it is.
        while (!Line.Spans.empty() && (Line.Spans.front().Index + 1) * Line.SpanMs <= OldestMs)
            Line.Spans.pop_front();
    }
}

void TGasTrend::showEvent(QShowEvent* Event) {
    QWidget::showEvent(Event);
    Draw();
}

void TGasTrend::Draw() {
    FDrawTimer->stop();
    qint64 FromMs = 0, ToMs = 0;
    bool Any = false;
    for (const TLine& Line : FLines) {
        if (Line.Samples.empty())
            continue;
        FromMs = Any ? qMin(FromMs, Line.Samples.front().Ms) : Line.Samples.front().Ms;
        ToMs = Any ? qMax(ToMs, Line.Samples.back().Ms) : Line.Samples.back().Ms;
        Any = true;
    }
    FFromMs = FromMs;
    FToMs = ToMs;
    // Spans of a power of two milliseconds: the span changes only when the time shown has
    // doubled or halved, and the spans averaged so far stay valid until then.
    qint64 SpanMs = 1;
    while ((ToMs - FromMs) / SpanMs >= kPointsShown)
        SpanMs *= 2;
    qreal MinGas = 0, MaxGas = 0;
    for (TLine& Line : FLines) {
        Fold(Line, SpanMs);
        DrawLine(Line, MinGas, MaxGas);
    }
    if (!Any)
        return;
    if (Zoomed()) {
        FromMs = FZoomFromMs;
        ToMs = FZoomToMs;
    }
    ShowAxes(FromMs, ToMs, MinGas, MaxGas);
    ShowTitle(FromMs, ToMs);
}

void TGasTrend::ShowAxes(qint64 FromMs, qint64 ToMs, qreal MinGas, qreal MaxGas) {
    const TTimeTicks Time = TimeTicks(FromMs, ToMs);
    FTime->setRange(QDateTime::fromMSecsSinceEpoch(Time.FromMs),
                    QDateTime::fromMSecsSinceEpoch(Time.ToMs));
    FTime->setTickCount(Time.Count);
    FTime->setFormat(Time.Format);
    const TGasTicks Gas = GasTicks(MinGas, MaxGas);
    FGas->setRange(Gas.Min, Gas.Max);
    FGas->setTickCount(Gas.Count);
    FGas->setLabelFormat(QStringLiteral("%.%1f").arg(Gas.Decimals));
}

// What a saved picture must tell by itself: which instruments, over what time, on which day.
void TGasTrend::ShowTitle(qint64 FromMs, qint64 ToMs) {
    QStringList Names;
    int Unnamed = 0;
    for (const TLine& Line : FLines) {
        if (Line.Samples.empty())
            continue;
        if (Names.size() < kNamedInTitle)
            Names << Line.Name;
        else
            ++Unnamed;
    }
    if (Unnamed > 0)
        Names << tr("ещё %1").arg(Unnamed);
    const QDateTime From = QDateTime::fromMSecsSinceEpoch(FromMs);
    const QDateTime To = QDateTime::fromMSecsSinceEpoch(ToMs);
    const QString Time = QStringLiteral("HH:mm:ss");
    const QString Day = QStringLiteral("dd.MM.yyyy");
    const QString Span = From.date() == To.date()
                             ? QStringLiteral("%1, %2–%3")
                                   .arg(From.toString(Day), From.toString(Time), To.toString(Time))
                             : QStringLiteral("%1 %2 – %3 %4")
                                   .arg(From.toString(Day), From.toString(Time), To.toString(Day),
                                        To.toString(Time));
    FChart->setTitle(QStringLiteral("%1; %2").arg(Names.join(QStringLiteral(", ")), Span));
}

void TGasTrend::ZoomTime(double Factor, qint64 AtMs) {
    if (FToMs <= FFromMs)
        return;
    const qint64 From = Zoomed() ? FZoomFromMs : FFromMs;
    const qint64 To = Zoomed() ? FZoomToMs : FToMs;
    AtMs = qBound(From, AtMs, To);
    qint64 NewFrom = AtMs - qint64(double(AtMs - From) * Factor);
    qint64 NewTo = AtMs + qint64(double(To - AtMs) * Factor);
    if (NewTo - NewFrom >= FToMs - FFromMs) {
        ZoomBack();
        return;
    }
    if (NewTo - NewFrom < kZoomMinMs) {
        NewFrom = AtMs - kZoomMinMs / 2;
        NewTo = NewFrom + kZoomMinMs;
    }
    FZoomFromMs = NewFrom;
    FZoomToMs = NewTo;
    Draw();
}

void TGasTrend::ZoomBack() {
    FZoomFromMs = FZoomToMs = 0;
    Draw();
}

// The moment under a point of the chart's view, by the time axis as drawn.
qint64 TGasTrend::TimeAt(const QPoint& ViewportPos) const {
    const QPointF InChart = FChart->mapFromScene(FView->mapToScene(ViewportPos));
    const QRectF Plot = FChart->plotArea();
    const double Share =
        Plot.width() > 0 ? qBound(0.0, (InChart.x() - Plot.left()) / Plot.width(), 1.0) : 0.5;
    const qint64 Min = FTime->min().toMSecsSinceEpoch();
    return Min + qint64(Share * double(FTime->max().toMSecsSinceEpoch() - Min));
}

bool TGasTrend::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched != FView->viewport() || Event->type() != QEvent::Wheel)
        return QWidget::eventFilter(Watched, Event);
    const auto* Wheel = static_cast<QWheelEvent*>(Event);
    const int Delta = Wheel->angleDelta().y();
    if (Delta != 0)
        ZoomTime(Delta > 0 ? kZoomStep : 1 / kZoomStep, TimeAt(Wheel->position().toPoint()));
    return true;
}

// Averages the samples not folded yet into the line's spans; all of them again when the span
// changed. A gap starts a piece where a whole span lies between the samples around it; a
// shorter one is lost at this scale.
void TGasTrend::Fold(TLine& Line, qint64 SpanMs) {
    if (Line.SpanMs != SpanMs) {
        Line.Spans.clear();
        Line.Folded = 0;
        Line.SpanMs = SpanMs;
    }
    for (; Line.Folded < Line.Samples.size(); ++Line.Folded) {
        const TSample& S = Line.Samples[Line.Folded];
        const qint64 At = S.Ms / SpanMs;
        if (Line.Spans.empty() || Line.Spans.back().Index != At) {
            const bool Starts =
                S.StartsPiece && !Line.Spans.empty() && At > Line.Spans.back().Index + 1;
            Line.Spans.push_back({At, 0, 0, 0, Starts});
        }
        TSpan& Span = Line.Spans.back();
        Span.SumMs += double(S.Ms);
        Span.SumGas += S.Gas;
        ++Span.Count;
    }
}

void TGasTrend::DrawLine(TLine& Line, qreal& MinGas, qreal& MaxGas) {
    std::vector<QList<QPointF>> Pieces(1);
    for (const TSpan& Span : Line.Spans) {
        if (Span.StartsPiece)
            Pieces.emplace_back();
        const double Gas = Span.SumGas / Span.Count;
        Pieces.back().append({Span.SumMs / Span.Count, Gas});
        MinGas = qMin(MinGas, Gas);
        MaxGas = qMax(MaxGas, Gas);
    }
    while (Pieces.size() > std::size_t(kPiecesShown)) {
        Pieces[0].append(Pieces[1]);
        Pieces.erase(Pieces.begin() + 1);
    }
    // A piece of one point has no line to draw: its point is drawn instead.
    for (std::size_t i = 0; i < Pieces.size(); ++i) {
        QLineSeries* Series = ShownSeries(Line, i);
        Series->replace(Pieces[i]);
        Series->setPointsVisible(Pieces[i].size() == 1);
    }
    for (std::size_t i = Pieces.size(); i < Line.Shown.size(); ++i)
        Line.Shown[i]->clear();
    Line.Shown.front()->setName(Line.Name);
}

// The pieces of a line after the first are in its colour and without an entry in the legend.
// They stay once made, to be drawn again.
QLineSeries* TGasTrend::ShownSeries(TLine& Line, std::size_t Index) {
    while (Line.Shown.size() <= Index) {
        auto* Series = new QLineSeries(this);
        FChart->addSeries(Series);
        Series->attachAxis(FTime);
        Series->attachAxis(FGas);
        if (!Line.Shown.empty()) {
            Series->setColor(Line.Shown.front()->color());
            for (QLegendMarker* Marker : FChart->legend()->markers(Series))
                Marker->setVisible(false);
        }
        Line.Shown.push_back(Series);
    }
    return Line.Shown[Index];
}

int TGasTrend::PointCount(int Address) const {
    return int(FLines.value(Address).Samples.size());
}

int TGasTrend::SegmentCount(int Address) const {
    return FLines.value(Address).Pieces;
}

QString TGasTrend::LineName(int Address) const {
    return FLines.value(Address).Name;
}

int TGasTrend::SeriesCount() const {
    return int(FChart->series().size());
}

// The chart lays out its axes, legend and title in events of its own: they must have run, or
// the picture shows the drawing before.
bool TGasTrend::SavePng(const QString& Path) {
    Draw();
    QCoreApplication::sendPostedEvents();
    return FView->grab().save(Path, "PNG");
}

void TGasTrend::Save() {
    const QString Path =
        FilePrompt::AskSavePath(this, tr("Сохранить график"), QStringLiteral("PNG (*.png)"));
    if (!Path.isEmpty() && !SavePng(Path))
        MsgBox::Show({this, QMessageBox::Critical, windowTitle(),
                      tr("Файл не записан: %1").arg(Path), QString()});
}
