/*
 * Checks how the utility's command line is read, both in process through ReadStartOptions and end
 * to end by running the built ORVIK_UTIL executable as a child process. The in-process tests
 * compare the returned TStartOptions, the error text and the process-wide port mappings that
 * parsing leaves behind. The child-process tests go through RunUtil and judge the exit code and
 * both output streams. Some of them first prepare a temporary records database or config directory
 * and point the child at it through XDG_DATA_HOME or XDG_CONFIG_HOME. sessionEngineer replaces the
 * engineer question with a hook so that the remembered name can be followed across three calls.
 */
#include "../CsvReader.h"
#include "InterfaceLanguage.h"
#include "JournalTable.h"
#include "OrvikApp.h"
#include "OrvikVersion.h"
#include "PortEcho.h"
#include "PortNames.h"
#include "RecordsDb.h"
#include "SessionEngineer.h"
#include "StartOptions.h"

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

// Port number and the path it must map to afterwards.
using TPaths = QMap<int, QString>;

// Each private slot is a Qt Test function, and each _data slot supplies the rows that QFETCH reads
// in the slot of the same name without the suffix.
class TstStartOptions : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs cleanup after every test function and after every data row. ReadStartOptions
    // leaves port mappings and echoing ports in process-wide state, which PortPath reads back, so
    // clearing them here keeps one row's --port from showing up in the next row.
    void cleanup() {
        ClearPortPaths();
        ClearPortEchoes();
    }

    void readOptions_data();
    void readOptions();
    void scanTimeout_data();
    void scanTimeout();
    void language_data();
    void language();
    void sessionEngineer();
    void listPortsProcess();
    void badCommandLineProcess_data();
    void badCommandLineProcess();
    void exportJournalProcess();
    void verifyRecordsProcess();
    void helpProcess();
    void versionProcess();
    void sessionSignalClosesWindow_data();
    void sessionSignalClosesWindow();
};

void TstStartOptions::readOptions_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("help");
    QTest::addColumn<bool>("listPorts");
    // Only the ports listed in a row's map are checked, so an empty map checks no mapping at all.
    QTest::addColumn<TPaths>("paths");
    using Paths = TPaths;
    QTest::newRow("none") << QStringList{} << true << false << false << Paths{};
    QTest::newRow("help") << QStringList{"--help"} << true << true << false << Paths{};
    QTest::newRow("list") << QStringList{"--list-ports"} << true << false << true << Paths{};
    // A serial server URL is accepted as a port's path, and --echo takes a bare port name.
    QTest::newRow("serial server, echoing port")
        << QStringList{"--port", "COM2=rfc2217://[::1]:2217", "--echo", "COM2"} << true << false
        << false << Paths{{2, "rfc2217://[::1]:2217"}};
    QTest::newRow("version") << QStringList{"--version"} << true << false << false << Paths{};
    QTest::newRow("reset settings")
        << QStringList{"--reset-settings"} << true << false << false << Paths{};
    QTest::newRow("one mapping") << QStringList{"--port", "COM3=/dev/pts/9"} << true << false
                                 << false << Paths{{3, "/dev/pts/9"}};
    // Both the "--port=VALUE" and the "--port VALUE" forms are read, repeated --port options add
    // up, and two-digit port numbers such as COM10 are accepted.
    QTest::newRow("repeated, = form")
        << QStringList{"--port=COM1=/dev/a", "--port", "COM10=/dev/b", "--list-ports"} << true
        << false << true << Paths{{1, "/dev/a"}, {10, "/dev/b"}};
    QTest::newRow("unknown option")
        << QStringList{"--verbose"} << false << false << false << Paths{};
    QTest::newRow("stray argument") << QStringList{"COM1"} << false << false << false << Paths{};
    QTest::newRow("missing value") << QStringList{"--port"} << false << false << false << Paths{};
    QTest::newRow("no path") << QStringList{"--port", "COM1"} << false << false << false << Paths{};
    QTest::newRow("empty path") << QStringList{"--port", "COM1="} << false << false << false
                                << Paths{};
    // COM0 is refused while COM1 and COM10 are accepted, so port numbers start at 1.
    QTest::newRow("COM0") << QStringList{"--port", "COM0=/dev/x"} << false << false << false
                          << Paths{};
    QTest::newRow("not a number") << QStringList{"--port", "COMx=/dev/x"} << false << false << false
                                  << Paths{};
}

