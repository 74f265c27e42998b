/*
 * Drives the Modbus master's serial side against a fake port from the fixture. It covers opening
 * ports and mapping port numbers, applying line settings and purges, the write loop's stall limit,
 * the read poll and notifier, and handing over a raw handle. Each test builds a TMasterFixture,
 * which is connected unless false is passed. The test then steers the fake's fields, such as
 * OpenFails, OutQueued, WriteBudget and Incoming, and checks what the fake recorded (OpenedPaths,
 * Applied, Purges, Written, Closes, Abandons) along with the outcomes the fixture collects in
 * Events. Waits here run in real time through QTRY and qWait, so several timing checks carry slack
 * for a slow machine.
 */
#include "MasterFixture.h"

#include "PortInfo.h"

#include <QSocketNotifier>
#include <QtTest>

#include <unistd.h>

// Each private slot is one QtTest case, and each _data slot feeds rows to the case of the same
// name.
class TstSerialLink : public QObject {
    Q_OBJECT
private slots:
    void connectOpensMappedPort_data();
    void connectOpensMappedPort();
    void connectWhenOpenChangesNothing();
    void failedOpenLeavesInvalidHandle();
    void portsListedOnlyWhenNeeded();
    void settingsReachThePort();
    void settersOnOpenPortApplyAndPurge();
    void comPortIgnoredWhileOpen();
    void flushWithoutDirectionsStillPurges();
    void outFreeSpace();
    void sendDataGivesUp_data();
    void sendDataGivesUp();
    void stalledSendFailsTheQuery();
    void stallLimitCountsFromTheLastProgress();
    void pollHandsChunksToResponse();
    void notifierReadsAtOnceAndNeverSpins();
    void failedReadWaitsForTimeout();
    void disconnectDuringTransactionTimesOut();
    void unansweredExchangeAbandonsThePort_data();
    void unansweredExchangeAbandonsThePort();
    void setComHandle();
};

// The two rows pin the zero-based numbering: ordinal 0 opens the path mapped to 1, and ordinal 9
// opens the path mapped to 10.
void TstSerialLink::connectOpensMappedPort_data() {
    QTest::addColumn<int>("ordinal");
    QTest::addColumn<QString>("path");
    QTest::newRow("COM1") << 0 << QStringLiteral("/fake/com1");
    QTest::newRow("COM10") << 9 << QStringLiteral("/fake/com10");
}

void TstSerialLink::connectOpensMappedPort() {
    QFETCH(int, ordinal);
    QFETCH(QString, path);
    // Passing false leaves the fixture unconnected, so the port number can still be set before
    // Connect.
    TMasterFixture f(false);
    SetPortPath(1, QStringLiteral("/fake/com1"));
    SetPortPath(10, QStringLiteral("/fake/com10"));
    f.MB.SetComPort(TComPortNumber(ordinal));
    QVERIFY(f.MB.Connect());
    QCOMPARE(f.Port->OpenedPaths, QStringList{path});
    QVERIFY(f.MB.Connected());
}

void TstSerialLink::connectWhenOpenChangesNothing() {
    TMasterFixture f;
    // The fixture already opened the port once, so a second Connect must not reopen it, reapply
    // settings or purge again; each record stays at one.
    QVERIFY(f.MB.Connect());
    QCOMPARE(f.Port->OpenedPaths.size(), 1);
    QCOMPARE(f.Port->Applied.size(), std::size_t(1));
    QCOMPARE(f.Port->Purges.size(), std::size_t(1));
}

