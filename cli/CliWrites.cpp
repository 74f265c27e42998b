/*
 * Turns the write commands set, output, zero, reset and switch into one planned register write and
 * sends it. RunWrite checks the arguments, asks the instrument's kind and reads its registers.
 * Plan then builds a TPlannedWrite against that image, which RunWrite refuses or asks about before
 * sending it through a handle and printing one row. WriteArgumentsFault, MissesReason and
 * AlwaysAsks judge the command line alone. The words in kSetWhat and kOutputWhat are checked in
 * WriteArgumentsFault and matched by index in the planners.
 */
#include "CliCommands.h"

#include "CliOutput.h"
#include "CliSession.h"
#include "CommandRegisters.h"
#include "CommandWarning.h"
#include "DevKinds.h"
#include "EntryRules.h"
#include "JournalRecord.h"
#include "OutcomeWords.h"
#include "ReasonSetting.h"
#include "ValueEntry.h"
#include "ValueTexts.h"
#include "WrittenValue.h"

#include <QLocale>
#include <QTextStream>

#include <optional>

// The commands that change an instrument go as the window's buttons do: the instrument is
// read first, so that the rules judge the value against its own words, refused by those rules
// before anything is written, asked about on a terminal, journalled through the bus.

namespace {

// One write: its register and word, or why it is refused before it is sent.
struct TPlannedWrite {
    // A non-empty Refused outranks everything else. Otherwise Ask or Title makes RunWrite ask
    // first, and with neither the write is sent without a question.
    quint8 Register = 0;
    quint16 Value = 0;
    std::optional<TCommand> Ask; // the window's warning, where the window asks
    QString Typed;               // the value as typed, for the warning
    QString Title;               // the question where the window has no warning
    QString Refused;             // why the rules keep it off the line
};

// PlanSet and PlanOutput pick by index, so the order matters: in kSetWhat any word after the third
// is planned as current, and in kOutputWhat any word after the first two drives the output to 4 or
// 20.
const QStringList kSetWhat = {QStringLiteral("threshold1"), QStringLiteral("threshold2"),
                              QStringLiteral("calgas"), QStringLiteral("current")};
const QStringList kOutputWhat = {QStringLiteral("fix"), QStringLiteral("release"),
                                 QStringLiteral("4"), QStringLiteral("20")};

} // namespace

std::optional<quint16> TypedHundredths(QString Text) {
    // Both '.' and ',' become the locale's decimal point, so "12.5" and "12,5" give the same entry
    // in any locale; any status but Ok gives nothing.
    const QString Point = QLocale().decimalPoint();
    Text.replace(u'.', Point).replace(u',', Point);
    const TEntryValue Entry = EntryToHundredths(Text);
    if (Entry.Status != TEntryStatus::Ok)
        return std::nullopt;
    return Entry.Hundredths;
}

