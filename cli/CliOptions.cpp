/*
 * Turns orvik-cli's argument list into a TCliOptions, or refuses a wrong command line with a
 * one-line cause. ReadCliOptions parses with QCommandLineParser, returns early for --help and
 * --version, applies --port and --echo, and then runs ReadCommand, ReadCommon and
 * ReadCommandOptions in that order. Each of these stops through Fail at its first fault, so the
 * fault reported is the first one found. ReadCommand checks the argument count against kCommands
 * and gathers the addresses; the other two check each option's range and that an option meant for
 * one command comes only with that command. CommonArgs turns the run-wide options back into words,
 * which are put in front of each line of a script when it is parsed.
 */
#include "CliOptions.h"

#include "DevKinds.h"
#include "InterfaceLanguage.h"
#include "LineSettingText.h"
#include "PortEcho.h"
#include "PortNames.h"
#include "SinceDate.h"
#include "SlaveAddress.h"

#include <QCommandLineParser>

#include <map>

namespace {

// Options with a value name take a value; the rest, such as kJson, kCsv and kYes, are flags.
// CommonArgs tells the two apart by the value name alone. No description is given because
// kHelpText carries all of the help.
const QCommandLineOption kPort(QStringLiteral("port"), QString(), QStringLiteral("COMn=PATH"));
const QCommandLineOption kEcho(QStringLiteral("echo"), QString(), QStringLiteral("COMn"));
const QCommandLineOption kCom(QStringLiteral("com"), QString(), QStringLiteral("N"));
const QCommandLineOption kSpeed(QStringLiteral("speed"), QString(), QStringLiteral("BPS"));
const QCommandLineOption kParity(QStringLiteral("parity"), QString(), QStringLiteral("P"));
const QCommandLineOption kKind(QStringLiteral("kind"), QString(), QStringLiteral("KIND"));
const QCommandLineOption kTimeout(QStringLiteral("timeout"), QString(), QStringLiteral("MS"));
const QCommandLineOption kJson(QStringLiteral("json"));
const QCommandLineOption kCsv(QStringLiteral("csv"));
const QCommandLineOption kYes(QStringLiteral("yes"));
const QCommandLineOption kOperator(QStringLiteral("operator"), QString(), QStringLiteral("NAME"));
const QCommandLineOption kReason(QStringLiteral("reason"), QString(), QStringLiteral("TEXT"));
const QCommandLineOption kLang(QStringLiteral("lang"), QString(), QStringLiteral("LANG"));
const QCommandLineOption kExpiry(QStringLiteral("expiry"), QString(), QStringLiteral("DATE"));
const QCommandLineOption kCylinder(QStringLiteral("cylinder"), QString(), QStringLiteral("LOT"));
const QCommandLineOption kSite(QStringLiteral("site"), QString(), QStringLiteral("TEXT"));
const QCommandLineOption kStable(QStringLiteral("stable"), QString(), QStringLiteral("S"));
const QCommandLineOption kAllSpeeds(QStringLiteral("all-speeds"));
const QCommandLineOption kContinue(QStringLiteral("continue"));
const QCommandLineOption kKeepFixed(QStringLiteral("keep-fixed"));
const QCommandLineOption kCount(QStringLiteral("count"), QString(), QStringLiteral("N"));
const QCommandLineOption kInterval(QStringLiteral("interval"), QString(), QStringLiteral("S"));
const QCommandLineOption kSerial(QStringLiteral("serial"), QString(), QStringLiteral("N"));
const QCommandLineOption kSince(QStringLiteral("since"), QString(), QStringLiteral("DATE"));
const QCommandLineOption kHelp(QStringLiteral("help"));
const QCommandLineOption kVersion(QStringLiteral("version"));

// Bounds of --timeout in milliseconds, and the smallest --interval in milliseconds, which is the
// 0.05 s in its message.
constexpr int kMinTimeoutMs = 20;
constexpr int kMaxTimeoutMs = 10000;
constexpr int kMinIntervalMs = 50;

// How many arguments each command takes after it: the least, and the most (-1: any number).
const std::map<QString, std::pair<int, int>> kCommands = {
    {QStringLiteral("ports"), {0, 0}},          {QStringLiteral("read"), {1, -1}},
    {QStringLiteral("poll"), {1, -1}},          {QStringLiteral("set"), {3, 3}},
    {QStringLiteral("zero"), {1, 1}},           {QStringLiteral("reset"), {1, 1}},
    {QStringLiteral("output"), {2, 2}},         {QStringLiteral("switch"), {1, 1}},
    {QStringLiteral("scan"), {0, 0}},           {QStringLiteral("journal"), {0, 0}},
    {QStringLiteral("verify-records"), {0, 0}}, {QStringLiteral("run"), {1, 1}},
    {QStringLiteral("backup"), {2, 2}},         {QStringLiteral("calibrate"), {2, 2}},
    {QStringLiteral("bump"), {2, 2}},           {QStringLiteral("restore"), {2, 2}},
};
// The commands whose first argument is no address.
const QStringList kNoAddress = {QStringLiteral("run")};

// Printed as it stands by CliHelp. Nothing ties it to kCommands or to the option constants, so a
// new command or option needs its own line here as well.
const char kHelpText[] = R"(Usage: orvik-cli COMMAND [ARGUMENTS] [OPTIONS]
ORVIK service utility on the command line: the window's commands, rules, kind
check and journal, without a display.

Commands:
  ports                        COM1..COM10 and the device each stands for
  scan                         the instruments answering at addresses 1..247
                               (--all-speeds: at every speed and parity, the
                               most used first, until any answers; each with
                               a time-out for its speed unless --timeout)
  read ADDR...                 the values of each instrument, once
  poll ADDR...                 the same, every --interval seconds
  set ADDR WHAT VALUE          WHAT: threshold1, threshold2, calgas, current
  zero ADDR                    the gas now seen becomes the zero
  reset ADDR                   back to the factory calibration
  output ADDR fix|release|4|20 fix or release the 4-20 mA output, drive it
  switch ADDR                  to the service protocol (stops answering)
  calibrate ADDR CONC          zero, then span with gas of CONC (e.g. 2.5), the
                               output held fixed, led step by step on a terminal
  bump ADDR CONC               a bump test with gas of CONC, led the same way
  backup ADDR FILE             the instrument's settings (thresholds, magnetic
                               gas) to FILE, as the window saves them
  restore ADDR FILE            the settings of FILE back, those that differ,
                               each read back
  journal                      the service journal, oldest record first
  verify-records               the records' chain of hashes
  run SCRIPT                   the commands of SCRIPT in order (below)

