/*
 * Runs a script of orvik-cli commands. ReadScript checks every line into a TScriptStep before
 * anything is sent, and RunScript then hands the steps to RunCli in order. Each line is parsed by
 * ReadCliOptions with the run's common options first and any block address inserted. A line is
 * refused if it holds a nested run, a poll without --count, a bad write argument or a missing
 * reason, or if it needs a prompt or gas without a terminal. During the run, a step that is not
 * done stops the rest unless --continue is given, and so does CliStop. Outputs left fixed are then
 * released unless --keep-fixed is given, and Report prints each step and a count per instrument.
 */
#include "CliScript.h"

#include "CliCommands.h"
#include "CliOutput.h"
#include "CliSession.h"
#include "CliStop.h"
#include "SlaveAddress.h"

#include <QFile>
#include <QProcess>
#include <QTextStream>

#include <map>
#include <set>

namespace {

// A commissioning list is a page of text, not a data file.
constexpr qint64 kMaxScriptBytes = 1 << 20;

// Commands that take no address, so a block's address is not inserted into them. run is listed so
// that its script path stays in place, and ReadStep then refuses it.
const QStringList kPortWide = {QStringLiteral("ports"), QStringLiteral("scan"),
                               QStringLiteral("journal"), QStringLiteral("verify-records"),
                               QStringLiteral("run")};

// A line's command with the run's options before its own, and the block's address after the
// command word; nothing with the cause in Why.
std::optional<TCliOptions> ReadStep(QStringList Words, std::optional<quint8> Block,
                                    const TCliOptions& Run, QString& Why) {
    // Under "@5", for example, "set threshold1 20" becomes set 5 threshold1 20, and "read 6"
    // becomes read 5 6. The result depends on Why staying empty, so Why must be empty on entry.
    if (Block && !kPortWide.contains(Words.front()))
        Words.insert(1, QString::number(*Block));
    const std::optional<TCliOptions> Options =
        ReadCliOptions(QStringList{QStringLiteral("orvik-cli")} + Run.Common + Words, &Why);
    if (!Options)
        return std::nullopt;
    if (Options->Command == QLatin1String("run"))
        Why = QStringLiteral("a script runs no other script.");
    else if (Options->Command == QLatin1String("poll") && !Options->Count)
        Why = QStringLiteral("poll in a script needs --count.");
    else if (const QString Fault = WriteArgumentsFault(*Options); !Fault.isEmpty())
        Why = Fault;
    return Why.isEmpty() ? Options : std::nullopt;
}

// Every line, or the first wrong one's number and cause.
std::optional<std::vector<TScriptStep>> ReadSteps(const QString& Text, const TCliOptions& Run,
                                                  bool Terminal, int& Line, QString& Why) {
    std::vector<TScriptStep> Steps;
    std::optional<quint8> Block;
    const QStringList Lines = Text.split(u'\n');
    for (Line = 1; Line <= Lines.size(); ++Line) {
        // Everything from the first '#' on is a comment, even inside quotes. Blank lines are
        // skipped, but Line still counts them, so a fault names its real line in the file.
        const QString Written = Lines[Line - 1].section(u'#', 0, 0).trimmed();
        if (Written.isEmpty())
            continue;
        // A block's address holds for every line after it, until the next '@' line.
        if (Written.startsWith(u'@')) {
            Block = ParseSlaveAddress(Written.mid(1).trimmed());
            if (!Block) {
                Why = QStringLiteral("'%1': a block takes an address 1..247.").arg(Written);
                return std::nullopt;
            }
            continue;
        }
        const std::optional<TCliOptions> Options =
            ReadStep(QProcess::splitCommand(Written), Block, Run, Why);
        if (!Options)
            return std::nullopt;
        const bool Gas = Options->Command == QLatin1String("calibrate") ||
                         Options->Command == QLatin1String("bump");
        if (Gas && !Terminal) {
            Why = QStringLiteral("%1 needs someone at the gas: run the script on a terminal.")
                      .arg(Options->Command);
            return std::nullopt;
        }
        if (MissesReason(*Options)) {
            Why = QStringLiteral("the site requires a reason for every change: give --reason.");
            return std::nullopt;
        }
        // A step that asks first cannot wait for an answer without a terminal, so it needs --yes,
        // either from the run or from its own line.
        if (AlwaysAsks(*Options) && !Options->Yes && !Terminal) {
            Why = QStringLiteral("%1 asks first; standard input is not a terminal: give --yes.")
                      .arg(Options->Command);
            return std::nullopt;
        }
        Steps.push_back({Line, Written, *Options});
    }
    return Steps;
}

// The outputs a script fixed and has not released since, by port and address.
class TFixedOutputs {
public:
    // Called only for steps that were done. Args[1] is fix, release, 4 or 20, and only the first
    // two change the map. A second fix of the same output keeps the options of the first, because
    // emplace does not replace an existing entry.
    void Note(const TCliOptions& Step) {
        if (Step.Command != QLatin1String("output"))
            return;
        const auto Key = std::make_pair(Step.Com, Step.Addresses.front());
        if (Step.Args[1] == QLatin1String("fix"))
            FFixed.emplace(Key, Step);
        else if (Step.Args[1] == QLatin1String("release"))
            FFixed.erase(Key);
    }
    // The release of each, as a command of its own: asked about when it was fixed.
    std::vector<TScriptStep> Releases() const {
        std::vector<TScriptStep> Steps;
        for (const auto& [Key, Fixed] : FFixed) {
            TScriptStep Release{0, QStringLiteral("output %1 release").arg(Key.second), Fixed};
            Release.Options.Args[1] = QStringLiteral("release");
            Release.Options.Yes = true;
            Steps.push_back(Release);
        }
        return Steps;
    }

private:
    std::map<std::pair<int, quint8>, TCliOptions> FFixed;
};

// The word shown for a step's exit status; nullopt stands for a step skipped after an earlier
// stop.
QString Outcome(std::optional<int> Code) {
    if (!Code)
        return QStringLiteral("not run");
    switch (*Code) {
    case kExitDone:
        return QStringLiteral("done");
    case kExitRefused:
        return QStringLiteral("refused");
    case kExitUsage:
        return QStringLiteral("not asked");
    case kExitNoPort:
        return QStringLiteral("no port");
    default:
        return QStringLiteral("failed");
    }
}

QVariantList Addresses(const TCliOptions& Options) {
    QVariantList List;
    for (quint8 Address : Options.Addresses)
        List << Address;
    return List;
}

// Every step with its outcome (none for a step not run), then each instrument's count.
void Report(const std::vector<std::pair<TScriptStep, std::optional<int>>>& Steps, TCliFormat Format,
            QTextStream& Out) {
    TCliOutput StepRows(Format, Out);
    StepRows.Columns({QStringLiteral("step"), QStringLiteral("line"), QStringLiteral("command"),
                      QStringLiteral("port"), QStringLiteral("address"), QStringLiteral("outcome"),
                      QStringLiteral("code")},
                     {QStringLiteral("STEP"), QStringLiteral("LINE"), QStringLiteral("COMMAND"),
                      QStringLiteral("PORT"), QStringLiteral("ADDR"), QStringLiteral("OUTCOME"),
                      QStringLiteral("CODE")});
    // Counts, per port and address, the steps done and the steps not done; a step that was not run
    // counts as not done. A step without addresses, such as scan, adds to no instrument.
    std::map<std::pair<int, int>, std::pair<int, int>> Instruments; // done, not done
    int Number = 0;
    for (const auto& [Step, Code] : Steps) {
        const QString Port = QStringLiteral("COM%1").arg(Step.Options.Com);
        StepRows.Row({++Number, Step.Line > 0 ? QVariant(Step.Line) : QVariant(), Step.Text, Port,
                      Addresses(Step.Options), Outcome(Code), Code ? QVariant(*Code) : QVariant()});
        for (quint8 Address : Step.Options.Addresses) {
            auto& Count = Instruments[{Step.Options.Com, Address}];
            (Code == kExitDone ? Count.first : Count.second) += 1;
        }
    }
    // The step table is printed in full before the instrument rows begin; InstrumentRows prints
    // its own rows when it goes out of scope.
    StepRows.Flush();
    TCliOutput InstrumentRows(Format, Out);
    InstrumentRows.Columns({QStringLiteral("instrument"), QStringLiteral("address"),
                            QStringLiteral("done"), QStringLiteral("not_done")},
                           {QStringLiteral("PORT"), QStringLiteral("ADDR"), QStringLiteral("DONE"),
                            QStringLiteral("NOT DONE")});
    for (const auto& [Key, Count] : Instruments)
        InstrumentRows.Row(
            {QStringLiteral("COM%1").arg(Key.first), Key.second, Count.first, Count.second});
}

} // namespace

