/*
 * Checks the Modbus master's transaction rules without letting real time pass. It covers the
 * request frame, refusals before sending, the busy flag, assembling split replies, time-outs,
 * exception replies, queries made from inside handlers, the Idle signal and the trace log.
 * TManualTimers replaces the timers, so a time-out happens only when a test calls Fire on the
 * fixture's timeout timer, and replies mostly arrive through Deliver rather than the poll. Events
 * collects each outcome the master raises, with its code, its text and whether the master was
 * still busy in the handler.
 */
#include "ManualTimers.h"
#include "MasterFixture.h"

#include <QtTest>

// Lets TDataByte values travel as QTest data columns.
Q_DECLARE_METATYPE(TDataByte)

namespace {

// No timer fires by itself here: each test lets the time pass that it means.
TManualTimers* Timers = nullptr;

// Holds the messages captured by CaptureTrace while it is installed.
QStringList TraceLines;

// Keeps only the messages of the master's logging category, whatever their level.
void CaptureTrace(QtMsgType, const QMessageLogContext& context, const QString& message) {
    if (QLatin1String(context.category) == QLatin1String("orvik.modbus"))
        TraceLines << message;
}

// Copies the bytes from index from up to, but not including, index to, with to clamped to the
// size; from must not exceed the size.
TDataByte Slice(const TDataByte& bytes, std::size_t from, std::size_t to) {
    return TDataByte(bytes.begin() + from, bytes.begin() + std::min(to, bytes.size()));
}

} // namespace

class TstTransaction : public QObject {
    Q_OBJECT
private slots:
    void sendsTheRequestFrame();
    void refusals_data();
    void refusals();
    void portClosedLeavesBusyAlone();
    void busyKeepsTheOutstandingTransaction();
    void splitReplyAcceptedOnce_data();
    void splitReplyAcceptedOnce();
    void prefixThatNeverCompletesTimesOut();
    void lateReplyAfterTimeout();
    void exceptionEndsTransaction();
    void exceptionFiveKeepsTransactionOpen();
    void noTimeoutFollows_data();
    void noTimeoutFollows();
    void unknownFunctionByteJudgedAtOnce();
    void queryFromHandlersRefused();
    void idleTakesTheNextQuery_data();
    void idleTakesTheNextQuery();
    void timeoutSetter();
    void errorTexts();
    void traceLogsFramesWhenEnabled();
};

void TstTransaction::sendsTheRequestFrame() {
    TMasterFixture f;
    f.LoadRead(1);
    f.MB.Query();
    // LoadRead(1) yields this eight-byte frame: address 1, function 3, a start, a count, then the
    // CRC. The master is now busy and has raised nothing yet.
    QCOMPARE(f.Port->Written, (TDataByte{0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A}));
    QVERIFY(f.MB.FBusy);
    QVERIFY(f.Events.empty());
}

void TstTransaction::refusals_data() {
    QTest::addColumn<int>("function");
    QTest::addColumn<TDataByte>("writeData");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    // Function 7 is refused with code 1. A write function with missing or short data is refused
    // with code 3, whose text is two blanks.
    QTest::newRow("function 7") << 7 << TDataByte{} << 1 << QStringLiteral(" 01-Función ilegal");
    QTest::newRow("6 without data") << 6 << TDataByte{} << 3 << QStringLiteral("  ");
    QTest::newRow("16 short data") << 16 << TDataByte{1, 2, 3} << 3 << QStringLiteral("  ");
}