Options:
  --port COMn=PATH   Use the device PATH (or tcp://HOST:PORT, rfc2217://HOST:PORT)
                     as port COMn (repeatable).
  --echo COMn        The line of COMn returns every byte sent (repeatable).
  --com N            The port the addresses are on: COMn (default 1).
  --speed BPS        Line speed in bit/s (default 19200).
  --parity P         none, even or odd (default even).
  --kind KIND        The kind expected: 0..5 or its name (MB1..MB4, X-20,
                     X-22); a command to an instrument of another kind is
                     refused. Without it the instrument's answer decides.
  --timeout MS       Time-out of an exchange, 20..10000 ms (default 500; scan:
                     100).
  --count N          poll: this many rounds (default: until stopped).
  --interval S       poll: seconds between rounds (default 1).
  --serial N         journal: only the records of serial number N.
  --since DATE       journal: only the records from DATE on, YYYY-MM-DD or
                     YYYY-MM-DDTHH:MM:SS.
  --expiry DATE      calibrate, bump: the cylinder's expiry, YYYY-MM-DD
                     (needed; an expired cylinder is refused).
  --cylinder LOT     calibrate, bump: the cylinder's lot, for the record.
  --site TEXT        calibrate, bump: where the instrument stands.
  --stable S         calibrate, bump: seconds a reading must hold still (default
                     15).
  --continue         run: go on past a step that failed.
  --keep-fixed       run: the outputs the script fixed stay fixed at its end
                     (released otherwise).
  --operator NAME    Who runs the commands, for the journal.
  --reason TEXT      Why the change, for its journal record (needed for every
                     change when the site requires a reason).
  --lang LANG        The language of the values' names, kinds and outcomes: en
                     or ru (default: English on an English system, else
                     Russian, as the window).
  --json             One JSON object per line.
  --csv              CSV (RFC 4180) with one header line, times in UTC.
  --yes              Send zero, reset, switch, output, calgas and restore
                     without asking, and let backup replace its file
                     (needed when standard input is not a terminal).
  --help             Print this help.
  --version          Print the version of the program and of Qt.

Scripts: one command a line as on the command line, without the program's
name; '#' begins a comment; a line '@ADDR' begins a block whose commands act
on ADDR and name no address of their own. The options given to run hold for
every line, a line's own come after them. The whole file is checked before
anything is sent; a wrong line refuses it with its number. The run ends with
a report of every step and instrument.

Exit status: 0 done, 1 the instrument failed or refused (or the operator
declined), 2 wrong command line, 3 refused by the rules before sending (kind
mismatch, value out of range), 4 the port could not be opened.
)";

