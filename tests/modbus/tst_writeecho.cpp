// A write's reply is byte for byte its request, and so is its echo: on a line whose echo is not
// known yet, such a frame waits one inter-frame gap for a second frame to tell which it was.
#include "ManualTimers.h"
#include "MasterFixture.h"

#include <QSignalSpy>
#include <QtTest>

Q_DECLARE_METATYPE(TDataByte)

namespace {

// No timer fires by itself here: each test lets the time pass that it means.
TManualTimers* Timers = nullptr;

enum TLapse { NoLapse, GapEnds, TimeoutEnds };

TDataByte Join(TDataByte a, const TDataByte& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TDataByte OtherSlaveReply() {
    TDataByte frame = ReadReply(2);
    frame[0] = 7;
    StoreFrameCRC(frame);
    return frame;
}

// The master's wait for a second frame: its running timer besides the time-out.
QTimer* GapTimer(const TMasterFixture& f) {
    for (QTimer* timer : f.MB.findChildren<QTimer*>())
        if (timer != f.TimeoutTimer() && timer->isActive())
            return timer;
    return nullptr;
}

// A write sent, and a frame identical to it received.
void WriteAndReceiveItsCopy(TMasterFixture& f) {
    LoadWrite(f.MB);
    f.MB.Query();
    f.Deliver(f.Port->Written);
}

} // namespace

class TstWriteEcho : public QObject {
    Q_OBJECT
private slots:
    void secondFrameSettles_data();
    void secondFrameSettles();
    void secondFrameCutByTheGap();
    void waitsOnlyWhileTheEchoIsUnknown_data();
    void waitsOnlyWhileTheEchoIsUnknown();
    void gapFollowsTheLineSpeed_data();
    void gapFollowsTheLineSpeed();
};

void TstWriteEcho::secondFrameSettles_data() {
    QTest::addColumn<TDataByte>("then");
    QTest::addColumn<int>("lapse");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("echo");
    QTest::newRow("the answer follows") << WriteReply() << int(NoLapse) << 0 << true;
    QTest::newRow("refused: exception 3 follows")
        << ExceptionReply(0x86, 3) << int(NoLapse) << 3 << true;
    QTest::newRow("acknowledge follows") << ExceptionReply(0x86, 5) << int(NoLapse) << 5 << true;
    QTest::newRow("nothing within the gap") << TDataByte{} << int(GapEnds) << 0 << false;
    QTest::newRow("nothing before the time-out") << TDataByte{} << int(TimeoutEnds) << 0 << false;
    QTest::newRow("a frame for another request, then nothing")
        << ExceptionReply(0x83, 2) << int(GapEnds) << 0 << false;
    QTest::newRow("noise after the answer") << TDataByte{0x00, 0x00} << int(NoLapse) << 0 << false;
}

void TstWriteEcho::secondFrameSettles() {
    QFETCH(TDataByte, then);
    QFETCH(int, lapse);
    QFETCH(int, code);
    QFETCH(bool, echo);
    TMasterFixture f;
    QSignalSpy found(&f.MB, &TModbusM::EchoDetected);
    WriteAndReceiveItsCopy(f);
    QVERIFY(f.Events.empty());
    QVERIFY(f.MB.FBusy);
    QVERIFY(GapTimer(f));
    f.Deliver(then);
    if (lapse == GapEnds)
        QVERIFY(Timers->Fire(GapTimer(f)->timerId()));
    if (lapse == TimeoutEnds)
        QVERIFY(Timers->Fire(f.TimeoutTimer()->timerId()));
    QVERIFY(!f.Events.empty());
    QCOMPARE(f.Events[0].Code, code);
    QCOMPARE(f.Events[0].Error, code != 0);
    QCOMPARE(f.MB.FBusy, code == ModbusError::Acknowledge);
    QCOMPARE(found.size(), int(echo));
    QCOMPARE(f.MB.LocalEcho(), echo);
    QVERIFY(!GapTimer(f));
}

// The gap ends while a second frame is on its way: that frame settles it when whole.
void TstWriteEcho::secondFrameCutByTheGap() {
    TMasterFixture f;
    WriteAndReceiveItsCopy(f);
    const TDataByte refusal = ExceptionReply(0x86, 3);
    f.Deliver({refusal.begin(), refusal.begin() + 2});
    QVERIFY(Timers->Fire(GapTimer(f)->timerId()));
    QVERIFY(f.Events.empty());
    f.Deliver({refusal.begin() + 2, refusal.end()});
    QCOMPARE(f.Events.size(), std::size_t(1));
    QCOMPARE(f.Events[0].Code, 3);
    QVERIFY(f.MB.LocalEcho());
}

// Only a read that was answered, and answered first, shows a line without echo; one declared
// echoing drops the copy without waiting.
void TstWriteEcho::waitsOnlyWhileTheEchoIsUnknown_data() {
    QTest::addColumn<TDataByte>("readReply");
    QTest::addColumn<bool>("declared");
    QTest::addColumn<bool>("waits");
    QTest::newRow("answered read") << ReadReply(2) << false << false;
    QTest::newRow("refused read") << ExceptionReply(0x83, 2) << false << false;
    QTest::newRow("read timed out") << TDataByte{} << false << true;
    QTest::newRow("noise before the read's answer")
        << Join({0xA5, 0x9E, 0x17}, ReadReply(2)) << false << true;
    QTest::newRow("another slave first") << Join(OtherSlaveReply(), ReadReply(2)) << false << true;
    QTest::newRow("declared echoing") << TDataByte{} << true << false;
}

void TstWriteEcho::waitsOnlyWhileTheEchoIsUnknown() {
    QFETCH(TDataByte, readReply);
    QFETCH(bool, declared);
    QFETCH(bool, waits);
    TMasterFixture f;
    f.MB.SetLocalEcho(pnCOM2, declared);
    f.LoadRead(2);
    f.MB.Query();
    f.Deliver(readReply);
    if (f.MB.FBusy)
        QVERIFY(Timers->Fire(f.TimeoutTimer()->timerId()));
    f.Events.clear();
    f.Port->Written.clear();
    LoadWrite(f.MB);
    f.MB.Query();
    f.Deliver(declared ? Join(f.Port->Written, WriteReply()) : WriteReply());
    QCOMPARE(f.Events.empty(), waits);
    QCOMPARE(GapTimer(f) != nullptr, waits);
}

void TstWriteEcho::gapFollowsTheLineSpeed_data() {
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("gapMs");
    // 3.5 characters of 11 bits, but never less than 20 ms.
    QTest::newRow("19200") << int(br19200) << 20;
    QTest::newRow("115200") << int(br115200) << 20;
    QTest::newRow("1200") << int(br1200) << 33;
    QTest::newRow("300") << int(br300) << 129;
}

void TstWriteEcho::gapFollowsTheLineSpeed() {
    QFETCH(int, speed);
    QFETCH(int, gapMs);
    TMasterFixture f;
    f.MB.SetComPortBaudRate(TComPortBaudRate(speed));
    WriteAndReceiveItsCopy(f);
    QVERIFY(GapTimer(f));
    QCOMPARE(GapTimer(f)->interval(), gapMs);
}

MANUAL_TIMERS_TEST_MAIN(TstWriteEcho, Timers)
#include "tst_writeecho.moc"
