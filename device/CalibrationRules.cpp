/*
 * Turns a step's timed gas readings into a state, using the stability rule plus an optional target
 * and ceiling, and measures the step's T90. It also holds the pass checks for bump tests,
 * cylinders and the current loop. Due dates are derived from the register's records, where aborted
 * procedures are skipped.
 */
#include "CalibrationRules.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr qint32 kMinBand = 2; // 0,02 %об

} // namespace

// Rounds 1 % of the range up, then applies the floor. Range 1000 gives 10, range 150 gives 2, and
// range 0 gives 0, which the floor lifts to 2.
qint32 DefaultStabilityBand(quint32 Range) {
    return std::max<qint32>(kMinBand, qint32((Range + 99) / 100));
}

void TStabilityWatch::SetTarget(qint32 Applied, double TolerancePercent) {
    FApplied = Applied;
    FTolerance = TolerancePercent;
    FTargeted = true;
}

// Seconds must not decrease from one sample to the next. SteadyOverWindow takes the first sample
// as the earliest and stops its backward walk at the first one older than the window.
void TStabilityWatch::Add(double Seconds, qint32 Reading) {
    FSamples.push_back({Seconds, Reading});
}

// Stable wins even past the limit. TimedOut applies only when the step is not stable and the
// latest sample has reached LimitSeconds. Without a target every steady reading is on target, and
// a ceiling needs the latest reading strictly below it.
TStabilityWatch::TState TStabilityWatch::State() const {
    const bool Steady = SteadyOverWindow();
    const bool OnTarget = !FTargeted || IsBumpPassed(Last(), FApplied, FTolerance);
    if (Steady && OnTarget && (!FCeiling || Last() < *FCeiling))
        return TState::Stable;
    if (!FSamples.empty() && FSamples.back().Seconds >= FRule.LimitSeconds)
        return TState::TimedOut;
    return Steady ? TState::OffTarget : TState::Settling;
}

qint32 TStabilityWatch::Last() const {
    return FSamples.empty() ? 0 : FSamples.back().Reading;
}

// Stable once the readings of the last window, which the samples must span, lie within
// the band of each other.
bool TStabilityWatch::SteadyOverWindow() const {
    if (FSamples.empty())
        return false;
    // With a 15 s window and samples from 0 to 20 s, from is 5. The first sample at 0 proves the
    // span, and only the samples from 5 s on are compared.
    const double from = FSamples.back().Seconds - FRule.WindowSeconds;
    if (FSamples.front().Seconds > from)
        return false;
    qint32 low = FSamples.back().Reading;
    qint32 high = low;
    for (auto it = FSamples.rbegin(); it != FSamples.rend() && it->Seconds >= from; ++it) {
        low = std::min(low, it->Reading);
        high = std::max(high, it->Reading);
    }
    // The comparison is strict, so the default band of 2 allows a spread of at most 1 count.
    return high - low < FRule.Band;
}

double TStabilityWatch::T90() const {
    if (FSamples.empty())
        return 0;
    const qint32 start = FSamples.front().Reading;
    const qint32 way = Last() - start;
    // A reading that moved no more than the band has no rise to time.
    if (std::abs(way) <= FRule.Band)
        return 0;
    // Checks for 90 % of the way in 64-bit integers by comparing ten times the distance with nine
    // times the way. From 0 to 500, the first sample at 450 or more gives the time.
    for (const TSample& s : FSamples)
        if (std::abs(qint64(s.Reading - start)) * 10 >= std::abs(qint64(way)) * 9)
            return s.Seconds;
    return FSamples.back().Seconds;
}

bool IsBumpPassed(qint32 Reading, qint32 Applied, double TolerancePercent) {
    // An applied concentration of zero or below never passes. With 250 applied and 10 %, readings
    // from 225 to 275 pass.
    return Applied > 0 && std::abs(Reading - Applied) <= Applied * TolerancePercent / 100.0;
}

bool IsCylinderValid(const QDate& Expiry, const QDate& Today) {
    return Expiry.isValid() && Today <= Expiry;
}

bool IsLoopWithin(double Shown, double Driven, double ToleranceMa) {
    // The 1e-9 slack keeps binary rounding from failing a difference equal to the tolerance, such
    // as 4.1 shown for 4.0 with 0.1 mA.
    return std::abs(Shown - Driven) <= ToleranceMa + 1e-9;
}

QDate NextDue(const QDate& Done, int IntervalDays) {
    return Done.addDays(IntervalDays);
}

// An invalid date is never overdue, and the due day itself is not overdue yet.
bool IsOverdue(const QDate& Due, const QDate& Today) {
    return Due.isValid() && Due < Today;
}

bool IsCheckDue(const QString& Due, const QDate& Today) {
    // An empty Due is due at once, while text that does not parse as an ISO date gives an invalid
    // date and so is not due.
    return Due.isEmpty() || IsOverdue(QDate::fromString(Due, Qt::ISODate), Today);
}

QString DueText(const QString& Due, const QDate& Today) {
    if (Due.isEmpty())
        return QCoreApplication::translate("CalibrationRules", "не пройдена");
    if (IsCheckDue(Due, Today))
        return Due + QCoreApplication::translate("CalibrationRules", " — просрочено");
    return Due;
}

bool CountsForDue(const TCalibrationRecord& Record) {
    // Compares the stored, untranslated verdict text.
    return Record.Verdict != VerdictText(TVerdict::Aborted);
}

// insert replaces an earlier entry, so with Records oldest first the latest counting record wins.
// A failed record sets an empty date, and an aborted one leaves the earlier date in place.
QHash<QString, QString> DueBySerial(const QList<TCalibrationRecord>& Records) {
    QHash<QString, QString> Due;
    for (const TCalibrationRecord& Record : Records)
        if (CountsForDue(Record))
            Due.insert(Record.Serial, Record.Due);
    return Due;
}
