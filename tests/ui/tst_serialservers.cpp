// The window on serial servers: RTU over TCP against the simulator, and servers that refuse,
// stall or drop the connection.
#include "WindowOnSimBus.h"

#include "ErrText.h"
#include "LoopbackPort.h"
#include "Requests.h"
#include "StringGrid.h"
#include "ValueTexts.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A server on loopback that takes connections and misbehaves with each request.
class TRogueServer : public QObject {
public:
    enum TMode { Silent, DropMidReply };

    explicit TRogueServer(TMode Mode) : FMode(Mode) {
        Server.listen(QHostAddress::LocalHost);
        connect(&Server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* Client = Server.nextPendingConnection()) {
                ++Connections;
                connect(Client, &QTcpSocket::readyRead, this, [this, Client] { Answer(Client); });
            }
        });
    }

    QString Url() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(Server.serverPort()); }

    QTcpServer Server;
    int Connections = 0;

private:
    void Answer(QTcpSocket* Client) {
        Client->readAll();
        if (FMode == DropMidReply) {
            Client->write("\x01\x03\x1a", 3);
            Client->disconnectFromHost();
        }
    }

    TMode FMode;
};

// A loopback listener whose queue of unaccepted connections is full: the kernel drops further
// connection requests, so a connect to it neither succeeds nor fails until its time limit.
class TFullListener {
public:
    TFullListener() {
        sockaddr_in Address{};
        Address.sin_family = AF_INET;
        Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t Size = sizeof Address;
        FListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ::bind(FListener, reinterpret_cast<sockaddr*>(&Address), Size);
        ::listen(FListener, 0);
        ::getsockname(FListener, reinterpret_cast<sockaddr*>(&Address), &Size);
        Port = ntohs(Address.sin_port);
        for (int& Filler : FFillers) {
            Filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            ::connect(Filler, reinterpret_cast<sockaddr*>(&Address), Size);
        }
    }
    ~TFullListener() {
        for (int Filler : FFillers)
            ::close(Filler);
        ::close(FListener);
    }

    quint16 Port = 0;

private:
    int FListener = -1;
    std::array<int, 3> FFillers{};
};

} // namespace

class TestSerialServers : public QObject {
    Q_OBJECT

private slots:
    void readOverTcp();
    void writeOverTcp();
    void scanOverTcp();
    void connectFails_data();
    void connectFails();
    void connectKeepsWindowLive();
    void exchangeFails_data();
    void exchangeFails();
    void portTooltips();
};

// Reads follow one another on the connection the first one made.
void TestSerialServers::readOverTcp() {
    TWindowOnSimBus F(3, TSimLine::Tcp);
    QVERIFY(F.Opened);
    for (int Round = 0; Round < 2; ++Round) {
        QVERIFY(F.Read());
        QCOMPARE(F.Panel(3), QStringLiteral("№1: Ok"));
    }
    QCOMPARE(F.Form->Grid->Cells(1, 0), *ValueTexts(3, RegImage)[0]);
    QCOMPARE(RegImage[5], F.Device().Register(5));
    QCOMPARE(F.Requests.size(), size_t(2));
    QVERIFY(F.Boxes.isEmpty());
}

void TestSerialServers::writeOverTcp() {
    TWindowOnSimBus F(2, TSimLine::Tcp);
    F.Device().SetRegister(9, 2000);
    QVERIFY(F.Read());
    QCOMPARE(F.Form->WriteRegister(0, 8, 1234), int(rrSent));
    QVERIFY(F.WaitOutcome());
    QCOMPARE(F.Panel(3), QStringLiteral("№1: Ok"));
    QCOMPARE(F.Device().Register(8), 1234);
    QCOMPARE(RegImage[8], 1234);
}

// Instruments at 1 and 3; the probe of 2 goes unanswered. The test makes the ticks.
void TestSerialServers::scanOverTcp() {
    TWindowOnSimBus F(3, TSimLine::Tcp);
    F.AddDevice(3, 3);
    F.Form->FScanInterval = 3600 * 1000;
    F.Form->SBtFindClick(F.Form->SBtFind);
    QVERIFY(F.WaitOutcome());
    for (int Address : {2, 3}) {
        F.Form->FScanAddr = quint8(Address - 1);
        F.Form->TimerAutoTimer(F.Form->TimerAuto);
        QVERIFY(F.WaitOutcome());
    }
    F.Form->FScanAddr = 247;
    F.Form->TimerAutoTimer(F.Form->TimerAuto);
    QVERIFY(!F.Form->FScanning);
    QCOMPARE(F.Form->FFoundCount, 2);
    QCOMPARE(F.Panel(3), QStringLiteral("Найдено приборов: 2"));
    QCOMPARE(F.Form->CBAddr->count(), 2);
    QCOMPARE(F.Form->CBAddr->itemText(1), QStringLiteral("3"));
}

