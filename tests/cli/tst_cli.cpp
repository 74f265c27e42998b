// orvik-cli against simulated instruments on a pseudo-terminal: the commands' outputs in the
// three formats and their exit statuses, the refusals that send nothing, the journal of its
// writes, and the program itself (no widget library, a write finished after SIGTERM).
#include "CalibrationTable.h"
#include "CliCommands.h"
#include "CliOptions.h"
#include "CliSession.h"
#include "CommandRegisters.h"
#include "JournalTable.h"
#include "LibmodbusSlave.h"
#include "PortEcho.h"
#include "PortNames.h"
#include "PtyPair.h"
#include "ReasonSetting.h"
#include "RecordsDb.h"
#include "SimBus.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

// Kind codes handed to SimBus::AddDevice. The CLI reports each one under its own kind name, and
// scanFindsKinds checks those names by address.
constexpr int kMb4 = 3;
constexpr int kX22 = 5;
// Modbus function 6, write single register. WriteWords and Writes recognise a write by this code
// at byte 1 of a request frame.
constexpr quint8 kWrite = 6;

// What a run printed and how it ended.
struct TRun {
    // Stays -1 only until Run stores either kExitUsage, for arguments that do not parse, or the
    // status RunCli returns.
    int Code = -1;
    QString Out;
    QString Err;
    // Every question put to the simulated operator, in order. commands() expects exactly one when
    // a terminal is simulated and none otherwise.
    QStringList Asked;
};

// An MB4 at address 1 and an X-22 at address 5 on a simulated line, and the records in a
// folder of the test's own.
class TCliLine {
public:
    // The devices are added and the frame watcher connected even if Open fails. Each test checks
    // Opened before relying on the line.
    TCliLine() {
        QString Error;
        Opened = Line.Open(Error);
        Line.AddDevice(1, kMb4);
        // Address 5 rather than 2, so that a scan must pass silent addresses before it finds the
        // second instrument.
        Line.AddDevice(5, kX22);
        // Line is the connection's context, so the lambda goes away with the line. Seen keeps
        // every request frame in arrival order, whether or not it was answered.
        QObject::connect(&Line, &SimBus::RequestReceived, &Line,
                         [this](const QByteArray& Frame) { Seen << Frame; });
    }
    // Empties the port names and port echoes kept outside this object, so that whatever a run left
    // in them does not carry into the next test's line.
    ~TCliLine() {
        ClearPortPaths();
        ClearPortEchoes();
    }

    // Answer: -1 no terminal, 0 the operator declines, 1 accepts.
    TRun Run(QStringList Args, int Answer = -1) {
        // ReadCliOptions takes a full argument list with the program name first, as main would
        // pass it.
        Args.prepend(QStringLiteral("orvik-cli"));
        // Appended after the test's own arguments, so COM1 always names this pseudo-terminal. Rows
        // that add "--port COM2=..." map a second port alongside it.
        Args << QStringLiteral("--port") << QStringLiteral("COM1=") + Line.SlavePath();
        TRun Result;
        QString Error;
        const std::optional<TCliOptions> Options = ReadCliOptions(Args, &Error);
        // Arguments that do not parse end with kExitUsage and the parser's message. RunCli is
        // never called, so nothing can reach the line.
        if (!Options) {
            Result.Code = kExitUsage;
            Result.Err = Error;
            return Result;
        }
        // The streams write into the result's strings. They are flushed after RunCli so that all
        // buffered text is in Out and Err before the result is returned.
        QTextStream Out(&Result.Out);
        QTextStream Err(&Result.Err);
        // The terminal flag is Answer >= 0, and every question gets the same reply. For example,
        // Answer 0 means a terminal that declines everything, so "zero declined" expects status 1
        // and no write.
        const TCliPrompt Prompt{Answer >= 0, [&](const QString& Question) {
                                    Result.Asked << Question;
                                    return Answer == 1;
                                }};
        Result.Code = RunCli(*Options, Out, Err, Prompt);
        Out.flush();
        Err.flush();
        return Result;
    }
    // The single-register writes that reached the line, as "register:word" in hex.
    QStringList WriteWords() const {
        // Each frame must be 8 bytes: address, function, register and word as big-endian pairs,
        // then the CRC. For example, 01 06 00 08 01 F4 followed by the CRC becomes "8:01f4": the
        // register in decimal and the word as four lowercase hex digits.
        QStringList Words;
        for (const QByteArray& F : Seen)
            if (F.size() == 8 && quint8(F[1]) == kWrite)
                Words << QStringLiteral("%1:%2")
                             .arg(quint8(F[2]) << 8 | quint8(F[3]))
                             .arg(quint8(F[4]) << 8 | quint8(F[5]), 4, 16, QLatin1Char('0'));
        return Words;
    }
    // Counts writes of any length, whereas WriteWords also requires the 8-byte shape. A malformed
    // write is counted here but never listed there.
    int Writes() const {
        return int(std::count_if(Seen.begin(), Seen.end(), [](const QByteArray& F) {
            return F.size() > 1 && quint8(F[1]) == kWrite;
        }));
    }

    bool Opened = false;
    SimBus Line;
    // Public, so a test can clear it before the step it measures or check that it stayed empty.
    QList<QByteArray> Seen;
};

} // namespace