// Refused before sending: nothing written, idle again, and the received
// frame emptied all the same (the next request's reply is judged on its own).
void TstTransaction::refusals() {
    QFETCH(int, function);
    QFETCH(TDataByte, writeData);
    QFETCH(int, code);
    QFETCH(QString, text);
    TMasterFixture f;
    // A stray byte is delivered and its event cleared, so the refusal must also empty the received
    // frame.
    f.Deliver({0x55});
    f.LoadRead(2);
    f.MB.FunctionCode = quint8(function);
    f.MB.FWriteData = writeData;
    f.Events.clear();
    f.MB.Query();
    QVERIFY(f.Port->Written.empty());
    QVERIFY(!f.MB.FBusy);
    QCOMPARE(f.Events.size(), std::size_t(1));
    QCOMPARE(f.Events[0].Code, code);
    QCOMPARE(f.Events[0].Text, text);
    // The handler runs while FBusy is still set, even though the master is idle afterwards.
    QVERIFY(f.Events[0].BusyInHandler);
    QVERIFY(f.Events[0].FromMaster);

    // The next valid request gets its reply accepted, which would fail if the stray byte had
    // stayed in the frame.
    f.MB.FunctionCode = 3;
    f.MB.Query();
    f.Deliver(ReadReply(2));
    QCOMPARE(f.Events.back().Error, false);
    QCOMPARE(f.MB.FReadData, ReplyData(ReadReply(2)));
}

void TstTransaction::portClosedLeavesBusyAlone() {
    TMasterFixture f;
    f.LoadRead(1);
    f.MB.Query();
    f.MB.Disconnect();
    // A query on the closed port fails with code 11 but leaves the outstanding transaction's FBusy
    // set.
    f.MB.Query();
    QCOMPARE(f.MB.FLastError, quint8(11));
    QCOMPARE(f.Events.back().Text, QStringLiteral(" 11-Puerto no iniciado"));
    QVERIFY(f.MB.FBusy);

    // A fixture that never connected fails the same way and stays idle.
    TMasterFixture idle(false);
    idle.MB.Query();
    QCOMPARE(idle.MB.FLastError, quint8(11));
    QVERIFY(!idle.MB.FBusy);
    QVERIFY(idle.Port->Written.empty());
}

void TstTransaction::busyKeepsTheOutstandingTransaction() {
    TMasterFixture f;
    f.LoadRead(2);
    f.MB.Query();
    // A second query while busy is refused with code 10 and writes no second frame, so only the
    // first 8 bytes are written.
    f.MB.Query();
    QCOMPARE(f.Events.size(), std::size_t(1));
    QCOMPARE(f.Events[0].Code, 10);
    QCOMPARE(f.Events[0].Text, QStringLiteral(" 10-Controlador ocupado"));
    QCOMPARE(f.Port->Written.size(), std::size_t(8));
    QVERIFY(f.MB.FBusy);

    f.Deliver(ReadReply(2));
    QCOMPARE(f.Events.size(), std::size_t(2));
    QVERIFY(!f.Events[1].Error);
    QVERIFY(!f.MB.FBusy);
}

void TstTransaction::splitReplyAcceptedOnce_data() {
    QTest::addColumn<int>("pieceSize");
    // 31 bytes is ReadReply(13) whole: address, function, byte count, 26 data bytes and 2 CRC
    // bytes.
    QTest::newRow("whole") << 31;
    QTest::newRow("two pieces") << 16;
    QTest::newRow("byte by byte") << 1;
}

void TstTransaction::splitReplyAcceptedOnce() {
    QFETCH(int, pieceSize);
    TMasterFixture f;
    // Presetting FReadData shows that the accepted reply overwrites it.
    f.MB.FReadData = {0xEE};
    f.LoadRead(13);
    f.MB.Query();
    const TDataByte reply = ReadReply(13);
    // Every way of splitting the reply must give exactly one outcome, after the last piece
    // arrives.
    QVERIFY(f.DeliverInPieces(reply, std::size_t(pieceSize)));
    QCOMPARE(f.Events.size(), std::size_t(1));
    QVERIFY(!f.Events[0].Error);
    QVERIFY(f.Events[0].BusyInHandler);
    QCOMPARE(f.MB.FLastError, quint8(0));
    QCOMPARE(f.MB.FReadData, ReplyData(reply));
    QVERIFY(!f.MB.FBusy);
}

void TstTransaction::prefixThatNeverCompletesTimesOut() {
    TMasterFixture f;
    f.LoadRead(13);
    f.MB.Query();
    // 20 of 31 bytes leave the frame incomplete, so only the time-out can end it.
    f.Deliver(Slice(ReadReply(13), 0, 20));
    QVERIFY(f.Events.empty());
    QVERIFY(Timers->Fire(f.TimeoutTimer()->timerId()));
    QCOMPARE(f.Events.size(), std::size_t(1));
    QCOMPARE(f.Events[0].Code, 7);
    QCOMPARE(f.Events[0].Text, QStringLiteral(" 07-Time out"));
    QVERIFY(f.Events[0].BusyInHandler);
    QVERIFY(!f.MB.FBusy);
}

