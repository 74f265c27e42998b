/*
 * Tests the port-name table. It checks how COMn=PATH text is parsed and refused, and that an
 * explicit path replaces an earlier one. It also checks the order in which present serial devices
 * are found under given device and sysfs roots, and the ten-entry list of COM names. Each test
 * runs after cleanup has cleared the mappings set before it.
 */
#include "PortNames.h"

#include <QTemporaryDir>
#include <QtTest>

class TstPortNames : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { ClearPortPaths(); }
    void mappingParsed_data();
    void mappingParsed();
    void explicitMappingWins();
    void presentPortsInComOrder();
    void listsTenPorts();
};

void TstPortNames::mappingParsed_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason"); // part of the error text when refused
    const QString malformed = QStringLiteral("expected COMn=PATH");
    const QString range = QStringLiteral("COMn takes n from 1 to 256");
    QTest::newRow("COM3") << "COM3=/dev/pts/4" << 3 << "/dev/pts/4"
                          << "";
    // The path is everything after the first '=', so it may itself contain '='. The COM prefix is
    // matched in any case.
    QTest::newRow("two digits, lower case") << "com10=/tmp/a=b" << 10 << "/tmp/a=b"
                                            << "";
    QTest::newRow("highest port") << "COM256=/dev/x" << 256 << "/dev/x"
                                  << "";
    // A leading blank, a sign or a missing part is malformed, and is reported apart from a number
    // out of range.
    for (const char* bad : {"COM=/dev/x", "COM3", "COM3=", "LPT1=/dev/x", " COM3=/dev/x",
                            "COM-1=/dev/x", "COM+3=/dev/x"})
        QTest::newRow(bad) << bad << 0 << "" << malformed;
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
    // A mapping is set first so the test can check that a refused text leaves it in place.
    SetPortPath(3, QStringLiteral("/before"));
    QString error;
    QCOMPARE(SetPortMapping(text, &error), number != 0);
    if (number != 0) {
        QCOMPARE(PortPath(number), path);
        QVERIFY(error.isEmpty());
        return;
    }
    QCOMPARE(PortPath(3), QStringLiteral("/before"));
    QCOMPARE(PortPath(0), QString());
    QVERIFY2(error.contains(text) && error.contains(reason), qPrintable(error));
}

void TstPortNames::explicitMappingWins() {
    SetPortPath(1, QStringLiteral("/dev/pts/7"));
    QCOMPARE(PortPath(1), QStringLiteral("/dev/pts/7"));
    SetPortPath(1, QStringLiteral("/dev/pts/8"));
    QCOMPARE(PortPath(1), QStringLiteral("/dev/pts/8"));
    QCOMPARE(PortPath(0), QString());
    QCOMPARE(PortPath(-1), QString());
}

void TstPortNames::presentPortsInComOrder() {
    QTemporaryDir dev;
    QTemporaryDir sys;
    for (const char* name :
         {"ttyS10", "ttyS1", "ttyS0", "ttyACM0", "ttyUSB10", "ttyUSB2", "tty0", "ttyprintk"}) {
        QFile device(dev.filePath(QLatin1String(name)));
        QVERIFY(device.open(QIODevice::WriteOnly));
    }
    // Only the ttyS devices have a sysfs type. ttyS1 has type 0 and is the only ttyS device left
    // out.
    for (const auto& [name, type] : {std::pair{"ttyS0", "4"}, {"ttyS1", "0"}, {"ttyS10", "4"}}) {
        QVERIFY(QDir(sys.path()).mkdir(QLatin1String(name)));
        QFile file(sys.filePath(QStringLiteral("%1/type").arg(QLatin1String(name))));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(type) + '\n');
    }
    QStringList expected;
    // USB devices come first, then ACM, then S, each in numeric order, so ttyUSB2 comes before
    // ttyUSB10.
    for (const char* name : {"ttyUSB2", "ttyUSB10", "ttyACM0", "ttyS0", "ttyS10"})
        expected << dev.filePath(QLatin1String(name));
    QCOMPARE(SerialPortsPresent(dev.path(), sys.path()), expected);
}

void TstPortNames::listsTenPorts() {
    SetPortPath(10, QStringLiteral("/dev/pts/3"));
    const auto ports = ListPorts();
    // The list always has ten entries. Each entry pairs a COM name with its path, and COM10
    // carries the path mapped above.
    QCOMPARE(ports.size(), 10);
    QCOMPARE(ports.first().first, QStringLiteral("COM1"));
    QCOMPARE(ports.last(), qMakePair(QStringLiteral("COM10"), QStringLiteral("/dev/pts/3")));
}

QTEST_GUILESS_MAIN(TstPortNames)
#include "tst_portnames.moc"