class TstCli : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void commands_data();
    void commands();
    void formats_data();
    void formats();
    void pollCounts();
    void scanFindsKinds();
    void writeJournalled();
    void portNotOpened_data();
    void portNotOpened();
    void programRefusals_data();
    void programRefusals();
    void programWithoutWidgets();
    void signalWaitsForTheWrite();
    void signalEndsAPoll();
    void scriptRefusedWhole_data();
    void scriptRefusedWhole();
    void scriptReleasesWhatItFixed_data();
    void scriptReleasesWhatItFixed();
    void scriptStopsAtAFailure_data();
    void scriptStopsAtAFailure();
    void settingsBackAndForth();
    void independentSlave_data();
    void independentSlave();
    void reasonRequiredBySite();
    void calibrationOnATerminal_data();
    void calibrationOnATerminal();

private:
    // A script file of the test's own with Text; its path.
    QString Script(const QString& Text);
    // One folder for the whole test run: data home, config home and script files. The records
    // database therefore builds up across tests, which is why the journal checks select only the
    // newest record.
    QTemporaryDir FData;
};

// The standard data and config locations depend on these variables and on the application name, so
// the program's paths fall inside FData. A QProcess inherits this environment by default, so the
// separately started CLI uses the same records.
void TstCli::initTestCase() {
    QVERIFY(FData.isValid());
    qputenv("XDG_DATA_HOME", FData.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", FData.path().toLocal8Bit());
    QCoreApplication::setApplicationName(QStringLiteral("orvik-util"));
}

// Exit statuses, what is printed and how many writes reach the line; every refusal sends no
// write.
void TstCli::commands_data() {
    QTest::addColumn<QStringList>("Args");
    QTest::addColumn<int>("Answer");
    QTest::addColumn<int>("Code");
    QTest::addColumn<QString>("Says");
    QTest::addColumn<int>("Writes");
    // -1 makes Run's prompt report no terminal, so any command that must ask first is refused.
    const int NoTerminal = -1;
    QTest::newRow("read") << QStringList{"read", "1", "5"} << NoTerminal << 0 << "ОРВИК-X-22" << 0;
    QTest::newRow("read names the words")
        << QStringList{"read", "1"} << NoTerminal << 0 << "03E8" << 0;
    // Nothing answers at address 9, and "--timeout 50" keeps the wait short. The failure is status
    // 1 with "Нет связи".
    QTest::newRow("read silent address")
        << QStringList{"read", "9", "--timeout", "50"} << NoTerminal << 1 << "Нет связи" << 0;
    QTest::newRow("read kind mismatch")
        << QStringList{"read", "5", "--kind", "MB4"} << NoTerminal << 3 << "kind mismatch" << 0;
    // The value is taken with a decimal comma and stored in hundredths: 12.5 → 1250 = 0x04E2, one
    // write.
    QTest::newRow("set threshold with a comma")
        << QStringList{"set", "1", "threshold1", "12,5"} << NoTerminal << 0 << "0x04E2" << 1;
    // Same scale with a decimal point: 15.25 → 1525 = 0x05F5.
    QTest::newRow("set threshold with a point")
        << QStringList{"set", "1", "threshold2", "15.25"} << NoTerminal << 0 << "0x05F5" << 1;
    // 99 breaks the threshold rules, so the refusal is status 3 and no frame with function 6 is
    // sent.
    QTest::newRow("set above the rules")
        << QStringList{"set", "1", "threshold1", "99"} << NoTerminal << 3 << "" << 0;
    QTest::newRow("set what the kind lacks")
        << QStringList{"set", "5", "current", "5"} << NoTerminal << 3 << "" << 0;
    QTest::newRow("set a kind mismatch")
        << QStringList{"set", "5", "threshold1", "1", "--kind", "X-20"} << NoTerminal << 3 << ""
        << 0;
    QTest::newRow("set not a number")
        << QStringList{"set", "1", "threshold1", "abc"} << NoTerminal << 2 << "" << 0;
    // zero asks before writing; with no terminal to ask, it is a usage refusal (status 2).
    QTest::newRow("zero without a terminal")
        << QStringList{"zero", "1"} << NoTerminal << 2 << "" << 0;
    QTest::newRow("zero declined") << QStringList{"zero", "1"} << 0 << 1 << "" << 0;
    QTest::newRow("zero accepted") << QStringList{"zero", "1"} << 1 << 0 << "0xBBBB" << 1;
    QTest::newRow("zero with --yes")
        << QStringList{"zero", "1", "--yes"} << NoTerminal << 0 << "Уст. 0" << 1;
    // With no terminal, setting the calibration gas ends with status 2, because it must ask and
    // cannot.
    QTest::newRow("calgas asks") << QStringList{"set", "1", "calgas", "2.5"} << NoTerminal << 2
                                 << "" << 0;
    // An output value is refused (status 3) while the output is free. Fixing it, in the next row,
    // writes 0x0400.
    QTest::newRow("output driven while free")
        << QStringList{"output", "1", "20", "--yes"} << NoTerminal << 3 << "" << 0;
    QTest::newRow("output fixed") << QStringList{"output", "1", "fix", "--yes"} << NoTerminal << 0
                                  << "0x0400" << 1;
    QTest::newRow("output on a kind without one")
        << QStringList{"output", "5", "fix", "--yes"} << NoTerminal << 3 << "" << 0;
    QTest::newRow("output word unknown")
        << QStringList{"output", "1", "fixed", "--yes"} << NoTerminal << 2 << "" << 0;
}

void TstCli::commands() {
    QFETCH(QStringList, Args);
    QFETCH(int, Answer);
    QFETCH(QString, Says);
    TCliLine L;
    QVERIFY(L.Opened);
    const TRun Run = L.Run(Args, Answer);
    // Says may appear on either stream. An empty Says leaves the row's status and write count as
    // its real checks.
    QVERIFY2(Run.Out.contains(Says) || Run.Err.contains(Says), qPrintable(Run.Out + Run.Err));
    QTEST(Run.Code, "Code");
    QTEST(L.Writes(), "Writes");
    // A question is expected exactly when a terminal is simulated. With "--yes" and no terminal,
    // none is asked.
    QCOMPARE(Run.Asked.size(), Answer >= 0 ? 1 : 0);
    // Any status other than done must come with a message beginning "orvik-cli: ", unless it is a
    // usage refusal, whose text is the parser's own.
    if (Run.Code != kExitDone)
        QVERIFY2(Run.Err.startsWith(QStringLiteral("orvik-cli: ")) || Run.Code == kExitUsage,
                 qPrintable(Run.Err));
}

// Each format carries the value as the window shows it and the raw word beside it.
void TstCli::formats_data() {
    QTest::addColumn<QString>("Format");
    QTest::addColumn<QString>("First");
    // The first line of each format: the table header, a JSON object, or the CSV header. The CSV
    // header ends in "\r" because records end in CRLF and the output is split on "\n" alone.
    QTest::newRow("table") << ""
                           << "TIME";
    QTest::newRow("json") << "--json"
                          << "{";
    QTest::newRow("csv") << "--csv"
                         << "time,port,address,kind,serial,name,value,registers,words,outcome\r";
}

void TstCli::formats() {
    QFETCH(QString, Format);
    TCliLine L;
    QVERIFY(L.Opened);
    QStringList Args{"read", "1", "5"};
    if (!Format.isEmpty())
        Args << Format;
    const TRun Run = L.Run(Args);
    QCOMPARE(Run.Code, 0);
    // Empty parts are skipped, so a final line break adds no empty row.
    const QStringList Lines = Run.Out.split(u'\n', Qt::SkipEmptyParts);
    QFETCH(QString, First);
    QVERIFY2(Lines.first().startsWith(First), qPrintable(Lines.first()));
    // Threshold 1's row is found by its name and raw word. 0x3E8 = 1000 hundredths, so the value
    // reads 10.00, or 10,00 with a decimal comma.
    const auto Threshold = std::find_if(Lines.begin(), Lines.end(), [](const QString& Line) {
        return Line.contains(QStringLiteral("Порог №1")) && Line.contains(QStringLiteral("3E8"));
    });
    QVERIFY2(Threshold != Lines.end(), qPrintable(Run.Out));
    QVERIFY(Threshold->contains(QStringLiteral("10.00")) ||
            Threshold->contains(QStringLiteral("10,00")));
    // In JSON every line is a complete object. Its time ends in "Z", a UTC time, and it carries
    // the raw words beside the value.
    if (Format == QLatin1String("--json")) {
        for (const QString& Line : Lines) {
            const QJsonObject Object = QJsonDocument::fromJson(Line.toUtf8()).object();
            QVERIFY2(Object.value("time").toString().endsWith(u'Z'), qPrintable(Line));
            QVERIFY(Object.contains("words"));
        }
        const QJsonObject Row = QJsonDocument::fromJson(Threshold->toUtf8()).object();
        QCOMPARE(Row.value("address").toInt(), 1);
        QCOMPARE(Row.value("value").toString(), QStringLiteral("10.00"));
        QCOMPARE(Row.value("words").toArray().first().toString(), QStringLiteral("03E8"));
    }
    // The header appears once, however many rows follow.
    if (Format == QLatin1String("--csv"))
        QCOMPARE(Lines.filter(QStringLiteral("time,")).size(), 1);
}

// Exactly the rounds asked for, under one header.
void TstCli::pollCounts() {
    TCliLine L;
    QVERIFY(L.Opened);
    const TRun Run = L.Run({"poll", "5", "--count", "3", "--interval", "0.05", "--csv"});
    QCOMPARE(Run.Code, 0);
    // CSV records end in CRLF, so this split gives one element per record.
    const QStringList Lines = Run.Out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(Lines.filter(QStringLiteral("time,")).size(), 1);
    // The name contains the separator, a comma, so it is quoted. One such row per round makes 3
    // for "--count 3".
    QCOMPARE(Lines.filter(QStringLiteral(",\"Порог №1, %об\",")).size(), 3);
}

void TstCli::scanFindsKinds() {
    TCliLine L;
    QVERIFY(L.Opened);
    // A 20 ms timeout per address keeps the sweep short. Only addresses 1 and 5 answer, so exactly
    // two lines come out, in address order.
    const TRun Run = L.Run({"scan", "--timeout", "20", "--json"});
    QCOMPARE(Run.Code, 0);
    const QStringList Lines = Run.Out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(Lines.size(), 2);
    const QJsonObject First = QJsonDocument::fromJson(Lines[0].toUtf8()).object();
    const QJsonObject Second = QJsonDocument::fromJson(Lines[1].toUtf8()).object();
    QCOMPARE(First.value("address").toInt(), 1);
    QCOMPARE(First.value("kind").toString(), QStringLiteral("ОРВИК-X-X1 MB4"));
    QCOMPARE(Second.value("address").toInt(), 5);
    QCOMPARE(Second.value("kind").toString(), QStringLiteral("ОРВИК-X-22"));
    QVERIFY(!Second.value("serial").toString().isEmpty());
}

// A write's record names its target and the engineer, and is finished with the outcome.
void TstCli::writeJournalled() {
    TCliLine L;
    QVERIFY(L.Opened);
    // 7.5 is stored as 750 = 0x02EE, the word the record must name.
    QCOMPARE(L.Run({"set", "1", "threshold1", "7.5", "--operator", "Иванов"}).Code, 0);
    // The same default path the CLI wrote to, because both resolve it under FData.
    TRecordsDb Db(TRecordsDb::DefaultPath());
    QString Error;
    TJournalFilter Newest;
    // Only the newest record, since earlier tests have written to the same database.
    Newest.Newest = 1;
    const std::optional<QList<TJournalRecord>> Records = TJournalTable(Db).Select(Newest, &Error);
    QVERIFY2(Records && Records->size() == 1, qPrintable(Error));
    const TJournalRecord& R = Records->first();
    QCOMPARE(R.Port, QStringLiteral("COM1"));
    QCOMPARE(R.PortPath, L.Line.SlavePath());
    QCOMPARE(R.Address, 1);
    QCOMPARE(R.Word, QStringLiteral("0x02EE"));
    QVERIFY(R.Finished);
    QCOMPARE(R.Outcome, QStringLiteral("Ok"));
    QCOMPARE(R.Author.Engineer, QStringLiteral("Иванов"));
    const TRun Journal = L.Run({"journal", "--csv"});
    QCOMPARE(Journal.Code, 0);
    QVERIFY2(Journal.Out.contains(QStringLiteral("0x02EE")), qPrintable(Journal.Out));
    // The journal must still pass its own check after the new record.
    QCOMPARE(L.Run({"verify-records"}).Code, 0);
}

void TstCli::portNotOpened_data() {
    QTest::addColumn<QStringList>("Args");
    // A port given a path that does not exist, and "--com 2" chooses it over the mapped COM1.
    QTest::newRow("no such device")
        << QStringList{"read", "1", "--com", "2", "--port", "COM2=/nonexistent/ttyX"};
    // COM250 is mapped to nothing at all.
    QTest::newRow("port standing for nothing") << QStringList{"read", "1", "--com", "250"};
    QTest::newRow("write") << QStringList{
        "zero", "1", "--yes", "--com", "2", "--port", "COM2=/nonexistent/ttyX"};
}

void TstCli::portNotOpened() {
    QFETCH(QStringList, Args);
    TCliLine L;
    const TRun Run = L.Run(Args);
    // Status 4 is a port that could not be opened. The message names that port, and Seen stays
    // empty because not a byte reached the simulated line.
    QCOMPARE(Run.Code, 4);
    QVERIFY2(Run.Err.contains(QStringLiteral("COM2")) || Run.Err.contains(QStringLiteral("COM250")),
             qPrintable(Run.Err));
    QVERIFY(L.Seen.isEmpty());
}

void TstCli::programRefusals_data() {
    QTest::addColumn<QStringList>("Args");
    QTest::addColumn<int>("Code");
    QTest::addColumn<QString>("Says");
    QTest::newRow("help") << QStringList{"--help"} << 0 << "Usage: orvik-cli ";
    QTest::newRow("no command") << QStringList{} << 2 << "no command";
    QTest::newRow("unknown command") << QStringList{"frobnicate", "1"} << 2 << "unknown command";
    QTest::newRow("bad address") << QStringList{"read", "300"} << 2 << "1..247";
    QTest::newRow("bad kind") << QStringList{"read", "1", "--kind", "MB9"} << 2 << "--kind";
    QTest::newRow("count without poll") << QStringList{"read", "1", "--count", "2"} << 2 << "poll";
    QTest::newRow("two formats") << QStringList{"read", "1", "--json", "--csv"} << 2 << "--json";
    // Standard input of a QProcess is a pipe, not a terminal.
    QTest::newRow("reset without a terminal") << QStringList{"reset", "1"} << 2 << "--yes";
}

void TstCli::programRefusals() {
    QFETCH(QStringList, Args);
    QProcess Cli;
    // Merged channels, so Says is found whether the program printed it to standard output or
    // standard error.
    Cli.setProcessChannelMode(QProcess::MergedChannels);
    // ORVIK_CLI is the path of the built program. These refusals are checked on the real process,
    // not through RunCli.
    Cli.start(ORVIK_CLI, Args);
    QVERIFY(Cli.waitForFinished(5000));
    QTEST(Cli.exitCode(), "Code");
    QFETCH(QString, Says);
    const QString Output = QString::fromUtf8(Cli.readAll());
    QVERIFY2(Output.contains(Says), qPrintable(Output));
}

// Runs where no display is: the widget and GUI libraries are not even loaded.
void TstCli::programWithoutWidgets() {
    QProcess Ldd;
    // ldd lists the shared libraries the binary loads. Core must be among them, Widgets and Gui
    // must not.
    Ldd.start(QStringLiteral("ldd"), {ORVIK_CLI});
    QVERIFY(Ldd.waitForFinished(5000));
    const QString Libraries = QString::fromUtf8(Ldd.readAllStandardOutput());
    QVERIFY(Libraries.contains(QStringLiteral("libQt6Core")));
    QVERIFY2(!Libraries.contains(QStringLiteral("libQt6Widgets")), qPrintable(Libraries));
    QVERIFY2(!Libraries.contains(QStringLiteral("libQt6Gui")), qPrintable(Libraries));
}

// SIGTERM while a write is out: the program waits for its answer, records it and exits.
void TstCli::signalWaitsForTheWrite() {
    TCliLine L;
    QVERIFY(L.Opened);
    QProcess Cli;
    // Without these variables no display or platform plugin is named, as on a headless machine.
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.remove(QStringLiteral("DISPLAY"));
    Env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    Env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    Cli.setProcessEnvironment(Env);
    // Every answer comes late, so that the signal finds the write out.
    L.Line.SetFault(1, {SimFault::Delay, 300});
    bool Signalled = false;
    // A second watcher on the same line. On the first function-6 frame it sends SIGTERM once, and
    // Signalled stops later writes from sending it again.
    QObject::connect(&L.Line, &SimBus::RequestReceived, &L.Line, [&](const QByteArray& Frame) {
        if (Frame.size() > 1 && quint8(Frame[1]) == kWrite && !Signalled) {
            ::kill(pid_t(Cli.processId()), SIGTERM);
            Signalled = true;
        }
    });
    Cli.start(ORVIK_CLI,
              {"set", "1", "threshold2", "11", "--json", "--port", "COM1=" + L.Line.SlavePath()});
    QVERIFY(QTest::qWaitFor([&] { return Cli.state() == QProcess::NotRunning; }, 10000));
    QVERIFY(Signalled);
    const QString Err = QString::fromUtf8(Cli.readAllStandardError());
    // A normal exit with status 0 shows that the signal did not kill the process mid-write: it
    // waited for the answer.
    QCOMPARE(Cli.exitStatus(), QProcess::NormalExit);
    QVERIFY2(Cli.exitCode() == 0, qPrintable(Err));
    // With "--json" the whole of standard output is one object, the write's row.
    const QJsonObject Row = QJsonDocument::fromJson(Cli.readAllStandardOutput().trimmed()).object();
    QCOMPARE(Row.value("outcome").toString(), QStringLiteral("Ok"));
    TRecordsDb Db(TRecordsDb::DefaultPath());
    QString Error;
    TJournalFilter Newest;
    Newest.Newest = 1;
    const std::optional<QList<TJournalRecord>> Records = TJournalTable(Db).Select(Newest, &Error);
    QVERIFY2(Records && Records->size() == 1, qPrintable(Error));
    // 11 → 1100 = 0x044C. Finished shows the outcome was written into the record before the
    // program exited.
    QCOMPARE(Records->first().Word, QStringLiteral("0x044C"));
    QVERIFY(Records->first().Finished);
}

// A poll without a count runs until a signal, which ends it between rounds with status 0.
void TstCli::signalEndsAPoll() {
    TCliLine L;
    QVERIFY(L.Opened);
    QProcess Cli;
    Cli.start(ORVIK_CLI,
              {"poll", "1", "--interval", "0.1", "--json", "--port", "COM1=" + L.Line.SlavePath()});
    // Waits for the first round's line, so at least one round was printed before the signal is
    // sent.
    QVERIFY(QTest::qWaitFor([&] { return Cli.canReadLine(); }, 5000));
    ::kill(pid_t(Cli.processId()), SIGTERM);
    // The process must end within 5 s: the signal stops an endless poll, and the status is 0.
    QVERIFY(QTest::qWaitFor([&] { return Cli.state() == QProcess::NotRunning; }, 5000));
    QCOMPARE(Cli.exitStatus(), QProcess::NormalExit);
    QCOMPARE(Cli.exitCode(), 0);
    const QList<QByteArray> Lines = Cli.readAllStandardOutput().split('\n');
    // The first line is a complete JSON object with a value, so the signal did not cut the round
    // off.
    QVERIFY(QJsonDocument::fromJson(Lines.first()).object().contains("value"));
}

QString TstCli::Script(const QString& Text) {
    // The same file on every call, truncated, so each script replaces the previous one. A write
    // failure ends the whole test program.
    const QString Path = FData.filePath(QStringLiteral("script.txt"));
    QFile File(Path);
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate) || File.write(Text.toUtf8()) < 0)
        qFatal("the script cannot be written");
    return Path;
}

