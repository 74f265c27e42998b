// The simulated line end to end: a master on the pseudo-terminal, requests in pieces,
// silence where a real bus is silent, faults in time, the link and the held line.
#include "PtyClient.h"
#include "SimBus.h"
#include "SimSlave.h"
#include "SimTestFrames.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/file.h>
#include <sys/ioctl.h>

namespace {

const QByteArray kRead1 = Bytes(WithCrc({1, 3, 0, 1, 0, 13})); // kind 3 at 1
const QByteArray kRead5 = Bytes(WithCrc({5, 3, 0, 1, 0, 11})); // kind 5 at 5
const QByteArray kService1 = Bytes(WithCrc({1, 6, 0, 99, 0x9E, 0x2B}));

// The reply the instrument gives right now, computed off the line.
QByteArray Expected(SimDevice& device, const QByteArray& request) {
    SimDevice copy = device;
    return Bytes(AnswerRequest(copy, Frame(request)));
}

} // namespace

class TestSimBus : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void answersRequestInPieces();
    void unansweredRequests_data();
    void unansweredRequests();
    void writeActsOnInstrument();
    void serviceSwitchThenSilence();
    void faultsOnTheLine_data();
    void faultsOnTheLine();
    void faultChangedAtRunTime();
    void portReopenedAndLockable();
    void liveValuesRun();
    void linkReplacedAndRemoved();

private:
    // Sends `request`, then the probe read to address 5: whatever `request` draws must come
    // before the probe's answer, so an unanswered request shows as exactly the probe's reply.
    QByteArray AnswerBeforeProbe(const QByteArray& request);

    std::unique_ptr<SimBus> FBus;
    PtyClient FClient;
};

void TestSimBus::init() {
    FBus = std::make_unique<SimBus>();
    QString error;
    QVERIFY2(FBus->Open(error), qPrintable(error));
    FBus->AddDevice(1, 3);
    FBus->AddDevice(5, 5);
    QVERIFY(FClient.Open(FBus->SlavePath()));
}

void TestSimBus::cleanup() {
    FClient.Close();
    FBus.reset();
}

QByteArray TestSimBus::AnswerBeforeProbe(const QByteArray& request) {
    FClient.Clear();
    if (!request.isEmpty()) {
        QSignalSpy frames(FBus.get(), &SimBus::RequestReceived);
        FClient.Send(request);
        // Wait until the bus took the request as a frame (a silence gap may end it).
        if (!frames.wait(1000))
            return "request not framed";
    }
    const QByteArray probe = Expected(*FBus->Device(5), kRead5);
    FClient.Send(kRead5);
    if (!QTest::qWaitFor([&] { return FClient.Received().endsWith(probe); }, 1000))
        return "no probe answer: " + FClient.Received().toHex(' ');
    return FClient.Received().chopped(probe.size());
}

void TestSimBus::answersRequestInPieces() {
    const QByteArray expected = Expected(*FBus->Device(1), kRead1);
    QCOMPARE(expected.size(), 5 + 2 * 13);
    QSignalSpy frames(FBus.get(), &SimBus::RequestReceived);
    FClient.Send(kRead1.left(3));
    QTest::qWait(5); // let the first piece be read on its own
    FClient.Send(kRead1.mid(3));
    QTRY_COMPARE_WITH_TIMEOUT(FClient.Received(), expected, 1000);
    QCOMPARE(frames.count(), 1);
    QCOMPARE(frames[0][0].toByteArray(), kRead1);
}

void TestSimBus::unansweredRequests_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("answer");

    QByteArray badCrc = kRead1;
    badCrc[7] = char(badCrc[7] ^ 0x01);
    QTest::newRow("bad CRC") << badCrc << QByteArray();
    QTest::newRow("no instrument at 2") << Bytes(WithCrc({2, 3, 0, 1, 0, 13})) << QByteArray();
    QTest::newRow("broadcast") << Bytes(WithCrc({0, 6, 0, 8, 0, 1})) << QByteArray();
    QTest::newRow("truncated") << kRead1.left(6) << QByteArray();
    // The same silence ends a request of unknown layout, which is then refused.
    QTest::newRow("unknown function")
        << Bytes(WithCrc({1, 0x41, 7})) << Bytes(WithCrc({1, 0xC1, 1}));
}

void TestSimBus::unansweredRequests() {
    QFETCH(QByteArray, request);
    QTEST(AnswerBeforeProbe(request), "answer");
}

