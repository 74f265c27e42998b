/*
 * Exercises the port name table and its helpers: mappings of the form COMn=PATH are parsed into a
 * process-wide table that PortPath reads back, paths that look like URLs are parsed into scheme,
 * host and port, and echo options fill a list of ports. Separate cases check how present ports are
 * ordered against a type directory, how a device is matched to a link in a by-id directory, and
 * how each mapped port is described. The path table and the echo list outlive a single test, so
 * cleanup empties both after every test function and every data row.
 */
#include "PortEcho.h"
#include "PortInfo.h"
#include "PortNames.h"
#include "PortUrl.h"

#include <QTemporaryDir>
#include <QtTest>

class TstPortNames : public QObject {
    Q_OBJECT
private slots:
    // Runs after each row as well; without it a mapping accepted by one row would still be in the
    // table when the next row checks that nothing changed.
    void cleanup() {
        ClearPortPaths();
        ClearPortEchoes();
    }
    void mappingParsed_data();
    void mappingParsed();
    void urlParsed_data();
    void urlParsed();
    void echoOption_data();
    void echoOption();
    void explicitMappingWins();
    void presentPortsInComOrder();
    void byIdName();
    void portDetails();
};

void TstPortNames::mappingParsed_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("path");
    // Empty for accepted rows; for refused rows the error must contain both the input text and
    // this phrase.
    QTest::addColumn<QString>("reason"); // part of the error text when refused
    const QString malformed = QStringLiteral("expected COMn=PATH");
    const QString range = QStringLiteral("COMn takes n from 1 to 256");
    QTest::newRow("COM3") << "COM3=/dev/pts/4" << 3 << "/dev/pts/4"
                          << "";
    QTest::newRow("two digits, lower case") << "com10=/tmp/a=b" << 10 << "/tmp/a=b"
                                            << "";
    QTest::newRow("highest port") << "COM256=/dev/x" << 256 << "/dev/x"
                                  << "";
    QTest::newRow("serial server") << "COM2=tcp://[::1]:4001" << 2 << "tcp://[::1]:4001"
                                   << "";
    // A leading space and a sign before the number are refused as malformed, not trimmed or read
    // as numbers.
    for (const char* bad : {"COM=/dev/x", "COM3", "COM3=", "LPT1=/dev/x", " COM3=/dev/x",
                            "COM-1=/dev/x", "COM+3=/dev/x"})
        QTest::newRow(bad) << bad << 0 << "" << malformed;
    // A serial server URL that does not parse makes the whole mapping fail with the URL's own
    // error.
    for (const char* bad : {"COM1=tcp://gw", "COM1=rfc2217://gw:0", "COM1=udp://gw:4001"})
        QTest::newRow(bad) << bad << 0 << "" << QStringLiteral("Malformed port URL");
    // Numbers that no port can name, including ones too long for an int.
    for (const char* bad :
         {"COM0=/dev/x", "COM257=/dev/x", "COM4294967299=/dev/x", "COM99999999999=/dev/x"})
        QTest::newRow(bad) << bad << 0 << "" << range;
}

void TstPortNames::mappingParsed() {
    QFETCH(QString, text);
    QFETCH(int, number);
    QFETCH(QString, path);
    QFETCH(QString, reason);
    // COM3 is set first so that a refused row can show that a failed mapping leaves an existing
    // entry untouched.
    SetPortPath(3, QStringLiteral("/before"));
    QString error;
    QCOMPARE(SetPortMapping(text, &error), number != 0);
    if (number != 0) {
        QCOMPARE(PortPath(number), path);
        QVERIFY(error.isEmpty());
        return;
    }
    QCOMPARE(PortPath(3), QStringLiteral("/before"));
    // Even after a refused "COM0=" there is no port 0 in the table.
    QCOMPARE(PortPath(0), QString());
    QVERIFY2(error.contains(text) && error.contains(reason), qPrintable(error));
}

void TstPortNames::explicitMappingWins() {
    // A later SetPortPath for the same number replaces the earlier path instead of keeping the
    // first one.
    SetPortPath(1, QStringLiteral("/dev/pts/7"));
    QCOMPARE(PortPath(1), QStringLiteral("/dev/pts/7"));
    SetPortPath(1, QStringLiteral("/dev/pts/8"));
    QCOMPARE(PortPath(1), QStringLiteral("/dev/pts/8"));
    // Numbers outside the table, zero or negative, read back as an empty string.
    QCOMPARE(PortPath(0), QString());
    QCOMPARE(PortPath(-1), QString());
}

void TstPortNames::urlParsed_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("scheme");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("device") << "/dev/ttyUSB0" << true << int(TPortUrl::Device) << "" << 0;
    QTest::newRow("tcp, IPv4") << "tcp://10.0.0.5:4001" << true << int(TPortUrl::Tcp) << "10.0.0.5"
                               << 4001;
    QTest::newRow("rfc2217, name, upper case")
        << "RFC2217://plant-gw.local:2217" << true << int(TPortUrl::Rfc2217) << "plant-gw.local"
        << 2217;
    QTest::newRow("IPv6") << "tcp://[fd00::12]:65535" << true << int(TPortUrl::Tcp) << "fd00::12"
                          << 65535;
    // Refused: a missing or empty port, an empty host, a port outside 1..65535, a path after the
    // port, user info, an unbracketed IPv6 address, an unknown scheme and a port with a letter in
    // it.
    for (const char* bad :
         {"tcp://gw", "tcp://gw:", "tcp://:4001", "tcp://gw:0", "tcp://gw:65536", "tcp://gw:4001/x",
          "tcp://user@gw:4001", "tcp://fd00::12:4001", "telnet://gw:23", "tcp://gw:40a"})
        QTest::newRow(bad) << bad << false << 0 << "" << 0;
}