// A wrong line refuses the whole file with its number before anything reaches the line.
void TstCli::scriptRefusedWhole_data() {
    QTest::addColumn<QString>("Text");
    QTest::addColumn<QString>("Says");
    QTest::newRow("unknown setting") << "read 1\n@1\nset threshold9 5\n"
                                     << ":3: set takes threshold1";
    QTest::newRow("block address") << "# list\n@300\nread\n"
                                   << ":2: '@300'";
    // zero must ask first, and a script has no one to answer, so the whole file is refused before
    // any step runs.
    QTest::newRow("asks with no one to answer") << "@1\nread\nzero\n"
                                                << ":3: zero asks first";
    QTest::newRow("another script") << "@1\nrun other.txt\n"
                                    << ":2: a script runs no other";
    QTest::newRow("endless poll") << "@1\npoll\n"
                                  << ":2: poll in a script needs --count";
    QTest::newRow("unknown command") << "read 1\nfrobnicate\n"
                                     << ":2: unknown command";
    QTest::newRow("address in a block") << "@1\nset 5 threshold1 5\n"
                                        << ":2: wrong arguments";
    QTest::newRow("gas with no one at it") << "@1\nbump 2,5 --expiry 2099-01-01\n"
                                           << ":2: bump needs someone at the gas";
}

