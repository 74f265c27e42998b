/*
 * Runs a calibration or bump test from the command line on the first address given. RunCalibration
 * checks for a terminal, learns the instrument's kind, builds a setup from the options and lets
 * the procedure refuse it before anything starts. It then runs the procedure inside the session
 * until the procedure finishes or refuses. TCalibrationDriver follows the procedure's Changed
 * signal and, one turn of the event loop later, asks the engineer what the current phase needs,
 * then calls Next or Abort. Afterwards the record is added to the calibration table and printed,
 * and the exit status depends on whether the record carries a due date.
 */
#include "CliCommands.h"

#include "CalibrationProcedure.h"
#include "CalibrationTable.h"
#include "CliOutput.h"
#include "CliSession.h"
#include "RecordsDb.h"

#include <QLocale>
#include <QTextStream>
#include <QTimer>

// A calibration or bump test from a terminal: the window's procedure and judgement, each step
// the engineer takes asked on the terminal, the readings on standard error, and the record in
// the window's calibration register. Someone must be at the gas: it runs on a terminal only.

namespace {

class TCalibrationDriver {
public:
    // Holds references only: the session, prompt, procedure and stream must outlive the driver, as
    // they do in RunCalibration, where each is declared before it. Both connections use the
    // procedure as context, so they end with it.
    TCalibrationDriver(TCliSession& Session, const TCliPrompt& Prompt, TCalibrationProcedure& Run,
                       QTextStream& Err)
        : FSession(Session), FPrompt(Prompt), FRun(Run), FErr(Err) {
        // Asked once the procedure has finished changing, never from inside its signal.
        QObject::connect(&Run, &TCalibrationProcedure::Changed, &Run,
                         [this] { QTimer::singleShot(0, &FRun, [this] { Act(); }); });
        QObject::connect(&Run, &TCalibrationProcedure::Reading, &Run,
                         [this](qint32 Value, TStabilityWatch::TState State, double Seconds) {
                             Show(Value, State, Seconds);
                         });
    }

private:
    // Each phase is acted on once per step.
    void Act() {
        // Phase and step together make the key. Changed may fire several times within the same
        // WaitGas of the Zero step; the second time the key equals FActed, so the engineer is not
        // asked twice.
        const auto Now = std::make_pair(FRun.Phase(), FRun.Step());
        if (Now == FActed || FSession.Stopping())
            return;
        FActed = Now;
        using TPhase = TCalibrationProcedure::TPhase;
        // Phases without a case here, such as a running measurement, need nothing typed and are
        // left to the procedure.
        switch (FRun.Phase()) {
        case TPhase::WaitGas:
            return GasOn();
        case TPhase::Confirm:
            return Confirm();
        case TPhase::LoopShown:
            return Meter();
        case TPhase::ClearDown:
            // The typed line is thrown away and nothing here calls Next or Abort.
            FPrompt.Line(QStringLiteral("Take the gas away. The output is released once the "
                                        "reading is below %1 and steady; press Enter.")
                             .arg(Figure(FRun.ClearLevel())));
            return;
        default:
            return;
        }
    }

    // The Zero step asks for zero gas; any other step names the gas from the procedure's record.
    void GasOn() {
        const bool Zero = FRun.Step() == TCalibrationProcedure::TStep::Zero;
        const QString Gas = Zero ? QStringLiteral("zero gas")
                                 : QStringLiteral("the gas of %1").arg(FRun.Record().Gas);
        const QString Typed =
            FPrompt.Line(QStringLiteral("Apply %1, then press Enter (a: abort): ").arg(Gas));
        // A null line (end of input) or a lone "a" aborts. Any other line, even an empty one,
        // moves the procedure on.
        if (Typed.isNull() || Typed.trimmed() == QLatin1String("a"))
            return FRun.Abort();
        FRun.Next();
    }