void TstStartOptions::readOptions() {
    QFETCH(QStringList, args);
    QFETCH(bool, valid);
    QFETCH(bool, help);
    QFETCH(bool, listPorts);
    QFETCH(TPaths, paths);
    QString Error;
    const std::optional<TStartOptions> Options =
        ReadStartOptions(QStringList{"orvik-util"} + args, &Error);
    QCOMPARE(Options.has_value(), valid);
    // Error must be filled exactly when parsing fails, so an empty text on success and a non-empty
    // one on refusal are both checked.
    QCOMPARE(Error.isEmpty(), valid);
    if (!valid)
        return;
    QCOMPARE(Options->Help, help);
    QCOMPARE(Options->ListPorts, listPorts);
    // Version and ResetSettings have no column of their own, so their expected values come from
    // whether the flag appears in args.
    QCOMPARE(Options->Version, args.contains("--version"));
    QCOMPARE(Options->ResetSettings, args.contains("--reset-settings"));
    for (auto It = paths.cbegin(); It != paths.cend(); ++It)
        QCOMPARE(PortPath(It.key()), It.value());
}

void TstStartOptions::scanTimeout_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("timeout"); // -1: refused, -2: not given
    QTest::newRow("not given") << QStringList{} << -2;
    // Besides 0, the accepted range is 20 to 1000; the rows for 19 and 1001 probe each bound from
    // outside.
    QTest::newRow("the scan's own timing") << QStringList{"--scan-timeout", "0"} << 0;
    QTest::newRow("lowest") << QStringList{"--scan-timeout", "20"} << 20;
    QTest::newRow("highest, = form") << QStringList{"--scan-timeout=1000"} << 1000;
    QTest::newRow("too short") << QStringList{"--scan-timeout", "19"} << -1;
    QTest::newRow("too long") << QStringList{"--scan-timeout", "1001"} << -1;
    QTest::newRow("not a number") << QStringList{"--scan-timeout", "fast"} << -1;
    QTest::newRow("no value") << QStringList{"--scan-timeout"} << -1;
}

void TstStartOptions::scanTimeout() {
    QFETCH(QStringList, args);
    QFETCH(int, timeout);
    QString Error;
    const std::optional<TStartOptions> Options =
        ReadStartOptions(QStringList{"orvik-util"} + args, &Error);
    QCOMPARE(Options.has_value(), timeout != -1);
    if (Options)
        QCOMPARE(Options->ScanTimeout ? int(*Options->ScanTimeout) : -2, timeout);
    else
        QVERIFY2(Error.contains(QStringLiteral("scan-timeout")), qPrintable(Error));
}

void TstStartOptions::language_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("language"); // -1: refused, -2: not given
    QTest::newRow("not given") << QStringList{} << -2;
    QTest::newRow("English") << QStringList{"--lang", "en"} << int(QLocale::English);
    QTest::newRow("Russian, = form") << QStringList{"--lang=ru"} << int(QLocale::Russian);
    QTest::newRow("another language") << QStringList{"--lang", "de"} << -1;
    // Only the bare codes en and ru are accepted, and a full locale name such as en_US is refused.
    QTest::newRow("a locale name") << QStringList{"--lang", "en_US"} << -1;
    QTest::newRow("no value") << QStringList{"--lang"} << -1;
}

// --lang decides the interface's language over the system's locale.
void TstStartOptions::language() {
    QFETCH(QStringList, args);
    QFETCH(int, language);
    QString Error;
    const std::optional<TStartOptions> Options =
        ReadStartOptions(QStringList{"orvik-util"} + args, &Error);
    QCOMPARE(Options.has_value(), language != -1);
    if (!Options) {
        QVERIFY2(Error.contains(QStringLiteral("lang")), qPrintable(Error));
        return;
    }
    QCOMPARE(Options->Language ? int(*Options->Language) : -2, language);
    // When the option is given, InterfaceLanguage must return that same language.
    if (Options->Language)
        QCOMPARE(int(InterfaceLanguage(Options->Language)), language);
}

namespace {

struct TRun {
    // ExitCode stays -1 when the child times out or crashes, a value no test expects.
    int ExitCode = -1;
    QString Out;
    QString Err;
};

TRun RunUtil(const QStringList& Args,
             const QProcessEnvironment& Env = QProcessEnvironment::systemEnvironment()) {
    QProcess Process;
    Process.setProcessEnvironment(Env);
    Process.start(QStringLiteral(ORVIK_UTIL), Args);
    TRun Run;
    // There is a 10 s limit per run. On a timeout or an abnormal exit, Run comes back with -1 and
    // empty output, and the QProcess destructor then kills a child that is still running.
    if (!Process.waitForFinished(10000) || Process.exitStatus() != QProcess::NormalExit)
        return Run;
    Run.ExitCode = Process.exitCode();
    // Output is decoded with the local 8-bit codec, which matches what the child writes under the
    // environment's locale.
    Run.Out = QString::fromLocal8Bit(Process.readAllStandardOutput());
    Run.Err = QString::fromLocal8Bit(Process.readAllStandardError());
    return Run;
}

} // namespace