// Every refusal is a usage status with "Nothing sent.", and Seen stays empty: even the valid lines
// before the bad one sent nothing.
void TstCli::scriptRefusedWhole() {
    QFETCH(QString, Text);
    QFETCH(QString, Says);
    TCliLine L;
    QVERIFY(L.Opened);
    const TRun Run = L.Run({"run", Script(Text)});
    QCOMPARE(Run.Code, int(kExitUsage));
    QVERIFY2(Run.Err.contains(Says), qPrintable(Run.Err));
    QVERIFY(Run.Err.contains(QStringLiteral("Nothing sent.")));
    QVERIFY(L.Seen.isEmpty());
}

// An output the script fixed is released at its end unless --keep-fixed; one it released
// itself is left alone. The report names every step.
void TstCli::scriptReleasesWhatItFixed_data() {
    QTest::addColumn<QString>("Text");
    QTest::addColumn<bool>("KeepFixed");
    QTest::addColumn<QStringList>("Words");
    QTest::addColumn<int>("Steps");
    // Comments, whole-line and trailing ("# low"), are ignored. At address 1: threshold 1 = 5 →
    // 500 = 0x01F4 at register 8, and the output fixed with 0x0400 at register 1. Then a read at
    // address 5.
    const QString Fixes = QStringLiteral("# two instruments\n@1\nset threshold1 5 # low\n"
                                         "output fix\n@5\nread\n");
    // Without "--keep-fixed", the end of the run writes 1:0000 to release the output. That release
    // is reported as a fourth step.
    QTest::newRow("released at the end")
        << Fixes << false << QStringList{"8:01f4", "1:0400", "1:0000"} << 4;
    QTest::newRow("--keep-fixed") << Fixes << true << QStringList{"8:01f4", "1:0400"} << 3;
    // The script released the output itself, so nothing is added at the end: two writes and two
    // steps.
    QTest::newRow("released by the script") << "@1\noutput fix\noutput release\n"
                                            << false << QStringList{"1:0400", "1:0000"} << 2;
}

