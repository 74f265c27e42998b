/*
 * Runs the Modbus master over a real pseudo-terminal pair. Each test builds a TPtyPair, maps COM3
 * to its slave path through TPtyMaster, connects, and plays the far device by reading requests
 * from the pair and writing replies into it. The checks read the tty directly with termios calls
 * and ioctls, and read the events TPtyMaster collects. FillLine and NextFreeDescriptor serve the
 * full-line and descriptor-leak cases, and TCountingPort lets a test bound how often the master
 * reads. Tests that close descriptor 0 restore it before their first check, so a failing check
 * cannot leave standard input closed.
 */
#include "MasterFixture.h"
#include "PosixSerialPort.h"
#include "PtyPair.h"

#include <QSocketNotifier>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The POSIX port, counting the master's reads.
class TCountingPort : public TPosixSerialPort {
public:
    // Holds a reference to the caller's counter, so the counter must outlive the port; TPtyMaster
    // keeps it as a member declared ahead of MB.
    explicit TCountingPort(int& reads) : FReads(reads) {}
    // Counts every call, including those that find nothing or fail, then reads through the POSIX
    // port unchanged.
    qint64 Read(TComHandle handle, quint8* buffer, qint64 size) override {
        ++FReads;
        return TPosixSerialPort::Read(handle, buffer, size);
    }

private:
    int& FReads;
};

// A master on the POSIX port, mapped to the slave end of `pty` as COM3.
struct TPtyMaster {
    // Declared before MB, so it is initialised before the port that refers to it is built, and
    // destroyed after it.
    int Reads = 0;
    TModbusM MB{nullptr, std::make_unique<TCountingPort>(Reads)};
    std::vector<TEventRecord> Events;

    // Each instance re-maps COM3 to the pair's slave path, so two masters on one pair both reach
    // the same tty, as secondOpenerRefused needs.
    explicit TPtyMaster(const TPtyPair& pty) {
        SetPortPath(3, pty.SlavePath);
        MB.SetComPort(pnCOM3);
        RecordEvents(MB, Events);
    }
};

// The 8 bytes the peer must read after LoadRead(…, 1) and Query. The last two are the CRC 0x0A84,
// low byte first, as in the read-request row of the CRC test.
const TDataByte ReadRequest1{0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A};

// The lowest descriptor that open() would hand out now.
int NextFreeDescriptor() {
    // open() always takes the lowest free number, and closing it at once frees that number again;
    // with descriptor 0 closed this returns 0.
    const int fd = ::open("/dev/null", O_RDONLY);
    ::close(fd);
    return fd;
}

// Fills the tty's output towards the peer until it takes no more, through the test's own end.
std::size_t FillLine(const TPtyPair& pty) {
    const int flags = fcntl(pty.Slave, F_GETFL);
    // Non-blocking, so a write into a full queue returns at once instead of hanging the test; the
    // old flags are put back before returning.
    fcntl(pty.Slave, F_SETFL, flags | O_NONBLOCK);
    const TDataByte filler(4096, 0xAA);
    std::size_t filled = 0;
    // The tty moves output on to the peer's side a little later: full once a pause frees nothing.
    for (std::size_t before = 1; filled != before; usleep(20000)) {
        before = filled;
        for (ssize_t n; (n = ::write(pty.Slave, filler.data(), filler.size())) > 0;)
            filled += std::size_t(n);
    }
    fcntl(pty.Slave, F_SETFL, flags);
    // The count is what the peer must read before the master's own bytes, which queue behind the
    // filler on the same tty.
    return filled;
}

} // namespace