void TstSerialLink::failedOpenLeavesInvalidHandle() {
    TMasterFixture f(false);
    // With the open refused, Connect returns false and the error text names both the path it tried
    // and the fake's reason.
    f.Port->OpenFails = true;
    QVERIFY(!f.MB.Connect());
    QVERIFY(!f.MB.Connected());
    QVERIFY(f.MB.LastConnectError().contains(QStringLiteral("/fake/com2")));
    QVERIFY(f.MB.LastConnectError().contains(QStringLiteral("refused by the fake")));
    // No settings reach a port that never opened.
    QVERIFY(f.Port->Applied.empty());
    // A query on the unopened port ends with code 11 instead of writing anything.
    f.MB.Query();
    QCOMPARE(f.MB.FLastError, quint8(11));

    // A successful open after a failed one clears the previous error text.
    f.Port->OpenFails = false;
    QVERIFY(f.MB.Connect());
    QCOMPARE(f.Port->OpenedPaths.size(), 2);
    QVERIFY(f.MB.LastConnectError().isEmpty());
}

// A port not mapped opens where the ports listed say: listed when first needed, kept for the
// opens after, and listed anew when an open fails, as an adapter may have come or gone.
void TstSerialLink::portsListedOnlyWhenNeeded() {
    // Builds a port entry that carries only a path.
    const auto port = [](const char* path) {
        TPortInfo info;
        info.Path = QLatin1String(path);
        return info;
    };
    // Drops every mapping so that the lister alone decides where COM1 opens.
    ClearPortPaths();
    int listings = 0;
    std::vector<TPortInfo> present{port("/fake/usb0")};
    // The lambda counts each listing and captures present by reference, so changing present below
    // changes what the next listing returns.
    SetPortLister([&] {
        ++listings;
        return present;
    });
    TMasterFixture f(false);
    f.MB.SetComPort(pnCOM1);
    for (int open = 0; open < 3; ++open) {
        QVERIFY(f.MB.Connect());
        f.MB.Disconnect();
    }
    // Three opens cost one listing, because the list is kept between opens.
    QCOMPARE(listings, 1);
    QCOMPARE(f.Port->OpenedPaths, QStringList(3, QStringLiteral("/fake/usb0")));

    // Unplugged and plugged in again under another name.
    f.Port->Missing << QStringLiteral("/fake/usb0");
    // The stale path fails to open, which triggers a new listing that finds the new adapter;
    // OpenedPaths records the failed try first.
    present = {port("/fake/usb1")};
    QVERIFY(f.MB.Connect());
    QCOMPARE(listings, 2);
    QCOMPARE(f.Port->OpenedPaths.mid(3), (QStringList{"/fake/usb0", "/fake/usb1"}));
    f.MB.Disconnect();

    // Gone: each open that fails looks again.
    present.clear();
    // With nothing present, each failed Connect lists again: two more listings, four in all.
    f.Port->Missing << QStringLiteral("/fake/usb1");
    QVERIFY(!f.MB.Connect());
    QVERIFY(!f.MB.Connect());
    QCOMPARE(listings, 4);
    QVERIFY(f.MB.LastConnectError().contains(
        QStringLiteral("последовательного порта с таким номером нет")));
    // Resets the lister so that later tests never call this lambda, which holds references to this
    // function's locals.
    SetPortLister({});
}

void TstSerialLink::settingsReachThePort() {
    // Setters on a closed port only store their values, so Applied stays empty until Connect
    // applies them all at once.
    TMasterFixture f(false);
    f.MB.SetComPortBaudRate(br115200);
    f.MB.SetComPortDataBits(db7BITS);
    f.MB.SetComPortStopBits(sb2BITS);
    f.MB.SetComPortParity(ptEVEN);
    f.MB.SetComPortHwHandshaking(hhRTSCTS);
    QVERIFY(f.Port->Applied.empty());
    QVERIFY(f.MB.Connect());
    QCOMPARE(f.Port->Applied.size(), std::size_t(1));
    // The single applied record carries each chosen value, while the software handshake and DTR
    // stay off.
    const TLineSettings& s = f.Port->Applied[0];
    QCOMPARE(s.BaudRate, 115200u);
    QCOMPARE(s.DataBits, db7BITS);
    QCOMPARE(s.StopBits, sb2BITS);
    QCOMPARE(s.Parity, ptEVEN);
    QCOMPARE(s.HwHandshaking, hhRTSCTS);
    QCOMPARE(s.SwHandshaking, shNONE);
    QCOMPARE(s.DtrEnable, false);
    // Opening purges both directions exactly once.
    QCOMPARE(f.Port->Purges, (std::vector<std::pair<bool, bool>>{{true, true}}));
}

