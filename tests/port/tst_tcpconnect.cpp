// The connection to a serial server keeps the event loop turning while its name is looked up.
#include "TcpConnect.h"

#include <QTimer>
#include <QtTest>

#include <chrono>
#include <thread>

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Milliseconds SlowLookup sleeps before resolving; each row sets it before installing the hook.
int LookupMs = 0;

// Any name stands for the loopback address, after LookupMs.
int SlowLookup(const char*, const char* service, const addrinfo* hints, addrinfo** found) {
    // The sleep blocks whichever thread calls the lookup; the tick count below shows whether that
    // thread is the event loop's.
    std::this_thread::sleep_for(std::chrono::milliseconds(LookupMs));
    return getaddrinfo("127.0.0.1", service, hints, found);
}

// A listening socket on a free loopback port.
struct TListener {
    TListener() {
        Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The zeroed address leaves the port at 0, so bind takes a free port and getsockname reads
        // back which one.
        socklen_t size = sizeof address;
        ::bind(Fd, reinterpret_cast<sockaddr*>(&address), size);
        ::listen(Fd, 4);
        ::getsockname(Fd, reinterpret_cast<sockaddr*>(&address), &size);
        Port = ntohs(address.sin_port);
    }
    ~TListener() { ::close(Fd); }
    int Fd = -1;
    quint16 Port = 0;
};

} // namespace

class TstTcpConnect : public QObject {
    Q_OBJECT
private slots:
    // Restores the default lookup so the slow hook does not outlive the test.
    void cleanup() { SetHostLookup(nullptr); }
    void slowLookupKeepsLoopTurning_data();
    void slowLookupKeepsLoopTurning();
};

void TstTcpConnect::slowLookupKeepsLoopTurning_data() {
    QTest::addColumn<int>("Lookup");
    QTest::addColumn<int>("Limit");
    QTest::addColumn<bool>("Connects");
    // A 400 ms lookup within a 3000 ms limit connects; a 1200 ms lookup past a 400 ms limit fails
    // with an error naming the host.
    QTest::newRow("in time") << 400 << 3000 << true;
    QTest::newRow("past the limit") << 1200 << 400 << false;
}

void TstTcpConnect::slowLookupKeepsLoopTurning() {
    QFETCH(int, Lookup);
    QFETCH(int, Limit);
    QFETCH(bool, Connects);
    LookupMs = Lookup;
    SetHostLookup(SlowLookup);
    TListener Server;
    int Ticks = 0;
    QTimer Ticker;
    connect(&Ticker, &QTimer::timeout, [&Ticks] { ++Ticks; });
    // The ticker counts only if the event loop turns while ConnectTcp waits.
    Ticker.start(20);
    QString Error;
    const int Fd = ConnectTcp(QStringLiteral("plant-gw"), Server.Port, Limit, Error);
    Ticker.stop();
    QCOMPARE(Fd >= 0, Connects);
    if (Fd >= 0)
        ::close(Fd);
    else
        QVERIFY2(Error.contains(QStringLiteral("plant-gw")), qPrintable(Error));
    // Half the 20 ms ticks expected over the shorter of lookup and limit: 400 ms gives 400 / 20 /
    // 2 = 10 ticks in either row.
    QVERIFY2(Ticks >= std::min(Lookup, Limit) / 20 / 2, qPrintable(QString::number(Ticks)));
    // The abandoned lookup ends before the program does.
    QTest::qWait(std::max(0, Lookup - Limit) + 100);
}

QTEST_GUILESS_MAIN(TstTcpConnect)
#include "tst_tcpconnect.moc"
