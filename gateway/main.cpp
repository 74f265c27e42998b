/*
 * Runs the gateway program. It parses the command line, answers --help and --version, and reads
 * the settings, exiting with the reader's status when they fail; --check-config stops there.
 * Otherwise it builds the gateway, ties signal handling to its Stop and to a reread of the
 * settings, starts it, and runs the event loop until the gateway reports Stopped.
 */
#include "Gateway.h"
#include "GatewaySettings.h"
#include "OrvikVersion.h"
#include "QuitOnSignal.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLocale>
#include <QTextStream>

namespace {

const char kHelpText[] = R"(Usage: orvik-gateway [--config PATH] [--check-config]
Polls the ORVIK instruments of the site lists and publishes their states,
readings and alarms to an MQTT broker. Writes nothing to an instrument.

Options:
  --config PATH    The settings file (default /etc/orvik/gateway.conf).
  --check-config   Check the settings, the site lists and the password file,
                   and exit.
  --help           Print this help.
  --version        Print the version of the program and of Qt.

SIGHUP rereads the settings' site lists and poll period.

Exit status: 0 stopped by SIGTERM or SIGINT (or the settings hold), 1 the program
could not start, 2 wrong command line, 3 the settings file is missing or
wrong, 4 a file it names is missing or wrong, 5 the password file is readable
by group or others.
)";

} // namespace

int main(int argc, char** argv) {
    QCoreApplication App(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvik-gateway"));
    // Numbers in the payloads with a point, whatever the system's language.
    QLocale::setDefault(QLocale::c());
    QTextStream Out(stdout);
    QTextStream Err(stderr);
    // The option's default value is the built-in path, so Parser.value(Config) gives a path even
    // without --config.
    const QCommandLineOption Config(QStringLiteral("config"), QString(), QStringLiteral("PATH"),
                                    QString::fromLatin1(kGatewayDefaultConfig));
    const QCommandLineOption Check(QStringLiteral("check-config"));
    const QCommandLineOption Help(QStringLiteral("help"));
    const QCommandLineOption Version(QStringLiteral("version"));
    QCommandLineParser Parser;
    Parser.addOptions({Config, Check, Help, Version});
    // A parse error or any leftover argument is a usage error (status 2). errorText is empty only
    // for leftover arguments, which get their own message.
    if (!Parser.parse(App.arguments()) || !Parser.positionalArguments().isEmpty()) {
        Err << "orvik-gateway: "
            << (Parser.errorText().isEmpty() ? QStringLiteral("unexpected arguments.")
                                             : Parser.errorText())
            << "\nTry 'orvik-gateway --help'.\n";
        return kGatewayUsage;
    }
    // Help and version are answered before the settings are read, so they work without a settings
    // file.
    if (Parser.isSet(Help)) {
        Out << kHelpText;
        return kGatewayStopped;
    }
    if (Parser.isSet(Version)) {
        Out << VersionText(QStringLiteral("orvik-gateway"));
        return kGatewayStopped;
    }
    QString Error;
    int Code = kGatewayStopped;
    const std::optional<TGatewaySettings> Settings =
        ReadGatewaySettings(Parser.value(Config), &Error, &Code);
    if (!Settings) {
        Err << "orvik-gateway: " << Error << '\n';
        return Code;
    }
    // The check comes after a full read, so "hold" means the settings file and the files it names
    // were all read without error.
    if (Parser.isSet(Check)) {
        Out << "orvik-gateway: " << Settings->File << ": the settings hold\n";
        return kGatewayStopped;
    }
    TGateway Gateway(*Settings, Err);
    // Stopped ends App.exec; quit makes it return 0, and that becomes main's exit status.
    QObject::connect(&Gateway, &TGateway::Stopped, &App, &QCoreApplication::quit);
    // SIGHUP (systemctl reload) rereads the site lists; wrong settings leave them as they were.
    const auto Reread = [&] {
        // Why is kept apart from Code, so a failed reread changes no exit status. Err is flushed
        // because the process keeps running and the message would otherwise wait in the stream's
        // buffer.
        int Why = kGatewayStopped;
        const std::optional<TGatewaySettings> New =
            ReadGatewaySettings(Parser.value(Config), &Error, &Why);
        if (New)
            return Gateway.Reload(*New);
        Err << "orvik-gateway: the settings are not reread: " << Error << '\n';
        Err.flush();
    };
    // By the help text, SIGTERM and SIGINT lead to Stop and SIGHUP to Reread.
    QuitOnSignal Signals(
        nullptr, [&Gateway] { Gateway.Stop(); }, Reread);
    // Signals are installed before the gateway starts. If installing fails, Start is never called,
    // and either failure exits with status 1 without entering the loop.
    if (!Signals.Install(Error) || !Gateway.Start(&Error)) {
        Err << "orvik-gateway: " << Error << '\n';
        return kGatewayFailed;
    }
    return App.exec();
}