void TstSerialLink::settersOnOpenPortApplyAndPurge() {
    // On an open port each setter applies the settings and purges at once: the open's one record
    // plus five setters gives six of each.
    TMasterFixture f;
    f.MB.SetComPortBaudRate(br2400);
    f.MB.SetComPortDataBits(db8BITS);
    f.MB.SetComPortStopBits(sb1BITS);
    f.MB.SetComPortParity(ptODD);
    f.MB.SetComPortHwHandshaking(hhNONE);
    QCOMPARE(f.Port->Applied.size(), std::size_t(6));
    QCOMPARE(f.Port->Purges.size(), std::size_t(6));
    QCOMPARE(f.Port->Purges.back(), std::make_pair(true, true));
    QCOMPARE(f.Port->Applied.back().BaudRate, 2400u);
    QCOMPARE(f.Port->Applied.back().Parity, ptODD);
}

void TstSerialLink::comPortIgnoredWhileOpen() {
    TMasterFixture f;
    // The port number cannot change while the port is open. The ignored value is not kept for
    // later either, so the next Connect reopens the fixture's port 2.
    f.MB.SetComPort(pnCOM5);
    QCOMPARE(f.MB.ComPort(), pnCOM2);
    f.MB.Disconnect();
    QCOMPARE(f.MB.ComPort(), pnCOM2);
    QVERIFY(f.MB.Connect());
    QCOMPARE(f.Port->OpenedPaths.last(), QStringLiteral("/fake/com2"));
}

void TstSerialLink::flushWithoutDirectionsStillPurges() {
    TMasterFixture f;
    // A flush with neither direction still reaches the port, as a purge of (false, false).
    f.MB.FlushBuffers(false, false);
    QCOMPARE(f.Port->Purges.back(), std::make_pair(false, false));
    // Once the port is closed, FlushBuffers purges nothing, so the count stays the same.
    f.MB.Disconnect();
    const std::size_t purges = f.Port->Purges.size();
    f.MB.FlushBuffers(true, true);
    QCOMPARE(f.Port->Purges.size(), purges);
}

void TstSerialLink::outFreeSpace() {
    TMasterFixture f(false);
    // With the port closed, OutFreeSpace reports the full 0xFFFF and SendData accepts nothing.
    QCOMPARE(f.MB.OutFreeSpace(), quint16(0xFFFF));
    const quint8 byte = 1;
    QCOMPARE(f.MB.SendData(&byte, 1), 0);
    QVERIFY(f.MB.Connect());
    // The budget is 1028 bytes, so 28 queued bytes leave 1000 free.
    f.Port->OutQueued = 28;
    QCOMPARE(f.MB.OutFreeSpace(), quint16(1000));
    // A kernel queue longer than the budget means no room, not 64 KB of it.
    f.Port->OutQueued = 4096;
    QCOMPARE(f.MB.OutFreeSpace(), quint16(0));
}

void TstSerialLink::sendDataGivesUp_data() {
    QTest::addColumn<quint32>("startTick");
    QTest::addColumn<quint32>("queued");
    QTest::addColumn<qint64>("budget");
    QTest::addColumn<bool>("writeFails");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("waits");
    // waits counts the fake's waits: 5001 in each stall row, and none when a write fails or
    // progress keeps coming. budget caps what the fake's writes take.
    QTest::newRow("queue full") << 0u << 1028u << qint64(-1) << false << 0 << 5001;
    // Starting 0x1000 ticks before the 32-bit tick counter wraps means the 5000-tick stall spans
    // the wrap, so elapsed time must be measured across it.
    QTest::newRow("queue full across tick wrap")
        << 0xFFFFF000u << 1028u << qint64(-1) << false << 0 << 5001;
    QTest::newRow("write takes nothing") << 0u << 0u << qint64(0) << false << 0 << 5001;
    // A stall after partial progress returns the count of bytes written, negated: 40 bytes taken
    // gives -40.
    QTest::newRow("stall after 40 bytes") << 0u << 0u << qint64(40) << false << -40 << 5001;
    QTest::newRow("write fails") << 0u << 0u << qint64(-1) << true << 0 << 0;
    // With 1020 queued, only 8 bytes fit at first, yet the block completes without a single wait.
    QTest::newRow("slow progress completes") << 0u << 1020u << qint64(-1) << false << 100 << 0;
}

