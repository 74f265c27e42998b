#include "StartOptions.h"

#include "PortNames.h"

#include <QCommandLineParser>

namespace {

const QCommandLineOption kPortOption(QStringLiteral("port"), QString(),
                                     QStringLiteral("COMn=PATH"));
const QCommandLineOption kListPortsOption(QStringLiteral("list-ports"));
const QCommandLineOption kHelpOption(QStringLiteral("help"));
const QCommandLineOption kVersionOption(QStringLiteral("version"));

const char kHelp[] = R"(Usage: orvik-util [--port COMn=PATH]... [--list-ports | --help | --version]
ORVIK service utility: a Modbus RTU master for ORVIK gas detectors.
Without options the main window starts.

  --port COMn=PATH  Use the device PATH as port COMn (repeatable). Without a
                    mapping, COMn is the n-th serial port present.
  --list-ports      Print COM1..COM10 with the device path each maps to.
  --help            Print this help.
  --version         Print the version of the utility and of Qt.
)";

} // namespace

std::optional<TStartOptions> ReadStartOptions(const QStringList& Args, QString* Error) {
    QCommandLineParser Parser;
    Parser.addOptions({kPortOption, kListPortsOption, kHelpOption, kVersionOption});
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
    TStartOptions Options;
    Options.Help = Parser.isSet(kHelpOption);
    Options.Version = Parser.isSet(kVersionOption);
    Options.ListPorts = Parser.isSet(kListPortsOption);
    return Options;
}

QString StartOptionsHelp() {
    return QString::fromUtf8(kHelp);
}

QString PortListText() {
    QString Text;
    for (const auto& [Name, Path] : ListPorts())
        Text += QStringLiteral("%1\t%2\n").arg(Name, Path.isEmpty() ? QStringLiteral("-") : Path);
    return Text;
}