namespace {

// Zero, reset and calibration move the reading and with it the output, which must be free;
// while it is fixed, the same register drives the output instead.
QString OutputFixedRefusal(int Kind, const TRegImage& Image) {
    // Empty for kinds without the fixed-output bit, and for kinds whose status word shows the
    // output free.
    if (HasOutputFixedBit(Kind) && IsOutputFixed(Image))
        return QStringLiteral("the output is fixed; release it first (output ADDR release).");
    return {};
}

TPlannedWrite PlanSet(const QString& What, quint16 Value, const QString& Typed, int Kind,
                      const TRegImage& Image) {
    const TDevKind& K = DevKind(Kind);
    TPlannedWrite Plan;
    Plan.Value = Value;
    Plan.Typed = Typed;
    // Has starts true and is lowered only for the thresholds and current, so calgas is never
    // refused for a missing register, only for a fixed output.
    bool Has = true;
    if (What == kSetWhat[0]) {
        Plan.Register = quint8(K.Tags.SBtWrLimit1);
        Has = K.Enabled.SBtWrLimit1;
    } else if (What == kSetWhat[1]) {
        Plan.Register = quint8(K.Tags.SBtWrLimit2);
        Has = K.Enabled.SBtWrLimit2;
    } else if (What == kSetWhat[2]) {
        Plan.Register = GasRegister(Kind);
        Plan.Ask = TCommand::Calibrate;
        Plan.Refused = OutputFixedRefusal(Kind, Image);
    } else {
        Plan.Register = quint8(K.Tags.SBtWrCurrent);
        Has = K.Enabled.SBtWrCurrent;
        // Only a current that IsLoopFaultCurrent flags gets the loop-fault warning; other currents
        // are sent without asking.
        if (IsLoopFaultCurrent(Kind, Plan.Register, Value))
            Plan.Ask = TCommand::LoopFault;
    }
    if (!Has)
        Plan.Refused = QStringLiteral("%1 has no %2.").arg(ShownKindName(Kind), What);
    else if (Plan.Refused.isEmpty() && !IsEntryAccepted(Kind, Plan.Register, Value, Image))
        Plan.Refused = QStringLiteral("%1 is outside what %2 takes: %3.")
                           .arg(Typed, What, EntryRangeText(Kind, Plan.Register, Image));
    return Plan;
}

TPlannedWrite PlanOutput(const QString& What, int Kind, const TRegImage& Image) {
    TPlannedWrite Plan;
    if (!HasOutputFixedBit(Kind)) {
        Plan.Refused = QStringLiteral("%1 has no output to fix.").arg(ShownKindName(Kind));
        return Plan;
    }
    const quint16 Status = Image[kStatusRegister];
    if (What == kOutputWhat[0] || What == kOutputWhat[1]) {
        const bool Fix = What == kOutputWhat[0];
        Plan.Register = kStatusRegister;
        // Fix and release change only the fixed bit and write the other bits of the status word
        // back as they were read.
        Plan.Value = Fix ? quint16(Status | kOutputFixedBit) : quint16(Status & ~kOutputFixedBit);
        Plan.Title = Fix ? QStringLiteral("Fix the 4-20 mA output at its present current.")
                         : QStringLiteral("Release the 4-20 mA output to follow the gas.");
        return Plan;
    }
    if (!IsOutputFixed(Image)) {
        Plan.Refused = QStringLiteral("the output is not fixed; fix it first (output ADDR fix).");
        return Plan;
    }
    const bool Low = What == kOutputWhat[2];
    Plan.Register = kCurrentSetRegister;
    // 4 mA writes 0 to the current set register and 20 mA writes the word read from the range
    // register; both are refused unless the output is already fixed.
    Plan.Value = Low ? 0 : Image[kRangeRegister];
    Plan.Title = Low ? QStringLiteral("Drive the fixed output to 4 mA.")
                     : QStringLiteral("Drive the fixed output to 20 mA.");
    return Plan;
}

TPlannedWrite PlanGas(quint16 Code, TCommand Command, int Kind, const TRegImage& Image) {
    TPlannedWrite Plan;
    Plan.Register = GasRegister(Kind);
    Plan.Value = Code;
    Plan.Ask = Command;
    Plan.Refused = OutputFixedRefusal(Kind, Image);
    return Plan;
}

TPlannedWrite Plan(const TCliOptions& Options, int Kind, const TRegImage& Image) {
    const QString& Command = Options.Command;
    if (Command == QLatin1String("set")) {
        // Value is used without a check because RunWrite calls WriteArgumentsFault first, and that
        // rejects a set whose number does not parse.
        const std::optional<quint16> Value = TypedHundredths(Options.Args[2]);
        return PlanSet(Options.Args[1], *Value, Options.Args[2], Kind, Image);
    }
    if (Command == QLatin1String("output"))
        return PlanOutput(Options.Args[1], Kind, Image);
    if (Command == QLatin1String("zero"))
        return PlanGas(kZeroCode, TCommand::Zero, Kind, Image);
    if (Command == QLatin1String("reset"))
        return PlanGas(kResetCode, TCommand::Reset, Kind, Image);
    // Commands not matched above are planned as the service write and asked about as
    // TCommand::Service.
    TPlannedWrite Switch;
    Switch.Register = kServiceRegister;
    Switch.Value = kServiceCode;
    Switch.Ask = TCommand::Service;
    return Switch;
}

QString Question(const TCliSession& Session, quint8 Address, int Kind, const TPlannedWrite& Plan) {
    QString Text = Session.Describe(Address, Kind) + u'\n';
    // The window's warning, when there is one, gives its title, what it does and how to undo it on
    // one line; otherwise the plan's own title is used.
    if (Plan.Ask) {
        const TCommandWarning Warning = CommandWarning(*Plan.Ask, Plan.Typed);
        Text += Warning.Title + QStringLiteral(": ") + Warning.Does + u' ' + Warning.Undo + u'\n';
    } else {
        Text += Plan.Title + u'\n';
    }
    return Text + QStringLiteral("Send? [y/N] ");
}

void PrintWrite(TCliSession& Session, QTextStream& Out, quint8 Address, int Kind,
                const TPlannedWrite& Plan, const TRegImage& Before, const TBusOutcome& Outcome) {
    const TInstrument* Known = Session.Known(Address);
    // The port, kind, serial, command, register, word and written columns come from WriteRecord,
    // built with the pre-write image. BEFORE shows the register row's value in that image, and
    // OUTCOME stays empty when nothing was sent.
    const TJournalRecord R =
        WriteRecord(Session.PortName(), Session.Device(), Address, Kind,
                    Known ? Known->Serial : QString(), Plan.Register, Plan.Value, Before);
    const int Row = RowOfRegister(Kind, Plan.Register);
    TCliOutput Output(Session.Options().Format, Out);
    Output.Columns({QStringLiteral("time"), QStringLiteral("port"), QStringLiteral("address"),
                    QStringLiteral("kind"), QStringLiteral("serial"), QStringLiteral("command"),
                    QStringLiteral("register"), QStringLiteral("word"), QStringLiteral("written"),
                    QStringLiteral("before"), QStringLiteral("outcome")},
                   {QStringLiteral("TIME"), QStringLiteral("PORT"), QStringLiteral("ADDR"),
                    QStringLiteral("KIND"), QStringLiteral("SERIAL"), QStringLiteral("COMMAND"),
                    QStringLiteral("REG"), QStringLiteral("WORD"), QStringLiteral("WRITTEN"),
                    QStringLiteral("BEFORE"), QStringLiteral("OUTCOME")});
    Output.Row(
        {TCliOutput::Now(), R.Port, Address, R.Kind, R.Serial, R.Command, R.Register, R.Word,
         R.Written,
         Row >= 0 ? ValueTexts(Kind, Before)[std::size_t(Row)].value_or(QString()) : QString(),
         Outcome.Sent() ? ShownOutcomeWords(Plan.Register, Outcome.Code) : QString()});
}

} // namespace

