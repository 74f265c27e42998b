// The window against serial servers that flood, never read, never end a sub-negotiation,
// refuse binary mode or never answer: the event loop never stalls more than 50 ms, memory
// grows less than 5 MB over repeated rounds, and the next exchange on a good server works.
#include "WindowOnSimBus.h"

#include "ProcessFigures.h"
#include "Requests.h"
#include "StallWatch.h"
#include "Telnet.h"

#include <QElapsedTimer>
#include <QEventLoop>

#include <atomic>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define UNDER_ADDRESS_SANITIZER
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ADDRESS_SANITIZER
#endif
#endif

namespace {

// A server on loopback, in a thread of its own so that its work is not the window's: it
// sends `Opening` once to each client, then `Repeated` for as long as the client takes it
// (reading nothing), or, with nothing to repeat, reads and never answers.
class THostileServer {
public:
    THostileServer(QByteArray Opening, QByteArray Repeated)
        : FOpening(std::move(Opening)), FRepeated(std::move(Repeated)) {
        sockaddr_in Address{};
        Address.sin_family = AF_INET;
        Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t Size = sizeof Address;
        FListener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ::bind(FListener, reinterpret_cast<sockaddr*>(&Address), Size);
        ::listen(FListener, 4);
        ::getsockname(FListener, reinterpret_cast<sockaddr*>(&Address), &Size);
        Port = ntohs(Address.sin_port);
        FThread = std::thread([this] { Serve(); });
    }
    ~THostileServer() {
        FStop = true;
        FThread.join();
        ::close(FListener);
    }

    quint16 Port = 0;

private:
    // Waits up to 50 ms for `Events` on `Fd`; false once told to stop.
    bool Ready(int Fd, short Events) const {
        pollfd P{Fd, Events, 0};
        return ::poll(&P, 1, 50) >= 0 && !FStop;
    }

    void Serve() {
        while (Ready(FListener, POLLIN)) {
            const int Client = ::accept4(FListener, nullptr, nullptr, SOCK_NONBLOCK);
            if (Client < 0)
                continue;
            ::send(Client, FOpening.constData(), size_t(FOpening.size()), MSG_NOSIGNAL);
            while (Ready(Client, FRepeated.isEmpty() ? POLLIN : POLLOUT) && Misbehave(Client)) {
            }
            ::close(Client);
        }
    }

    // False once the client is gone.
    bool Misbehave(int Client) {
        char Sink[4096];
        if (FRepeated.isEmpty())
            return ::recv(Client, Sink, sizeof Sink, MSG_DONTWAIT) != 0;
        const ssize_t N = ::send(Client, FRepeated.constData(), size_t(FRepeated.size()),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        return N > 0 || errno == EAGAIN;
    }

    QByteArray FOpening;
    QByteArray FRepeated;
    int FListener = -1;
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

// Waits in a plain event loop, as the window runs: QTest's waits sleep between turns of the
// loop, which would count as stalls.
bool WaitInLoop(const std::function<bool()>& Done, int Ms) {
    QEventLoop Loop;
    QElapsedTimer Clock;
    Clock.start();
    QTimer Check;
    QObject::connect(&Check, &QTimer::timeout, &Loop, [&] {
        if (Done() || Clock.hasExpired(Ms))
            Loop.quit();
    });
    Check.start(5);
    if (!Done())
        Loop.exec();
    return Done();
}

QByteArray Bytes(std::initializer_list<quint8> List) {
    return QByteArray(reinterpret_cast<const char*>(std::data(List)), qsizetype(List.size()));
}

QByteArray Repeat(const QByteArray& Piece, int Times) {
    QByteArray Out;
    for (int i = 0; i < Times; ++i)
        Out += Piece;
    return Out;
}

} // namespace

class TestHostileServers : public QObject {
    Q_OBJECT
private slots:
    void windowStaysLive_data();
    void windowStaysLive();
};

void TestHostileServers::windowStaysLive_data() {
    using namespace Telnet;
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QByteArray>("opening");
    QTest::addColumn<QByteArray>("repeated");
    const QByteArray Flood(16384, '\x11');
    QTest::newRow("RFC 2217, floods") << "rfc2217" << QByteArray() << Flood;
    QTest::newRow("RFC 2217, never reads, flips an option")
        << "rfc2217" << QByteArray()
        << Repeat(Bytes({Iac, Dont, SuppressGoAhead, Iac, Do, SuppressGoAhead}), 1000);
    QTest::newRow("RFC 2217, endless sub-negotiation")
        << "rfc2217" << Bytes({Iac, Sb, ComPortOption, 101}) << QByteArray(16384, 'x');
    QTest::newRow("RFC 2217, refuses binary")
        << "rfc2217" << Bytes({Iac, Wont, Binary}) << QByteArray();
    QTest::newRow("RFC 2217, never answers") << "rfc2217" << QByteArray() << QByteArray();
    QTest::newRow("raw TCP, floods") << "tcp" << QByteArray() << Flood;
    QTest::newRow("raw TCP, never answers") << "tcp" << QByteArray() << QByteArray();
}

void TestHostileServers::windowStaysLive() {
    QFETCH(QString, scheme);
    QFETCH(QByteArray, opening);
    QFETCH(QByteArray, repeated);
    TWindowOnSimBus F(3, TSimLine::Tcp);
    QVERIFY(F.Opened);
    const QString Good = F.Listener.Url();
    THostileServer Bad(opening, repeated);
    const QString BadUrl = QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(Bad.Port);
    const auto Idle = [&] { return !F.Form->FPending && !F.Form->MB->FBusy; };
    // One read against the bad server, a moment for it to misbehave, then one on the good.
    const auto Round = [&] {
        SetPortPath(1, BadUrl);
        QCOMPARE(F.Form->ReadRegisters(0, 1, 13), int(rrSent));
        QVERIFY(WaitInLoop(Idle, 3000));
        QVERIFY(F.Panel(3) != QStringLiteral("№1: Ok"));
        WaitInLoop([] { return false; }, 300);
        SetPortPath(1, Good);
        const int Rx = F.Form->FRxCount;
        QCOMPARE(F.Form->ReadRegisters(0, 1, 13), int(rrSent));
        QVERIFY(WaitInLoop(Idle, 3000));
        QCOMPARE(F.Form->FRxCount, Rx + 1);
        QCOMPARE(F.Panel(3), QStringLiteral("№1: Ok"));
    };
    Round(); // what is made once and kept is not growth
    QVERIFY(!QTest::currentTestFailed());
    const long RssBefore = StatusKb("VmRSS:");
    TStallWatch Watch;
    for (int i = 0; i < 3 && !QTest::currentTestFailed(); ++i)
        Round();
    const long Grown = StatusKb("VmRSS:") - RssBefore;
    qInfo("longest stall %.1f ms, memory grown %ld kB", Watch.WorstMs(), Grown);
    QVERIFY2(Watch.WorstMs() < 50, qPrintable(QStringLiteral("%1 ms").arg(Watch.WorstMs())));
#ifndef UNDER_ADDRESS_SANITIZER
    // Under AddressSanitizer the process's memory is mostly the sanitizer's own (freed blocks
    // held in quarantine, shadow memory): the bound holds for the program as it ships.
    QVERIFY2(Grown < 5 * 1024, qPrintable(QStringLiteral("%1 kB").arg(Grown)));
#endif
    QVERIFY(F.Boxes.isEmpty());
}

QTEST_MAIN(TestHostileServers)
#include "tst_hostileservers.moc"
