// The simulator's TCP listener against clients that go quiet or never read their answers, and
// the faults it shows on demand.
#include "SimBus.h"
#include "SimConsole.h"
#include "SimListener.h"
#include "SimTestFrames.h"

#include <QTcpSocket>
#include <QtTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A read of the 13 registers of the instrument at address 1.
const QByteArray kRead = Bytes(WithCrc({1, 3, 0, 0, 0, 13}));

// A bus with one instrument behind a listener on a free loopback port.
struct TListening {
    SimBus Bus;
    SimListener Listener{Bus};
    int Served = 0;

    TListening() {
        Bus.AddDevice(1, 3);
        QObject::connect(&Bus, &SimBus::RequestReceived, &Bus, [this] { ++Served; });
    }
    bool Listen() {
        QString error;
        return Listener.Listen(QStringLiteral("0"), error);
    }
    quint16 Port() const { return quint16(Listener.Url().section(QLatin1Char(':'), -1).toInt()); }
};

// A client that never reads: a plain socket with a small receive buffer, connected to `port`.
int DeafClient(quint16 port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    const int small = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    return fd;
}

} // namespace

class TstSimListener : public QObject {
    Q_OBJECT
private slots:
    void quietClientClosed();
    void deafClientNotServed();
    void serverFaults_data();
    void serverFaults();
    void serverFaultRefused();
};

// A client that keeps asking stays; one that goes quiet is closed after the idle time.
void TstSimListener::quietClientClosed() {
    TListening L;
    L.Listener.SetIdleMs(300);
    QVERIFY(L.Listen());
    QTcpSocket Client;
    Client.connectToHost(QHostAddress::LocalHost, L.Port());
    QVERIFY(Client.waitForConnected(3000));
    for (int i = 0; i < 6; ++i) {
        Client.write(kRead);
        QTRY_COMPARE_WITH_TIMEOUT(L.Served, i + 1, 3000);
        QTest::qWait(100);
        Client.readAll();
    }
    QCOMPARE(Client.state(), QAbstractSocket::ConnectedState);
    QTest::ignoreMessage(QtWarningMsg, "orvik-sim: closed 127.0.0.1: nothing received for 0 s");
    QTRY_COMPARE_WITH_TIMEOUT(Client.state(), QAbstractSocket::UnconnectedState, 5000);
}

// Requests from a client that leaves its answers unread wait: what is served stays within
// what the buffers of both sides hold, however much it sends.
void TstSimListener::deafClientNotServed() {
    TListening L;
    QVERIFY(L.Listen());
    const int Client = DeafClient(L.Port());
    QVERIFY(Client >= 0);
    QByteArray Requests;
    for (int i = 0; i < 1000; ++i)
        Requests += kRead;
    qint64 Sent = 0;
    for (int Round = 0; Round < 200; ++Round) {
        const ssize_t n = ::send(Client, Requests.constData(), size_t(Requests.size()),
                                 MSG_DONTWAIT | MSG_NOSIGNAL);
        Sent += n > 0 ? n : 0;
        QTest::qWait(10);
    }
    const qint64 Answers = qint64(L.Served) * 31;
    ::close(Client);
    QVERIFY2(
        Answers < 256 * 1024 && L.Served < Sent / kRead.size(),
        qPrintable(
            QStringLiteral("%1 of %2 requests served").arg(L.Served).arg(Sent / kRead.size())));
}

void TstSimListener::serverFaults_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("keepsConnection");
    QTest::addColumn<int>("strayBytes"); // what comes back while the fault lasts
    QTest::addColumn<int>("served");     // requests carried out while it lasts
    QTest::newRow("drop") << "drop" << false << 0 << 0;
    QTest::newRow("flood") << "flood=16" << true << 16 * 1024 << 0;
    QTest::newRow("stall") << "stall" << true << 0 << 0;
}

// While the fault lasts a request gets what the fault gives; once it ends a client that kept
// its connection gets the answer it waited for (a stall's) or the next one, and a client that
// lost it is served on a new one.
void TstSimListener::serverFaults() {
    QFETCH(QString, fault);
    QFETCH(bool, keepsConnection);
    QFETCH(int, strayBytes);
    QFETCH(int, served);
    TListening L;
    QVERIFY(L.Listen());
    SimConsole Console(L.Bus, L.Listener);
    QString Error;
    QVERIFY2(Console.Run(QStringLiteral("server ") + fault, Error), qPrintable(Error));
    QTcpSocket Client;
    Client.connectToHost(QHostAddress::LocalHost, L.Port());
    QVERIFY(Client.waitForConnected(3000));
    Client.write(kRead);
    QByteArray Got;
    // A connection kept open runs the wait out; the state is checked below.
    (void)QTest::qWaitFor(
        [&] {
            Got += Client.readAll();
            return Client.state() != QAbstractSocket::ConnectedState;
        },
        500);
    QCOMPARE(Client.state() == QAbstractSocket::ConnectedState, keepsConnection);
    QCOMPARE(Got.size(), strayBytes);
    QVERIFY(Got.count(char(0xA5)) == Got.size());
    QCOMPARE(L.Served, served);

    QVERIFY(Console.Run(QStringLiteral("server none"), Error));
    if (!keepsConnection) {
        Client.abort();
        Client.connectToHost(QHostAddress::LocalHost, L.Port());
        QVERIFY(Client.waitForConnected(3000));
    }
    if (fault != QLatin1String("stall"))
        Client.write(kRead);
    QTRY_COMPARE_WITH_TIMEOUT(L.Served, 1, 3000);
    QTRY_VERIFY_WITH_TIMEOUT(Client.bytesAvailable() >= 5, 3000);
    QCOMPARE(Client.read(1), QByteArray(1, char(1))); // the instrument's own answer
}

// Malformed server faults are refused; an unknown one is named.
void TstSimListener::serverFaultRefused() {
    TListening L;
    SimConsole Console(L.Bus, L.Listener);
    QString Error;
    for (const char* Text : {"flood=0", "flood=1025", "flood=x", "drop=1", "stall=5", "crash"})
        QVERIFY2(!Console.Run(QStringLiteral("server %1").arg(QLatin1String(Text)), Error), Text);
    QCOMPARE(Error, QStringLiteral("'crash': unknown server fault"));
}

QTEST_GUILESS_MAIN(TstSimListener)
#include "tst_sim_listener.moc"