QString WriteArgumentsFault(const TCliOptions& Options) {
    // Checks run in this order: set needs a known word and a number, calibrate and bump need a
    // concentration, and output needs one of its four words. An empty result means the arguments
    // pass.
    if (Options.Command == QLatin1String("set")) {
        if (!kSetWhat.contains(Options.Args[1]))
            return QStringLiteral("set takes threshold1, threshold2, calgas or current, not "
                                  "'%1'.")
                .arg(Options.Args[1]);
        if (!TypedHundredths(Options.Args[2]))
            return QStringLiteral("'%1' is not a number; for example 12.5 or 12,5.")
                .arg(Options.Args[2]);
    }
    const bool Gas =
        Options.Command == QLatin1String("calibrate") || Options.Command == QLatin1String("bump");
    if (Gas && !TypedHundredths(Options.Args[1]))
        return QStringLiteral("'%1' is not a concentration; for example 2.5 or 2,5.")
            .arg(Options.Args[1]);
    if (Options.Command == QLatin1String("output") && !kOutputWhat.contains(Options.Args[1]))
        return QStringLiteral("output takes fix, release, 4 or 20, not '%1'.").arg(Options.Args[1]);
    return {};
}

bool MissesReason(const TCliOptions& Options) {
    static const QStringList kChanges = {QStringLiteral("set"),    QStringLiteral("zero"),
                                         QStringLiteral("reset"),  QStringLiteral("output"),
                                         QStringLiteral("switch"), QStringLiteral("restore")};
    // True only for a changing command with a blank trimmed reason while IsReasonRequired holds.
    return kChanges.contains(Options.Command) && Options.Reason.trimmed().isEmpty() &&
           IsReasonRequired();
}