class TstPtyLink : public QObject {
    Q_OBJECT
    void lineSettings_data();
    TLineSettings FetchSettings();
private slots:
    void termiosFromSettings_data() { lineSettings_data(); }
    void termiosFromSettings();
    void lineSettingsReachTheTty_data() { lineSettings_data(); }
    void lineSettingsReachTheTty();
    void setterPurgesInput();
    void replyCollectedByThePoll_data();
    void replyCollectedByThePoll();
    void replyReadTheMomentItArrives();
    void fullLineWaitsWithoutBlocking();
    void fullLineStallsIntoCode9();
    void failureWhileWritingEndsTheWriting();
    void disconnectDuringTransactionTimesOut();
    void hangUpEndsByTimeout();
    void requestOnHungUpLineFails();
    void openFailureNamesItsCause_data();
    void openFailureNamesItsCause();
    void secondOpenerRefused();
    void closeRestoresSettingsAndExclusivity();
    void descriptorZeroNeverKept();
};

// Shared rows for both settings tests: the enum values to set, the speed expected back, and the
// c_cflag bits expected.
void TstPtyLink::lineSettings_data() {
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<int>("stopBits");
    QTest::addColumn<int>("parity");
    QTest::addColumn<int>("hw");
    QTest::addColumn<unsigned>("baud");
    QTest::addColumn<unsigned>("cflags"); // of CSIZE, PARENB, PARODD, CMSPAR, CSTOPB, CRTSCTS

    QTest::newRow("9600 8N1") << int(br9600) << int(db8BITS) << int(sb1BITS) << int(ptNONE)
                              << int(hhNONE) << 9600u << unsigned(CS8);
    QTest::newRow("1200 7E2") << int(br1200) << int(db7BITS) << int(sb2BITS) << int(ptEVEN)
                              << int(hhNONE) << 1200u << unsigned(CS7 | PARENB | CSTOPB);
    QTest::newRow("115200 8O1 RTS/CTS")
        << int(br115200) << int(db8BITS) << int(sb1BITS) << int(ptODD) << int(hhRTSCTS) << 115200u
        << unsigned(CS8 | PARENB | PARODD | CRTSCTS);
    QTest::newRow("110 6 mark") << int(br110) << int(db6BITS) << int(sb1BITS) << int(ptMARK)
                                << int(hhNONE) << 110u << unsigned(CS6 | PARENB | PARODD | CMSPAR);
    QTest::newRow("5 bits 1.5 stop space")
        << int(br4800) << int(db5BITS) << int(sb1HALFBITS) << int(ptSPACE) << int(hhNONE) << 4800u
        << unsigned(CS5 | PARENB | CMSPAR | CSTOPB);
    // Speeds outside the standard set, each with 8 data bits, even parity and one stop bit;
    // termiosFromSettings expects FillTermios to report them as not standard.
    for (const auto& [speed, baud] :
         {std::pair{br14400, 14400u}, {br56000, 56000u}, {br128000, 128000u}, {br256000, 256000u}})
        QTest::addRow("custom %u", baud)
            << int(speed) << int(db8BITS) << int(sb1BITS) << int(ptEVEN) << int(hhNONE) << baud
            << unsigned(CS8 | PARENB);
}

// Turns the current row's columns into a settings struct; the speed column indexes BaudRateTable,
// so it must hold a valid enum value.
TLineSettings TstPtyLink::FetchSettings() {
    QFETCH(int, speed);
    QFETCH(int, dataBits);
    QFETCH(int, stopBits);
    QFETCH(int, parity);
    QFETCH(int, hw);
    TLineSettings s;
    s.BaudRate = BaudRateTable[speed];
    s.DataBits = TComPortDataBits(dataBits);
    s.StopBits = TComPortStopBits(stopBits);
    s.Parity = TComPortParity(parity);
    s.HwHandshaking = TComPortHwHandshaking(hw);
    return s;
}

