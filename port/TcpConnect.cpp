#include "TcpConnect.h"

#include "Descriptors.h"
#include "SystemError.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <QCoreApplication>
#include <atomic>
#include <cerrno>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

THostLookup Lookup = getaddrinfo;

// A lookup's result, shared with its thread: whichever of the two ends last frees it.
struct TLookupResult {
    std::atomic<bool> Ended{false};
    int Code = EAI_AGAIN;
    addrinfo* Found = nullptr;
    ~TLookupResult() {
        if (Found)
            freeaddrinfo(Found);
    }
};

// How often a waiting lookup is looked at; a name server answers in milliseconds at best.
constexpr int kLookupPollMs = 5;

// Looks the name up on a thread of its own, so that a slow name server does not freeze the
// window: the event loop turns meanwhile. A lookup past the deadline is left to end alone.
std::shared_ptr<TLookupResult> LookUp(const QString& host, quint16 port,
                                      const QDeadlineTimer& deadline) {
    auto result = std::make_shared<TLookupResult>();
    std::thread([result, host = host.toUtf8(), service = QByteArray::number(port),
                 lookup = Lookup] {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        result->Code = lookup(host.constData(), service.constData(), &hints, &result->Found);
        result->Ended = true;
    }).detach();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (result->Ended || deadline.hasExpired())
            loop.quit();
    });
    poll.start(kLookupPollMs);
    loop.exec();
    return result;
}

// Turns the event loop until the socket is writable (its connect has ended either way)
// or the deadline passes; false on the deadline.
bool AwaitConnected(int fd, const QDeadlineTimer& deadline) {
    QEventLoop loop;
    QSocketNotifier notifier(fd, QSocketNotifier::Write);
    bool ended = false;
    QObject::connect(&notifier, &QSocketNotifier::activated, &loop, [&] {
        ended = true;
        loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(int(deadline.remainingTime()));
    loop.exec();
    return ended;
}

// 0 once connected, otherwise the errno of the failure (ETIMEDOUT on the deadline).
int ConnectOne(int fd, const addrinfo& address, const QDeadlineTimer& deadline) {
    if (::connect(fd, address.ai_addr, address.ai_addrlen) == 0)
        return 0;
    if (errno != EINPROGRESS)
        return errno;
    if (!AwaitConnected(fd, deadline))
        return ETIMEDOUT;
    int failure = 0;
    socklen_t size = sizeof failure;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &size) != 0)
        return errno;
    return failure;
}

int OpenSocket(const addrinfo& address) {
    const int fd = MoveAboveStdio(::socket(address.ai_family,
                                           address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                                           address.ai_protocol));
    // A request is a few bytes that the slave waits for: send each at once.
    const int on = 1;
    if (fd >= 0)
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

} // namespace

int ConnectTcp(const QString& host, quint16 port, int limitMs, QString& error) {
    const QDeadlineTimer deadline(limitMs);
    const std::shared_ptr<TLookupResult> lookup = LookUp(host, port, deadline);
    if (!lookup->Ended) {
        error = QCoreApplication::translate("TcpConnect", "адрес %1 не найден за %2 с")
                    .arg(host)
                    .arg(limitMs / 1000.0);
        return -1;
    }
    if (lookup->Code != 0) {
        error = QCoreApplication::translate("TcpConnect", "адрес %1 не найден: %2")
                    .arg(host, LookupErrorText(lookup->Code));
        return -1;
    }
    int failure = EADDRNOTAVAIL;
    for (const addrinfo* a = lookup->Found; a && !deadline.hasExpired(); a = a->ai_next) {
        const int fd = OpenSocket(*a);
        failure = fd < 0 ? errno : ConnectOne(fd, *a, deadline);
        if (failure == 0)
            return fd;
        if (fd >= 0)
            ::close(fd);
    }
    error = failure == ETIMEDOUT
                ? QCoreApplication::translate("TcpConnect", "нет соединения с %1:%2 за %3 с")
                      .arg(host)
                      .arg(port)
                      .arg(limitMs / 1000.0)
                : QCoreApplication::translate("TcpConnect", "нет соединения с %1:%2: %3")
                      .arg(host)
                      .arg(port)
                      .arg(ErrnoText(failure));
    return -1;
}

void SetHostLookup(THostLookup lookup) {
    Lookup = lookup ? lookup : getaddrinfo;
}
