/*
 * Dispatches the command-line commands. RunCli first serves ports, journal, verify-records and
 * run, which need no session; then it opens a session and its line. read, poll and scan run on the
 * open line, while backup needs the line and the rest also need the journal opened. TReadRows
 * turns one read of an instrument into output rows: one per value the window shows, with its
 * registers and words, plus one per register no row covers. Read, Poll and Scan each wait inside
 * Session.Run and fold the statuses they meet into the highest one.
 */
#include "CliCommands.h"

#include "BusScan.h"
#include "CliOutput.h"
#include "CliScript.h"
#include "CliSession.h"
#include "DevKinds.h"
#include "JournalRecord.h"
#include "JournalTable.h"
#include "ModbusErrors.h"
#include "PortInfo.h"
#include "ReasonSetting.h"
#include "RecordChain.h"
#include "RecordsDb.h"
#include "RowLabels.h"
#include "SlaveAddress.h"
#include "ValueFormat.h"
#include "ValueTexts.h"
#include "WrittenValue.h"

#include <QLocale>
#include <QTextStream>

#include <map>

namespace {

// COM1 to COM10 are always listed, even where no device sits behind a number.
constexpr int kListedPorts = 10;

int Ports(QTextStream& Out, TCliFormat Format) {
    TCliOutput Output(Format, Out);
    Output.Columns({QStringLiteral("port"), QStringLiteral("device"), QStringLiteral("details")},
                   {QStringLiteral("PORT"), QStringLiteral("DEVICE"), QStringLiteral("DETAILS")});
    // Indexed by port number minus one, so PortDetails must give one entry for each of the listed
    // numbers.
    const std::vector<QStringList> Ports = PortDetails(kListedPorts);
    for (int Number = 1; Number <= kListedPorts; ++Number) {
        const QStringList& Details = Ports[std::size_t(Number - 1)];
        // The first detail is the device, shown empty when the list is empty; the rest go out as a
        // list.
        Output.Row(
            {QStringLiteral("COM%1").arg(Number), Details.value(0), QVariant(Details.mid(1))});
    }
    return kExitDone;
}

// The journal's columns, for programs by name; the table keeps the journal's own headers.
const QStringList kJournalKeys = {
    QStringLiteral("time"),      QStringLiteral("port"),     QStringLiteral("device"),
    QStringLiteral("address"),   QStringLiteral("kind"),     QStringLiteral("serial"),
    QStringLiteral("command"),   QStringLiteral("register"), QStringLiteral("word"),
    QStringLiteral("written"),   QStringLiteral("before"),   QStringLiteral("outcome"),
    QStringLiteral("read_back"), QStringLiteral("check"),    QStringLiteral("engineer"),
    QStringLiteral("user"),      QStringLiteral("host"),     QStringLiteral("reason")};

// Reads the default records database through the filter given. A failed read writes the cause to
// standard error and ends with kExitFailed.
int Journal(const TCliOptions& Options, QTextStream& Out, QTextStream& Err) {
    TRecordsDb Db(TRecordsDb::DefaultPath());
    QString Error;
    const std::optional<QList<TJournalRecord>> Records =
        TJournalTable(Db).Select(Options.Filter, &Error);
    if (!Records) {
        Err << "orvik-cli: the journal cannot be read: " << Error << '\n';
        return kExitFailed;
    }
    // Columns the journal gains later keep its own header as their key.
    QStringList Keys = JournalHeader();
    // Keys replace header names by position, up to the shorter list. For example, a header of 20
    // columns keeps its own names as keys for the last two.
    for (int Column = 0; Column < Keys.size() && Column < kJournalKeys.size(); ++Column)
        Keys[Column] = kJournalKeys[Column];
    TCliOutput Output(Options.Format, Out);
    Output.Columns(Keys, ShownJournalHeader());
    for (const TJournalRecord& Record : *Records) {
        QStringList Fields = JournalFields(Record);
        // Programs get the moment in UTC; people the local time it was written in.
        if (Options.Format != TCliFormat::Table)
            Fields[0] = QDateTime::fromString(Fields[0], Qt::ISODate).toUTC().toString(Qt::ISODate);
        QVariantList Row;
        for (const QString& Field : Fields)
            Row << Field;
        Output.Row(Row);
    }
    return kExitDone;
}

// The exit status follows the chain's Intact flag. A read error also gives kExitFailed, but with a
// message instead of a verdict.
int VerifyRecords(const TCliOptions& Options, QTextStream& Out, QTextStream& Err) {
    TRecordsDb Db(TRecordsDb::DefaultPath());
    QString Error;
    const std::optional<RecordChain::TVerdict> Verdict = RecordChain::Verify(Db, &Error);
    if (!Verdict) {
        Err << "orvik-cli: records not verified: " << Error << '\n';
        return kExitFailed;
    }
    // People get the verdict as text. Machine formats get one row; they use only keys, so the
    // titles are left empty.
    if (Options.Format == TCliFormat::Table) {
        Out << RecordChain::VerdictText(*Verdict) << '\n';
    } else {
        TCliOutput Output(Options.Format, Out);
        Output.Columns({QStringLiteral("intact"), QStringLiteral("number"), QStringLiteral("hash"),
                        QStringLiteral("fault")},
                       {});
        Output.Row({Verdict->Intact, Verdict->Number, Verdict->Hash, Verdict->Fault});
    }
    return Verdict->Intact ? kExitDone : kExitFailed;
}

// The rows of a read, one for each value the window shows with the registers behind it, and
// one for each register that no row shows.
class TReadRows {
public:
    // Declares the columns once per output. Each call of the free Read function builds a new
    // instance, so Poll declares them every round.
    TReadRows(TCliSession& Session, TCliOutput& Output) : FSession(Session), FOutput(Output) {
        Output.Columns({QStringLiteral("time"), QStringLiteral("port"), QStringLiteral("address"),
                        QStringLiteral("kind"), QStringLiteral("serial"), QStringLiteral("name"),
                        QStringLiteral("value"), QStringLiteral("registers"),
                        QStringLiteral("words"), QStringLiteral("outcome")},
                       {QStringLiteral("TIME"), QStringLiteral("PORT"), QStringLiteral("ADDR"),
                        QStringLiteral("KIND"), QStringLiteral("SERIAL"), QStringLiteral("NAME"),
                        QStringLiteral("VALUE"), QStringLiteral("REG"), QStringLiteral("WORDS"),
                        QStringLiteral("OUTCOME")});
    }

