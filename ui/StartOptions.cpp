/*
 * Turns the program's command line into start options, and builds the help text and the port list.
 * ReadStartOptions parses with QCommandLineParser, rejects positional arguments, and applies each
 * --port mapping and --echo port as it reads them. It then fills a TStartOptions from the scan
 * time-out, the journal export and check options, the language and the operator name. The first
 * bad value stops it with the reason in Error. The port mappings and echo ports are applied before
 * the later options are checked, so a run refused for a later option has already set them.
 */
#include "StartOptions.h"

#include "InterfaceLanguage.h"
#include "PortEcho.h"
#include "PortInfo.h"
#include "PortNames.h"
#include "SinceDate.h"

#include <QCommandLineParser>

namespace {

// The number of ports PortListText prints, from COM1 up; the help text's COM1..COM10 matches it.
constexpr int kListedPorts = 10;

// The descriptions stay empty because the help printed is kHelp, not one the parser builds; a
// value name makes the option take a value.
const QCommandLineOption kPortOption(QStringLiteral("port"), QString(),
                                     QStringLiteral("COMn=PATH"));
const QCommandLineOption kEchoOption(QStringLiteral("echo"), QString(), QStringLiteral("COMn"));
// Options without a value name are plain flags, read with isSet.
const QCommandLineOption kListPortsOption(QStringLiteral("list-ports"));
const QCommandLineOption kHelpOption(QStringLiteral("help"));
const QCommandLineOption kVersionOption(QStringLiteral("version"));
const QCommandLineOption kScanTimeoutOption(QStringLiteral("scan-timeout"), QString(),
                                            QStringLiteral("MS"));
const QCommandLineOption kExportOption(QStringLiteral("export-journal"), QString(),
                                       QStringLiteral("FILE"));
const QCommandLineOption kVerifyOption(QStringLiteral("verify-records"));
const QCommandLineOption kLangOption(QStringLiteral("lang"), QString(), QStringLiteral("LANG"));
const QCommandLineOption kResetOption(QStringLiteral("reset-settings"));
const QCommandLineOption kSerialOption(QStringLiteral("serial"), QString(), QStringLiteral("N"));
const QCommandLineOption kSinceOption(QStringLiteral("since"), QString(), QStringLiteral("DATE"));
const QCommandLineOption kOperatorOption(QStringLiteral("operator"), QString(),
                                         QStringLiteral("NAME"));
// The bounds of a non-zero --scan-timeout in ms; 0 lies outside them and is accepted as a case of
// its own.
constexpr int kMinScanTimeout = 20;
constexpr int kMaxScanTimeout = 1000;

// Printed as is by StartOptionsHelp. Its ranges are written out by hand, so the 20..1000 here is
// not tied to kMinScanTimeout and kMaxScanTimeout.
const char kHelp[] = R"(Usage: orvik-util [--port COMn=PATH]... [--echo COMn]... [--scan-timeout MS]
                  [--reset-settings] [--lang en|ru] [--operator NAME]
                  [--list-ports | --help | --version]
       orvik-util --export-journal FILE [--serial N] [--since DATE]
       orvik-util --verify-records
ORVIK service utility: a Modbus RTU master for ORVIK gas detectors.
Without options the main window starts.

