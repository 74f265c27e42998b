/*
 * Reads the command line, answers help and version itself, loads the interface translation and
 * then hands the run to RunCli together with the two output streams and the terminal prompts. A
 * bad command line exits with kExitUsage before anything else happens. RunCli's result becomes the
 * process's exit code. The prompt helpers write their question to standard error, so standard
 * output carries only what the commands print.
 */
#include "CliCommands.h"
#include "CliOptions.h"
#include "CliSession.h"
#include "InterfaceLanguage.h"
#include "OrvikVersion.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <unistd.h>

namespace {

// The question on standard error, the answer from the terminal.
QString LineOnTerminal(const QString& Question) {
    // The question is flushed before stdin is read, so it shows before the program waits for the
    // answer.
    QTextStream Err(stderr);
    Err << Question;
    Err.flush();
    QTextStream In(stdin);
    return In.readLine();
}

// Only "y" or "yes", in any case and with surrounding spaces trimmed, counts as yes; an empty
// line, end of input or any other word is a no.
bool AskOnTerminal(const QString& Question) {
    const QString Answer = LineOnTerminal(Question).trimmed().toLower();
    return Answer == QLatin1String("y") || Answer == QLatin1String("yes");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication App(argc, argv);
    // The window's names: the records and the site's settings are the window's.
    QCoreApplication::setOrganizationName(QStringLiteral("ORVIK"));
    QCoreApplication::setApplicationName(QStringLiteral("orvik-util"));
    QTextStream Out(stdout);
    QTextStream Err(stderr);
    QString Error;
    // On a bad command line ReadCliOptions gives no options and leaves the reason in Error.
    const std::optional<TCliOptions> Options = ReadCliOptions(App.arguments(), &Error);
    if (!Options) {
        Err << "orvik-cli: " << Error << "\nTry 'orvik-cli --help'.\n";
        return kExitUsage;
    }
    // Help is checked before Version, so a command line that asks for both gets only the help.
    if (Options->Help) {
        Out << CliHelp();
        return kExitDone;
    }
    if (Options->Version) {
        Out << VersionText(QStringLiteral("orvik-cli"));
        return kExitDone;
    }
    // A failed translation only warns; the run goes on with the built-in texts.
    if (!TranslateInterface(InterfaceLanguage(Options->Language)))
        Err << "orvik-cli: the English translation could not be loaded\n";
    // The first member tells RunCli whether standard input is a terminal, so it can tell whether
    // the two prompt functions may be used.
    return RunCli(*Options, Out, Err, {::isatty(STDIN_FILENO) == 1, AskOnTerminal, LineOnTerminal});
}
