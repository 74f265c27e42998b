// orvik-sim as a program: help, version, refused arguments, serving on its link, faults
// changed on its standard input, clean exit on signals.
#include "OrvikVersion.h"
#include "PtyClient.h"
#include "SimTestFrames.h"

#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

// Each test runs orvik-sim as a separate process and talks to it through its printed output, its
// pseudo-terminal link, TCP or its standard input.
class TestSimProgram : public QObject {
    Q_OBJECT
private slots:
    void helpAndRefusals_data();
    void helpAndRefusals();
    void servesUntilSignalled_data();
    void servesUntilSignalled();
    void servesOverTcp();
    void faultsChangedOnStandardInput();
    void gasAppliedOnStandardInput();
};

void TestSimProgram::helpAndRefusals_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");

    // Each row runs the program once with these arguments and expects an exit code and a piece of
    // text somewhere in its output.
    QTest::newRow("help") << QStringList{"--help"} << 0 << "--fault";
    QTest::newRow("help names the program")
        << QStringList{"--help"} << 0 << "Usage: orvik-sim [options]";
    QTest::newRow("help names --version") << QStringList{"--help"} << 0 << "--version";
    // The version line is followed by the Qt version the program runs with, as qVersion reports
    // it.
    QTest::newRow("version")
        << QStringList{"--version"} << 0
        << QStringLiteral("orvik-sim " ORVIK_VERSION "\nQt %1 ").arg(qVersion());
    // --version wins over a bad --device: the program prints its version and exits 0 instead of
    // refusing the device.
    QTest::newRow("version before a bad device")
        << QStringList{"--version", "--device", "1:9"} << 0 << "orvik-sim " ORVIK_VERSION;
    QTest::newRow("bad device") << QStringList{"--device", "1:9"} << 1 << "KIND 0..5";
    QTest::newRow("bad fault") << QStringList{"--fault", "1:slow"} << 1 << "unknown fault";
    QTest::newRow("help names --gas") << QStringList{"--help"} << 0 << "gas ADDR:CONC";
    QTest::newRow("bad gas") << QStringList{"--gas", "1:70000"} << 1 << "VALUE 0..65535";
    QTest::newRow("gas on no instrument")
        << QStringList{"--gas", "2:100"} << 1 << "no instrument at address 2";
    QTest::newRow("bad t90") << QStringList{"--t90", "1:x"} << 1 << "ADDR:VALUE";
    QTest::newRow("bad time scale") << QStringList{"--time-scale", "0"} << 1 << "1..1000";
    QTest::newRow("bad listening port") << QStringList{"--listen", "70000"} << 1 << "[HOST:]PORT";
    // The listen on this address is expected to fail: exit 1 and a message naming the address.
    QTest::newRow("listening port taken")
        << QStringList{"--listen", "1.2.3.4:5020"} << 1 << "cannot listen on 1.2.3.4:5020";
}

void TestSimProgram::helpAndRefusals() {
    QFETCH(QStringList, args);
    QProcess sim;
    // Merged channels, so text from standard output and standard error is searched alike.
    sim.setProcessChannelMode(QProcess::MergedChannels);
    sim.start(ORVIK_SIM, args);
    QVERIFY(sim.waitForFinished(5000));
    QTEST(sim.exitCode(), "exitCode");
    QFETCH(QString, says);
    const QString output = QString::fromLocal8Bit(sim.readAll());
    QVERIFY2(output.contains(says), qPrintable(output));
}

void TestSimProgram::servesUntilSignalled_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
}

void TestSimProgram::servesUntilSignalled() {
    QFETCH(int, signal);
    QTemporaryDir dir;
    const QString link = dir.filePath("ttyORVIK");
    QProcess sim;
    sim.start(ORVIK_SIM,
              {"--device", "5:5", "--device", "17:1", "--fault", "17:exception=2", "--link", link});
    // The first line the program prints is the path of its pseudo-terminal, and the link must
    // point to it.
    QVERIFY(sim.waitForReadyRead(5000));
    const QString path = QString::fromLocal8Bit(sim.readLine()).trimmed();
    QCOMPARE(QFileInfo(link).symLinkTarget(), path);

    PtyClient client;
    QVERIFY(client.Open(link));
    // Address 17 has exception 2 set, so a read there gets the three-byte exception reply with
    // function 0x83 (3 with its high bit set) instead of data.
    client.Send(Bytes(WithCrc({17, 3, 0, 1, 0, 9})));
    QTRY_COMPARE_WITH_TIMEOUT(client.Received(), Bytes(WithCrc({17, 0x83, 2})), 2000);
    client.Clear();
    // Address 5 has no fault: 11 registers come back as 5 + 2 * 11 = 27 bytes (address, function,
    // byte count, data, two CRC bytes).
    client.Send(Bytes(WithCrc({5, 3, 0, 1, 0, 11})));
    QTRY_COMPARE_WITH_TIMEOUT(client.Received().size(), 5 + 2 * 11, 2000);
    client.Close();

    ::kill(pid_t(sim.processId()), signal);
    // Either signal must end the program normally with code 0 and remove its link.
    QVERIFY(sim.waitForFinished(5000));
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), 0);
    QVERIFY(!QFileInfo(link).isSymLink());
}