// Always returns false, so a reader can record the cause and give up in one return statement;
// Error must not be null.
bool Fail(QString* Error, const QString& Why) {
    *Error = Why;
    return false;
}

// On an unknown speed, Line keeps the speed it had and Error quotes the text.
bool ReadSpeed(const QString& Text, TLineSetting& Line, QString* Error) {
    const std::optional<TComPortBaudRate> Speed = SpeedNamed(Text);
    if (!Speed)
        return Fail(Error,
                    QStringLiteral("--speed takes a standard speed in bit/s, not '%1'.").arg(Text));
    Line.Speed = *Speed;
    return true;
}

// WithParity returns a new setting built from Line. ReadCommon calls this after ReadSpeed, so the
// parity is applied on top of the speed already read.
bool ReadParity(const QString& Text, TLineSetting& Line, QString* Error) {
    const std::optional<TComPortParity> Parity = ParityNamed(Text);
    if (!Parity)
        return Fail(Error, QStringLiteral("--parity takes none, even or odd, not '%1'.").arg(Text));
    Line = WithParity(Line, *Parity);
    return true;
}

// Text must be a whole integer within Min..Max inclusive; for example, --timeout 15 gives
// "--timeout takes 20..10000, not '15'." Value is written even when the check fails, so the
// caller's field only counts when true is returned.
bool ReadInt(const QString& Text, const QString& Option, int Min, int Max, int& Value,
             QString* Error) {
    bool Ok = false;
    Value = Text.toInt(&Ok);
    if (Ok && Value >= Min && Value <= Max)
        return true;
    return Fail(
        Error,
        QStringLiteral("%1 takes %2..%3, not '%4'.").arg(Option).arg(Min).arg(Max).arg(Text));
}

// Appends the addresses in order and stops at the first text that ParseSlaveAddress refuses,
// leaving the addresses read before it in Options.
bool ReadAddresses(const QStringList& Texts, TCliOptions& Options, QString* Error) {
    for (const QString& Text : Texts) {
        const std::optional<quint8> Address = ParseSlaveAddress(Text);
        if (!Address)
            return Fail(Error, QStringLiteral("address '%1': give 1..247.").arg(Text));
        Options.Addresses.push_back(*Address);
    }
    return true;
}

// Positional[0] is the command and the rest are its arguments. For example, "set 3 threshold1 5"
// gives the Args 3, threshold1 and 5, which meets set's {3, 3}, and only "3" is read as an
// address. For "read 1 2 3", Most is -1, so all three are read as addresses. Commands with no
// arguments read no address, and neither does run, whose argument is a script path.
bool ReadCommand(const QStringList& Positional, TCliOptions& Options, QString* Error) {
    if (Positional.isEmpty())
        return Fail(Error, QStringLiteral("no command given."));
    Options.Command = Positional[0];
    Options.Args = Positional.mid(1);
    const auto Known = kCommands.find(Options.Command);
    if (Known == kCommands.end())
        return Fail(Error, QStringLiteral("unknown command '%1'.").arg(Options.Command));
    const auto [Least, Most] = Known->second;
    const int Count = int(Options.Args.size());
    if (Count < Least || (Most >= 0 && Count > Most))
        return Fail(Error, QStringLiteral("wrong arguments for '%1'.").arg(Options.Command));
    // The address lists of read and poll; every other command that takes one has it first.
    const bool Many = Most < 0;
    return Count == 0 || kNoAddress.contains(Options.Command) ||
           ReadAddresses(Many ? Options.Args : Options.Args.mid(0, 1), Options, Error);
}