// A reply after the time-out is no second outcome of its request.
void TstTransaction::lateReplyAfterTimeout() {
    TMasterFixture f;
    f.MB.FReadData = {0xEE};
    f.LoadRead(2);
    f.MB.Query();
    QVERIFY(Timers->Fire(f.TimeoutTimer()->timerId()));
    // The time-out already ended the request, so the later reply changes neither the error nor
    // FReadData.
    f.Deliver(ReadReply(2));
    QCOMPARE(f.Events.size(), std::size_t(1));
    QCOMPARE(f.Events[0].Code, 7);
    QCOMPARE(f.MB.FLastError, quint8(7));
    QCOMPARE(f.MB.FReadData, TDataByte{0xEE});
}

void TstTransaction::exceptionEndsTransaction() {
    TMasterFixture f;
    f.MB.FReadData = {0xEE};
    f.LoadRead(2);
    f.MB.Query();
    const TDataByte exception = ExceptionReply(0x83, 2);
    // The five-byte exception arrives as 2 bytes and then 3, and the first part alone raises
    // nothing.
    f.Deliver(Slice(exception, 0, 2));
    QVERIFY(f.Events.empty());
    f.Deliver(Slice(exception, 2, 5));
    QCOMPARE(f.Events.size(), std::size_t(1));
    QCOMPARE(f.Events[0].Code, 2);
    QCOMPARE(f.Events[0].Text, QStringLiteral(" 02-Dirección ilegal"));
    QVERIFY(!f.MB.FBusy);
    // An exception reply leaves FReadData as it was.
    QCOMPARE(f.MB.FReadData, TDataByte{0xEE});
}

// The acknowledge starts the time-out again: the request ends at that time-out, not before.
void TstTransaction::exceptionFiveKeepsTransactionOpen() {
    TMasterFixture f;
    f.LoadRead(2);
    f.MB.Query();
    QTimer* timeout = f.TimeoutTimer();
    // Stopping the timer first proves that the acknowledge restarts it.
    timeout->stop();
    f.Deliver(ExceptionReply(0x83, 5));
    QCOMPARE(f.Events.size(), std::size_t(1));
    QCOMPARE(f.Events[0].Code, 5);
    QVERIFY(f.MB.FBusy);
    QVERIFY(timeout->isActive());
    QVERIFY(Timers->Fire(timeout->timerId()));
    QCOMPARE(f.Events.size(), std::size_t(2));
    QCOMPARE(f.Events[1].Code, 7);
    QVERIFY(!f.MB.FBusy);
}

void TstTransaction::noTimeoutFollows_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("code"); // of the one outcome raised, -1 for none
    QTest::newRow("a failed send") << "send fails" << 9;
    QTest::newRow("noise while idle") << "noise" << 9;
    QTest::newRow("exception 5 while idle") << "acknowledge" << -1;
}

// What ends or comes outside a request starts no time-out: letting every timer's time pass
// raises nothing more.
void TstTransaction::noTimeoutFollows() {
    QFETCH(QString, what);
    QFETCH(int, code);
    TMasterFixture f;
    f.LoadRead(2);
    if (what == "send fails") {
        f.Port->WriteFails = true;
        f.MB.Query();
    } else {
        // These deliver without a query: noise raises code 9, and an exception 5 raises nothing.
        f.Deliver(what == "noise" ? TDataByte{0x00} : ExceptionReply(0x83, 5));
    }
    const std::size_t raised = code < 0 ? 0 : 1;
    QCOMPARE(f.Events.size(), raised);
    if (raised)
        QCOMPARE(f.Events[0].Code, code);
    QVERIFY(!f.MB.FBusy);
    QVERIFY(!f.TimeoutTimer()->isActive());
    // FireAll lets every timer's time pass, and the event count must not grow.
    Timers->FireAll();
    QCOMPARE(f.Events.size(), raised);
}

