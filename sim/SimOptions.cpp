/*
 * Turns the command line into SimOptions: QCommandLineParser collects the raw option strings, then
 * a parser per option validates them and checks that they refer to existing instruments. Devices
 * are parsed first because faults, line settings, gas and T90 values must name an address given by
 * --device, or the default address 1. The first parser that fails leaves its cause in the message
 * and stops the rest. Help and version return before any option value is checked.
 */
#include "SimOptions.h"

#include "OrvikVersion.h"
#include "SimConsole.h"

#include <QCommandLineParser>

#include <algorithm>

namespace {

// Address and kind of the single instrument used when no --device is given.
constexpr int kDefaultAddress = 1;
constexpr int kDefaultKind = 3;
// Upper bound for --time-scale; the lower bound is 1.
constexpr int kMaxTimeScale = 1000;

bool ParseDevice(const QString& text, std::pair<int, int>& device, QString& error) {
    const QStringList parts = text.split(QLatin1Char(':'));
    bool okAddress = false;
    bool okKind = false;
    if (parts.size() == 2) {
        device.first = parts[0].toInt(&okAddress);
        device.second = parts[1].toInt(&okKind);
    }
    // For "5:4", address 5 and kind 4 pass; "5", "5:4:1" or "x:4" leave an ok flag false and fail
    // here.
    if (!okAddress || !okKind || device.first < 1 || device.first > 247 || device.second < 0 ||
        device.second > 5) {
        error = QStringLiteral("'%1': expected ADDR:KIND with ADDR 1..247, KIND 0..5").arg(text);
        return false;
    }
    return true;
}

// A linear scan; duplicate addresses are rejected and addresses are 1..247, so there are at most
// 247 devices.
bool HasDevice(const SimOptions& options, int address) {
    return std::any_of(options.Devices.begin(), options.Devices.end(),
                       [address](const auto& d) { return d.first == address; });
}

bool ParseDevices(const QStringList& texts, SimOptions& options, QString& error) {
    for (const QString& text : texts) {
        std::pair<int, int> device;
        if (!ParseDevice(text, device, error))
            return false;
        // Compared only with devices accepted so far, so "--device 1:3 --device 1:4" fails on the
        // second one.
        if (HasDevice(options, device.first)) {
            error = QStringLiteral("address %1 given twice").arg(device.first);
            return false;
        }
        options.Devices.push_back(device);
    }
    // The default is added only after all the given devices have been parsed, so it never sits
    // beside an explicit device.
    if (options.Devices.empty())
        options.Devices.emplace_back(kDefaultAddress, kDefaultKind);
    return true;
}

bool ParseFaults(const QStringList& texts, SimOptions& options, QString& error) {
    for (const QString& text : texts) {
        std::pair<int, SimFault> fault;
        if (!ParseFault(text, fault.first, fault.second, error))
            return false;
        // The address must already be among the devices, which is why ParseDevices runs first;
        // several faults for one address are all kept, in the order given.
        if (!HasDevice(options, fault.first)) {
            error = QStringLiteral("'%1': no instrument at address %2").arg(text).arg(fault.first);
            return false;
        }
        options.Faults.push_back(fault);
    }
    return true;
}

bool ParseLines(const QStringList& texts, SimOptions& options, QString& error) {
    for (const QString& text : texts) {
        std::pair<int, SimLine> line;
        if (!ParseLineSetting(text, line.first, line.second, error))
            return false;
        // Address 0 applies to every instrument and needs no matching --device.
        if (line.first != 0 && !HasDevice(options, line.first)) {
            error = QStringLiteral("'%1': no instrument at address %2").arg(text).arg(line.first);
            return false;
        }
        options.Lines.push_back(line);
    }
    return true;
}

// Shared by --gas and --t90, which differ only in maxValue and in the target vector.
bool ParseSensors(const QStringList& texts, int maxValue, const SimOptions& options,
                  std::vector<SimSensorSetting>& settings, QString& error) {
    for (const QString& text : texts) {
        SimSensorSetting setting;
        if (!ParseSensorSetting(text, maxValue, setting, error))
            return false;
        if (!HasDevice(options, setting.Address)) {
            error =
                QStringLiteral("'%1': no instrument at address %2").arg(text).arg(setting.Address);
            return false;
        }
        settings.push_back(setting);
    }
    return true;
}

bool ParseTimeScale(const QString& text, int& scale, QString& error) {
    bool ok = false;
    // --time-scale has the default text "1", so when the option is left out this parses to 1; "0"
    // and "2000" fail the range.
    scale = text.toInt(&ok);
    if (!ok || scale < 1 || scale > kMaxTimeScale) {
        error = QStringLiteral("'%1': expected a time scale 1..%2").arg(text).arg(kMaxTimeScale);
        return false;
    }
    return true;
}

// The parser's own usage line names the path the program was started by.
QString HelpText(const QCommandLineParser& parser) {
    // section(u'\n', 1) drops the parser's first line, its usage line with the started path, and
    // keeps everything after it.
    return QStringLiteral("Usage: orvik-sim [options]\n") + parser.helpText().section(u'\n', 1) +
           QStringLiteral("\nKinds: 0..3 ORVIK-X-X1 MB1..MB4, 4 ORVIK-X-20, 5 ORVIK-X-22.\n"
                          "\nFaults (FAULT in --fault ADDR:FAULT):\n%1\n"
                          "\nServer faults (--server-fault FAULT):\n%2\n"
                          "\nCommands on standard input, one a line:\n%3\n\n"
                          "Prints the terminal's path and, with --listen, the tcp:// URL to "
                          "connect to, one a line; then runs until SIGINT or SIGTERM.\n")
               .arg(FaultHelp(), ServerFaultHelp(), SimConsole::Help());
}

} // namespace