void TstCli::scriptReleasesWhatItFixed() {
    QFETCH(QString, Text);
    QFETCH(bool, KeepFixed);
    QFETCH(int, Steps);
    TCliLine L;
    QVERIFY(L.Opened);
    // "--yes" stands in for the questions the steps would ask, and "--json" makes each step a line
    // carrying a "step" key.
    QStringList Args = {"run", Script(Text), "--yes", "--json"};
    if (KeepFixed)
        Args << "--keep-fixed";
    const TRun Run = L.Run(Args);
    QCOMPARE(Run.Code, int(kExitDone));
    QTEST(L.WriteWords(), "Words");
    int Reported = 0;
    for (const QString& Line : Run.Out.split(u'\n', Qt::SkipEmptyParts)) {
        const QJsonObject Row = QJsonDocument::fromJson(Line.toUtf8()).object();
        if (Row.contains("step")) {
            ++Reported;
            QCOMPARE(Row.value("outcome").toString(), QStringLiteral("done"));
        }
    }
    QCOMPARE(Reported, Steps);
}

// The first failure ends the run and the steps after it are reported as not run; --continue
// goes on. The run's status is the failure's.
void TstCli::scriptStopsAtAFailure_data() {
    QTest::addColumn<bool>("Continue");
    QTest::addColumn<int>("Writes");
    QTest::addColumn<QString>("Last");
    QTest::newRow("stops") << false << 0 << "not run";
    QTest::newRow("--continue") << true << 1 << "done";
}