// A function byte that announces no length cannot be waited for: a frame of it that passes the
// CRC is foreign, one that fails it ends the transaction.
void TstTransaction::unknownFunctionByteJudgedAtOnce() {
    TMasterFixture f;
    f.LoadRead(13);
    f.MB.Query();
    // This frame passes the CRC, so it is ignored as foreign and the request stays open.
    f.Deliver(ExceptionReply(0x87, 2));
    QVERIFY(f.Events.empty());
    QVERIFY(f.MB.FBusy);
    // These five bytes fail the CRC and end the request with code 9.
    f.Deliver({1, 0x87, 2, 0, 0});
    QCOMPARE(f.Events.size(), std::size_t(1));
    QCOMPARE(f.Events[0].Code, 9);
    QVERIFY(!f.MB.FBusy);
}

void TstTransaction::queryFromHandlersRefused() {
    TMasterFixture f;
    std::vector<int> nested;
    // Swaps OnError for one that only records the code, then queries from inside a handler, so the
    // fixture sees no new event.
    const auto queryAgain = [&] {
        const std::size_t before = f.Events.size();
        f.MB.OnError = [&](QObject*, const QString&) { nested.push_back(f.MB.FLastError); };
        f.MB.Query();
        QCOMPARE(f.Events.size(), before);
    };
    // A query made from the response handler is refused with code 10.
    f.MB.OnResponseReady = [&](QObject*) { queryAgain(); };
    f.LoadRead(2);
    f.MB.Query();
    f.Deliver(ReadReply(2));
    QCOMPARE(nested, std::vector<int>{10});
    QVERIFY(!f.MB.FBusy);

    // A query from the error handler of a refused request is refused too, and nothing beyond the
    // first 8-byte frame is written.
    f.MB.OnError = [&](QObject*, const QString&) {
        f.MB.OnError = [&](QObject*, const QString&) { nested.push_back(f.MB.FLastError); };
        f.MB.Query();
    };
    f.MB.FunctionCode = 7;
    f.MB.Query();
    QCOMPARE(nested, (std::vector<int>{10, 10}));
    QVERIFY(!f.MB.FBusy);
    QCOMPARE(f.Port->Written.size(), std::size_t(8));
}

void TstTransaction::idleTakesTheNextQuery_data() {
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("code");  // of the one outcome raised
    QTest::addColumn<int>("idles"); // Idle raised
    QTest::newRow("reply") << "reply" << 0 << 1;
    QTest::newRow("exception") << "exception" << 2 << 1;
    QTest::newRow("time-out") << "timeout" << 7 << 1;
    QTest::newRow("send fails") << "send fails" << 9 << 1;
    QTest::newRow("request refused") << "refused" << 1 << 1;
    QTest::newRow("exception 5 keeps it open") << "acknowledge" << 5 << 0;
    QTest::newRow("noise while idle") << "noise" << 9 << 0;
}

// Idle follows the outcome of each transaction, once, and a Query from there is taken: the next
// request goes out at once.
void TstTransaction::idleTakesTheNextQuery() {
    QFETCH(QString, end);
    QFETCH(int, code);
    QFETCH(int, idles);
    TMasterFixture f;
    f.LoadRead(2);
    int idle = 0;
    // Only the first Idle queries again, restoring writes and function 3, so the next request can
    // go out.
    QObject::connect(&f.MB, &TModbusM::Idle, [&] {
        if (idle++ > 0)
            return;
        f.Port->WriteFails = false;
        f.MB.FunctionCode = 3;
        f.MB.Query();
    });
    f.Port->WriteFails = end == "send fails";
    if (end == "refused")
        f.MB.FunctionCode = 7;
    // Noise needs no query; every other end starts one request.
    if (end != "noise")
        f.MB.Query();
    if (end == "reply")
        f.Deliver(ReadReply(2));
    else if (end == "exception" || end == "acknowledge")
        f.Deliver(ExceptionReply(0x83, quint8(code)));
    else if (end == "timeout")
        QVERIFY(Timers->Fire(f.TimeoutTimer()->timerId()));
    else if (end == "noise")
        f.Deliver({0x00});
    // Exception 5 and idle noise raise no Idle. Noise leaves the master idle, while the
    // acknowledged request stays busy.
    QCOMPARE(idle, idles);
    QCOMPARE(f.Events.size(), std::size_t(1));
    QCOMPARE(f.Events[0].Code, code);
    QCOMPARE(f.MB.FBusy, end != "noise");
    if (idles == 0)
        return;
    // The last frame written must be a fresh two-register read request, with its time-out running.
    TDataByte request{1, 3, 0, 0, 0, 2};
    AppendFrameCRC(request);
    const TDataByte& written = f.Port->Written;
    QCOMPARE(Slice(written, written.size() - request.size(), written.size()), request);
    QVERIFY(f.TimeoutTimer()->isActive());
}

