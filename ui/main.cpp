/*
 * Reads the command line and runs one of its modes. Help, version and the port list print text and
 * exit without any Qt application. Verifying the records and exporting the journal run as console
 * tools over the default records database. Any other start opens the main window. Exit code 2
 * means options that could not be read, and 1 means a failed run or a broken chain.
 */
#include "CsvFormat.h"
#include "DlgForm.h"
#include "FormRecords.h"
#include "InterfaceLanguage.h"
#include "JournalExport.h"
#include "JournalRecorder.h"
#include "MForm.h"
#include "OrvikApp.h"
#include "OrvikVersion.h"
#include "QuitOnSignal.h"
#include "RecordChain.h"
#include "RecordsDb.h"
#include "SessionEngineer.h"
#include "StartOptions.h"
#include "WindowSettings.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {

QStringList ArgumentsOf(int argc, char** argv) {
    QStringList Args;
    for (int i = 0; i < argc; ++i)
        Args << QString::fromLocal8Bit(argv[i]);
    return Args;
}

// Only a QCoreApplication is made here, so the export needs no display.
int RunExport(int& argc, char** argv, const TStartOptions& Options, QTextStream& Err) {
    QCoreApplication App(argc, argv);
    TOrvikApp::NameProgram();
    TRecordsDb Db(TRecordsDb::DefaultPath());
    QString Error;
    // The journal is written to the path given by the option, filtered by ExportFilter and
    // separated as CSV files are elsewhere.
    if (ExportJournal(Db, Options.ExportFilter, Options.ExportJournal, CsvSeparator(), &Error))
        return 0;
    Err << "orvik-util: journal not exported: " << Error << '\n';
    return 1;
}

// The verdict on standard output, 0 when the chain is intact.
int RunVerify(int& argc, char** argv, QTextStream& Out, QTextStream& Err) {
    QCoreApplication App(argc, argv);
    TOrvikApp::NameProgram();
    TRecordsDb Db(TRecordsDb::DefaultPath());
    QString Error;
    const std::optional<RecordChain::TVerdict> Verdict = RecordChain::Verify(Db, &Error);
    if (!Verdict) {
        Err << "orvik-util: records not verified: " << Error << '\n';
        return 1;
    }
    Out << RecordChain::VerdictText(*Verdict) << '\n';
    // Exit code 1 covers both a chain found broken and one that could not be read. Only the text
    // on standard output tells the two apart.
    return Verdict->Intact ? 0 : 1;
}

int RunWindow(int& argc, char** argv, const TStartOptions& Options) {
    TOrvikApp App(argc, argv);
    TOrvikApp::NameProgram();
    const QLocale::Language Language = InterfaceLanguage(Options.Language);
    if (!TranslateInterface(Language))
        qWarning("the English translation of the window could not be loaded");
    if (!TOrvikApp::TranslateQt(Language))
        qWarning("Qt's Russian translations (qt6-translations-l10n) are not installed");
    // A session's end (log-out, shutdown, kill) closes the windows as the operator would, so
    // that a box's loop ends first and the window's own close path runs.
    QuitOnSignal Quit(nullptr, [] { QApplication::closeAllWindows(); });
    QString Error;
    // If the signals cannot be hooked, the program only warns and the window still runs.
    if (!Quit.Install(Error))
        qWarning("signals: %s", qUtf8Printable(Error));
    try {
        auto* MForm = new TMForm;
        // The dialog lives until RunWindow returns, after the event loop has ended.
        const std::unique_ptr<TDlgForm> DlgForm = MForm->CreateDlgForm();
        auto* Records = new TFormRecords(MForm, TRecordsDb::DefaultPath());
        (new TWindowSettings(MForm, Records->Views()))->Restore(Options);
        // Closing the main window ends the program, also while the dialog is open.
        MForm->setAttribute(Qt::WA_DeleteOnClose);
        // WA_DeleteOnClose deletes the window when it closes, and that deletion ends the event
        // loop.
        QObject::connect(MForm, &QObject::destroyed, &App, &QCoreApplication::quit);
        // The window is shown only after the remembered settings and geometry are applied, so it
        // first appears where it stood.
        MForm->show();
        Records->Journal->SetAuthor(SessionAuthor(SessionEngineer(MForm, Options.Engineer)));
        return App.exec();
    } catch (const std::exception& E) {
        TOrvikApp::ShowException(&E);
    } catch (...) {
        TOrvikApp::ShowException(nullptr);
    }
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    QTextStream Out(stdout);
    QTextStream Err(stderr);
    QString Error;
    // The options are read before any application object exists, so the text-only modes need no Qt
    // application.
    const std::optional<TStartOptions> Options = ReadStartOptions(ArgumentsOf(argc, argv), &Error);
    if (!Options) {
        Err << "orvik-util: " << Error << "\nTry 'orvik-util --help'.\n";
        return 2;
    }
    if (Options->Help) {
        Out << StartOptionsHelp();
        return 0;
    }
    if (Options->Version) {
        Out << VersionText(QStringLiteral("orvik-util"));
        return 0;
    }
    if (Options->ListPorts) {
        Out << PortListText();
        return 0;
    }
    // Verification comes before export, so a start that asks for both only verifies.
    if (Options->VerifyRecords)
        return RunVerify(argc, argv, Out, Err);
    if (!Options->ExportJournal.isEmpty())
        return RunExport(argc, argv, *Options, Err);
    return RunWindow(argc, argv, *Options);
}