void TstCli::scriptStopsAtAFailure() {
    QFETCH(bool, Continue);
    QFETCH(QString, Last);
    TCliLine L;
    QVERIFY(L.Opened);
    // Step 1 reads address 5 as an MB4 while the device there has another kind, so it is refused.
    // Step 2 would write threshold 1 at address 1.
    QStringList Args = {"run", Script("@5\nread --kind MB4\n@1\nset threshold1 5\n")};
    if (Continue)
        Args << "--continue";
    const TRun Run = L.Run(Args);
    // Either way the run's status is the refusal's. "--continue" only decides whether step 2 still
    // runs.
    QCOMPARE(Run.Code, int(kExitRefused));
    QTEST(L.Writes(), "Writes");
    const QStringList Rows = Run.Out.split(u'\n', Qt::SkipEmptyParts);
    const QString Step2 = Rows.filter(QStringLiteral("set threshold1 5")).value(0);
    QVERIFY2(Step2.contains(Last), qPrintable(Run.Out));
    // The first step's row must say it was refused.
    QVERIFY(Rows.filter(QStringLiteral("read --kind MB4"))
                .value(0)
                .contains(QStringLiteral("refused")));
}

// The settings go to a file and back, only the word that differs written; a file of another
// kind, or one that would be replaced unasked, sends nothing.
void TstCli::settingsBackAndForth() {
    TCliLine L;
    QVERIFY(L.Opened);
    const QString File = FData.filePath(QStringLiteral("mb4.orvik"));
    QFile::remove(File);
    // The first backup creates the file. A second one to the same file would replace it unasked,
    // so it is a usage refusal.
    QCOMPARE(L.Run({"backup", "1", File}).Code, int(kExitDone));
    QCOMPARE(L.Run({"backup", "1", File}).Code, int(kExitUsage));
    // Changes threshold 1 away from the backed-up 1000 (10.00). Seen is then cleared, so only the
    // restore's writes are counted.
    QCOMPARE(L.Run({"set", "1", "threshold1", "3"}).Code, int(kExitDone));
    L.Seen.clear();
    const TRun Restored = L.Run({"restore", "1", File, "--yes"});
    QCOMPARE(Restored.Code, int(kExitDone));
    // Only the word that differs is written back: register 8 := 0x03E8. Every other backed-up word
    // already matches.
    QCOMPARE(L.WriteWords(), QStringList{"8:03e8"});
    QVERIFY2(Restored.Out.contains(QStringLiteral("записано")), qPrintable(Restored.Out));
    // The file's kind differs from the instrument's at address 5, so the restore is refused.
    // Without "--yes" and with no terminal, it is a usage refusal.
    QCOMPARE(L.Run({"restore", "5", File, "--yes"}).Code, int(kExitRefused));
    QCOMPARE(L.Run({"restore", "1", File}).Code, int(kExitUsage));
    // Unchanged, so neither refused restore sent a write.
    QCOMPARE(L.WriteWords(), QStringList{"8:03e8"});
}