// Gives up after the stall limit of simulated time, or at once on a failed
// write; never spins for ever.
void TstSerialLink::sendDataGivesUp() {
    QFETCH(quint32, startTick);
    QFETCH(quint32, queued);
    QFETCH(qint64, budget);
    QFETCH(bool, writeFails);
    QFETCH(int, result);
    QFETCH(int, waits);
    TMasterFixture f;
    f.Port->Tick = startTick;
    f.Port->OutQueued = queued;
    f.Port->WriteBudget = budget;
    f.Port->WriteFails = writeFails;
    // Written must equal the first |result| bytes of this 100-byte block, so a negative result
    // still counts real bytes sent.
    const TDataByte block(100, 0x5A);
    QCOMPARE(f.MB.SendData(block.data(), 100), result);
    QCOMPARE(f.Port->Waits, waits);
    QCOMPARE(f.Port->Written, TDataByte(block.begin(), block.begin() + qAbs(result)));
}

void TstSerialLink::stalledSendFailsTheQuery() {
    TMasterFixture f;
    f.Port->WriteBudget = 5;
    // A budget of 5 stalls the 8-byte request, so the query ends with one code-9 event and the
    // master is idle again.
    f.LoadRead(1);
    f.MB.Query();
    QCOMPARE(f.Events.size(), std::size_t(1));
    QCOMPARE(f.Events[0].Code, 9);
    QVERIFY(!f.MB.FBusy);
}

// A line with a descriptor takes the request bit by bit: the stall limit runs from the start of
// a wait and again from each piece the line took, never from the request's start alone.
void TstSerialLink::stallLimitCountsFromTheLastProgress() {
    constexpr int kLimitMs = 5000; // the master's stall limit
    int fds[2];
    QCOMPARE(::pipe(fds), 0);
    // The pipe's read end serves as the port descriptor, and its write end is used only to close
    // it.
    TMasterFixture f(false);
    f.Port->ReadableFd = fds[0]; // never writable: a stall ends only by the limit
    QVERIFY(f.MB.Connect());
    QElapsedTimer clock;
    qint64 failedAt = -1;
    // Wraps the fixture's error handler so the failure is timestamped and the event is still
    // recorded.
    const TModbusM::TOnErrorEvent record = f.MB.OnError;
    f.MB.OnError = [&](QObject* sender, const QString& message) {
        failedAt = clock.elapsed();
        record(sender, message);
    };
    // 0xFFFF queued bytes exceed the budget, so nothing fits and the send starts waiting.
    f.Port->OutQueued = 0xFFFF; // no room for a while
    f.LoadRead(1);
    clock.start();
    f.MB.Query();
    // After a quarter of the limit, 1250 ms, room opens for 3 bytes only, and then the line stalls
    // again.
    QTest::qWait(kLimitMs / 4);
    const qint64 roomAt = clock.elapsed();
    // If the event loop was already starved past the limit, the timing proves nothing.
    if (!f.Events.empty() || roomAt >= kLimitMs)
        QSKIP("the machine stalled longer than the limit: nothing to judge");
    f.Port->OutQueued = 0;
    f.Port->WriteBudget = 3;
    QTRY_COMPARE_WITH_TIMEOUT(f.Events.size(), std::size_t(1), 2 * kLimitMs);
    QCOMPARE(f.Events[0].Code, 9);
    QCOMPARE(f.Port->Written.size(), std::size_t(3));
    // Failure must come a full limit after the room appeared, not after the query. With room at
    // 1250 ms, it must come no earlier than 6240 ms; the 10 ms slack covers timer rounding.
    QVERIFY2(failedAt - roomAt >= kLimitMs - 10, qPrintable(QString::number(failedAt - roomAt)));
    QVERIFY(!f.MB.FBusy);
    f.MB.Disconnect();
    ::close(fds[0]);
    ::close(fds[1]);
}