void TestSerialServers::connectFails_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("cause");
    QTest::newRow("refused") << QStringLiteral("tcp://127.0.0.1:%1").arg(FreeLoopbackPort())
                             << QStringLiteral("в соединении отказано");
    QTest::newRow("refused, IPv6 name")
        << QStringLiteral("rfc2217://[::1]:%1").arg(FreeLoopbackPort())
        << QStringLiteral("нет соединения с ::1");
    QTest::newRow("refused, host name")
        << QStringLiteral("tcp://localhost:%1").arg(FreeLoopbackPort())
        << QStringLiteral("в соединении отказано");
}

// A connection that cannot be made is a port that cannot be opened: the port error box, with
// the cause behind its details button, and nothing sent or counted. The next request tries
// again.
void TestSerialServers::connectFails() {
    QFETCH(QString, url);
    QFETCH(QString, cause);
    TWindowOnSimBus F(3);
    SetPortPath(1, url);
    for (int Round = 1; Round <= 2; ++Round) {
        QCOMPARE(F.Form->ReadRegisters(0, 1, 13), int(rrPortFailed));
        QCOMPARE(F.Boxes.size(), Round);
        QVERIFY2(F.BoxDetails.last().contains(url) && F.BoxDetails.last().contains(cause),
                 qPrintable(F.BoxDetails.last()));
    }
    QCOMPARE(F.Form->FTxCount, 0);
    QCOMPARE(F.Form->FErrCount, 0);
}

// A server that never completes the connection: the open gives up after its limit while the
// event loop keeps turning. A request made meanwhile is turned away as busy, and closing the
// window meanwhile closes it once the open has ended.
void TestSerialServers::connectKeepsWindowLive() {
    TFullListener Full;
    TWindowOnSimBus F(3);
    SetPortPath(1, QStringLiteral("tcp://127.0.0.1:%1").arg(Full.Port));
    F.Form->show();
    int Meanwhile = -1;
    bool ClosedMeanwhile = true;
    QTimer::singleShot(100, F.Form.get(), [&] {
        Meanwhile = F.Form->ReadRegisters(0, 1, 13);
        ClosedMeanwhile = F.Form->close();
    });
    QCOMPARE(F.Form->ReadRegisters(0, 1, 13), int(rrPortFailed));
    QCOMPARE(Meanwhile, int(rrBusy));
    QVERIFY(!ClosedMeanwhile);
    QTRY_VERIFY(!F.Form->isVisible());
    QCOMPARE(F.Boxes.size(), 1);
    QVERIFY2(F.BoxDetails[0].contains(QStringLiteral("за 3 с")), qPrintable(F.BoxDetails[0]));
    QVERIFY(!F.Form->FPending);
}

void TestSerialServers::exchangeFails_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("cause"); // the warning naming the cause; empty for none
    QTest::newRow("never answers") << int(TRogueServer::Silent) << QString();
    QTest::newRow("drops mid-reply")
        << int(TRogueServer::DropMidReply)
        << QStringLiteral("serial server connection lost: the server closed the connection");
}

// A server that takes the request but brings no whole reply fails that one exchange. The next
// request connects again: the connection is lost, or dropped because what the server may
// still send would meet the next request.
void TestSerialServers::exchangeFails() {
    QFETCH(int, mode);
    QFETCH(QString, cause);
    TRogueServer Server{TRogueServer::TMode(mode)};
    TWindowOnSimBus F(3);
    SetPortPath(1, Server.Url());
    for (int Round = 1; Round <= 2; ++Round) {
        if (!cause.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, qPrintable(cause));
        QCOMPARE(F.Form->ReadRegisters(0, 1, 13), int(rrSent));
        QVERIFY(F.WaitOutcome());
        QCOMPARE(F.Form->FErrCount, Round);
        QCOMPARE(F.Panel(3), QStringLiteral("№1: %1").arg(ErrText[ModbusError::Timeout]));
        QCOMPARE(Server.Connections, Round);
    }
    QVERIFY(F.Boxes.isEmpty());
}

// Each port in the list tells what it stands for, as --list-ports does, and again each time the
// list is opened (not at each exchange).
void TestSerialServers::portTooltips() {
    TWindowOnSimBus F(3, TSimLine::Tcp);
    const auto Tip = [&](int Index) {
        return F.Form->CBPortNum->itemData(Index, Qt::ToolTipRole).toString();
    };
    QCOMPARE(Tip(0), F.Listener.Url() +
                         QStringLiteral("\nRTU over TCP: the server's own line settings apply"));
    SetPortPath(2, QStringLiteral("rfc2217://[::1]:2217"));
    QVERIFY(F.Read());
    QVERIFY2(!Tip(1).startsWith(QStringLiteral("rfc2217")), qPrintable(Tip(1)));
    F.Form->CBPortNum->showPopup();
    QVERIFY2(Tip(1).startsWith(QStringLiteral("rfc2217://[::1]:2217\nRFC 2217")),
             qPrintable(Tip(1)));
    F.Form->CBPortNum->hidePopup();
}

QTEST_MAIN(TestSerialServers)
#include "tst_serialservers.moc"