// Over TCP only, one client at a time: a second one is closed at once, and the first one is
// served on.
void TestSimProgram::servesOverTcp() {
    QProcess sim;
    // --no-terminal with --listen serves over TCP only; port 0 lets the system choose, and the URL
    // printed first tells which.
    sim.start(ORVIK_SIM, {"--device", "5:5", "--listen", "127.0.0.1:0", "--no-terminal"});
    QVERIFY(sim.waitForReadyRead(5000));
    const QUrl url(QString::fromLocal8Bit(sim.readLine()).trimmed());
    QCOMPARE(url.scheme(), QStringLiteral("tcp"));
    const QByteArray request = Bytes(WithCrc({5, 3, 0, 1, 0, 11}));

    QTcpSocket first;
    first.connectToHost(url.host(), quint16(url.port()));
    QVERIFY(first.waitForConnected(2000));
    QTcpSocket second;
    second.connectToHost(url.host(), quint16(url.port()));
    // Only one client is served at a time, so the program closes the second connection while the
    // first stays open.
    QTRY_COMPARE_WITH_TIMEOUT(second.state(), QAbstractSocket::UnconnectedState, 2000);

    QByteArray reply;
    first.write(request);
    // Reads add up until the whole 27-byte reply is in; it starts with address 5, function 3 and
    // byte count 0x16, which is 22.
    QTRY_COMPARE_WITH_TIMEOUT((reply += first.readAll()).size(), 5 + 2 * 11, 2000);
    QCOMPARE(reply.left(3), QByteArray::fromHex("05 03 16"));

    ::kill(pid_t(sim.processId()), SIGTERM);
    QVERIFY(sim.waitForFinished(5000));
    QCOMPARE(sim.exitCode(), 0);
}

// Lines are carried out in order, so a refused line's message shows that those before it took
// effect; the end of the input leaves the line served.
void TestSimProgram::faultsChangedOnStandardInput() {
    QTemporaryDir dir;
    const QString link = dir.filePath("ttyORVIK");
    QProcess sim;
    sim.start(ORVIK_SIM, {"--device", "17:1", "--link", link});
    QVERIFY(sim.waitForReadyRead(5000));
    PtyClient client;
    QVERIFY(client.Open(link));
    const QByteArray request = Bytes(WithCrc({17, 3, 0, 1, 0, 9}));
    client.Send(request);
    QTRY_COMPARE_WITH_TIMEOUT(client.Received().size(), 5 + 2 * 9, 2000);
    client.Clear();

    // The leading spaces and the empty line are taken without complaint; the third line names
    // address 9, which has no instrument, so it is refused after the fault on 17 took effect.
    sim.write("  fault 17:exception=2\n\nfault 9:silence\n");
    QByteArray errors;
    QTRY_VERIFY_WITH_TIMEOUT(
        (errors += sim.readAllStandardError()).contains("no instrument at address 9"), 2000);
    client.Send(request);
    QTRY_COMPARE_WITH_TIMEOUT(client.Received(), Bytes(WithCrc({17, 0x83, 2})), 2000);
    client.Clear();

    // An unknown fault comes before the lines that bring "expected fault"; since lines run in
    // order, once that later message is in, the earlier "unknown fault" must be in too.
    sim.write("fault 17:slow\nreset\nfault 17:none\n");
    QTRY_VERIFY_WITH_TIMEOUT((errors += sim.readAllStandardError()).contains("expected fault"),
                             2000);
    QVERIFY2(errors.contains("unknown fault"), errors.constData());
    // Closing standard input ends the commands, yet the program goes on serving: the next read
    // gets full data, so fault 17:none took effect.
    sim.closeWriteChannel();
    client.Send(request);
    QTRY_COMPARE_WITH_TIMEOUT(client.Received().size(), 5 + 2 * 9, 2000);
    client.Close();
    // terminate sends SIGTERM, which the program answers with exit code 0.
    sim.terminate();
    QVERIFY(sim.waitForFinished(5000));
    QCOMPARE(sim.exitCode(), 0);
}

// With time a hundred times faster a T90 of 10 s passes in a tenth of a second.
void TestSimProgram::gasAppliedOnStandardInput() {
    QTemporaryDir dir;
    const QString link = dir.filePath("ttyORVIK");
    QProcess sim;
    // With time-scale 100 the T90 of 10 s for address 1 takes about 0.1 s, so the gas set on the
    // command line shows well within the 3 s wait.
    sim.start(ORVIK_SIM, {"--device", "1:3", "--link", link, "--time-scale", "100", "--t90", "1:10",
                          "--gas", "1:300"});
    QVERIFY(sim.waitForReadyRead(5000));
    PtyClient client;
    QVERIFY(client.Open(link));
    // Reads register 2 alone: a 7-byte reply whose bytes 3 and 4 are the value, high byte first;
    // -1 if no full reply comes in 2 s, which never lies near the expected value.
    const auto gas = [&client] {
        client.Clear();
        client.Send(Bytes(WithCrc({1, 3, 0, 2, 0, 1})));
        if (!QTest::qWaitFor([&client] { return client.Received().size() == 7; }, 2000))
            return -1;
        return int(quint8(client.Received()[3])) << 8 | quint8(client.Received()[4]);
    };
    // The register settles 8 above the concentration applied (308 for 300, 2008 for 2000), within
    // 3 either way.
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(gas() - 308) <= 3, 3000);
    sim.write("gas 1:2000\n");
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(gas() - 2008) <= 3, 3000);
    // A T90 that is no number is refused on standard error with the ADDR:VALUE form.
    sim.write("t90 1:x\n");
    QByteArray errors;
    QTRY_VERIFY_WITH_TIMEOUT((errors += sim.readAllStandardError()).contains("ADDR:VALUE"), 2000);
    client.Close();
    sim.terminate();
    QVERIFY(sim.waitForFinished(5000));
}

QTEST_GUILESS_MAIN(TestSimProgram)
#include "tst_sim_program.moc"