    // Reads the instrument at Address once; its exit status.
    int Read(quint8 Address) {
        int Code = kExitDone;
        // An unknown kind still gives a failure row, with kind -1, so that each address read
        // leaves a row.
        const std::optional<int> Kind = FSession.KindOf(Address, Code);
        if (!Kind) {
            Failed(Address, -1);
            return Code;
        }
        const int Timeout = FSession.Options().TimeoutMs;
        // Blocks until the bus request for all of the kind's registers ends, using the time-out
        // from the options.
        const TBusOutcome Outcome = FSession.Run([&](TBusDone Done) {
            FSession.Handle(Address).Read(*Kind, TBusPurpose::Operator, Done, Timeout);
        });
        Code = FSession.CodeOf(Outcome, Address);
        if (Code != kExitDone)
            Failed(Address, *Kind);
        else
            Values(Address, *Kind);
        return Code;
    }

private:
    QVariantList Head(quint8 Address, int Kind) const {
        const TInstrument* Known = FSession.Known(Address);
        // A failed command names the kind the instrument said, where it said one.
        const int Shown = Kind >= 0 ? Kind : Known && Known->Kind ? *Known->Kind : -1;
        return {TCliOutput::Now(), FSession.PortName(), Address,
                Shown >= 0 ? ShownKindName(Shown) : QString(), Known ? Known->Serial : QString()};
    }

    void Failed(quint8 Address, int Kind) {
        FOutput.Row(Head(Address, Kind) + QVariantList{QString(), QString(), QVariantList(),
                                                       QVariantList(), FSession.Failure()});
    }

