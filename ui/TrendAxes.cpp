/*
 * Picks the ticks of the trend's two axes. The time axis tries a fixed ladder of steps from one
 * second to one day and takes the first that covers the span in at most kMaxTimeSteps steps, with
 * ticks aligned to the local clock. The gas axis widens its range to multiples of a rounded step
 * and reports the decimals that step needs.
 */
#include "TrendAxes.h"

#include <QDateTime>

#include <array>
#include <cmath>

namespace {

constexpr qint64 kSecond = 1000;
constexpr qint64 kMinute = 60 * kSecond;
constexpr qint64 kHour = 60 * kMinute;
constexpr std::array<qint64, 18> kTimeSteps{
    kSecond, 2 * kSecond, 5 * kSecond, 10 * kSecond, 15 * kSecond, 30 * kSecond,
    kMinute, 2 * kMinute, 5 * kMinute, 10 * kMinute, 15 * kMinute, 30 * kMinute,
    kHour,   2 * kHour,   3 * kHour,   6 * kHour,    12 * kHour,   24 * kHour};
constexpr int kGasSteps = 5;

// Floor and ceiling to a multiple of Step on the local clock.
qint64 LocalFloor(qint64 Ms, qint64 Step, qint64 OffsetMs) {
    const qint64 Local = Ms + OffsetMs;
    // The double modulo keeps the remainder non-negative before the epoch: Local −1500, Step 1000
    // gives −500, then 500, so the floor is −2000.
    return Local - ((Local % Step) + Step) % Step - OffsetMs;
}

qint64 LocalCeil(qint64 Ms, qint64 Step, qint64 OffsetMs) {
    const qint64 Floor = LocalFloor(Ms, Step, OffsetMs);
    // A time already on a tick is its own ceiling, so no empty step is added at the end.
    return Floor == Ms ? Ms : Floor + Step;
}

// The smallest of 1, 2, 2.5 and 5 times a power of ten not below Raw.
double NiceStep(double Raw) {
    // The power of ten is at or below Raw. For Raw 7 the power is 1, no factor reaches 7, and the
    // step is 10.
    const double Power = std::pow(10.0, std::floor(std::log10(Raw)));
    for (double Factor : {1.0, 2.0, 2.5, 5.0})
        if (Factor * Power >= Raw * (1 - 1e-9))
            return Factor * Power;
    return 10 * Power;
}

int DecimalsOf(double Step) {
    int Decimals = 0;
    while (Decimals < 6) {
        const double Scaled = Step * std::pow(10.0, Decimals);
        // Step 0.25 fails at 0 and 1 decimals and passes at 2. Steps needing more than six
        // decimals are capped at six.
        if (std::abs(Scaled - std::round(Scaled)) < 1e-6 * Scaled)
            break;
        ++Decimals;
    }
    return Decimals;
}

} // namespace

TTimeTicks TimeTicks(qint64 FromMs, qint64 ToMs) {
    // A span of less than one second is widened to one second.
    ToMs = qMax(ToMs, FromMs + kSecond);
    const QDateTime From = QDateTime::fromMSecsSinceEpoch(FromMs);
    const qint64 OffsetMs = qint64(From.offsetFromUtc()) * kSecond;
    qint64 First = 0, Last = 0, Step = kTimeSteps.back();
    for (qint64 Candidate : kTimeSteps) {
        First = LocalFloor(FromMs, Candidate, OffsetMs);
        Last = LocalCeil(ToMs, Candidate, OffsetMs);
        Step = Candidate;
        // With 0 to 10 minutes, one-minute steps give 10, which is over 8, so two-minute steps
        // with 5 are taken. If no step fits, the last one taken is 24 h, whatever its count.
        if ((Last - First) / Candidate <= kMaxTimeSteps)
            break;
    }
    // Last − 1 keeps a final tick at exactly midnight on the same day.
    const bool OneDay = From.date() == QDateTime::fromMSecsSinceEpoch(Last - 1).date();
    const QString Format = Step < kMinute ? QStringLiteral("HH:mm:ss")
                           : OneDay       ? QStringLiteral("HH:mm")
                                          : QStringLiteral("dd.MM HH:mm");
    return {First, Last, int((Last - First) / Step) + 1, Format};
}

TGasTicks GasTicks(double Lowest, double Highest) {
    const double Low = qMin(0.0, Lowest);
    const double High = qMax(Highest, Low);
    // A flat range still gets a step of 0.2 from 1/5.
    const double Step = NiceStep(High > Low ? (High - Low) / kGasSteps : 1.0 / kGasSteps);
    // The 1e-9 nudges keep a bound already on a tick from moving out one step through rounding
    // error.
    const double Min = std::floor(Low / Step + 1e-9) * Step;
    double Max = std::ceil(High / Step - 1e-9) * Step;
    // Readings all at zero give Min = Max = 0, so Max becomes 0.2 and Count becomes 2.
    if (Max <= Min)
        Max = Min + Step;
    return {Min, Max, int(std::lround((Max - Min) / Step)) + 1, DecimalsOf(Step)};
}