void TstSerialLink::pollHandsChunksToResponse() {
    TMasterFixture f;
    f.LoadRead(13);
    f.MB.Query();
    const TDataByte reply = ReadReply(13);
    // The poll reads the first 10 of 31 bytes but raises nothing, since the reply is still
    // incomplete.
    f.Port->Incoming.push_back(TDataByte(reply.begin(), reply.begin() + 10));
    QTRY_VERIFY_WITH_TIMEOUT(f.Port->Incoming.empty(), 1000);
    QVERIFY(f.Events.empty());
    // The remaining 21 bytes complete the frame and give one successful outcome.
    f.Port->Incoming.push_back(TDataByte(reply.begin() + 10, reply.end()));
    QTRY_COMPARE_WITH_TIMEOUT(f.Events.size(), std::size_t(1), 1000);
    QVERIFY(!f.Events[0].Error);
    QCOMPARE(f.MB.FLastError, quint8(0));
    QCOMPARE(f.MB.FReadData, ReplyData(reply));
}

void TstSerialLink::failedReadWaitsForTimeout() {
    TMasterFixture f;
    f.MB.SetFTimeout(300);
    // While reads fail, the queued reply is never taken, so the 300 ms time-out ends the query
    // with code 7.
    f.Port->ReadFails = true;
    f.Port->Incoming.push_back(ReadReply(1));
    f.LoadRead(1);
    f.MB.Query();
    QTRY_COMPARE_WITH_TIMEOUT(f.Events.size(), std::size_t(1), 2000);
    QCOMPARE(f.Events[0].Code, 7);
}

void TstSerialLink::disconnectDuringTransactionTimesOut() {
    TMasterFixture f;
    f.MB.SetFTimeout(150);
    f.LoadRead(1);
    f.MB.Query();
    // Disconnect closes the port but leaves the transaction busy, and its time-out keeps running.
    f.MB.Disconnect();
    QCOMPARE(f.Port->Closes, 1);
    QVERIFY(f.MB.FBusy);
    f.Port->Incoming.push_back(ReadReply(1));
    QTRY_COMPARE_WITH_TIMEOUT(f.Events.size(), std::size_t(1), 1000);
    QCOMPARE(f.Events[0].Code, 7);
    // The reply pushed after the close stays unread.
    QCOMPARE(f.Port->Incoming.size(), std::size_t(1));
}

void TstSerialLink::unansweredExchangeAbandonsThePort_data() {
    QTest::addColumn<TDataByte>("reply"); // empty: none comes
    QTest::addColumn<bool>("abandoned");
    QTest::newRow("answered") << ReadReply(1) << false;
    QTest::newRow("exception") << ExceptionReply(0x83, 2) << false;
    QTest::newRow("timed out") << TDataByte{} << true;
    TDataByte Garbled = ReadReply(1);
    // Flipping the last byte breaks the CRC.
    Garbled.back() ^= 0xFF;
    QTest::newRow("garbled") << Garbled << true;
}

// A connection on which an exchange went unanswered, or whose reply was garbled, is not kept for
// the next one.
void TstSerialLink::unansweredExchangeAbandonsThePort() {
    QFETCH(TDataByte, reply);
    QFETCH(bool, abandoned);
    TMasterFixture f;
    f.MB.SetFTimeout(50);
    f.LoadRead(1);
    f.MB.Query();
    // With an empty reply nothing is delivered, and the 50 ms time-out ends the exchange.
    if (!reply.empty())
        f.Deliver(reply);
    QTRY_COMPARE_WITH_TIMEOUT(f.Events.size(), std::size_t(1), 1000);
    f.MB.Disconnect();
    // Disconnect closes a port whose last exchange was answered. After a time-out or a garbled
    // reply, it abandons the port instead of closing it.
    QCOMPARE(f.Port->Abandons, abandoned ? 1 : 0);
    QCOMPARE(f.Port->Closes, abandoned ? 0 : 1);
}