void TstPtyLink::termiosFromSettings() {
    QFETCH(unsigned, baud);
    QFETCH(unsigned, cflags);
    // Starts from flags a raw line must not keep, so each check below shows whether FillTermios
    // cleared or set them rather than finding them already that way.
    termios t{};
    t.c_lflag = ICANON | ECHO | ISIG;
    t.c_iflag = INPCK | ICRNL;
    t.c_oflag = OPOST;
    t.c_cflag = HUPCL;
    const bool standard = FillTermios(t, FetchSettings());
    // Standard means up to 115200 except 14400 and 56000: 9600 gives true, while 56000 and 128000
    // give false.
    QCOMPARE(standard, baud <= 115200 && baud != 14400 && baud != 56000);
    const tcflag_t mask = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS;
    QCOMPARE(unsigned(t.c_cflag & mask), cflags);
    // CREAD and CLOCAL must be set, and HUPCL, set before the call, must survive it.
    QCOMPARE(t.c_cflag & (CREAD | CLOCAL | HUPCL), tcflag_t(CREAD | CLOCAL | HUPCL));
    QCOMPARE(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), tcflag_t(0));
    QCOMPARE(t.c_oflag & OPOST, tcflag_t(0));
    QCOMPARE(t.c_iflag & (INPCK | IXON | IXOFF | ICRNL | ISTRIP), tcflag_t(0));
    // VMIN and VTIME of 0 make a read return at once with whatever is queued, even nothing.
    QCOMPARE(int(t.c_cc[VMIN]), 0);
    QCOMPARE(int(t.c_cc[VTIME]), 0);
}

void TstPtyLink::lineSettingsReachTheTty() {
    QFETCH(int, speed);
    QFETCH(unsigned, baud);
    QFETCH(unsigned, cflags);
    const TLineSettings s = FetchSettings();
    TPtyPair pty;
    TPtyMaster m(pty);
    m.MB.SetComPortBaudRate(TComPortBaudRate(speed));
    m.MB.SetComPortDataBits(s.DataBits);
    m.MB.SetComPortStopBits(s.StopBits);
    m.MB.SetComPortParity(s.Parity);
    m.MB.SetComPortHwHandshaking(s.HwHandshaking);
    QVERIFY(m.MB.Connect());

    termios t;
    // Read back through the test's own descriptor of the same tty, so the values are what the
    // kernel kept, not what the master asked for.
    QCOMPARE(tcgetattr(pty.Slave, &t), 0);
    // The custom rows check that non-standard speeds also reach the tty.
    QCOMPARE(LineSpeed(pty.Slave), baud);
    QCOMPARE(InputLineSpeed(pty.Slave), baud);
    // A pseudo-terminal forces CS8 and drops PARENB; the other flags stay.
    const tcflag_t mask = PARODD | CMSPAR | CSTOPB | CRTSCTS;
    QCOMPARE(unsigned(t.c_cflag & mask), cflags & mask);
    QCOMPARE(t.c_lflag & (ICANON | ECHO), tcflag_t(0));
    QCOMPARE(int(t.c_cc[VMIN]), 0);

    // A setter re-applies the settings to the open port at once.
    m.MB.SetComPortBaudRate(br2400);
    QCOMPARE(LineSpeed(pty.Slave), 2400u);
    QCOMPARE(InputLineSpeed(pty.Slave), 2400u);
}

void TstPtyLink::setterPurgesInput() {
    TPtyPair pty;
    TPtyMaster m(pty);
    QVERIFY(m.MB.Connect());
    // Five bytes are queued on the master's side before the setter runs.
    pty.WritePeer({1, 2, 3, 4, 5});
    QVERIFY(pty.WaitInputQueued(5));
    m.MB.SetComPortParity(ptEVEN);
    QCOMPARE(pty.InputQueued(), 0);
    // Gives a notifier or poll time to fire; no event shows the purged bytes were never judged.
    QTest::qWait(250);
    QVERIFY(m.Events.empty());
}

void TstPtyLink::replyCollectedByThePoll_data() {
    QTest::addColumn<int>("firstPiece");
    // ReadReply(13) is 3 + 26 + 2 = 31 bytes, so this row sends the whole reply at once and skips
    // the branch below; the other row sends 9 bytes, then the remaining 22.
    QTest::newRow("one piece") << 31;
    QTest::newRow("two pieces") << 9;
}