void TstStartOptions::listPortsProcess() {
    const TRun Run = RunUtil({"--port", "COM2=/dev/pts/77", "--list-ports"});
    QCOMPARE(Run.ExitCode, 0);
    const QStringList Lines = Run.Out.split('\n', Qt::SkipEmptyParts);
    // Exactly ten lines are expected, COM1 to COM10 in order, each with a tab after the name, so
    // unmapped ports are listed too.
    QCOMPARE(Lines.size(), 10);
    for (int i = 0; i < Lines.size(); ++i)
        QVERIFY2(Lines[i].startsWith(QStringLiteral("COM%1\t").arg(i + 1)), qPrintable(Lines[i]));
    // Lines[1] is COM2, the only port mapped on this command line.
    QCOMPARE(Lines[1], QStringLiteral("COM2\t/dev/pts/77"));
    QCOMPARE(Run.Err, QString());
}

void TstStartOptions::badCommandLineProcess_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("named");
    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << "frobnicate";
    // The mapping uses ':' instead of '=', and the whole argument must be quoted back in the
    // error.
    QTest::newRow("malformed mapping") << QStringList{"--port", "COM1:/dev/x"} << "COM1:/dev/x";
    QTest::newRow("malformed server URL")
        << QStringList{"--port", "COM1=tcp://gw"}
        << "Port mapping 'COM1=tcp://gw': Malformed port URL 'tcp://gw'";
    QTest::newRow("malformed echoing port")
        << QStringList{"--echo", "COM1=/dev/x"} << "COM1=/dev/x";
    // 5 is below the lowest accepted value of 20.
    QTest::newRow("scan time-out out of range") << QStringList{"--scan-timeout", "5"} << "'5'";
    // --serial is refused unless --export-journal is also given, and the error names
    // --export-journal.
    QTest::newRow("journal filter alone") << QStringList{"--serial", "1"} << "--export-journal";
    QTest::newRow("malformed date")
        << QStringList{"--export-journal", "j.csv", "--since", "yesterday"} << "'yesterday'";
    // --verify-records and --export-journal are refused together.
    QTest::newRow("verify with export")
        << QStringList{"--verify-records", "--export-journal", "j.csv"} << "--verify-records";
}

void TstStartOptions::badCommandLineProcess() {
    QFETCH(QStringList, args);
    QFETCH(QString, named);
    // A list request behind the fault must not run either.
    const TRun Run = RunUtil(args << "--list-ports");
    QVERIFY(Run.ExitCode > 0);
    QVERIFY2(Run.Err.contains(named), qPrintable(Run.Err));
    // Every refusal must point the user to --help.
    QVERIFY(Run.Err.contains(QStringLiteral("--help")));
    QCOMPARE(Run.Out, QString());
}

// The journal as the records database holds it, in the locale's CSV, picked by serial number
// and date, without a window; a file that cannot be written is exit status 1.
void TstStartOptions::exportJournalProcess() {
    QTemporaryDir Data;
    {
        // The database sits under orvik-util/ in the directory that becomes the child's
        // XDG_DATA_HOME, so the child opens this file. The block closes Db and Table before the
        // child starts.
        TRecordsDb Db(Data.filePath(QStringLiteral("orvik-util/records.sqlite")));
        TJournalTable Table(Db);
        QString Error;
        // Three records: 26300001 on January 1 and January 3, and 26300002 on January 2.
        for (const auto& [Serial, Time] : {std::pair{"26300001", "2026-01-01T10:00:00+03:00"},
                                           {"26300002", "2026-01-02T10:00:00+03:00"},
                                           {"26300001", "2026-01-03T10:00:00+03:00"}}) {
            TJournalRecord R;
            R.Serial = QString::fromUtf8(Serial);
            R.Time = QString::fromUtf8(Time);
            R.Written = QStringLiteral("12,34");
            R.Finished = true;
            QVERIFY2(Table.Add(R, &Error), qPrintable(Error));
        }
    }
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("XDG_DATA_HOME"), Data.path());
    // The Russian locale selects ';' as the field separator, which is why ReadCsv below is given
    // ';'.
    Env.insert(QStringLiteral("LC_ALL"), QStringLiteral("ru_RU.UTF-8"));
    const QString File = Data.filePath(QStringLiteral("j.csv"));
    TRun Run =
        RunUtil({"--export-journal", File, "--serial", "26300001", "--since", "2026-01-02"}, Env);
    QCOMPARE(Run.ExitCode, 0);
    QCOMPARE(Run.Err, QString());
    const QList<QStringList> Rows = ReadCsv(File, u';').Rows;
    // One header row plus the single matching record.
    QCOMPARE(Rows.size(), 2);
    QCOMPARE(Rows[0], JournalHeader());
    QCOMPARE(Rows[1].mid(0, 1), QStringList{"2026-01-03T10:00:00+03:00"});
    // Column 9 holds Written, and its comma survives intact because ';' separates the fields.
    QCOMPARE(Rows[1][9], QStringLiteral("12,34"));

    // The directory "no" does not exist in the temporary directory, so the file cannot be created;
    // the run must end with status 1 and name the path on stderr.
    Run = RunUtil({"--export-journal", Data.filePath(QStringLiteral("no/j.csv"))}, Env);
    QCOMPARE(Run.ExitCode, 1);
    QVERIFY2(Run.Err.contains(Data.filePath(QStringLiteral("no/j.csv"))), qPrintable(Run.Err));
}

