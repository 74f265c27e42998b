/*
 * Tests how the master decides which received bytes are the reply to its outstanding request,
 * using TMasterFixture and its port. The fixture loads a request, Query writes it into the port's
 * Written buffer, and Deliver or DeliverInPieces hand bytes to the master as if read from the
 * line. Each test then checks the recorded events, the master's busy flag, last error and read
 * data, and where needed the FrameReceived and EchoDetected signals. Frames for other slaves or
 * functions, echoes of the request, and stray bytes must be dropped or reported apart without
 * ending or changing the exchange they arrive in.
 */
#include "MasterFixture.h"

#include <QSignalSpy>
#include <QtTest>

// Lets TDataByte be used in QTest data columns.
Q_DECLARE_METATYPE(TDataByte)

namespace {

// Takes the first frame by value and appends the second, so the caller's bytes stay unchanged.
TDataByte Join(TDataByte a, const TDataByte& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Appends the CRC over the given bytes, so the frame passes the CRC check and is judged on its
// content.
TDataByte WithCRC(TDataByte frame) {
    AppendFrameCRC(frame);
    return frame;
}

} // namespace

// A received frame is the reply only when it answers the request outstanding.
class TstReplyMatching : public QObject {
    Q_OBJECT
private slots:
    void foreignFrameDroppedWhileWaiting_data();
    void foreignFrameDroppedWhileWaiting();
    void foreignFrameLeavesTheTimeoutRunning();
    void replyAfterAcknowledgeAccepted();
    void strayByteAfterReplyJudgedApart();
    void queryFromIdleHandlerKeepsItsTransaction();
    void idleBatchesJudgedOnce();
    void declaredEchoDropped_data();
    void declaredEchoDropped();
    void echoFoundByARead();
    void lineWithoutEchoNeverMarked();
    void refusedLineSettingsFailTheOpen();
};

void TstReplyMatching::foreignFrameDroppedWhileWaiting_data() {
    QTest::addColumn<TDataByte>("foreign");
    QTest::addColumn<int>("pieceSize");
    // A piece size of 64 hands each whole frame over in one delivery; 1 feeds every byte on its
    // own.
    QTest::newRow("other slave") << WithCRC({7, 3, 4, 0x12, 0x34, 0x56, 0x78}) << 64;
    QTest::newRow("write reply to a read") << WithCRC({1, 6, 0, 1, 0x12, 0x34}) << 64;
    // Right slave and function, but a byte count of 2, short of the 4 that two registers take.
    QTest::newRow("byte count of one register") << WithCRC({1, 3, 2, 0x12, 0x34}) << 64;
    QTest::newRow("exception of another function") << WithCRC({1, 0x86, 2}) << 64;
    QTest::newRow("other slave, byte by byte") << WithCRC({7, 3, 4, 0x12, 0x34, 0x56, 0x78}) << 1;
}

void TstReplyMatching::foreignFrameDroppedWhileWaiting() {
    QFETCH(TDataByte, foreign);
    QFETCH(int, pieceSize);
    TMasterFixture f;
    QSignalSpy received(&f.MB, &TModbusM::FrameReceived);
    // 0xEE marks stale data: the foreign frame must not overwrite it, and only the real reply
    // replaces it.
    f.MB.FReadData = {0xEE};
    f.LoadRead(2);
    f.MB.Query();
    QVERIFY(f.DeliverInPieces(Join(foreign, ReadReply(2)), std::size_t(pieceSize)));
    QCOMPARE(f.Events.size(), std::size_t(1));
    QVERIFY(!f.Events[0].Error);
    QCOMPARE(f.MB.FLastError, quint8(0));
    QCOMPARE(f.MB.FReadData, ReplyData(ReadReply(2)));
    // FrameReceived fires for both frames; its second argument is false for the foreign one and
    // true for the reply.
    QCOMPARE(received.size(), 2);
    QCOMPARE(received[0][1].toBool(), false);
    QCOMPARE(received[1][1].toBool(), true);
}

void TstReplyMatching::foreignFrameLeavesTheTimeoutRunning() {
    TMasterFixture f;
    f.MB.SetFTimeout(60);
    f.LoadRead(2);
    f.MB.Query();
    // A complete frame for slave 2 with a valid CRC: the master stays busy, and the 60 ms time-out
    // still ends the exchange with code 7.
    f.Deliver(WithCRC({2, 3, 4, 1, 2, 3, 4}));
    QVERIFY(f.MB.FBusy);
    QTRY_COMPARE_WITH_TIMEOUT(f.Events.size(), std::size_t(1), 1000);
    QCOMPARE(f.Events[0].Code, 7);
    QVERIFY(!f.MB.FBusy);
}

// The acknowledge counts as an event of its own; the final reply is judged on its own.
void TstReplyMatching::replyAfterAcknowledgeAccepted() {
    TMasterFixture f;
    f.LoadRead(2);
    f.MB.Query();
    // Recorded as code 5, yet the exchange stays busy for the reply that follows.
    f.Deliver(ExceptionReply(0x83, 5));
    QVERIFY(f.MB.FBusy);
    f.Deliver(ReadReply(2));
    QCOMPARE(f.Events.size(), std::size_t(2));
    QCOMPARE(f.Events[0].Code, 5);
    QVERIFY(!f.Events[1].Error);
    QCOMPARE(f.MB.FReadData, ReplyData(ReadReply(2)));
    QVERIFY(!f.MB.FBusy);

    // Also when both come in one read.
    f.MB.Query();
    // Events 2 and 3 belong to this second exchange.
    f.Deliver(Join(ExceptionReply(0x83, 5), ReadReply(2)));
    QCOMPARE(f.Events.size(), std::size_t(4));
    QCOMPARE(f.Events[2].Code, 5);
    QVERIFY(!f.Events[3].Error);
}

void TstReplyMatching::strayByteAfterReplyJudgedApart() {
    TMasterFixture f;
    f.LoadRead(2);
    f.MB.Query();
    f.Deliver(Join(ReadReply(2), {0x00}));
    QCOMPARE(f.Events.size(), std::size_t(2));
    QVERIFY(!f.Events[0].Error);
    QCOMPARE(f.Events[1].Code, 9);
    // The error for the trailing byte comes after the exchange has ended, so the master is not
    // busy in that handler.
    QVERIFY(!f.Events[1].BusyInHandler);
    QCOMPARE(f.MB.FReadData, ReplyData(ReadReply(2)));

    // A handler that closes the port, as the window's do, drops the rest with it.
    f.MB.OnResponseReady = [&](QObject*) { f.MB.Disconnect(); };
    f.MB.Connect();
    f.MB.Query();
    f.Deliver(Join(ReadReply(2), {0x00}));
    QCOMPARE(f.Events.size(), std::size_t(2));
}

void TstReplyMatching::queryFromIdleHandlerKeepsItsTransaction() {
    TMasterFixture f;
    f.MB.SetFTimeout(50);
    f.LoadRead(2);
    bool queried = false;
    // Replaces the fixture's recorder, so it pushes the event itself; only on the first error does
    // it start a query from inside the handler.
    f.MB.OnError = [&](QObject*, const QString&) {
        f.Events.push_back({true, f.MB.FLastError, QString(), f.MB.FBusy, true});
        if (!queried) {
            queried = true;
            f.MB.Query();
        }
    };
    // A lone byte while idle raises the error whose handler starts the query.
    f.Deliver({0x00});
    QVERIFY(f.MB.FBusy);
    // A second Query while busy is refused with code 10 and leaves the first exchange running.
    f.MB.Query();
    QCOMPARE(f.Events.size(), std::size_t(2));
    QCOMPARE(f.Events[1].Code, 10);
    QVERIFY(f.MB.FBusy);
    QTRY_COMPARE_WITH_TIMEOUT(f.Events.size(), std::size_t(3), 1000);
    QCOMPARE(f.Events[2].Code, 7);
    QVERIFY(!f.MB.FBusy);
    // Only one 8-byte request went out, so the refused Query wrote nothing.
    QCOMPARE(f.Port->Written.size(), std::size_t(8));
}

// Idle bytes are judged once and dropped: noise is reported once a batch and never kept, so a
// reply after it is judged on its own.
void TstReplyMatching::idleBatchesJudgedOnce() {
    TMasterFixture f;
    f.LoadRead(2);
    const TDataByte noise(300, 0x00);
    for (int batch = 0; batch < 3; ++batch)
        f.Deliver(noise);
    QCOMPARE(f.Events.size(), std::size_t(3));
    f.MB.Query();
    // Judged as a clean reply, so none of the 900 noise bytes was kept ahead of it.
    f.Deliver(ReadReply(2));
    QCOMPARE(f.Events.size(), std::size_t(4));
    QVERIFY(!f.Events[3].Error);
    QVERIFY(!f.MB.FBusy);
}

void TstReplyMatching::declaredEchoDropped_data() {
    QTest::addColumn<bool>("write");
    QTest::addColumn<int>("pieceSize");
    QTest::newRow("read") << false << 64;
    QTest::newRow("read, byte by byte") << false << 1;
    QTest::newRow("write") << true << 64;
    QTest::newRow("write, byte by byte") << true << 1;
}

void TstReplyMatching::declaredEchoDropped() {
    QFETCH(bool, write);
    QFETCH(int, pieceSize);
    TMasterFixture f;
    // Declares the echo for COM2, the fixture's port, before any exchange.
    f.MB.SetLocalEcho(pnCOM2, true);
    QVERIFY(f.MB.LocalEcho());
    if (write)
        LoadWrite(f.MB);
    else
        f.LoadRead(2);
    f.MB.Query();
    const TDataByte reply = write ? WriteReply() : ReadReply(2);
    // The master's own request bytes, as the line would echo them, come first, then the reply.
    QVERIFY(f.DeliverInPieces(Join(f.Port->Written, reply), std::size_t(pieceSize)));
    QCOMPARE(f.Events.size(), std::size_t(1));
    QVERIFY(!f.Events[0].Error);
    QCOMPARE(f.MB.FReadData, (write ? TDataByte{0x12, 0x34} : ReplyData(reply)));
}

void TstReplyMatching::echoFoundByARead() {
    TMasterFixture f;
    // Spied to check that EchoDetected fires once, when an undeclared echo is first found.
    QSignalSpy found(&f.MB, &TModbusM::EchoDetected);
    f.LoadRead(2);
    f.MB.Query();
    // No echo was declared, yet the request copy ahead of the reply is recognised and the reply
    // still succeeds.
    f.Deliver(Join(f.Port->Written, ReadReply(2)));
    QCOMPARE(f.Events.size(), std::size_t(1));
    QVERIFY(!f.Events[0].Error);
    QCOMPARE(found.size(), 1);
    QVERIFY(f.MB.LocalEcho());

    // From then on writes lose their first copy too.
    f.Port->Written.clear();
    LoadWrite(f.MB);
    f.MB.Query();
    f.Deliver(Join(f.Port->Written, WriteReply()));
    QCOMPARE(f.Events.size(), std::size_t(2));
    QVERIFY(!f.Events[1].Error);
    // Still one signal: the echo is already known, so finding it again raises nothing.
    QCOMPARE(found.size(), 1);
}

void TstReplyMatching::lineWithoutEchoNeverMarked() {
    TMasterFixture f;
    QSignalSpy found(&f.MB, &TModbusM::EchoDetected);
    // A write's reply waits a gap for a second frame, as the echo would.
    LoadWrite(f.MB);
    f.MB.Query();
    // QTRY is needed because the event comes only after that gap.
    f.Deliver(WriteReply());
    QTRY_COMPARE_WITH_TIMEOUT(f.Events.size(), std::size_t(1), 1000);
    f.LoadRead(2);
    f.MB.Query();
    // A reply begins like its request, up to its byte count.
    const TDataByte reply = ReadReply(2);
    // These first two bytes match the request's slave and function bytes, the part an echo would
    // share, and must not be taken as an echo.
    f.Deliver({reply.begin(), reply.begin() + 2});
    f.Deliver({reply.begin() + 2, reply.end()});
    QCOMPARE(f.Events.size(), std::size_t(2));
    QVERIFY(!f.Events[1].Error);
    QCOMPARE(found.size(), 0);
    QVERIFY(!f.MB.LocalEcho());
}

void TstReplyMatching::refusedLineSettingsFailTheOpen() {
    TMasterFixture f(false);
    // With ApplyFails set, Connect must fail, close the port exactly once, and give an error
    // naming both the cause and the path.
    f.Port->ApplyFails = true;
    QVERIFY(!f.MB.Connect());
    QVERIFY(!f.MB.Connected());
    QCOMPARE(f.Port->Closes, 1);
    QVERIFY(f.MB.LastConnectError().contains(QStringLiteral("settings refused by the fake")));
    QVERIFY(f.MB.LastConnectError().contains(QStringLiteral("/fake/com2")));

    // Refused on an open port, it closes, so that the next open names the cause.
    f.Port->ApplyFails = false;
    QVERIFY(f.MB.Connect());
    // Set after a successful Connect, it makes the next setter's re-apply fail, which must leave
    // the master disconnected.
    f.Port->ApplyFails = true;
    f.MB.SetComPortBaudRate(br115200);
    QVERIFY(!f.MB.Connected());
}

// Runs as a core application, so the fixture's time-outs and QTRY waits have an event loop.
QTEST_GUILESS_MAIN(TstReplyMatching)
#include "tst_replymatching.moc"