void TstPtyLink::replyCollectedByThePoll() {
    QFETCH(int, firstPiece);
    TPtyPair pty;
    TPtyMaster m(pty);
    QVERIFY(m.MB.Connect());
    LoadRead(m.MB, 13);
    m.MB.Query();
    QCOMPARE(pty.ReadPeer(8), (TDataByte{0x01, 0x03, 0x00, 0x00, 0x00, 0x0D, 0x84, 0x0F}));

    const TDataByte reply = ReadReply(13);
    pty.WritePeer(TDataByte(reply.begin(), reply.begin() + firstPiece));
    if (firstPiece < int(reply.size())) {
        // Let a poll take the first piece before the rest arrives.
        QVERIFY(pty.WaitInputQueued(firstPiece));
        // The queue draining to 0 shows the master read the partial frame; no event yet means it
        // kept those 9 bytes and waited for the rest.
        QTRY_COMPARE_WITH_TIMEOUT(pty.InputQueued(), 0, 1000);
        QVERIFY(m.Events.empty());
        pty.WritePeer(TDataByte(reply.begin() + firstPiece, reply.end()));
    }
    QTRY_COMPARE_WITH_TIMEOUT(m.Events.size(), std::size_t(1), 1000);
    QVERIFY(!m.Events[0].Error);
    QCOMPARE(m.MB.FLastError, quint8(0));
    QCOMPARE(m.MB.FReadData, ReplyData(reply));
    QVERIFY(!m.MB.FBusy);
}

// The reply is handled inside the activation of the port's read notifier, not at a later poll.
void TstPtyLink::replyReadTheMomentItArrives() {
    TPtyPair pty;
    TPtyMaster m(pty);
    QVERIFY(m.MB.Connect());
    QSocketNotifier* notifier = ReadNotifier(m.MB);
    QVERIFY(notifier);
    std::vector<std::size_t> eventsAtActivation;
    // Records the event count each time this slot runs on an activation. A last entry of 1 and no
    // entry of 0 show the reply was handled within the activation that delivered it.
    connect(notifier, &QSocketNotifier::activated, this,
            [&] { eventsAtActivation.push_back(m.Events.size()); });
    LoadRead(m.MB, 13);
    m.MB.Query();
    QCOMPARE(pty.ReadPeer(8).size(), std::size_t(8));
    pty.WritePeer(ReadReply(13));
    QTRY_COMPARE_WITH_TIMEOUT(m.Events.size(), std::size_t(1), 1000);
    QVERIFY(!m.Events[0].Error);
    QVERIFY(!eventsAtActivation.empty());
    QCOMPARE(eventsAtActivation.back(), std::size_t(1));
    QCOMPARE(std::count(eventsAtActivation.begin(), eventsAtActivation.end(), 0), 0);
}

// A request the line cannot take yet leaves Query at once; it is written when the peer drains
// the line, and the exchange then goes on as usual.
void TstPtyLink::fullLineWaitsWithoutBlocking() {
    TPtyPair pty;
    TPtyMaster m(pty);
    QVERIFY(m.MB.Connect());
    // Fills the output queue first, so the master's 8-byte request cannot be written when Query
    // runs.
    const std::size_t filled = FillLine(pty);
    QVERIFY(filled > 0);
    LoadRead(m.MB, 1);
    m.MB.Query();
    // Query returned with no event and the exchange still busy: the request waits instead of
    // failing.
    QVERIFY(m.Events.empty());
    QVERIFY(m.MB.FBusy);
    bool ticked = false;
    // The timer firing within the timeout shows the event loop is free while the request waits.
    QTimer::singleShot(20, this, [&] { ticked = true; });
    QTRY_VERIFY_WITH_TIMEOUT(ticked, 1000);
    // Drained in short reads, so that the master's event loop turns in between.
    TDataByte line;
    // Reads only what is still missing of filler plus request; QTRY calls this repeatedly until
    // all of it has arrived.
    const auto drained = [&] {
        const TDataByte more = pty.ReadPeer(filled + ReadRequest1.size() - line.size(), 10);
        line.insert(line.end(), more.begin(), more.end());
        return line.size() == filled + ReadRequest1.size();
    };
    QTRY_VERIFY_WITH_TIMEOUT(drained(), 3000);
    // The request sits behind the filler in the queue, so it is the last 8 bytes.
    QCOMPARE(TDataByte(line.end() - 8, line.end()), ReadRequest1);
    pty.WritePeer(ReadReply(1));
    QTRY_COMPARE_WITH_TIMEOUT(m.Events.size(), std::size_t(1), 1000);
    QVERIFY(!m.Events[0].Error);
}

