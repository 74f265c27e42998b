// An instrument given its line settings answers only a master that has set them on the
// terminal, as a real one hears only garbage at other settings; the master here is the
// utility's own serial port.
#include "PosixSerialPort.h"
#include "SimBus.h"
#include "SimTestFrames.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// What comes back on `handle` for a read of register 1 at `address`; empty when the bus took
// the request and answered nothing, as the answer is written while the request is handled.
QByteArray Answer(SimBus& bus, TPosixSerialPort& port, TComHandle handle, quint8 address) {
    // A read of one register at register 1, whose reply is 7 bytes: address, function, byte count,
    // two data bytes and the CRC.
    const TDataByte request = WithCrc({address, 3, 0, 1, 0, 1});
    // The spy starts before the write so a request handled at once still counts.
    QSignalSpy taken(&bus, &SimBus::RequestReceived);
    // A short write or no request within a second returns a marker text, which is not empty, so a
    // row expecting silence fails instead of passing.
    if (port.Write(handle, request.data(), qint64(request.size())) != qint64(request.size()) ||
        !taken.wait(1000))
        return "request not taken";
    quint8 buffer[64];
    // The reply, if any, is already written when the signal fires, so a single read of up to 64
    // bytes holds all 7.
    const qint64 n = port.Read(handle, buffer, sizeof buffer);
    return n > 0 ? QByteArray(reinterpret_cast<const char*>(buffer), n) : QByteArray();
}

} // namespace

class TestSimLine : public QObject {
    Q_OBJECT
private slots:
    void parsesSettings_data();
    void parsesSettings();
    void answersOnlyAtItsSettings_data();
    void answersOnlyAtItsSettings();
    void followsTheMastersChanges();
    void tcpKeepsTheServersSettings();
};

void TestSimLine::parsesSettings_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("address");
    QTest::addColumn<uint>("speed");
    QTest::addColumn<char>("parity");
    // The format is an optional address and colon, a speed and a parity letter N, E or O in either
    // case; without an address it covers every instrument and yields 0.
    QTest::newRow("every instrument") << "9600,N" << true << 0 << 9600u << 'N';
    QTest::newRow("one instrument") << "5:19200,e" << true << 5 << 19200u << 'E';
    QTest::newRow("custom speed") << "247:56000,O" << true << 247 << 56000u << 'O';
    // Refused: a missing parity, mark parity, speed 0, an explicit address 0 or one above 247, and
    // a third field such as stop bits.
    QTest::newRow("no parity") << "9600" << false << 0 << 0u << 'N';
    QTest::newRow("mark parity") << "9600,M" << false << 0 << 0u << 'N';
    QTest::newRow("speed 0") << "0,N" << false << 0 << 0u << 'N';
    QTest::newRow("address 0") << "0:9600,N" << false << 0 << 0u << 'N';
    QTest::newRow("address 248") << "248:9600,N" << false << 0 << 0u << 'N';
    QTest::newRow("stop bits") << "9600,N,2" << false << 0 << 0u << 'N';
}

void TestSimLine::parsesSettings() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    // Starts at -1 so the first row proves the parser writes 0 itself.
    int address = -1;
    SimLine line;
    QString error;
    QCOMPARE(ParseLineSetting(text, address, line, error), ok);
    if (!ok) {
        // A refusal must quote the text it refused.
        QVERIFY(error.contains(text));
        return;
    }
    QTEST(address, "address");
    QTEST(uint(line.Speed), "speed");
    QTEST(line.Parity, "parity");
}