    void Confirm() {
        // The controller question comes only when the procedure asks for it, and it must be
        // confirmed before the procedure's own confirmation. Any answer other than yes to either
        // question aborts.
        if (FRun.AsksControllerInhibit()) {
            if (!FPrompt.Ask(QStringLiteral("Is the plant's alarm inhibited at the controller? "
                                            "[y/N] ")))
                return FRun.Abort();
            FRun.ConfirmControllerInhibited();
        }
        if (!FPrompt.Ask(FRun.ConfirmationText() + QStringLiteral(" [y/N] ")))
            return FRun.Abort();
        FRun.Next();
    }

    // An answer that is no current is asked again.
    void Meter() {
        // The Loop4 step drives 4 mA; every other step shown at this phase drives 20 mA.
        const QString At = FRun.Step() == TCalibrationProcedure::TStep::Loop4
                               ? QStringLiteral("4")
                               : QStringLiteral("20");
        for (;;) {
            const QString Typed = FPrompt.Line(
                QStringLiteral("The output is driven to %1 mA: what does the meter show, mA? ")
                    .arg(At));
            if (Typed.isNull())
                return FRun.Abort();
            const std::optional<quint16> Hundredths = TypedHundredths(Typed.trimmed());
            if (Hundredths) {
                // The parsed figure is in hundredths of a milliampere. For example, 401 is passed
                // on as 4.01 mA.
                FRun.SetMeter(*Hundredths / 100.0);
                return FRun.Next();
            }
        }
    }

    // Writes the value in hundredths, adds ", steady" only when the watch reports stable, and
    // rounds the seconds to whole ones. The line is flushed so it shows at once.
    void Show(qint32 Value, TStabilityWatch::TState State, double Seconds) {
        FErr << QStringLiteral("  %1 %об%2, %3 s\n")
                    .arg(Figure(Value), State == TStabilityWatch::TState::Stable
                                            ? QStringLiteral(", steady")
                                            : QString())
                    .arg(qRound(Seconds));
        FErr.flush();
    }

    // Hundredths become two decimals in the default locale. For example, 1234 prints as 12.34 when
    // RunCli has set the C locale for machine formats, and with the locale's own separator for the
    // table.
    static QString Figure(qint32 Value) { return QLocale().toString(Value / 100.0, 'f', 2); }

    TCliSession& FSession;
    const TCliPrompt& FPrompt;
    TCalibrationProcedure& FRun;
    QTextStream& FErr;
    // Starts at (Done, Done), so the first real phase and step always differ from it and get acted
    // on.
    std::pair<TCalibrationProcedure::TPhase, TCalibrationProcedure::TStep> FActed{
        TCalibrationProcedure::TPhase::Done, TCalibrationProcedure::TStep::Done};
};

// Only "calibrate" selects calibration; any other command here, in practice "bump", selects the
// bump test. This expects Args to hold at least two entries.
TCalibrationSetup SetupOf(const TCliOptions& Options) {
    TCalibrationSetup Setup;
    Setup.Engineer = Options.Operator.trimmed();
    Setup.Site = Options.Site;
    Setup.Mode = Options.Command == QLatin1String("calibrate") ? TCalibrationMode::Calibration
                                                               : TCalibrationMode::Bump;
    // The gas concentration is typed in hundredths; text that does not parse gives 0, which is
    // left for the procedure's Refusal to judge.
    Setup.Gas = TypedHundredths(Options.Args[1]).value_or(0);
    Setup.Cylinder = Options.Cylinder;
    Setup.Expiry = Options.Expiry;
    Setup.Rule.WindowSeconds = Options.StableSeconds;
    return Setup;
}

void PrintRecord(const TCliSession& Session, QTextStream& Out, const TCalibrationRecord& R) {
    TCliOutput Output(Session.Options().Format, Out);
    // Machine formats use the first list as keys and the table shows the second list as titles.
    // Both lists must stay in the same order as the Row fields below.
    Output.Columns(
        {QStringLiteral("time"), QStringLiteral("port"), QStringLiteral("address"),
         QStringLiteral("kind"), QStringLiteral("serial"), QStringLiteral("mode"),
         QStringLiteral("gas"), QStringLiteral("zero_found"), QStringLiteral("zero_left"),
         QStringLiteral("span_found"), QStringLiteral("span_left"), QStringLiteral("verdict"),
         QStringLiteral("reason"), QStringLiteral("due")},
        {QStringLiteral("TIME"), QStringLiteral("PORT"), QStringLiteral("ADDR"),
         QStringLiteral("KIND"), QStringLiteral("SERIAL"), QStringLiteral("MODE"),
         QStringLiteral("GAS"), QStringLiteral("ZERO FOUND"), QStringLiteral("ZERO LEFT"),
         QStringLiteral("SPAN FOUND"), QStringLiteral("SPAN LEFT"), QStringLiteral("VERDICT"),
         QStringLiteral("REASON"), QStringLiteral("DUE")});
    Output.Row({R.Time, R.Port, R.Address, R.Kind, R.Serial, R.Mode, R.Gas, R.ZeroFound, R.ZeroLeft,
                R.SpanFound, R.SpanLeft, R.Verdict, R.Reason, R.Due});
}

} // namespace