void TstPtyLink::fullLineStallsIntoCode9() {
    TPtyPair pty;
    TPtyMaster m(pty);
    QVERIFY(m.MB.Connect());
    // Nothing drains the line here, so the request is never written.
    QVERIFY(FillLine(pty) > 0);
    LoadRead(m.MB, 1);
    QElapsedTimer clock;
    clock.start();
    m.MB.Query();
    QVERIFY(m.Events.empty());
    // Allows 7 s for an event the test expects no sooner than about 4.9 s after Query, as the last
    // check shows.
    QTRY_COMPARE_WITH_TIMEOUT(m.Events.size(), std::size_t(1), 7000);
    QCOMPARE(m.Events[0].Code, 9);
    QVERIFY(!m.MB.FBusy);
    // Measured from just before Query, so the 4900 ms bound covers the whole stall.
    QVERIFY(clock.elapsed() >= 4900);
}

// Bytes that fail the CRC while the request still waits for room end the exchange once: the
// rest of the request is not written and no time-out follows.
void TstPtyLink::failureWhileWritingEndsTheWriting() {
    TPtyPair pty;
    TPtyMaster m(pty);
    // A 100 ms time-out, short against the 300 ms wait below, so a time-out after the failure
    // would show up as a second event.
    m.MB.SetFTimeout(100);
    QVERIFY(m.MB.Connect());
    const std::size_t filled = FillLine(pty);
    LoadRead(m.MB, 1);
    m.MB.Query();
    // Arrives while the request still waits behind the filler.
    pty.WritePeer({0x01, 0x06, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00});
    QTRY_COMPARE_WITH_TIMEOUT(m.Events.size(), std::size_t(1), 2000);
    QCOMPARE(m.Events[0].Code, 9);
    QVERIFY(!m.MB.FBusy);
    TDataByte line;
    const auto drained = [&] {
        // Drains only the filler; anything past it would be the request.
        const TDataByte more = pty.ReadPeer(filled - line.size(), 10);
        line.insert(line.end(), more.begin(), more.end());
        return line.size() >= filled;
    };
    QTRY_VERIFY_WITH_TIMEOUT(drained(), 3000);
    // Room now, and time for the master to use it: nothing more comes, nor a time-out.
    QTest::qWait(300);
    // Asking for up to 8 bytes and getting none shows no part of the request was written once room
    // appeared.
    QCOMPARE(pty.ReadPeer(8, 50), TDataByte());
    QCOMPARE(m.Events.size(), std::size_t(1));
}

void TstPtyLink::disconnectDuringTransactionTimesOut() {
    TPtyPair pty;
    TPtyMaster m(pty);
    // A 200 ms time-out ends the exchange well within the 1000 ms wait.
    m.MB.SetFTimeout(200);
    QVERIFY(m.MB.Connect());
    LoadRead(m.MB, 1);
    m.MB.Query();
    QCOMPARE(pty.ReadPeer(8), ReadRequest1);
    // Disconnects with the request outstanding, so the reply written next cannot reach the master.
    // The expected event is code 7, the code foreignFrameLeavesTheTimeoutRunning gets once its
    // time-out passes.
    m.MB.Disconnect();
    QVERIFY(!m.MB.Connected());
    pty.WritePeer(ReadReply(1));
    QTRY_COMPARE_WITH_TIMEOUT(m.Events.size(), std::size_t(1), 1000);
    QCOMPARE(m.Events[0].Code, 7);
    QVERIFY(!m.MB.FBusy);
}