void TstSerialLink::setComHandle() {
    TMasterFixture f;
    // Detaching stops the poll and forgets the handle without closing it.
    f.MB.SetComHandle(ComHandleInvalid);
    QVERIFY(!f.MB.Connected());
    QCOMPARE(f.Port->Closes, 0);
    f.Port->Incoming.push_back({0x00});
    // The byte pushed into the fake stays unread for 250 ms, which shows that no poll runs.
    QTest::qWait(250);
    QCOMPARE(f.Port->Incoming.size(), std::size_t(1));

    // Attaching runs the poll, with no settings applied.
    const std::size_t applied = f.Port->Applied.size();
    f.MB.SetComHandle(TFakeSerialPort::Handle);
    QVERIFY(f.MB.Connected());
    // The attached handle is polled at once, and the stray 0x00 byte read while idle yields code
    // 9.
    QTRY_COMPARE_WITH_TIMEOUT(f.Events.size(), std::size_t(1), 1000);
    QCOMPARE(f.Events[0].Code, 9);
    QCOMPARE(f.Port->Applied.size(), applied);

    // The same handle again changes nothing; another one closes the first, not to be kept after
    // the noise.
    f.MB.SetComHandle(TFakeSerialPort::Handle);
    QCOMPARE(f.Port->Closes + f.Port->Abandons, 0);
    // ComHandleNone detaches the master and abandons the previous handle rather than closing it.
    f.MB.SetComHandle(ComHandleNone);
    QCOMPARE(f.Port->Abandons, 1);
    QVERIFY(!f.MB.Connected());
}

// A readable descriptor gets the reply read in its notifier's activation. A descriptor that
// stays readable with nothing to read (a hung-up line) turns the notifier off until the next
// poll, so the master never spins on it.
void TstSerialLink::notifierReadsAtOnceAndNeverSpins() {
    int fds[2];
    QCOMPARE(::pipe(fds), 0);
    TMasterFixture f(false);
    // The pipe's read end becomes the descriptor that the master's notifier watches.
    f.Port->ReadableFd = fds[0];
    QVERIFY(f.MB.Connect());
    // ReadNotifier fetches the master's read notifier. The slot connected after it records how
    // many events existed at each activation.
    QSocketNotifier* notifier = ReadNotifier(f.MB);
    QVERIFY(notifier);
    std::vector<std::size_t> eventsAtActivation;
    connect(notifier, &QSocketNotifier::activated, this,
            [&] { eventsAtActivation.push_back(f.Events.size()); });
    f.LoadRead(2);
    f.MB.Query();
    f.Port->Incoming.push_back(ReadReply(2));
    // The byte written to the pipe only makes it readable; the reply itself comes from Incoming.
    QCOMPARE(::write(fds[1], "x", 1), ssize_t(1));
    QTRY_COMPARE_WITH_TIMEOUT(f.Events.size(), std::size_t(1), 1000);
    // The first activation already sees the outcome, so the reply was read inside the notifier's
    // own activation.
    QCOMPARE(eventsAtActivation.front(), std::size_t(1));
    // The pipe stays readable: at most one activation a poll after the reply's, however long
    // the wait really took.
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(350);
    // The bound allows the reply's activation, one more, and one for each 100 ms that elapsed.
    QVERIFY2(eventsAtActivation.size() <= std::size_t(2 + clock.elapsed() / 100),
             qPrintable(QString::number(eventsAtActivation.size())));
    f.MB.Disconnect();
    ::close(fds[0]);
    ::close(fds[1]);
}

// Runs the cases without a GUI; the moc include supplies the slots' meta-object.
QTEST_GUILESS_MAIN(TstSerialLink)
#include "tst_seriallink.moc"
