#pragma once

#include "CalibrationRecord.h"
#include "CalibrationRules.h"

#include <QDate>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class TMForm;
class TRegImage;

// What the engineer states before the procedure; the figures are the defaults the issue's
// practice names, each printed on the record.
struct TCalibrationSetup {
    QString Engineer;
    QString Site;
    QString Tag;
    TCalibrationMode Mode = TCalibrationMode::Bump;
    qint32 Gas = 0; // certified concentration, gas register units
    QString Cylinder;
    QString Balance;
    QString Accuracy;
    QDate Expiry;
    bool Inhibit = true;
    TStabilityRule Rule;        // a band of 0: the default the instrument's range gives
    double Tolerance = 10;      // %
    double LoopTolerance = 0.1; // mA
    int IntervalDays = 180;
    int PollMs = 1000;
};

// A calibration (zero, then span) or a bump test of one instrument, driven through the
// window's own requests so that the journal records every write. The engineer applies the gas
// and says so (Next); the procedure watches the reading until it is stable, records it, and
// after the engineer's confirmation (Next) sends the command. The output, fixed for the
// duration when asked, is put back as found at the end, on an abort, on a failure and when the
// procedure is withdrawn. An instrument whose serial number the window does not know yet is
// read first.
class TCalibrationProcedure : public QObject {
    Q_OBJECT
public:
    enum class TStep { Zero, Span, Loop4, Loop20, Done };
    // Identifying: the instrument is read before anything else; LoopShown: the output is driven
    // and the engineer reads the meter.
    enum class TPhase { Identifying, Writing, WaitGas, Watching, Confirm, LoopShown, Done };

    TCalibrationProcedure(TMForm* Form, quint8 Address, const TCalibrationSetup& Setup,
                          QObject* Parent = nullptr);

    // Why the setup cannot start (an expired cylinder, a value the rules refuse); empty if
    // it can. The concentration is judged against the instrument's own words, Image, when the
    // window has read them; otherwise once the procedure has (Refused).
    static QString Refusal(const TCalibrationSetup& Setup, int Kind, const QDate& Today,
                           const TRegImage* Image);

    void Start();
    // The gas is applied, or the command confirmed.
    void Next();
    // What the meter shows in the loop check, in mA, before Next.
    void SetMeter(double Ma) { FMeter = Ma; }
    // Before a command is confirmed: its step's reading is taken again.
    void Back();
    void Abort();
    // Nothing but the output's fixing has been written: the procedure may be withdrawn.
    bool CanWithdraw() const;
    // Puts the output back and leaves no record (Withdrawn).
    void Withdraw();

    TStep Step() const { return FStep; }
    TPhase Phase() const { return FPhase; }
    const TCalibrationRecord& Record() const { return FRecord; }
    // The command the next confirmation sends, in words naming the instrument.
    QString ConfirmationText() const;

signals:
    void Reading(qint32 Value, TStabilityWatch::TState State, double Seconds);
    void Changed();
    void Finished();
    void Withdrawn();
    // The instrument, read first, refuses the setup: nothing was written.
    void Refused(const QString& Why);

private:
    static QString GasRefusal(const TCalibrationSetup& Setup, int Kind, const TRegImage& Image);
    void Begin();
    void Tick();
    void ReadShown(quint8 Address);
    void ExchangeEnded(quint8 Function, quint16 Register, quint8 Code);
    void Watch(std::function<void(qint32)> OnStable);
    void Stable(qint32 Value);
    void Write(quint16 Value, std::function<void()> Then);
    void ZeroStable(qint32 Value);
    void SpanStable(qint32 Value);
    void Judge(bool Passed, const QString& Reason);
    void CheckLoop(TStep Step, quint16 Drive);
    void LoopShown();
    void Finish(TVerdict Verdict, const QString& Reason);
    void Release(std::function<void()> Done);
    void Enter(TPhase Phase);
    quint8 GasRegister() const;
    bool FixesOutput() const;
    quint16 Status() const;
    QString Figure(qint32 Value) const;

    TMForm* FForm;
    quint8 FAddress;
    int FKind;
    TCalibrationSetup FSetup;
    TCalibrationRecord FRecord;
    TStep FStep = TStep::Zero;
    TPhase FPhase = TPhase::WaitGas;
    std::optional<quint16> FStatusFound; // the status word before the output was fixed
    struct TWrite {
        quint8 Register;
        quint16 Value;
    };
    std::deque<TWrite> FWrites;
    bool FWriteOut = false;
    std::function<void()> FAfterWrites;
    std::unique_ptr<TStabilityWatch> FWatch;
    std::function<void(qint32)> FOnStable;
    std::function<void()> FOnConfirm;
    double FMeter = 0;
    bool FCommanded = false; // a command or the loop check has been queued
    bool FPassed = false;    // the gas steps' judgement, before the loop check
    QString FReason;
    QElapsedTimer FElapsed;
    QTimer FTimer;
};
