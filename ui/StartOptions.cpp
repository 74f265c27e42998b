#include "StartOptions.h"

#include "PortNames.h"

#include <QCommandLineParser>

namespace {

const QCommandLineOption kPortOption(QStringLiteral("port"),
                                     QStringLiteral("Map port COMn to a device path. Repeatable."),
                                     QStringLiteral("COMn=PATH"));
const QCommandLineOption kListPortsOption(QStringLiteral("list-ports"),
                                          QStringLiteral("Print COM1..COM10 with their paths."));
const QCommandLineOption kHelpOption(QStringLiteral("help"), QStringLiteral("Show this help."));

void AddOptions(QCommandLineParser& Parser) {
    Parser.setApplicationDescription(
        QStringLiteral("ORVIK service utility: Modbus RTU master for ORVIK gas detectors."));
    Parser.addOption(kPortOption);
    Parser.addOption(kListPortsOption);
    Parser.addOption(kHelpOption);
}

} // namespace

std::optional<TStartOptions> ReadStartOptions(const QStringList& Args, QString* Error) {
    QCommandLineParser Parser;
    AddOptions(Parser);
    if (!Parser.parse(Args)) {
        *Error = Parser.errorText();
        return std::nullopt;
    }
    if (!Parser.positionalArguments().isEmpty()) {
        *Error = QStringLiteral("Unexpected argument '%1'.").arg(Parser.positionalArguments()[0]);
        return std::nullopt;
    }
    for (const QString& Mapping : Parser.values(kPortOption)) {
        if (!SetPortMapping(Mapping)) {
            *Error =
                QStringLiteral("Malformed port mapping '%1': expected COMn=PATH.").arg(Mapping);
            return std::nullopt;
        }
    }
    TStartOptions Options;
    Options.Help = Parser.isSet(kHelpOption);
    Options.ListPorts = Parser.isSet(kListPortsOption);
    return Options;
}

QString StartOptionsHelp() {
    QCommandLineParser Parser;
    AddOptions(Parser);
    return Parser.helpText();
}

QString PortListText() {
    QString Text;
    for (const auto& [Name, Path] : ListPorts())
        Text += QStringLiteral("%1\t%2\n").arg(Name, Path.isEmpty() ? QStringLiteral("-") : Path);
    return Text;
}
