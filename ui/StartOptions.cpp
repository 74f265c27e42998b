#include "StartOptions.h"

#include "PortEcho.h"
#include "PortInfo.h"
#include "PortNames.h"

#include <QCommandLineParser>

namespace {

constexpr int kListedPorts = 10;

const QCommandLineOption kPortOption(QStringLiteral("port"), QString(),
                                     QStringLiteral("COMn=PATH"));
const QCommandLineOption kEchoOption(QStringLiteral("echo"), QString(), QStringLiteral("COMn"));
const QCommandLineOption kListPortsOption(QStringLiteral("list-ports"));
const QCommandLineOption kHelpOption(QStringLiteral("help"));

const char kHelp[] =
    R"(Usage: orvik-util [--port COMn=PATH]... [--echo COMn]... [--list-ports | --help]
ORVIK service utility: a Modbus RTU master for ORVIK gas detectors.
Without options the main window starts.

  --port COMn=PATH  Use the device PATH as port COMn (repeatable). Without a
                    mapping, COMn is the n-th serial port present. PATH may be
                    a serial server: tcp://HOST:PORT (raw bytes, the server
                    keeps its own line settings) or rfc2217://HOST:PORT (the
                    window's line settings go to the server); an IPv6 HOST
                    in brackets.
  --echo COMn       The line of COMn returns every byte sent (an echoing
                    adapter): the copy of each request is dropped (repeatable).
  --list-ports      Print COM1..COM10 with the device path each maps to, its
                    maker, description, USB serial number and the stable
                    /dev/serial/by-id/ name to give --port, tab-separated.
  --help            Print this help.
)";

} // namespace

std::optional<TStartOptions> ReadStartOptions(const QStringList& Args, QString* Error) {
    QCommandLineParser Parser;
    Parser.addOptions({kPortOption, kEchoOption, kListPortsOption, kHelpOption});
    if (!Parser.parse(Args)) {
        *Error = Parser.errorText();
        return std::nullopt;
    }
    if (!Parser.positionalArguments().isEmpty()) {
        *Error = QStringLiteral("Unexpected argument '%1'.").arg(Parser.positionalArguments()[0]);
        return std::nullopt;
    }
    for (const QString& Mapping : Parser.values(kPortOption)) {
        if (!SetPortMapping(Mapping, Error))
            return std::nullopt;
    }
    for (const QString& Port : Parser.values(kEchoOption)) {
        if (!SetPortEchoOption(Port, Error))
            return std::nullopt;
    }
    TStartOptions Options;
    Options.Help = Parser.isSet(kHelpOption);
    Options.ListPorts = Parser.isSet(kListPortsOption);
    return Options;
}

QString StartOptionsHelp() {
    return QString::fromUtf8(kHelp);
}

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