void TestSimLine::answersOnlyAtItsSettings_data() {
    QTest::addColumn<QString>("lineSetting"); // every instrument's, "" for none
    QTest::addColumn<QString>("ownSetting");  // one instrument's, "" for none
    QTest::addColumn<uint>("baud");
    // Parity and stop bits travel as ints, so the columns need no metatype for the enums; the test
    // casts them back.
    QTest::addColumn<int>("parity");
    QTest::addColumn<int>("stopBits");
    QTest::addColumn<int>("address");
    QTest::addColumn<bool>("answered");
    const auto row = [](const char* name, const char* lineSetting, const char* ownSetting,
                        uint baud, TComPortParity parity, TComPortStopBits stopBits, int address,
                        bool answered) {
        QTest::newRow(name) << QString(lineSetting) << QString(ownSetting) << baud << int(parity)
                            << int(stopBits) << address << answered;
    };
    // With no setting given the bus answers at any line settings.
    row("none given: any", "", "", 1200, ptODD, sb1BITS, 1, true);
    row("its settings", "9600,N", "", 9600, ptNONE, sb1BITS, 1, true);
    // Stop bits are not judged: two stop bits still pass for 9600,N.
    row("two stop bits", "9600,N", "", 9600, ptNONE, sb2BITS, 1, true);
    row("other speed", "9600,N", "", 19200, ptNONE, sb1BITS, 1, false);
    // Linux pseudo-terminals drop the parity enable: even parity reads as none.
    row("even as none", "9600,N", "", 9600, ptEVEN, sb1BITS, 1, true);
    row("odd for none", "9600,N", "", 9600, ptODD, sb1BITS, 1, false);
    row("odd for even", "19200,E", "", 19200, ptODD, sb1BITS, 1, false);
    row("odd", "19200,O", "", 19200, ptODD, sb1BITS, 1, true);
    row("mark for odd", "19200,O", "", 19200, ptMARK, sb1BITS, 1, false);
    row("custom speed", "56000,O", "", 56000, ptODD, sb1BITS, 1, true);
    // The speed must match exactly: 57600 is not taken for 56000.
    row("beside a custom speed", "56000,O", "", 57600, ptODD, sb1BITS, 1, false);
    // An instrument's own setting replaces the line's for its address only; the line's still
    // applies to the others.
    row("its own over the line's", "9600,N", "5:19200,O", 19200, ptODD, sb1BITS, 5, true);
    row("not the line's", "9600,N", "5:19200,O", 9600, ptNONE, sb1BITS, 5, false);
    row("the line's for the others", "9600,N", "5:19200,O", 19200, ptODD, sb1BITS, 1, false);
}

void TestSimLine::answersOnlyAtItsSettings() {
    QFETCH(QString, lineSetting);
    QFETCH(QString, ownSetting);
    QFETCH(int, address);
    QFETCH(bool, answered);
    SimBus bus;
    QString error;
    QVERIFY2(bus.Open(error), qPrintable(error));
    bus.AddDevice(1, 3);
    bus.AddDevice(5, 5);
    // The line-wide setting goes in at address 0 and the instrument's own at its address; an empty
    // text leaves that level unset.
    for (const QString& text : {lineSetting, ownSetting}) {
        int at = 0;
        SimLine line;
        if (!text.isEmpty()) {
            QVERIFY2(ParseLineSetting(text, at, line, error), qPrintable(error));
            bus.SetLine(at, line);
        }
    }
    TLineSettings settings;
    QFETCH(uint, baud);
    settings.BaudRate = baud;
    QFETCH(int, parity);
    settings.Parity = TComPortParity(parity);
    QFETCH(int, stopBits);
    settings.StopBits = TComPortStopBits(stopBits);
    TPosixSerialPort port;
    const TComHandle handle = port.Open(bus.SlavePath(), error);
    QVERIFY2(handle != ComHandleInvalid, qPrintable(error));
    QVERIFY2(port.Apply(handle, settings, error), qPrintable(error));
    const QByteArray reply = Answer(bus, port, handle, quint8(address));
    port.Close(handle);
    // An answered request must come from the instrument addressed, which heads its reply.
    QCOMPARE(reply.isEmpty(), !answered);
    if (answered)
        QCOMPARE(quint8(reply[0]), quint8(address));
}

// The settings are those the master has at each request, not at the first one.
void TestSimLine::followsTheMastersChanges() {
    SimBus bus;
    QString error;
    QVERIFY2(bus.Open(error), qPrintable(error));
    bus.AddDevice(1, 3);
    bus.SetLine(0, {9600, 'N'});
    TPosixSerialPort port;
    const TComHandle handle = port.Open(bus.SlavePath(), error);
    QVERIFY2(handle != ComHandleInvalid, qPrintable(error));
    TLineSettings settings;
    // Switching to 19200 and back checks each request against the terminal settings of that
    // moment, and that the bus hears again at 9600 after a request it refused.
    for (const auto& [baud, heard] : {std::pair{9600u, true}, {19200u, false}, {9600u, true}}) {
        settings.BaudRate = baud;
        QVERIFY2(port.Apply(handle, settings, error), qPrintable(error));
        QCOMPARE(Answer(bus, port, handle, 1).isEmpty(), !heard);
    }
    port.Close(handle);
}

// A serial server on the network sets its line itself: requests over TCP are not judged.
void TestSimLine::tcpKeepsTheServersSettings() {
    SimBus bus;
    bus.AddDevice(1, 3);
    bus.SetLine(0, {9600, 'N'});
    TDataByte reply;
    // Serve takes a frame straight from the caller and hands the reply to the callback, without
    // Open or a terminal, so no line settings apply; 7 bytes is a full one-register reply.
    bus.Serve(WithCrc({1, 3, 0, 1, 0, 1}), [&](const TDataByte& bytes) { reply = bytes; });
    QCOMPARE(reply.size(), std::size_t(7));
}

// QTEST_MAIN provides the event loop that QSignalSpy::wait runs while the bus handles requests.
QTEST_MAIN(TestSimLine)
#include "tst_sim_line.moc"