// Reads the options that every command takes; an option that is not given leaves the TCliOptions
// default in place (COM 1, 500 ms, table format).
bool ReadCommon(const QCommandLineParser& Parser, TCliOptions& Options, QString* Error) {
    if (Parser.isSet(kCom) && !ReadInt(Parser.value(kCom), QStringLiteral("--com"), 1,
                                       ComPortNumberMax, Options.Com, Error))
        return false;
    if (Parser.isSet(kSpeed) && !ReadSpeed(Parser.value(kSpeed), Options.Line, Error))
        return false;
    if (Parser.isSet(kParity) && !ReadParity(Parser.value(kParity), Options.Line, Error))
        return false;
    if (Parser.isSet(kKind)) {
        Options.Kind = KindNamed(Parser.value(kKind));
        if (!Options.Kind)
            return Fail(Error, QStringLiteral("--kind takes 0..5 or a kind's name, not '%1'.")
                                   .arg(Parser.value(kKind)));
    }
    // Kept apart from TimeoutMs so that ReadCliOptions gives scan its own default only when no
    // --timeout was typed.
    Options.TimeoutGiven = Parser.isSet(kTimeout);
    if (Options.TimeoutGiven && !ReadInt(Parser.value(kTimeout), QStringLiteral("--timeout"),
                                         kMinTimeoutMs, kMaxTimeoutMs, Options.TimeoutMs, Error))
        return false;
    if (Parser.isSet(kJson) && Parser.isSet(kCsv))
        return Fail(Error, QStringLiteral("--json and --csv go one at a time."));
    // After the check above, at most one of the two flags is set.
    Options.Format = Parser.isSet(kJson)  ? TCliFormat::Json
                     : Parser.isSet(kCsv) ? TCliFormat::Csv
                                          : TCliFormat::Table;
    Options.Yes = Parser.isSet(kYes);
    // value() of an option that was not given is an empty string, so these fields stay empty
    // without --operator or --reason.
    Options.Operator = Parser.value(kOperator);
    Options.Reason = Parser.value(kReason);
    if (Parser.isSet(kLang)) {
        Options.Language = LanguageNamed(Parser.value(kLang));
        if (!Options.Language)
            return Fail(
                Error, QStringLiteral("--lang takes en or ru, not '%1'.").arg(Parser.value(kLang)));
    }
    return true;
}

// The cylinder's and the stability window's, which a calibration needs.
bool ReadGasOptions(const QCommandLineParser& Parser, TCliOptions& Options, QString* Error) {
    // Any of the four options given with a command other than calibrate or bump is a usage fault;
    // for those two commands the expiry is required.
    const bool Gas =
        Options.Command == QLatin1String("calibrate") || Options.Command == QLatin1String("bump");
    const bool Given = Parser.isSet(kExpiry) || Parser.isSet(kCylinder) || Parser.isSet(kSite) ||
                       Parser.isSet(kStable);
    if (Given && !Gas)
        return Fail(Error,
                    QStringLiteral("--expiry, --cylinder, --site and --stable go with calibrate "
                                   "and bump."));
    if (!Gas)
        return true;
    // A missing --expiry gives an empty string, which parses to an invalid date, so it is refused
    // the same way as a malformed date.
    Options.Expiry = QDate::fromString(Parser.value(kExpiry), Qt::ISODate);
    if (!Options.Expiry.isValid())
        return Fail(Error,
                    QStringLiteral("%1 needs --expiry YYYY-MM-DD, the cylinder's expiry date.")
                        .arg(Options.Command));
    Options.Cylinder = Parser.value(kCylinder);
    Options.Site = Parser.value(kSite);
    // --stable takes 1..600 seconds; without it, StableSeconds keeps its default.
    return !Parser.isSet(kStable) || ReadInt(Parser.value(kStable), QStringLiteral("--stable"), 1,
                                             600, Options.StableSeconds, Error);
}