void TstPortNames::urlParsed() {
    QFETCH(QString, path);
    QFETCH(bool, ok);
    QString error;
    const std::optional<TPortUrl> url = ParsePortUrl(path, &error);
    QCOMPARE(url.has_value(), ok);
    // The error is set exactly when parsing fails, and left empty on success.
    QCOMPARE(error.isEmpty(), ok);
    if (!ok)
        return;
    // QTEST compares against the current row's column of that name, so only accepted rows need
    // those columns to be meaningful.
    QTEST(int(url->Scheme), "scheme");
    QTEST(url->Host, "host");
    QTEST(int(url->Port), "port");
}

void TstPortNames::echoOption_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number"); // 0 when refused
    QTest::newRow("COM2") << "COM2" << 2;
    QTest::newRow("lower case") << "com10" << 10;
    // Refused: numbers out of range, no number, a whole mapping instead of a name, and a bare
    // number without COM.
    for (const char* bad : {"COM0", "COM257", "COM", "COM2=/dev/x", "2"})
        QTest::newRow(bad) << bad << 0;
}

void TstPortNames::echoOption() {
    QFETCH(QString, text);
    QFETCH(int, number);
    QString error;
    QCOMPARE(SetPortEchoOption(text, &error), number != 0);
    QCOMPARE(error.isEmpty(), number != 0);
    // A refused option adds nothing, and cleanup empties the list between rows, so the list holds
    // at most the one number.
    QCOMPARE(EchoingPorts(), number != 0 ? QList<int>{number} : QList<int>{});
}

void TstPortNames::presentPortsInComOrder() {
    QTemporaryDir sys;
    // Only ttyS names get a type file here; ttyS1 has type 0 and ttyS2 has none, and neither
    // appears in the expected order.
    for (const auto& [name, type] : {std::pair{"ttyS0", "4"}, {"ttyS1", "0"}, {"ttyS10", "4"}}) {
        QVERIFY(QDir(sys.path()).mkdir(QLatin1String(name)));
        QFile file(sys.filePath(QStringLiteral("%1/type").arg(QLatin1String(name))));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(type) + '\n');
    }
    std::vector<TPortInfo> present;
    for (const char* name :
         {"ttyS10", "ttyAMA0", "ttyS1", "ttyS0", "ttyACM0", "ttyUSB10", "ttyS2", "ttyUSB2"})
        present.push_back({QStringLiteral("/dev/%1").arg(QLatin1String(name)), {}, {}, {}, {}});
    QStringList order;
    for (const TPortInfo& port : InComOrder(present, sys.path()))
        order << port.Path.mid(5);
    // USB ports come first, then ACM, then ttyS, then AMA; within a kind numbers compare as
    // numbers, so ttyUSB2 precedes ttyUSB10.
    QCOMPARE(order, (QStringList{"ttyUSB2", "ttyUSB10", "ttyACM0", "ttyS0", "ttyS10", "ttyAMA0"}));
}

void TstPortNames::byIdName() {
    QTemporaryDir dev;
    QVERIFY(QDir(dev.path()).mkpath(QStringLiteral("serial/by-id")));
    for (const char* name : {"ttyUSB0", "ttyUSB1"}) {
        QFile device(dev.filePath(QLatin1String(name)));
        QVERIFY(device.open(QIODevice::WriteOnly));
    }
    const QString byId = dev.filePath(QStringLiteral("serial/by-id"));
    const QString link = byId + QStringLiteral("/usb-FTDI_FT232R_A10K3Z-if00-port0");
    // The link is relative: from serial/by-id, ../../ttyUSB1 resolves to the device file created
    // above.
    QVERIFY(QFile::link(QStringLiteral("../../ttyUSB1"), link));
    QCOMPARE(ByIdName(dev.filePath(QStringLiteral("ttyUSB1")), byId), link);
    // A device that no link resolves to gets an empty name.
    QCOMPARE(ByIdName(dev.filePath(QStringLiteral("ttyUSB0")), byId), QString());
}

// Serial servers are described by what reaches them; a path nothing is known of stands alone.
void TstPortNames::portDetails() {
    SetPortPath(1, QStringLiteral("tcp://10.0.0.5:4001"));
    SetPortPath(2, QStringLiteral("rfc2217://[::1]:2217"));
    SetPortPath(3, QStringLiteral("/nonexistent/ttyX"));
    // One list per COM1..COM3: the path first, then a note only for serial server URLs.
    const std::vector<QStringList> ports = PortDetails(3);
    QCOMPARE(ports.size(), size_t(3));
    QCOMPARE(ports[0], (QStringList{"tcp://10.0.0.5:4001",
                                    "RTU over TCP: the server's own line settings apply"}));
    QCOMPARE(ports[1], (QStringList{"rfc2217://[::1]:2217",
                                    "RFC 2217: the window's line settings go to the server"}));
    QCOMPARE(ports[2], QStringList{"/nonexistent/ttyX"});
}

QTEST_GUILESS_MAIN(TstPortNames)
#include "tst_portnames.moc"