// The far end going away makes reads fail; the exchange ends by its time-out. The hung-up
// port stays readable with nothing to read, and is read no more often than the poll.
void TstPtyLink::hangUpEndsByTimeout() {
    TPtyPair pty;
    TPtyMaster m(pty);
    m.MB.SetFTimeout(300);
    QVERIFY(m.MB.Connect());
    LoadRead(m.MB, 1);
    m.MB.Query();
    QCOMPARE(pty.ReadPeer(8), ReadRequest1);
    // Closing the peer hangs up the line under the master, which must stay connected.
    pty.ClosePeer();
    QTRY_COMPARE_WITH_TIMEOUT(m.Events.size(), std::size_t(1), 1500);
    QCOMPARE(m.Events[0].Code, 7);
    QVERIFY(m.MB.Connected());
    const int readsBefore = m.Reads;
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(500);
    const int reads = m.Reads - readsBefore;
    // At most two reads beyond one per 50 ms: a 500 ms wait allows 2 + 10 = 12.
    QVERIFY2(reads <= 2 + clock.elapsed() / 50, qPrintable(QString::number(reads)));
    QCOMPARE(m.Events.size(), std::size_t(1));
    m.MB.Disconnect();
}

// A port whose far end went away refuses the write (EIO): the request fails at once, once.
void TstPtyLink::requestOnHungUpLineFails() {
    TPtyPair pty;
    TPtyMaster m(pty);
    QVERIFY(m.MB.Connect());
    // The hang-up comes before Query, so the write itself is refused.
    pty.ClosePeer();
    LoadRead(m.MB, 1);
    m.MB.Query();
    // Checked with no wait, so the failure event is raised inside Query.
    QCOMPARE(m.Events.size(), std::size_t(1));
    QCOMPARE(m.Events[0].Code, int(ModbusError::Communication));
    QVERIFY(!m.MB.FBusy);
    // The later wait shows that no second event, such as a time-out, follows.
    QTest::qWait(300);
    QCOMPARE(m.Events.size(), std::size_t(1));
    m.MB.Disconnect();
}

void TstPtyLink::openFailureNamesItsCause_data() {
    QTest::addColumn<bool>("stdinClosed");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("cause");
    QTest::newRow("missing device") << false << false << "нет такого устройства";
    QTest::newRow("not a terminal") << false << true << "это не последовательный порт";
    QTest::newRow("not a terminal, stdin closed") << true << true << "это не последовательный порт";
}

// The operator's message box shows the cause, in Russian; nothing stays open behind a failure.
void TstPtyLink::openFailureNamesItsCause() {
    QFETCH(bool, stdinClosed);
    QFETCH(bool, present);
    QFETCH(QString, cause);
    QTemporaryFile plainFile;
    QVERIFY(plainFile.open());
    // A plain temporary file exists but is no terminal; the other path names a missing device.
    const QString path = present ? plainFile.fileName() : QStringLiteral("/nonexistent/ttyORVIK");
    SetPortPath(1, path);
    TModbusM mb;
    mb.SetComPort(pnCOM1);
    // Standard input is saved with dup so it can be put back with dup2 whatever the row does.
    const int savedStdin = dup(0);
    if (stdinClosed)
        ::close(0);
    // The lowest free number must be the same before and after Connect, so a failed open leaves no
    // descriptor behind.
    const int nextFree = NextFreeDescriptor();
    // Declares the warning as expected so it does not fail the test.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot open COM1")));
    const bool connected = mb.Connect();
    const int nextFreeAfter = NextFreeDescriptor();
    // Restored before any check, since a failing QVERIFY returns early.
    dup2(savedStdin, 0);
    ::close(savedStdin);
    QVERIFY(!connected);
    QCOMPARE(nextFreeAfter, nextFree);
    const QString error = mb.LastConnectError();
    QVERIFY2(error.contains(path), qPrintable(error));
    QVERIFY2(error.endsWith(QStringLiteral(": ") + cause), qPrintable(error));
}

