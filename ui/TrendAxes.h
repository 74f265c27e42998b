#pragma once

#include <QString>
#include <QtGlobal>

// The gas trend's axes: ranges widened to round values, so that every tick falls on one.

// A time axis of local clock times: ticks every 1 s .. 1 day, the step chosen so that at most
// kMaxTimeSteps fit the span; the format shows seconds only for steps below a minute and the
// day only when the axis crosses midnight.
struct TTimeTicks {
    qint64 FromMs;
    qint64 ToMs;
    int Count;
    QString Format;
};
constexpr int kMaxTimeSteps = 8;
TTimeTicks TimeTicks(qint64 FromMs, qint64 ToMs);

// A gas axis in %об: from 0 (or below, for readings below zero) to the highest reading, in
// about five steps of 1, 2, 2.5 or 5 times a power of ten, labelled with the decimals the step
// needs.
struct TGasTicks {
    double Min;
    double Max;
    int Count;
    int Decimals;
};
TGasTicks GasTicks(double Lowest, double Highest);