void TstTransaction::timeoutSetter() {
    TMasterFixture f;
    // The default is 1000. Values of 10 or less are ignored and 11 is taken.
    QCOMPARE(f.MB.Timeout(), quint16(1000));
    f.MB.SetFTimeout(10);
    QCOMPARE(f.MB.Timeout(), quint16(1000));
    f.MB.SetFTimeout(0);
    QCOMPARE(f.MB.Timeout(), quint16(1000));
    f.MB.SetFTimeout(11);
    QCOMPARE(f.MB.Timeout(), quint16(11));

    // A running time-out starts again with the new interval.
    f.MB.SetFTimeout(5000);
    f.LoadRead(1);
    f.MB.Query();
    // Changing the interval mid-request restarts the running timer at 40 ms.
    f.MB.SetFTimeout(40);
    QCOMPARE(f.TimeoutTimer()->interval(), 40);
    QVERIFY(Timers->Fire(f.TimeoutTimer()->timerId()));
    QCOMPARE(f.Events.size(), std::size_t(1));
    QCOMPARE(f.Events[0].Code, 7);
}

// Each text starts with one blank and its two-digit code; code 3 is two blanks.
void TstTransaction::errorTexts() {
    for (int code = 0; code < ModbusErrorCount; ++code) {
        if (code == 3) {
            QCOMPARE(ModbusErrorMsg[code], QStringLiteral("  "));
            continue;
        }
        QVERIFY2(
            ModbusErrorMsg[code].startsWith(QStringLiteral(" %1-").arg(code, 2, 10, QChar('0'))),
            qPrintable(ModbusErrorMsg[code]));
        QVERIFY(!ModbusErrorMsg[code].endsWith(QChar(' ')));
    }
    // Accented letters are Unicode, not bytes of a code page.
    QCOMPARE(ModbusErrorMsg[1], QString::fromUtf8("\x20\x30\x31-Funci\xC3\xB3n ilegal"));
    QCOMPARE(ModbusErrorMsg[5].mid(24), QString::fromUtf8("m\xC3\xA1s tiempo"));
}

void TstTransaction::traceLogsFramesWhenEnabled() {
    // Trace messages go through CaptureTrace during this test, and the previous handler is
    // restored below.
    const QtMessageHandler previous = qInstallMessageHandler(CaptureTrace);
    TMasterFixture f;
    f.LoadRead(1);
    f.MB.Query();
    f.Deliver(ReadReply(1));
    // Debug output is off by default, so the first exchange logs nothing.
    QVERIFY(TraceLines.isEmpty());

    // With debug enabled, each frame is logged as tx or rx followed by its bytes in lowercase hex.
    QLoggingCategory::setFilterRules(QStringLiteral("orvik.modbus.debug=true"));
    f.MB.Query();
    f.Port->Incoming.push_back(ReadReply(1));
    QVERIFY(Timers->Fire(Timers->OtherTimer(f.TimeoutTimer()))); // the poll
    QCOMPARE(f.Events.size(), std::size_t(2));
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);
    QCOMPARE(TraceLines, (QStringList{QStringLiteral("tx 01 03 00 00 00 01 84 0a"),
                                      QStringLiteral("rx 01 03 02 01 01 78 14")}));
}

// Runs the cases with manual timers installed in Timers.
MANUAL_TIMERS_TEST_MAIN(TstTransaction, Timers)
#include "tst_transaction.moc"