// The chain's verdict without a window: the head when intact, the first broken record when
// one was edited behind the database's back.
void TstStartOptions::verifyRecordsProcess() {
    QTemporaryDir Data;
    const QString Path = Data.filePath(QStringLiteral("orvik-util/records.sqlite"));
    {
        TRecordsDb Db(Path);
        QString Error;
        for (const char* Serial : {"26300001", "26300002"}) {
            TJournalRecord R;
            R.Serial = QString::fromUtf8(Serial);
            R.Finished = true;
            // A fresh TJournalTable is built over the same Db for each record.
            QVERIFY2(TJournalTable(Db).Add(R, &Error), qPrintable(Error));
        }
    }
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("XDG_DATA_HOME"), Data.path());
    TRun Run = RunUtil({"--verify-records"}, Env);
    QCOMPARE(Run.ExitCode, 0);
    QCOMPARE(Run.Err, QString());
    // The anchored pattern requires the whole output to be this single line, ending in a SHA-256
    // digest of 64 lowercase hex digits.
    QVERIFY2(QRegularExpression("^records intact: head 5, SHA-256 [0-9a-f]{64}\n$")
                 .match(Run.Out)
                 .hasMatch(),
             qPrintable(Run.Out));
    {
        // A named connection keeps the default connection untouched. Db and Q go out of scope
        // before removeDatabase, as Qt requires for removing a connection that is no longer in
        // use.
        QSqlDatabase Db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "tamper");
        Db.setDatabaseName(Path);
        QVERIFY(Db.open());
        QSqlQuery Q(Db);
        QVERIFY(Q.exec("DROP TRIGGER journal_fixed"));
        // The row is rewritten straight through SQL, past TJournalTable, after the trigger is
        // dropped.
        QVERIFY(Q.exec("UPDATE journal SET serial = '26300009' WHERE id = 2"));
    }
    QSqlDatabase::removeDatabase("tamper");
    Run = RunUtil({"--verify-records"}, Env);
    // A broken chain is exit status 1, and the first broken record is reported on stdout.
    QCOMPARE(Run.ExitCode, 1);
    QVERIFY2(Run.Out.startsWith(QStringLiteral("records broken at 4: ")), qPrintable(Run.Out));
}

void TstStartOptions::helpProcess() {
    const TRun Run = RunUtil({"--help"});
    QCOMPARE(Run.ExitCode, 0);
    QVERIFY2(Run.Out.startsWith(QStringLiteral("Usage: orvik-util ")), qPrintable(Run.Out));
    // Each listed option must be named somewhere in the usage text.
    for (const QString Option :
         {"--port", "--scan-timeout", "--reset-settings", "--lang", "--list-ports",
          "--export-journal", "--serial", "--since", "--verify-records", "--help", "--version"})
        QVERIFY2(Run.Out.contains(Option), qPrintable(Option));
}

// The version set in CMake's project(), and the Qt the program runs on now.
void TstStartOptions::versionProcess() {
    const TRun Run = RunUtil({"--version"});
    QCOMPARE(Run.ExitCode, 0);
    const QStringList Lines = Run.Out.split('\n', Qt::SkipEmptyParts);
    // ORVIK_VERSION is joined to the literal at compile time.
    QCOMPARE(Lines.value(0), QStringLiteral("orvik-util " ORVIK_VERSION));
    // qVersion gives the Qt loaded at run time, so the child's second line must report that
    // version, followed by a space.
    QVERIFY2(Lines.value(1).startsWith(QStringLiteral("Qt %1 ").arg(qVersion())),
             qPrintable(Run.Out));
    QCOMPARE(Run.Err, QString());
}