// The options that belong to one command only.
bool ReadCommandOptions(const QCommandLineParser& Parser, TCliOptions& Options, QString* Error) {
    // Each check below refuses an option given with a command it does not belong to, before that
    // option's value is read.
    const bool Run = Options.Command == QLatin1String("run");
    if ((Parser.isSet(kContinue) || Parser.isSet(kKeepFixed)) && !Run)
        return Fail(Error, QStringLiteral("--continue and --keep-fixed go with run."));
    Options.Continue = Parser.isSet(kContinue);
    Options.KeepFixed = Parser.isSet(kKeepFixed);
    if (Run && Parser.isSet(kCsv))
        return Fail(Error, QStringLiteral("run reports as a table or --json, not --csv."));
    if (!ReadGasOptions(Parser, Options, Error))
        return false;
    Options.AllSpeeds = Parser.isSet(kAllSpeeds);
    if (Options.AllSpeeds && Options.Command != QLatin1String("scan"))
        return Fail(Error, QStringLiteral("--all-speeds goes with scan."));
    // The sweep picks speed and parity by itself, so a fixed speed or parity given alongside it is
    // refused.
    if (Options.AllSpeeds && (Parser.isSet(kSpeed) || Parser.isSet(kParity)))
        return Fail(Error, QStringLiteral("--all-speeds tries every speed and parity: give "
                                          "neither --speed nor --parity."));
    const bool Poll = Options.Command == QLatin1String("poll");
    if ((Parser.isSet(kCount) || Parser.isSet(kInterval)) && !Poll)
        return Fail(Error, QStringLiteral("--count and --interval go with poll."));
    if (Parser.isSet(kCount)) {
        int Count = 0;
        if (!ReadInt(Parser.value(kCount), QStringLiteral("--count"), 1, 1000000000, Count, Error))
            return false;
        Options.Count = Count;
    }
    if (Parser.isSet(kInterval)) {
        bool Ok = false;
        const double Seconds = Parser.value(kInterval).toDouble(&Ok);
        // The seconds are checked before rounding: 0.05 gives 50 ms and passes, while 0.04 gives
        // 40 ms and fails. A value of 1.5 is stored as 1500. Text that is not a number fails
        // through Ok.
        if (!Ok || Seconds * 1000 < kMinIntervalMs || Seconds > 86400)
            return Fail(Error, QStringLiteral("--interval takes 0.05..86400 seconds, not '%1'.")
                                   .arg(Parser.value(kInterval)));
        Options.IntervalMs = qRound(Seconds * 1000);
    }
    const bool Journal = Options.Command == QLatin1String("journal");
    if ((Parser.isSet(kSerial) || Parser.isSet(kSince)) && !Journal)
        return Fail(Error, QStringLiteral("--serial and --since go with journal."));
    // An empty string when --serial is absent.
    Options.Filter.Serial = Parser.value(kSerial);
    if (Parser.isSet(kSince)) {
        // An invalid result from SinceDate is taken to mean that the text matches neither accepted
        // form.
        Options.Filter.Since = SinceDate(Parser.value(kSince));
        if (!Options.Filter.Since.isValid())
            return Fail(Error, QStringLiteral("--since takes YYYY-MM-DD or YYYY-MM-DDTHH:MM:SS, "
                                              "not '%1'.")
                                   .arg(Parser.value(kSince)));
    }
    return true;
}