// The program itself, with no display and no platform named, against a slave that is not ours
// (libmodbus, holding registers n = 0x1000 + n): its windows tell no kind, so --kind decides.
void TstCli::independentSlave_data() {
    QTest::addColumn<QStringList>("Args");
    QTest::addColumn<int>("Code");
    QTest::addColumn<QString>("Says");
    QTest::newRow("read without --kind") << QStringList{"read", "1"} << int(kExitRefused)
                                         << "its kind cannot be told from its answers";
    // Register 8 of this slave holds 0x1000 + 8, so the JSON shows the raw word "1008".
    QTest::newRow("read with --kind")
        << QStringList{"read", "1", "--kind", "MB4", "--json"} << int(kExitDone) << "\"1008\"";
    QTest::newRow("write with --kind")
        << QStringList{"set", "1", "threshold1", "5", "--kind", "MB4"} << int(kExitDone)
        << "0x01F4";
    // Nothing answers at address 2, and the run fails with kExitFailed. The empty Says leaves only
    // the status to check.
    QTest::newRow("silent address")
        << QStringList{"read", "2", "--kind", "MB4", "--timeout", "100"} << int(kExitFailed) << "";
}

void TstCli::independentSlave() {
    QFETCH(QStringList, Args);
    QFETCH(QString, Says);
    // A pseudo-terminal pair: the libmodbus slave serves the Peer end, and the CLI opens SlavePath
    // as COM1.
    TPtyPair Line;
    TLibmodbusSlave Slave({Line.Peer});
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    for (const char* Name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        Env.remove(QString::fromLatin1(Name));
    QProcess Cli;
    Cli.setProcessEnvironment(Env);
    Cli.start(ORVIK_CLI, Args + QStringList{"--port", "COM1=" + Line.SlavePath});
    // The slave is stopped only after the CLI has finished, so it answers for the whole run.
    QVERIFY(Cli.waitForFinished(15000));
    Slave.Stop();
    const QString Said =
        QString::fromUtf8(Cli.readAllStandardOutput() + Cli.readAllStandardError());
    QCOMPARE(Cli.exitStatus(), QProcess::NormalExit);
    QVERIFY2(Said.contains(Says), qPrintable(Said));
    QTEST(Cli.exitCode(), "Code");
}

// Where the site requires a reason, a change without one sends nothing; given, the journal
// record keeps it, also for a script's steps.
void TstCli::reasonRequiredBySite() {
    SetReasonRequired(true);
    // The guard switches the setting back even when a failed check returns from the test early, so
    // later tests do not require a reason.
    const auto Back = qScopeGuard([] { SetReasonRequired(false); });
    TCliLine L;
    QVERIFY(L.Opened);
    const TRun Without = L.Run({"set", "1", "threshold1", "5"});
    QCOMPARE(Without.Code, int(kExitUsage));
    QVERIFY2(Without.Err.contains(QStringLiteral("--reason")), qPrintable(Without.Err));
    // A script step that writes needs a reason too, and the script is refused whole.
    QCOMPARE(L.Run({"run", Script("@1\nzero --yes\n")}).Code, int(kExitUsage));
    QVERIFY(L.Seen.isEmpty());
    // Reads change nothing and need no reason.
    QCOMPARE(L.Run({"read", "1"}).Code, int(kExitDone));
    const QString Why = QStringLiteral("плановая замена порогов");
    QCOMPARE(L.Run({"set", "1", "threshold1", "5", "--reason", Why}).Code, int(kExitDone));
    TRecordsDb Db(TRecordsDb::DefaultPath());
    QString Error;
    TJournalFilter Newest;
    Newest.Newest = 1;
    const std::optional<QList<TJournalRecord>> Records = TJournalTable(Db).Select(Newest, &Error);
    QVERIFY2(Records && Records->size() == 1, qPrintable(Error));
    QCOMPARE(Records->front().Reason, Why);
}

// A bump test led on a terminal: the gas applied and taken away when asked, the meter read at 4
// and 20 mA; the output fixed from the first write to the last, and the record kept. Without a
// terminal, with an expired cylinder or aborted at the gas, nothing passes.
void TstCli::calibrationOnATerminal_data() {
    QTest::addColumn<QStringList>("Args");
    QTest::addColumn<int>("Answer");
    QTest::addColumn<QString>("AtGas");
    QTest::addColumn<int>("Code");
    QTest::addColumn<QString>("Verdict");
    // Gas of 2,5 from a cylinder that expires in 2099. "--stable 1" is passed on to the bump
    // command.
    const QStringList Bump = {"bump", "1", "2,5", "--expiry", "2099-01-01", "--stable", "1"};
    QTest::newRow("passes") << Bump << 1 << "" << int(kExitDone) << "Годен";
    // Answering "a" at the gas question ends the test as aborted. A record is still kept, with the
    // verdict "Прервано".
    QTest::newRow("aborted at the gas") << Bump << 1 << "a" << int(kExitFailed) << "Прервано";
    QTest::newRow("no terminal") << Bump << -1 << "" << int(kExitUsage) << "";
    QTest::newRow("expired cylinder") << QStringList{"bump", "1", "2,5", "--expiry", "2020-01-01"}
                                      << 1 << "" << int(kExitRefused) << "";
    QTest::newRow("no expiry") << QStringList{"bump", "1", "2,5"} << 1 << "" << int(kExitUsage)
                               << "";
}

void TstCli::calibrationOnATerminal() {
    QFETCH(QStringList, Args);
    QFETCH(int, Answer);
    QFETCH(QString, AtGas);
    QFETCH(QString, Verdict);
    TCliLine L;
    QVERIFY(L.Opened);
    L.Line.SetTimeScale(40);
    L.Line.SetLive(true);
    SimDevice& Device = *L.Line.Device(1);
    // The status word as found. The last write must put it back, and the first must be this word
    // with the output-fixed bit set.
    const quint16 Status = Device.Register(kStatusRegister);
    QStringList Asked;
    TRecordsDb Db(TRecordsDb::DefaultPath());
    QString Error;
    // The count before the run. The calibration table is shared across tests, so the check is on
    // the difference.
    const int Before = int(TCalibrationTable(Db)
                               .Select(QString(), &Error)
                               .value_or(QList<TCalibrationRecord>())
                               .size());
    // The operator's answers, as the terminal would give them.
    const auto Line = [&](const QString& Question) {
        Asked << Question;
        // At the question about the gas, the device is given gas (250) and the row's answer is
        // returned: empty to go on, "a" to abort.
        if (Question.contains(QStringLiteral("the gas of"))) {
            Device.ApplyGas(250);
            return AtGas;
        }
        if (Question.contains(QStringLiteral("Take the gas away")))
            Device.ApplyGas(0);
        // Meter readings answered with a decimal comma at 4 mA and a point at 20 mA, so both are
        // accepted.
        if (Question.contains(QStringLiteral("meter")))
            return Question.contains(QStringLiteral("to 4 mA")) ? QStringLiteral("4,0")
                                                                : QStringLiteral("20.0");
        return QString(QStringLiteral(""));
    };
    Args.prepend(QStringLiteral("orvik-cli"));
    Args << QStringLiteral("--port") << QStringLiteral("COM1=") + L.Line.SlavePath();
    const std::optional<TCliOptions> Options = ReadCliOptions(Args, &Error);
    QString Out;
    QString Err;
    QTextStream OutStream(&Out);
    QTextStream ErrStream(&Err);
    const int Result =
        Options ? RunCli(*Options, OutStream, ErrStream,
                         {Answer >= 0, [&](const QString& Q) { return !Line(Q).isNull(); }, Line})
                : int(kExitUsage);
    OutStream.flush();
    ErrStream.flush();
    QFETCH(int, Code);
    QVERIFY2(Result == Code, qPrintable(Err));
    const QList<TCalibrationRecord> After =
        TCalibrationTable(Db).Select(QString(), &Error).value_or(QList<TCalibrationRecord>());
    // A record is added only on rows that reach a verdict. The refusals add none.
    QCOMPARE(After.size() - Before, Verdict.isEmpty() ? 0 : 1);
    if (Verdict.isEmpty()) {
        // A refused bump test touches nothing, not even the output-fixed bit.
        QCOMPARE(L.Writes(), 0);
        return;
    }
    QCOMPARE(After.back().Verdict, Verdict);
    QVERIFY2(Out.contains(Verdict), qPrintable(Out + Err));
    // The first write fixes the output and the last puts the status word back as found.
    const QStringList Words = L.WriteWords();
    QVERIFY(Words.size() >= 2);
    // The first write fixes the output: Status | kOutputFixedBit at register 1, in WriteWords'
    // "register:word" form.
    QCOMPARE(Words.front(),
             QStringLiteral("1:%1").arg(Status | kOutputFixedBit, 4, 16, QLatin1Char('0')));
    QCOMPARE(Words.back(), QStringLiteral("1:%1").arg(Status, 4, 16, QLatin1Char('0')));
}

QTEST_GUILESS_MAIN(TstCli)
#include "tst_cli.moc"