    void Values(quint8 Address, int Kind) {
        // Dereferenced without a check: only called after a successful read, which is expected to
        // leave the instrument known.
        const TRegImage& Image = FSession.Known(Address)->Image;
        const TDevKind& Window = DevKind(Kind);
        std::map<int, QVariantList> RegistersOf;
        QVariantList Unshown;
        // Each register in the window's read range is grouped under the row showing it. For
        // example, with start 0 and count 3, registers 0 and 1 shown by row 2 and register 2 by
        // none, row 2 lists [0, 1] and register 2 gets a row of its own.
        for (int Reg = Window.FReadStart; Reg < Window.FReadStart + Window.FReadCount; ++Reg) {
            const int Row = RowOfRegister(Kind, quint16(Reg));
            (Row >= 0 ? RegistersOf[Row] : Unshown) << Reg;
        }
        const TValueTexts Texts = ValueTexts(Kind, Image);
        const QVariantList Head = this->Head(Address, Kind);
        for (int Row = 0; Row < kRowCount; ++Row) {
            // Rows the kind gives no text for are skipped.
            if (!Texts[std::size_t(Row)])
                continue;
            // A shown row that no register maps to gets empty register and word lists.
            const QVariantList Registers = RegistersOf[Row];
            FOutput.Row(Head + QVariantList{ShownRowLabel(Kind, Row), *Texts[std::size_t(Row)],
                                            Registers, Words(Registers, Image),
                                            QStringLiteral("Ok")});
        }
        for (const QVariant& Reg : Unshown) {
            const QVariantList Registers{Reg};
            FOutput.Row(Head + QVariantList{QString(), QString(), Registers,
                                            Words(Registers, Image), QStringLiteral("Ok")});
        }
    }

    static QVariantList Words(const QVariantList& Registers, const TRegImage& Image) {
        QVariantList Words;
        // One hex word per register, in the order the registers were listed.
        for (const QVariant& Reg : Registers)
            Words << Hex(Image[Reg.toInt()]);
        return Words;
    }

    TCliSession& FSession;
    TCliOutput& FOutput;
};

// Every address is read in turn; the worst status is the run's, a port that does not open
// ends it.
int Read(TCliSession& Session, TCliOutput& Output) {
    TReadRows Rows(Session, Output);
    int Worst = kExitDone;
    for (quint8 Address : Session.Options().Addresses) {
        const int Code = Rows.Read(Address);
        // The highest code across addresses becomes the command's status.
        Worst = std::max(Worst, Code);
        // A port that does not open ends the loop, since the remaining addresses sit on the same
        // port; so does a stop request.
        if (Code == kExitNoPort || Session.Stopping())
            break;
    }
    // Rows are flushed once all addresses have been read.
    Output.Flush();
    return Worst;
}

int Poll(TCliSession& Session, TCliOutput& Output) {
    const TCliOptions& Options = Session.Options();
    int Worst = kExitDone;
    // Without Count the command polls until stopped. With Count 3 it runs rounds 0, 1 and 2, with
    // a wait before the second and third.
    for (int Round = 0; !Options.Count || Round < *Options.Count; ++Round) {
        // A false return from the wait, as when interrupted, ends polling with the worst status so
        // far.
        if (Round > 0 && !Session.Wait(Options.IntervalMs))
            break;
        Worst = std::max(Worst, Read(Session, Output));
        if (Worst == kExitNoPort || Session.Stopping())
            break;
    }
    return Worst;
}

const QString& ParityWord(TComPortParity Parity) {
    static const QString None = QStringLiteral("none"), Odd = QStringLiteral("odd"),
                         Even = QStringLiteral("even");
    // Any parity that is neither none nor odd prints as even. The strings are static, so the
    // returned reference stays valid.
    return Parity == ptNONE ? None : Parity == ptODD ? Odd : Even;
}

// Each address answering the read every kind has is asked its kind; with --all-speeds at each
// line setting of the sweep in turn, each with its own time-out, until one answers.
int Scan(TCliSession& Session, TCliOutput& Output) {
    const TCliOptions& Options = Session.Options();
    QStringList Keys = {QStringLiteral("address"), QStringLiteral("kind"),
                        QStringLiteral("serial")};
    QStringList Titles = {QStringLiteral("ADDR"), QStringLiteral("KIND"), QStringLiteral("SERIAL")};
    if (Options.AllSpeeds) {
        Keys = QStringList{QStringLiteral("speed"), QStringLiteral("parity")} + Keys;
        Titles = QStringList{QStringLiteral("SPEED"), QStringLiteral("PARITY")} + Titles;
    }
    Output.Columns(Keys, Titles);
    // Without --all-speeds the plan is the single line from the options, and its zero time-out is
    // replaced just below.
    std::vector<TSweepStep> Plan =
        Options.AllSpeeds ? LineSweepPlan() : std::vector<TSweepStep>{{Options.Line, 0}};
    for (TSweepStep& Step : Plan)
        if (!Options.AllSpeeds || Options.TimeoutGiven)
            Step.TimeoutMs = quint16(Options.TimeoutMs);
    TBusScan Scan(Session.Bus(), Session.Device(), Plan);
    Scan.Guess = Options.Kind.value_or(kStartDevKind);
    // Each find is printed as soon as it is made, so rows appear while the scan is still running.
    QObject::connect(&Scan, &TBusScan::Found, [&](std::size_t Index) {
        const TScanFind& Find = Scan.Finds()[Index];
        QVariantList Row = {Find.Address,
                            Find.Kind >= 0 ? ShownKindName(Find.Kind) : QStringLiteral("unknown"),
                            Find.Serial};
        if (Options.AllSpeeds)
            Row = QVariantList{BaudRateTable[Find.Line.Speed], ParityWord(Find.Line.Parity)} + Row;
        Output.Row(Row);
    });
    Session.WhenStopped([&Scan] { Scan.Stop(); });
    const TBusOutcome Ended = Session.Run([&](TBusDone Done) {
        // The scan's final code becomes the outcome that Session.Run returns.
        QObject::connect(&Scan, &TBusScan::Finished, [Done](bool, quint8 Code) {
            TBusOutcome Outcome;
            Outcome.Code = Code;
            Done(Outcome);
        });
        Scan.Start();
    });
    // Cleared because the handler captures the scan by reference, and the scan is destroyed on
    // return.
    Session.WhenStopped(nullptr);
    // A failed scan is reported against address 0, since it concerns no single instrument.
    return Ended.Accepted() ? kExitDone : Session.CodeOf(Ended, 0);
}

} // namespace