// The options every command of a script takes from the run's command line.
QStringList CommonArgs(const QCommandLineParser& Parser) {
    // Each option given becomes words again: a flag appears once as its --name, and an option with
    // a value appears once per value, so two --port mappings A and B give --port A --port B.
    QStringList Args;
    // Left out are --csv, which run refuses, and the options tied to a single command, so a script
    // line must give those itself. ReadStep puts these words before a line's own words, and
    // value() takes the last of repeated values, so a line's own valued option overrides the
    // run's. A flag given to run cannot be undone by a line.
    for (const QCommandLineOption& Option : {kPort, kEcho, kCom, kSpeed, kParity, kKind, kTimeout,
                                             kJson, kYes, kOperator, kLang, kReason}) {
        const QString Name = QStringLiteral("--") + Option.names().front();
        if (Option.valueName().isEmpty() && Parser.isSet(Option))
            Args << Name;
        for (const QString& Value :
             Option.valueName().isEmpty() ? QStringList() : Parser.values(Option))
            Args << Name << Value;
    }
    return Args;
}

} // namespace

// A numeric Text must lie in 0..kDevKindCount-1 and is never matched against names, so "7" is
// refused. Otherwise Text matches a kind's Item case-insensitively, either whole or as a tail of
// at least three characters that follows a character that is neither a letter nor a digit. For
// example, if an Item were "Gauge XY9", "xy9" would match but "Y9" would be too short. The first
// kind in order that matches is returned.
std::optional<int> KindNamed(const QString& Text) {
    bool Number = false;
    const int Kind = Text.toInt(&Number);
    if (Number)
        return Kind >= 0 && Kind < kDevKindCount ? std::optional<int>(Kind) : std::nullopt;
    for (int K = 0; K < kDevKindCount; ++K) {
        const QStringView Name = DevKind(K).Item;
        // The tail test reaches chopped() only when Text is shorter than Name, because an ending
        // of equal length is already caught by the whole-name test; so back() never sees an empty
        // string.
        if (Name.compare(Text, Qt::CaseInsensitive) == 0 ||
            (Text.size() >= 3 && Name.endsWith(Text, Qt::CaseInsensitive) &&
             !Name.chopped(Text.size()).back().isLetterOrNumber()))
            return K;
    }
    return std::nullopt;
}

// parse() fails on an unknown option or on a value-taking option given without its value; Args[0]
// is the program name and is skipped.
std::optional<TCliOptions> ReadCliOptions(const QStringList& Args, QString* Error) {
    QCommandLineParser Parser;
    Parser.addOptions({kPort,     kEcho,   kCom,    kSpeed,     kParity,   kKind,      kTimeout,
                       kJson,     kCsv,    kYes,    kOperator,  kReason,   kLang,      kExpiry,
                       kCylinder, kSite,   kStable, kAllSpeeds, kContinue, kKeepFixed, kCount,
                       kInterval, kSerial, kSince,  kHelp,      kVersion});
    if (!Parser.parse(Args)) {
        *Error = Parser.errorText();
        return std::nullopt;
    }
    TCliOptions Options;
    Options.Help = Parser.isSet(kHelp);
    Options.Version = Parser.isSet(kVersion);
    // --help and --version return before the command or any option's value is checked, so they
    // work with no command or with a wrong one.
    if (Options.Help || Options.Version)
        return Options;
    // Port mappings and echo ports are applied before the command is read; the first one refused
    // ends the read.
    for (const QString& Mapping : Parser.values(kPort))
        if (!SetPortMapping(Mapping, Error))
            return std::nullopt;
    for (const QString& Port : Parser.values(kEcho))
        if (!SetPortEchoOption(Port, Error))
            return std::nullopt;
    if (!ReadCommand(Parser.positionalArguments(), Options, Error) ||
        !ReadCommon(Parser, Options, Error) || !ReadCommandOptions(Parser, Options, Error))
        return std::nullopt;
    // scan waits 100 ms per exchange unless --timeout was typed, and a typed 500 stays 500.
    if (Options.Command == QLatin1String("scan") && !Options.TimeoutGiven)
        Options.TimeoutMs = 100;
    // Filled for every command; a run passes it on to each of its lines.
    Options.Common = CommonArgs(Parser);
    return Options;
}

// The help text is stored as UTF-8 in the source.
QString CliHelp() {
    return QString::fromUtf8(kHelpText);
}