std::optional<std::vector<TScriptStep>> ReadScript(const TCliOptions& Run, bool Terminal,
                                                   QString* Error) {
    // run takes exactly one argument, the script's path, so Args holds it here.
    const QString& Path = Run.Args.front();
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *Error = QStringLiteral("%1: %2").arg(Path, File.errorString());
        return std::nullopt;
    }
    // The size is checked after opening, and a file over 1 MiB is refused before anything is read
    // from it.
    if (File.size() > kMaxScriptBytes) {
        *Error = QStringLiteral("%1: larger than %2 bytes; not a script.")
                     .arg(Path)
                     .arg(kMaxScriptBytes);
        return std::nullopt;
    }
    int Line = 0;
    QString Why;
    std::optional<std::vector<TScriptStep>> Steps =
        ReadSteps(QString::fromUtf8(File.readAll()), Run, Terminal, Line, Why);
    // The error reads like "plan.txt:12: poll in a script needs --count."
    if (!Steps)
        *Error = QStringLiteral("%1:%2: %3").arg(Path).arg(Line).arg(Why);
    return Steps;
}

int RunScript(const TCliOptions& Run, QTextStream& Out, QTextStream& Err,
              const TCliPrompt& Prompt) {
    QString Error;
    const std::optional<std::vector<TScriptStep>> Steps = ReadScript(Run, Prompt.Terminal, &Error);
    if (!Steps) {
        Err << "orvik-cli: " << Error << " Nothing sent.\n";
        return kExitUsage;
    }
    // A stop left over from earlier is cleared before the first step.
    CliStop::Reset();
    std::vector<std::pair<TScriptStep, std::optional<int>>> Done;
    TFixedOutputs Fixed;
    int Worst = kExitDone;
    bool Going = true;
    for (const TScriptStep& Step : *Steps) {
        // Once Going is false it stays false, and every later step is kept with no code, so the
        // report shows it as not run.
        Going = Going && !CliStop::Stopped();
        const std::optional<int> Code =
            Going ? std::optional<int>(RunCli(Step.Options, Out, Err, Prompt)) : std::nullopt;
        Done.emplace_back(Step, Code);
        if (!Code)
            continue;
        if (*Code == kExitDone)
            Fixed.Note(Step.Options);
        // Worst ends up as the highest exit code seen, with the releases included.
        Worst = std::max(Worst, *Code);
        Going = *Code == kExitDone || Run.Continue;
    }
    // Releases run even after a stop or a failed step, and their codes count toward both Worst and
    // the report.
    if (!Run.KeepFixed)
        for (const TScriptStep& Release : Fixed.Releases()) {
            const int Code = RunCli(Release.Options, Out, Err, Prompt);
            Done.emplace_back(Release, Code);
            Worst = std::max(Worst, Code);
        }
    Report(Done, Run.Format, Out);
    return Worst;
}