int RunCli(const TCliOptions& Options, QTextStream& Out, QTextStream& Err,
           const TCliPrompt& Prompt) {
    // Programs read decimal points; people their locale's, as the window shows them.
    if (Options.Format != TCliFormat::Table)
        QLocale::setDefault(QLocale::c());
    if (Options.Command == QLatin1String("ports"))
        return Ports(Out, Options.Format);
    if (Options.Command == QLatin1String("journal"))
        return Journal(Options, Out, Err);
    if (Options.Command == QLatin1String("verify-records"))
        return VerifyRecords(Options, Out, Err);
    if (Options.Command == QLatin1String("run"))
        return RunScript(Options, Out, Err, Prompt);
    TCliSession Session(Options, Err);
    // Commands that always ask before changing an instrument need either --yes or a terminal to
    // answer them.
    if (AlwaysAsks(Options) && !Options.Yes && !Prompt.Terminal)
        return Session.Fail(kExitUsage, QStringLiteral("%1 changes the instrument and asks first; "
                                                       "standard input is not a terminal: give "
                                                       "--yes.")
                                            .arg(Options.Command));
    // Checked before the line opens, so a missing reason sends nothing to the instrument.
    if (MissesReason(Options))
        return Session.Fail(kExitUsage,
                            QStringLiteral("the site requires a reason for every "
                                           "change: give --reason TEXT; nothing sent."));
    if (const int Code = Session.OpenLine(); Code != kExitDone)
        return Code;
    if (Options.Command == QLatin1String("read") || Options.Command == QLatin1String("poll") ||
        Options.Command == QLatin1String("scan")) {
        Session.CatchSignals();
        TCliOutput Output(Options.Format, Out);
        if (Options.Command == QLatin1String("scan"))
            return Scan(Session, Output);
        return Options.Command == QLatin1String("read") ? Read(Session, Output)
                                                        : Poll(Session, Output);
    }
    // backup needs the line but not the journal, so it runs before the journal is opened.
    if (Options.Command == QLatin1String("backup"))
        return RunBackup(Session, Out, Prompt);
    if (const int Code = Session.OpenJournal(); Code != kExitDone)
        return Code;
    if (Options.Command == QLatin1String("restore"))
        return RunRestore(Session, Out, Prompt);
    if (Options.Command == QLatin1String("calibrate") || Options.Command == QLatin1String("bump"))
        return RunCalibration(Session, Out, Prompt);
    // Every other command is taken as a write.
    return RunWrite(Session, Out, Prompt);
}