void TstPtyLink::secondOpenerRefused() {
    TPtyPair pty;
    TPtyMaster first(pty);
    // Both masters name the same slave path as COM3.
    TPtyMaster second(pty);
    QVERIFY(first.MB.Connect());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot open COM3")));
    // Refused while the first master holds the tty, and the error names the path.
    QVERIFY(!second.MB.Connect());
    QVERIFY(second.MB.LastConnectError().contains(pty.SlavePath));
    first.MB.Disconnect();
    // Accepted again once the first master disconnects.
    QVERIFY(second.MB.Connect());
}

void TstPtyLink::closeRestoresSettingsAndExclusivity() {
    TPtyPair pty;
    termios before;
    tcgetattr(pty.Slave, &before);
    // Settings unlike the master's own, so any change left behind after close is visible.
    cfsetospeed(&before, B1200);
    cfsetispeed(&before, B1200);
    before.c_lflag |= ICANON | ECHO;
    before.c_cflag = (before.c_cflag & ~CSIZE) | CS7 | PARENB;
    QCOMPARE(tcsetattr(pty.Slave, TCSANOW, &before), 0);
    // Read back, since the pseudo-terminal may not keep every flag asked for; the comparisons use
    // what it holds.
    tcgetattr(pty.Slave, &before);
    {
        TPtyMaster m(pty);
        QVERIFY(m.MB.Connect());
        int exclusive = 0;
        // While the master is connected, TIOCGEXCL must report the tty as exclusive.
        QCOMPARE(ioctl(pty.Slave, TIOCGEXCL, &exclusive), 0);
        QCOMPARE(exclusive, 1);
        m.MB.Disconnect();
    }
    termios after;
    tcgetattr(pty.Slave, &after);
    // After Disconnect and the master's destruction, every flag and the speed read back before
    // must be restored.
    QCOMPARE(after.c_cflag, before.c_cflag);
    QCOMPARE(after.c_lflag, before.c_lflag);
    QCOMPARE(after.c_iflag, before.c_iflag);
    QCOMPARE(after.c_oflag, before.c_oflag);
    QCOMPARE(cfgetospeed(&after), speed_t(B1200));
    // Starts at 1, so the 0 checked below can only come from the ioctl.
    int exclusive = 1;
    QCOMPARE(ioctl(pty.Slave, TIOCGEXCL, &exclusive), 0);
    QCOMPARE(exclusive, 0);
}

// With standard input closed, open() hands out descriptor 0, which would read as no port.
void TstPtyLink::descriptorZeroNeverKept() {
    TPtyPair pty;
    TPtyMaster m(pty);
    // Saving and closing standard input makes 0 the lowest free descriptor when Connect opens the
    // port.
    const int savedStdin = dup(0);
    ::close(0);
    const bool connected = m.MB.Connect();
    // 0 still being closed after Connect shows the master did not keep it for the port.
    const bool zeroFree = fcntl(0, F_GETFD) == -1;
    dup2(savedStdin, 0);
    ::close(savedStdin);
    QVERIFY(connected);
    QVERIFY(zeroFree);
    LoadRead(m.MB, 1);
    m.MB.Query();
    // The request reaching the peer shows that the descriptor the master kept works.
    QCOMPARE(pty.ReadPeer(8), ReadRequest1);
}

// A Qt core application without GUI runs the event loop that the notifiers, timers and QTRY waits
// rely on.
QTEST_GUILESS_MAIN(TstPtyLink)
#include "tst_ptylink.moc"
