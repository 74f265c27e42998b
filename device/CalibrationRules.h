#pragma once

#include "CalibrationRecord.h"

#include <QDate>
#include <QHash>
#include <QtGlobal>

#include <optional>
#include <vector>

// The judgements of a calibration or bump test, on gas readings in register counts
// (hundredths of %об). Every figure is a default the engineer may change; the record
// prints the one used.

struct TStabilityRule {
    qint32 Band = 2;        // the reading moves less than this...
    int WindowSeconds = 15; // ...for this long...
    int LimitSeconds = 180; // ...before this, or the step fails
};

// The larger of 0,02 %об and 1 % of the measuring range (0 when the kind reports none).
qint32 DefaultStabilityBand(quint32 Range);

// Readings of one step, each stamped with the seconds since the step began.
class TStabilityWatch {
public:
    // OffTarget: steady, but not yet within the tolerance of the applied gas, or not below the
    // ceiling.
    enum class TState { Settling, Stable, OffTarget, TimedOut };

    explicit TStabilityWatch(const TStabilityRule& Rule) : FRule(Rule) {}

    // A gas step's reading is stable only once steady within TolerancePercent of the applied
    // concentration: a steady reading elsewhere (the gas not on the sensor yet) is watched on
    // until the limit.
    void SetTarget(qint32 Applied, double TolerancePercent);
    // Stable only once steady below Ceiling: a gas taken away must fall below it.
    void SetCeiling(qint32 Ceiling) { FCeiling = Ceiling; }
    void Add(double Seconds, qint32 Reading);
    TState State() const;
    // The readings of the last window lie within the band, on the target or not.
    bool Steady() const { return SteadyOverWindow(); }
    // The latest reading; 0 before the first.
    qint32 Last() const;
    // Seconds from the step's start until the reading first covered 90 % of its way from
    // the first reading to the latest; 0 when it did not move by more than the band.
    double T90() const;

private:
    struct TSample {
        double Seconds;
        qint32 Reading;
    };
    bool SteadyOverWindow() const;

    TStabilityRule FRule;
    std::vector<TSample> FSamples;
    qint32 FApplied = 0;
    double FTolerance = 0;
    bool FTargeted = false;
    std::optional<qint32> FCeiling;
};

// A bump test passes when the settled reading lies within TolerancePercent of the applied
// concentration.
bool IsBumpPassed(qint32 Reading, qint32 Applied, double TolerancePercent);

// A cylinder may be used up to and including its expiry date.
bool IsCylinderValid(const QDate& Expiry, const QDate& Today);

// The loop check: what the meter shows against what the output was driven to, in mA.
bool IsLoopWithin(double Shown, double Driven, double ToleranceMa);

QDate NextDue(const QDate& Done, int IntervalDays);
bool IsOverdue(const QDate& Due, const QDate& Today);
// An instrument is to be checked when its latest procedure did not pass (no due date, Due
// empty) or its due date has gone by.
bool IsCheckDue(const QString& Due, const QDate& Today);
// The next check as shown beside the instrument: its date, marked when gone by, or that the
// latest procedure did not pass.
QString DueText(const QString& Due, const QDate& Today);
// An aborted procedure judged nothing: the record before it keeps the instrument's due date.
bool CountsForDue(const TCalibrationRecord& Record);
// Each serial number's due date from its latest record that counts, Records oldest first
// (empty where that procedure did not pass); none for a serial with no such record.
QHash<QString, QString> DueBySerial(const QList<TCalibrationRecord>& Records);