namespace {

// Whether the process has a handler of its own for the signal (its caught-signals mask).
bool Catches(qint64 Pid, int Signal) {
    // Reads the Linux procfs status of the child.
    QFile Status(QStringLiteral("/proc/%1/status").arg(Pid));
    if (!Status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& Line : Status.readAll().split('\n'))
        if (Line.startsWith("SigCgt:"))
            return Line.mid(7).trimmed().toULongLong(nullptr, 16) >> (Signal - 1) & 1;
    return false;
}

} // namespace

void TstStartOptions::sessionSignalClosesWindow_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

// A session's end closes the window and leaves with exit code 0, not killed by the signal,
// the window's settings remembered on the way out.
void TstStartOptions::sessionSignalClosesWindow() {
    QFETCH(int, signal);
    QTemporaryDir Data;
    QTemporaryDir Config;
    QProcess Process;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    Env.insert(QStringLiteral("XDG_DATA_HOME"), Data.path());
    Env.insert(QStringLiteral("XDG_CONFIG_HOME"), Config.path());
    Process.setProcessEnvironment(Env);
    // /dev/null serves as COM1's device so the window has a path to open.
    Process.start(QStringLiteral(ORVIK_UTIL), {"--port", "COM1=/dev/null"});
    QVERIFY(Process.waitForStarted(10000));
    // The test waits until the child has installed its handler, because a signal sent earlier
    // would take its default action and end the child with CrashExit.
    QVERIFY(QTest::qWaitFor([&] { return Catches(Process.processId(), signal); }, 10000));
    ::kill(pid_t(Process.processId()), signal);
    QVERIFY(Process.waitForFinished(10000));
    QCOMPARE(Process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(Process.exitCode(), 0);
    // The settings file is read as INI from ORVIK/orvik-util.conf under the temporary config
    // directory.
    const QSettings Saved(Config.filePath(QStringLiteral("ORVIK/orvik-util.conf")),
                          QSettings::IniFormat);
    QCOMPARE(Saved.value(QStringLiteral("window/port")).toString(), QStringLiteral("COM1"));
    QCOMPARE(Saved.value(QStringLiteral("window/device")).toString(), QStringLiteral("/dev/null"));
}

// --operator names the session's engineer without a question; without it the name this user
// gave last is offered, and whatever is given is offered next time; a cancelled question
// leaves the session unnamed and the remembered name as it was.
void TstStartOptions::sessionEngineer() {
    QTemporaryDir Config;
    // This is set in the test process itself, so the remembered engineer name goes to the
    // temporary directory.
    qputenv("XDG_CONFIG_HOME", Config.path().toUtf8());
    QString Error;
    // Surrounding spaces are trimmed from the name.
    QCOMPARE(ReadStartOptions({"orvik-util", "--operator", " Иванов И.И. "}, &Error)->Engineer,
             QStringLiteral("Иванов И.И."));
    // A name made only of spaces is refused with this exact message.
    QVERIFY(!ReadStartOptions({"orvik-util", "--operator", " "}, &Error));
    QCOMPARE(Error, QStringLiteral("--operator takes a NAME."));
    QVERIFY(!ReadStartOptions({"orvik-util"}, &Error)->Engineer);

    QStringList Offered;
    std::optional<QString> Answer;
    // The hook stands in for the question: it records the name offered and returns Answer, where
    // an empty Answer acts as a cancelled question.
    SessionEngineerQuestion::Hook = [&](const QString& Name) {
        Offered << Name;
        return Answer;
    };
    // A name from the command line is returned without a question but is remembered for next time.
    QCOMPARE(SessionEngineer(nullptr, QStringLiteral("Иванов И.И.")),
             QStringLiteral("Иванов И.И."));
    Answer = QStringLiteral("Петров П.П.");
    // The question offers "Иванов И.И." from the previous call, and the answer "Петров П.П." is
    // returned and remembered.
    QCOMPARE(SessionEngineer(nullptr, std::nullopt), QStringLiteral("Петров П.П."));
    Answer.reset();
    // A cancelled question yields an empty name, and "Петров П.П." stays remembered.
    QCOMPARE(SessionEngineer(nullptr, std::nullopt), QString());
    // Only two questions were asked, which proves the first call asked none.
    QCOMPARE(Offered, (QStringList{"Иванов И.И.", "Петров П.П."}));
    // The hook is cleared because it captures this function's locals by reference.
    SessionEngineerQuestion::Hook = nullptr;
}

// The tests run under a QCoreApplication.
QTEST_GUILESS_MAIN(TstStartOptions)
#include "tst_startoptions.moc"