// A signal aborts: the output is put back, after the clear-down once gas was on, and the record
// says "Прервано".
int RunCalibration(TCliSession& Session, QTextStream& Out, const TCliPrompt& Prompt) {
    const TCliOptions& Options = Session.Options();
    // A prompt that cannot read lines counts the same as having no terminal.
    if (!Prompt.Terminal || !Prompt.Line)
        return Session.Fail(kExitUsage, QStringLiteral("%1 needs someone at the gas: run it on a "
                                                       "terminal.")
                                            .arg(Options.Command));
    const quint8 Address = Options.Addresses.front();
    int Code = kExitDone;
    // On failure, KindOf leaves the exit status in Code, and that status is returned as it is.
    const std::optional<int> Kind = Session.KindOf(Address, Code);
    if (!Kind)
        return Code;
    const TCalibrationSetup Setup = SetupOf(Options);
    // Checked against today's date before any signal handler is set or anything is sent. Any
    // non-empty text is the refusal shown to the engineer.
    const QString Refused =
        TCalibrationProcedure::Refusal(Setup, *Kind, QDate::currentDate(), nullptr);
    if (!Refused.isEmpty())
        return Session.Fail(kExitRefused, Refused);
    Session.CatchSignals();
    TCalibrationProcedure Run(Session.Handle(Address), *Kind, Session.PortName(), Setup);
    TCalibrationDriver Driver(Session, Prompt, Run, Session.Err());
    QString Why;
    // Session.Run returns once Done is called. Finished gives an empty outcome, and Refused gives
    // a RuleBroken refusal with its cause kept in Why for the failure message.
    const TBusOutcome Ended = Session.Run([&](TBusDone Done) {
        QObject::connect(&Run, &TCalibrationProcedure::Finished, [Done] { Done({}); });
        QObject::connect(&Run, &TCalibrationProcedure::Refused, [Done, &Why](const QString& Cause) {
            Why = Cause;
            TBusOutcome Outcome;
            Outcome.Refusal = TBusRefusal::RuleBroken;
            Done(Outcome);
        });
        Session.WhenStopped([&Run] { Run.Abort(); });
        Run.Start();
    });
    // Cleared because the stop handler captures the procedure by reference, and the procedure is
    // destroyed when this function returns.
    Session.WhenStopped(nullptr);
    if (!Ended.Sent())
        return Session.Fail(kExitRefused, Why);
    QString Error;
    TCalibrationTable Table(*Session.Records());
    // The record is kept before it is printed. If it cannot be kept, nothing is printed and the
    // run fails.
    if (!Table.Add(Run.Record(), &Error))
        return Session.Fail(kExitFailed, QStringLiteral("the record was not kept: %1").arg(Error));
    PrintRecord(Session, Out, Run.Record());
    // A record without a due date is still kept and printed but ends the command with kExitFailed.
    return Run.Record().Due.isEmpty() ? kExitFailed : kExitDone;
}