bool AlwaysAsks(const TCliOptions& Options) {
    const QString& C = Options.Command;
    // Of the set words only calgas always asks; a threshold or current write asks only when its
    // plan carries a warning, such as a loop-fault current.
    return C == QLatin1String("zero") || C == QLatin1String("reset") ||
           C == QLatin1String("restore") || C == QLatin1String("switch") ||
           C == QLatin1String("output") ||
           (C == QLatin1String("set") && Options.Args.value(1) == QLatin1String("calgas"));
}

int RunWrite(TCliSession& Session, QTextStream& Out, const TCliPrompt& Prompt) {
    const TCliOptions& Options = Session.Options();
    if (const QString Fault = WriteArgumentsFault(Options); !Fault.isEmpty())
        return Session.Fail(kExitUsage, Fault);
    const quint8 Address = Options.Addresses.front();
    int Code = kExitDone;
    const std::optional<int> Kind = Session.KindOf(Address, Code);
    if (!Kind)
        return Code;
    // The read comes before planning so the rules judge the value and the fixed-output state
    // against the instrument's present words; Before keeps that image for the printed row.
    const TBusOutcome Read = Session.Run([&](TBusDone Done) {
        Session.Handle(Address).Read(*Kind, TBusPurpose::Operator, Done, Options.TimeoutMs);
    });
    if (const int ReadCode = Session.CodeOf(Read, Address); ReadCode != kExitDone)
        return ReadCode;
    const TRegImage Before = Session.Known(Address)->Image;
    const TPlannedWrite Planned = Plan(Options, *Kind, Before);
    const QString At = QStringLiteral("%1 address %2: ").arg(Session.PortName()).arg(Address);
    // A refusal exits with kExitRefused before any question, so the operator is never asked about
    // a write that cannot be sent.
    if (!Planned.Refused.isEmpty())
        return Session.Fail(kExitRefused, At + Planned.Refused + QStringLiteral(" Nothing sent."));
    const bool Asks = Planned.Ask || !Planned.Title.isEmpty();
    if (Asks && !Options.Yes) {
        // Without --yes, a write that asks needs a terminal: on a pipe it exits with kExitUsage,
        // and a declined answer exits with kExitFailed.
        if (!Prompt.Terminal)
            return Session.Fail(kExitUsage, At + QStringLiteral("this write asks first; standard "
                                                                "input is not a terminal: give "
                                                                "--yes."));
        if (!Prompt.Ask(Question(Session, Address, *Kind, Planned)))
            return Session.Fail(kExitFailed, At + QStringLiteral("declined; nothing sent."));
    }
    // From here a signal waits for the write's outcome and its record.
    Session.CatchSignals();
    const TBusOutcome Outcome = Session.Run([&](TBusDone Done) {
        Session.Handle(Address).Write(*Kind, Planned.Register, Planned.Value, TBusPurpose::Operator,
                                      Done, Options.TimeoutMs);
    });
    PrintWrite(Session, Out, Address, *Kind, Planned, Before, Outcome);
    // The row is printed before the status is worked out, so a failed write still shows its
    // outcome on standard output.
    return Session.CodeOf(Outcome, Address);
}
