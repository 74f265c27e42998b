#include "GasTrend.h"

#include "FilePrompt.h"
#include "MsgBox.h"

#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>

TGasTrend::TGasTrend(QWidget* Parent)
    : QWidget(Parent, Qt::Window), FChart(new QChart), FView(new QChartView(FChart, this)),
      FTime(new QDateTimeAxis), FGas(new QValueAxis), FDrawTimer(new QTimer(this)) {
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
    const bool Starts = Line.Broken || Line.Samples.empty();
    Line.Samples.push_back({Ms, float(*Gas), Starts});
    Line.Pieces += Starts ? 1 : 0;
    Line.Broken = false;
    Line.Name = QStringLiteral("№%1: %2").arg(Address).arg(Serial);
    DropOlderThan(Ms - kKeptMs);
    if (isVisible() && !FDrawTimer->isActive())
        FDrawTimer->start();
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
    // Spans of a power of two milliseconds: the span changes only when the time shown has
    // doubled or halved, and the spans averaged so far stay valid until then.
    qint64 SpanMs = 1;
    while ((ToMs - FromMs) / SpanMs >= kPointsShown)
        SpanMs *= 2;
    qreal MaxGas = 0;
    for (TLine& Line : FLines) {
        Fold(Line, SpanMs);
        DrawLine(Line, MaxGas);
    }
    if (!Any)
        return;
    FTime->setRange(QDateTime::fromMSecsSinceEpoch(FromMs),
                    QDateTime::fromMSecsSinceEpoch(qMax(ToMs, FromMs + 1000)));
    FGas->setRange(0, MaxGas > 0 ? MaxGas * 1.1 : 1.0);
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

void TGasTrend::DrawLine(TLine& Line, qreal& MaxGas) {
    std::vector<QList<QPointF>> Pieces(1);
    for (const TSpan& Span : Line.Spans) {
        if (Span.StartsPiece)
            Pieces.emplace_back();
        Pieces.back().append({Span.SumMs / Span.Count, Span.SumGas / Span.Count});
        MaxGas = qMax(MaxGas, Span.SumGas / Span.Count);
    }
    while (Pieces.size() > std::size_t(kPiecesShown)) {
        Pieces[0].append(Pieces[1]);
        Pieces.erase(Pieces.begin() + 1);
    }
    for (std::size_t i = 0; i < Pieces.size(); ++i)
        ShownSeries(Line, i)->replace(Pieces[i]);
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

bool TGasTrend::SavePng(const QString& Path) {
    Draw();
    return FView->grab().save(Path, "PNG");
}

void TGasTrend::Save() {
    const QString Path = FilePrompt::AskSavePath(this, QStringLiteral("Сохранить график"),
                                                 QStringLiteral("PNG (*.png)"));
    if (!Path.isEmpty() && !SavePng(Path))
        MsgBox::Show({this, QMessageBox::Critical, windowTitle(),
                      QStringLiteral("Файл не записан: %1").arg(Path), QString()});
}