  --port COMn=PATH   Use the device PATH as port COMn (repeatable). Without a
                     mapping, COMn is the n-th serial port present. PATH may be
                     a serial server: tcp://HOST:PORT (raw bytes, the server
                     keeps its own line settings) or rfc2217://HOST:PORT (the
                     window's line settings go to the server); an IPv6 HOST
                     in brackets.
  --echo COMn        The line of COMn returns every byte sent (an echoing
                     adapter): the copy of each request is dropped (repeatable).
  --scan-timeout MS  Quick scan: each address is probed as soon as the previous
                     one has answered or timed out, waiting MS ms (20..1000) for
                     its reply, instead of one address a second. The longest
                     reply takes 22 ms at 19200 baud, 45 ms at 9600 and 370 ms
                     at 1200: give it that plus the instruments' own answer time
                     (100 suits 9600 baud and faster, 500 suits 1200). The
                     window remembers it; 0 goes back to one address a second.
  --reset-settings   Forget the settings remembered from earlier runs (port,
                     speed, parity, kind, address, scan time-out, the places of
                     the windows and the views open) and start with the defaults.
  --operator NAME    The engineer's name the service journal records for this
                     session, instead of asking it when the window starts.
  --lang LANG        The window's language: en (English) or ru (Russian).
                     Without it the window is English where the system's
                     locale is English and Russian otherwise. The journal and
                     the readings log keep their Russian headers either way.
  --list-ports       Print COM1..COM10 with the device path each maps to, its
                     maker, description, USB serial number and the stable
                     /dev/serial/by-id/ name to give --port, tab-separated.
  --export-journal FILE  Write the service journal to the CSV file FILE, oldest
                     record first, and exit without starting the window. Exit
                     status 1 when the records cannot be read or FILE written.
  --serial N         With --export-journal: only the records of the instrument
                     with serial number N.
  --since DATE       With --export-journal: only the records from DATE on,
                     YYYY-MM-DD (from local midnight) or YYYY-MM-DDTHH:MM:SS.
  --verify-records   Check the chain of hashes over the journal and calibration
                     records and exit without starting the window: print the
                     chain head's number and SHA-256, exit status 0, or the
                     number of the first record edited, deleted, inserted or
                     moved, exit status 1.
  --help             Print this help.
  --version          Print the version of the utility and of Qt.
)";

// The journal export and its filter, or the records' check; false with the cause in Error.
bool ReadExportOptions(const QCommandLineParser& Parser, TStartOptions& Options, QString* Error) {
    // value() is empty both when the option is absent and for an empty value such as
    // --export-journal=, and either counts as no export.
    Options.ExportJournal = Parser.value(kExportOption);
    const bool Filtered = Parser.isSet(kSerialOption) || Parser.isSet(kSinceOption);
    // Refused when --serial or --since is given without an export file, or when --export-journal
    // has an empty value. Example: --serial 123 on its own fails here.
    if (Options.ExportJournal.isEmpty() && (Filtered || Parser.isSet(kExportOption))) {
        *Error = QStringLiteral("--export-journal needs a FILE; --serial and --since go with it.");
        return false;
    }
    // Checking and exporting cannot be combined; a filter given without an export has already
    // failed above.
    Options.VerifyRecords = Parser.isSet(kVerifyOption);
    if (Options.VerifyRecords && !Options.ExportJournal.isEmpty()) {
        *Error = QStringLiteral("--verify-records and --export-journal go one at a time.");
        return false;
    }
    // The serial is taken as typed, with no check of its form.
    Options.ExportFilter.Serial = Parser.value(kSerialOption);
    if (Parser.isSet(kSinceOption)) {
        // SinceDate returns an invalid date-time for text it cannot read, and the text is echoed
        // in the message.
        Options.ExportFilter.Since = SinceDate(Parser.value(kSinceOption));
        if (!Options.ExportFilter.Since.isValid()) {
            *Error = QStringLiteral("--since takes YYYY-MM-DD or YYYY-MM-DDTHH:MM:SS, not '%1'.")
                         .arg(Parser.value(kSinceOption));
            return false;
        }
    }
    return true;
}

// LANG of --lang; false with the cause in Error.
bool ReadLanguage(const QCommandLineParser& Parser, TStartOptions& Options, QString* Error) {
    // Without --lang the language stays unset, and the system's locale decides.
    if (!Parser.isSet(kLangOption))
        return true;
    const QString Value = Parser.value(kLangOption);
    // LanguageNamed gives no value for a name it does not know; the same result sets the option
    // and decides the return value.
    Options.Language = LanguageNamed(Value);
    if (!Options.Language)
        *Error = QStringLiteral("--lang takes en or ru, not '%1'.").arg(Value);
    return bool(Options.Language);
}

} // namespace

