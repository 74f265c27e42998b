#pragma once

#include "CalibrationRecord.h"
#include "CalibrationRules.h"
#include "InstrumentHandle.h"

#include <QDate>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class TRegImage;
struct TBusOutcome;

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

// A calibration (zero, then span) or a bump test of one instrument, which it carries as its own
// handle: every read and write goes to that port device and address, built for the kind the
// procedure was started for, one request at a time, journalled by the bus. The engineer applies
// the gas and says so (Next); the procedure reads the instrument every PollMs until the reading
// is stable within the tolerance of the gas applied, records it, and after the engineer's
// confirmation (Next) sends the command. The output, fixed for the duration when asked, is put
// back as found at the end, on an abort, on a failure and when the procedure is withdrawn; once
// span gas was applied, only after the reading has fallen below threshold 1 and settled there
// (ClearDown), or the engineer has given a reason to release it before. An instrument whose
// serial number is not known yet is read first.
class TCalibrationProcedure : public QObject {
    Q_OBJECT
public:
    enum class TStep { Zero, Span, Loop4, Loop20, Done };
    // Identifying: the instrument is read before anything else; LoopShown: the output is driven
    // and the engineer reads the meter; ClearDown: the gas is taken away, the output still fixed.
    enum class TPhase {
        Identifying,
        Writing,
        WaitGas,
        Watching,
        Confirm,
        LoopShown,
        ClearDown,
        Done
    };

    // PortName names the port in the record.
    TCalibrationProcedure(const TInstrumentHandle& Instrument, int Kind, const QString& PortName,
                          const TCalibrationSetup& Setup, QObject* Parent = nullptr);

    // Why the setup cannot start (an expired cylinder, a value the rules refuse); empty if
    // it can. The concentration is judged against the instrument's own words, Image, when they
    // have been read; otherwise once the procedure has (Refused).
    static QString Refusal(const TCalibrationSetup& Setup, int Kind, const QDate& Today,
                           const TRegImage* Image);

    void Start();
    // The gas is applied, or the command confirmed.
    void Next();
    // What the meter shows in the loop check, in mA, before Next.
    void SetMeter(double Ma) { FMeter = Ma; }
    // The command to confirm frees the output for its three writes: the engineer must first
    // say that the plant's alarm is inhibited at the controller.
    bool AsksControllerInhibit() const;
    void ConfirmControllerInhibited();
    // Clear-down: the output is put back now, the gas perhaps still on; Reason is recorded.
    void ReleaseAnyway(const QString& Reason);
    // The reading a clear-down waits to fall below, in gas register units.
    qint32 ClearLevel() const { return FClearLevel; }
    // Before a command is confirmed: its step's reading is taken again.
    void Back();
    // Ends the procedure (Прервано), the output put back.
    void Abort();
    // Nothing but the output's fixing has been written: the procedure may be withdrawn.
    bool CanWithdraw() const;
    // Puts the output back and leaves no record (Withdrawn).
    void Withdraw();

    TStep Step() const { return FStep; }
    TPhase Phase() const { return FPhase; }
    int Kind() const { return FKind; }
    const TCalibrationRecord& Record() const { return FRecord; }
    // The command the next confirmation sends, in words naming the instrument.
    QString ConfirmationText() const;

signals:
    void Reading(qint32 Value, TStabilityWatch::TState State, double Seconds);
    void Changed();
    void Finished();
    void Withdrawn();
    // The instrument, read first, refuses the setup or could not be read: nothing was written.
    void Refused(const QString& Why);

private:
    // What a queued write does, which tells what its read-back must show.
    enum class TWord { Fix, Command, Drive, PutBack };
    struct TWrite {
        quint8 Register;
        quint16 Value;
        TWord What;
    };
    // The write at the head of the queue: sent (Out), or to be confirmed by a read (ReadBack,
    // ReadBackOut).
    enum class TSent { None, Out, ReadBack, ReadBackOut };

    static QString GasRefusal(const TCalibrationSetup& Setup, int Kind, const TRegImage& Image);
    QString KindRefusal(int InstrumentKind) const;
    void Refuse(const QString& Why);
    void Begin();
    const TRegImage& Image() const;
    // Runs Ended with the outcome of a read of the instrument, unless the procedure is gone.
    void Read(void (TCalibrationProcedure::*Ended)(const TBusOutcome&));
    void Tick();
    // A request of the procedure's own is out.
    bool Busy() const;
    void Pump();
    void Identified(const TBusOutcome& Outcome);
    void SendWrite();
    void WriteEnded(const TBusOutcome& Outcome);
    void ReadBackEnded(const TBusOutcome& Outcome);
    void ReadingEnded(const TBusOutcome& Outcome);
    void Shown();
    QString WriteRefusal(const TBusOutcome& Outcome) const;
    bool ReadBackShows(const TWrite& Write) const;
    void Written();
    void WriteFailed(const QString& Why);
    void Watch(std::function<void(qint32)> OnStable, std::optional<qint32> Target = {});
    void Observe(std::function<void(qint32)> OnStable, std::unique_ptr<TStabilityWatch> Watch,
                 TPhase Phase);
    void Stable(qint32 Value);
    void Write(quint16 Value, std::function<void()> Then);
    void ZeroStable(qint32 Value);
    void SpanStable(qint32 Value);
    void SpanMissed(qint32 Value);
    void Judge(bool Passed, const QString& Reason);
    void CheckLoop(TStep Step, quint16 Drive);
    void LoopShown();
    void Finish(TVerdict Verdict, const QString& Reason);
    void Release(std::function<void()> Done);
    void ClearDown(std::function<void()> Done);
    void Cleared();
    void PutBack(std::function<void()> Done);
    void PutBackRead(const TBusOutcome& Outcome);
    void Enter(TPhase Phase);
    quint8 GasRegister() const;
    bool FixesOutput() const;
    QString Figure(qint32 Value) const;

    TInstrumentHandle FInstrument;
    int FKind;
    TCalibrationSetup FSetup;
    TCalibrationRecord FRecord;
    TStep FStep = TStep::Zero;
    TPhase FPhase = TPhase::WaitGas;
    std::optional<quint16> FStatusFound; // the status word before the output was fixed
    quint16 FRange = 0;                  // the instrument's measuring range, as first read
    std::deque<TWrite> FWrites;
    TSent FSent = TSent::None;
    bool FReading = false; // a read of the identification or of a watched step is out
    int FReadBackFailures = 0;
    std::function<void()> FAfterWrites;
    std::unique_ptr<TStabilityWatch> FWatch;
    std::function<void(qint32)> FOnStable;
    std::function<void()> FOnConfirm;
    double FMeter = 0;
    bool FCommanded = false;  // a command or the loop check has been queued
    bool FPassed = false;     // the gas steps' judgement, before the loop check
    bool FEnding = false;     // finished or withdrawn: only the clear-down and put-back are left
    bool FGasApplied = false; // span gas went on the sensor: a clear-down comes before release
    bool FControllerInhibited = false;
    bool FFreed = false; // freed for a command, its fixing again not yet confirmed
    qint32 FClearLevel = 0;
    std::function<void()> FAfterClear;
    QString FReason;
    QElapsedTimer FElapsed;
    QTimer FTimer;
};