void TestSimBus::writeActsOnInstrument() {
    const QByteArray write = Bytes(WithCrc({5, 6, 0, 7, 0x0B, 0xB8}));
    FClient.Send(write);
    QTRY_COMPARE_WITH_TIMEOUT(FClient.Received(), write, 1000);
    QCOMPARE(FBus->Device(5)->Register(7), quint16(3000));
}

void TestSimBus::serviceSwitchThenSilence() {
    QCOMPARE(AnswerBeforeProbe(kService1), kService1);
    QVERIFY(FBus->Device(1)->InService());
    QCOMPARE(AnswerBeforeProbe(kRead1), QByteArray());
    QCOMPARE(AnswerBeforeProbe(Bytes(WithCrc({1, 6, 0, 8, 0, 1}))), QByteArray());
    QCOMPARE(FBus->Device(1)->Register(8), quint16(1000));
}

void TestSimBus::faultsOnTheLine_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("parts");

    QTest::newRow("delay") << "1:delay=60" << 1;
    QTest::newRow("split") << "1:split=120" << 2;
    QTest::newRow("garbage") << "1:garbage=3" << 1;
}

void TestSimBus::faultsOnTheLine() {
    QFETCH(QString, fault);
    QFETCH(int, parts);
    int address = 0;
    SimFault f;
    QString error;
    QVERIFY(ParseFault(fault, address, f, error));
    FBus->SetFault(address, f);
    QSignalSpy sent(FBus.get(), &SimBus::ReplySent);
    const QByteArray expected = Expected(*FBus->Device(1), kRead1);
    FClient.Send(kRead1);
    QTRY_VERIFY_WITH_TIMEOUT(FClient.Received().endsWith(expected), 2000);
    QCOMPARE(sent.count(), parts);
    if (parts == 2) // the first part alone must not pass for a reply
        QVERIFY(!FrameCRCValid(Frame(sent[0][0].toByteArray())));
    // The other instrument on the line is not affected.
    QCOMPARE(AnswerBeforeProbe(QByteArray()), QByteArray());
}

void TestSimBus::faultChangedAtRunTime() {
    FBus->SetFault(1, SimFault{SimFault::Silence, 0});
    QCOMPARE(AnswerBeforeProbe(kRead1), QByteArray());
    FBus->SetFault(1, SimFault{SimFault::Exception, 6});
    QCOMPARE(AnswerBeforeProbe(kRead1), Bytes(WithCrc({1, 0x83, 6})));
    FBus->SetFault(1, SimFault{});
    QCOMPARE(AnswerBeforeProbe(kRead1), Expected(*FBus->Device(1), kRead1));
}

void TestSimBus::portReopenedAndLockable() {
    // The utility opens the port for each exchange and locks it; the line must stay up.
    for (int round = 0; round < 3; ++round) {
        FClient.Close();
        QTest::qWait(10); // a closed port: the bus must not fail or spin on it
        QVERIFY(FClient.Open(FBus->SlavePath()));
        QCOMPARE(::flock(FClient.Fd(), LOCK_EX | LOCK_NB), 0);
        QCOMPARE(::ioctl(FClient.Fd(), TIOCEXCL), 0);
        FClient.Send(kRead5);
        QTRY_COMPARE_WITH_TIMEOUT(FClient.Received(), Expected(*FBus->Device(5), kRead5), 1000);
        ::ioctl(FClient.Fd(), TIOCNXCL);
    }
}

void TestSimBus::liveValuesRun() {
    SimDevice& device = *FBus->Device(1);
    const quint16 seconds = device.Register(11);
    QTest::qWait(50);
    QCOMPARE(device.Register(11), seconds); // off until set live
    FBus->SetLive(true);
    QTRY_VERIFY_WITH_TIMEOUT(device.Register(11) != seconds, 2500);
}

void TestSimBus::linkReplacedAndRemoved() {
    QTemporaryDir dir;
    const QString link = dir.filePath("ttyORVIK");
    QFile old(link);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.close();
    QString error;
    QVERIFY2(FBus->CreateLink(link, error), qPrintable(error));
    QCOMPARE(QFileInfo(link).symLinkTarget(), FBus->SlavePath());
    QVERIFY(!FBus->CreateLink(dir.path(), error));
    QVERIFY(!error.isEmpty());
    cleanup();
    QVERIFY(!QFileInfo(link).exists() && !QFileInfo(link).isSymLink());
}

QTEST_GUILESS_MAIN(TestSimBus)
#include "tst_sim_bus.moc"