SimOptionsResult ParseSimOptions(const QStringList& arguments, SimOptions& options,
                                 QString& message) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulated ORVIK gas detectors answering Modbus RTU on a pseudo-terminal "
                       "and over TCP."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    const QCommandLineOption version(
        QStringLiteral("version"), QStringLiteral("Show the version of the simulator and of Qt."));
    const QCommandLineOption device(
        QStringLiteral("device"),
        QStringLiteral("An instrument of kind KIND (0..5) at address ADDR (1..247); repeatable. "
                       "Default: 1:3."),
        QStringLiteral("ADDR:KIND"));
    const QCommandLineOption link(
        QStringLiteral("link"),
        QStringLiteral("Symbolic link to the terminal, replaced if it exists, removed on exit."),
        QStringLiteral("PATH"));
    const QCommandLineOption fault(QStringLiteral("fault"),
                                   QStringLiteral("A fault of the instrument at ADDR; repeatable."),
                                   QStringLiteral("ADDR:FAULT[=ARG]"));
    const QCommandLineOption line(
        QStringLiteral("line"),
        QStringLiteral("The instruments (or the one at ADDR) answer on the terminal only when the "
                       "master has set SPEED bit/s and PARITY N, E or O there (the terminal does "
                       "not tell E from N); repeatable. Default: any settings."),
        QStringLiteral("[ADDR:]SPEED,PARITY"));
    const QCommandLineOption listen(
        QStringLiteral("listen"),
        QStringLiteral("Serve the instruments over RTU over TCP too, one client at a time; HOST "
                       "is loopback when left out, PORT 0 takes a free one."),
        QStringLiteral("[HOST:]PORT"));
    const QCommandLineOption serverFault(
        QStringLiteral("server-fault"),
        QStringLiteral("A fault of the TCP listener, whatever instrument is asked."),
        QStringLiteral("FAULT[=ARG]"));
    const QCommandLineOption noTerminal(QStringLiteral("no-terminal"),
                                        QStringLiteral("Serve only over TCP (with --listen)."));
    const QCommandLineOption frozen(QStringLiteral("frozen"),
                                    QStringLiteral("Readings, clocks and counters stand still."));
    const QCommandLineOption gas(
        QStringLiteral("gas"),
        QStringLiteral("Gas of CONC (gas register units, 250 = 2,50) on the sensor of the "
                       "instrument at ADDR from the start; repeatable."),
        QStringLiteral("ADDR:CONC"));
    const QCommandLineOption t90(
        QStringLiteral("t90"),
        QStringLiteral("The sensor of the instrument at ADDR reaches 90 % of a change of gas in "
                       "SECONDS (default 30); repeatable."),
        QStringLiteral("ADDR:SECONDS"));
    const QCommandLineOption timeScale(
        QStringLiteral("time-scale"),
        QStringLiteral("Instrument time runs N times faster than the wall clock (1..1000)."),
        QStringLiteral("N"), QStringLiteral("1"));
    parser.addOptions({help, version, device, link, fault, line, listen, serverFault, noTerminal,
                       frozen, gas, t90, timeScale});

    // Unknown options and options missing their value fail here, before help is considered.
    if (!parser.parse(arguments)) {
        message = parser.errorText();
        return SimOptionsResult::Error;
    }
    // Help is checked before version, so when both are given only the help text comes back.
    if (parser.isSet(help)) {
        message = HelpText(parser);
        return SimOptionsResult::Help;
    }
    if (parser.isSet(version)) {
        message = VersionText(QStringLiteral("orvik-sim"));
        return SimOptionsResult::Version;
    }
    if (!parser.positionalArguments().isEmpty()) {
        message = QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments()[0]);
        return SimOptionsResult::Error;
    }
    // Order matters: devices come first because the later parsers look up addresses in
    // options.Devices, and || stops at the first failure, whose cause is in message.
    if (!ParseDevices(parser.values(device), options, message) ||
        !ParseFaults(parser.values(fault), options, message) ||
        !ParseLines(parser.values(line), options, message) ||
        !ParseSensors(parser.values(gas), kMaxGas, options, options.Gases, message) ||
        !ParseSensors(parser.values(t90), kMaxT90, options, options.T90s, message) ||
        !ParseTimeScale(parser.value(timeScale), options.TimeScale, message) ||
        (parser.isSet(serverFault) &&
         !ParseServerFault(parser.value(serverFault), options.ServerFault, message)))
        return SimOptionsResult::Error;
    options.Link = parser.value(link);
    options.Listen = parser.value(listen);
    options.NoTerminal = parser.isSet(noTerminal);
    // Without a terminal there is nothing to link to and nothing to serve except TCP, so both
    // combinations are rejected.
    if (options.NoTerminal && (options.Listen.isEmpty() || !options.Link.isEmpty())) {
        message = QStringLiteral("--no-terminal needs --listen and takes no --link");
        return SimOptionsResult::Error;
    }
    options.Frozen = parser.isSet(frozen);
    return SimOptionsResult::Run;
}