// toInt fails on text that is not a whole number. 0 passes because it switches the quick scan off,
// and any other value must lie in 20..1000. Examples: "500" gives 500, "0" gives 0, while "19",
// "1001" and "abc" give nothing.
std::optional<quint16> ScanTimeoutValue(const QString& Text) {
    bool Ok = false;
    const int Value = Text.toInt(&Ok);
    if (!Ok || (Value != 0 && (Value < kMinScanTimeout || Value > kMaxScanTimeout)))
        return std::nullopt;
    return quint16(Value);
}

std::optional<TStartOptions> ReadStartOptions(const QStringList& Args, QString* Error) {
    QCommandLineParser Parser;
    // Each option must be listed here to be recognised; one left out makes parse fail as unknown.
    Parser.addOptions({kPortOption, kEchoOption, kListPortsOption, kHelpOption, kVersionOption,
                       kScanTimeoutOption, kResetOption, kExportOption, kSerialOption, kSinceOption,
                       kLangOption, kVerifyOption, kOperatorOption});
    // Unlike process, parse neither prints nor exits, so unknown options and missing values come
    // back in errorText for the caller to report.
    if (!Parser.parse(Args)) {
        *Error = Parser.errorText();
        return std::nullopt;
    }
    // Only the first stray argument is named in the message.
    if (!Parser.positionalArguments().isEmpty()) {
        *Error = QStringLiteral("Unexpected argument '%1'.").arg(Parser.positionalArguments()[0]);
        return std::nullopt;
    }
    // Each value is handed on at once, in the order given; the first bad one ends the read with
    // whatever SetPortMapping put in Error.
    for (const QString& Mapping : Parser.values(kPortOption)) {
        if (!SetPortMapping(Mapping, Error))
            return std::nullopt;
    }
    for (const QString& Port : Parser.values(kEchoOption)) {
        if (!SetPortEchoOption(Port, Error))
            return std::nullopt;
    }
    TStartOptions Options;
    // When the option is absent the field stays unset, so the value the window remembered is kept;
    // when it is given, 0 is a value too.
    if (Parser.isSet(kScanTimeoutOption)) {
        const QString Text = Parser.value(kScanTimeoutOption);
        const std::optional<quint16> Timeout = ScanTimeoutValue(Text);
        if (!Timeout) {
            *Error = QStringLiteral("--scan-timeout takes 0 or %1..%2 ms, not '%3'.")
                         .arg(kMinScanTimeout)
                         .arg(kMaxScanTimeout)
                         .arg(Text);
            return std::nullopt;
        }
        Options.ScanTimeout = Timeout;
    }
    // The export and check options are read before the language. Because of the short-circuit, a
    // failure in the first leaves its reason in Error and the second is not run.
    if (!ReadExportOptions(Parser, Options, Error) || !ReadLanguage(Parser, Options, Error))
        return std::nullopt;
    if (Parser.isSet(kOperatorOption)) {
        // The name is trimmed, so a name made only of spaces is refused as empty.
        Options.Engineer = Parser.value(kOperatorOption).trimmed();
        if (Options.Engineer->isEmpty()) {
            *Error = QStringLiteral("--operator takes a NAME.");
            return std::nullopt;
        }
    }
    // These flags cannot fail, and several may be set at once; this function does not choose
    // between them.
    Options.Help = Parser.isSet(kHelpOption);
    Options.Version = Parser.isSet(kVersionOption);
    Options.ListPorts = Parser.isSet(kListPortsOption);
    Options.ResetSettings = Parser.isSet(kResetOption);
    return Options;
}

QString StartOptionsHelp() {
    return QString::fromUtf8(kHelp);
}

// PortDetails is asked for kListedPorts entries and indexed by Number - 1, so it must return at
// least that many. An empty entry prints as a dash. Example: COM3 with nothing known gives "COM3",
// a tab and "-".
QString PortListText() {
    QString Text;
    const std::vector<QStringList> Ports = PortDetails(kListedPorts);
    for (int Number = 1; Number <= kListedPorts; ++Number) {
        const QStringList& Details = Ports[Number - 1];
        Text += QStringLiteral("COM%1\t%2\n")
                    .arg(Number)
                    .arg(Details.isEmpty() ? QStringLiteral("-") : Details.join(u'\t'));
    }
    return Text;
}
