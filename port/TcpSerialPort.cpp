/*
 * Carries serial traffic raw over a non-blocking TCP socket whose descriptor is also the handle.
 * Close keeps a healthy connection in a single slot on a single-shot timer. Connect takes that
 * connection over when the path matches and it is still up; otherwise it drops it and dials anew.
 * Receive and Send mark a connection lost on a hard failure or end of stream, and from then on it
 * only returns -1. Drop alone calls Forget, clears the bookkeeping and closes the socket.
 */
#include "TcpSerialPort.h"

#include "PortUrl.h"
#include "TcpConnect.h"

#include <QDeadlineTimer>
#include <QtDebug>

#include <cerrno>
#include <cstring>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int Fd(TComHandle handle) {
    return int(handle);
}

} // namespace

TTcpSerialPort::TTcpSerialPort() {
    FKeepTimer.setSingleShot(true);
    FKeepTimer.setInterval(kTcpIdleCloseMs);
    QObject::connect(&FKeepTimer, &QTimer::timeout, [this] { DropKept(); });
}

TTcpSerialPort::~TTcpSerialPort() {
    DropKept();
}

int TTcpSerialPort::Connect(const QString& path, QString& error, bool& reused) {
    const TComHandle kept = FKept;
    FKept = ComHandleNone;
    FKeepTimer.stop();
    // Reuse needs all of these: a kept connection, the same path string, no failure seen so far,
    // and a peek that finds the stream not ended.
    reused = kept != ComHandleNone && FPaths[kept] == path && !Lost(kept) && StillUp(kept);
    if (reused)
        return Fd(kept);
    if (kept != ComHandleNone)
        Drop(kept);
    const std::optional<TPortUrl> url = ParsePortUrl(path, &error);
    const int fd = url ? Dial(url->Host, url->Port, error) : -1;
    if (fd >= 0)
        FPaths[TComHandle(fd)] = path;
    return fd;
}

int TTcpSerialPort::Dial(const QString& host, quint16 port, QString& error) {
    return ConnectTcp(host, port, kTcpConnectLimitMs, error);
}

TComHandle TTcpSerialPort::Open(const QString& path, QString& error) {
    bool reused = false;
    const int fd = Connect(path, error, reused);
    return fd < 0 ? ComHandleInvalid : TComHandle(fd);
}

// Bytes waiting are stale and purged on open; only the end of the stream tells it is gone.
bool TTcpSerialPort::StillUp(TComHandle handle) const {
    char byte;
    // MSG_PEEK leaves waiting bytes for the purge. A result of 0 means the peer ended the stream;
    // EAGAIN means the connection is open but quiet.
    const ssize_t n = ::recv(Fd(handle), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n > 0 || (n < 0 && (errno == EAGAIN || errno == EINTR));
}

bool TTcpSerialPort::Apply(TComHandle, const TLineSettings&, QString&) {
    return true;
}

// Bytes already received are stale; what is on its way out can no longer be held back. A
// server that keeps sending is not followed: what comes past the bound is judged as it is.
void TTcpSerialPort::Purge(TComHandle handle, bool input, bool /*output*/) {
    quint8 discard[256];
    // Reads in 256-byte chunks up to kTcpBufferBound. For example, with 5000 bytes waiting,
    // sixteen reads discard 4096 and the remaining 904 arrive later as data.
    for (std::size_t taken = 0; input && taken < kTcpBufferBound;) {
        const qint64 n = Read(handle, discard, sizeof discard);
        if (n <= 0)
            break;
        taken += std::size_t(n);
    }
}

quint32 TTcpSerialPort::OutQueue(TComHandle handle) {
    int queued = 0;
    if (ioctl(Fd(handle), SIOCOUTQ, &queued) != 0 || queued < 0)
        return 0;
    return quint32(queued);
}

qint64 TTcpSerialPort::Read(TComHandle handle, quint8* buffer, qint64 size) {
    return Receive(handle, buffer, size);
}

qint64 TTcpSerialPort::Write(TComHandle handle, const quint8* data, qint64 count) {
    return Send(handle, data, count);
}

qint64 TTcpSerialPort::Receive(TComHandle handle, quint8* buffer, qint64 size) {
    if (FLost.count(handle))
        return -1;
    const ssize_t n = ::recv(Fd(handle), buffer, size_t(size), MSG_DONTWAIT);
    if (n > 0)
        return n;
    // recv returning 0 is the end of the stream. EAGAIN or EINTR only means nothing is there yet
    // and leaves the connection usable, though -1 is still returned.
    if (n == 0)
        Lose(handle, QStringLiteral("the server closed the connection"));
    else if (errno != EAGAIN && errno != EINTR)
        Lose(handle, QString::fromLocal8Bit(std::strerror(errno)));
    return -1;
}

qint64 TTcpSerialPort::Send(TComHandle handle, const quint8* data, qint64 count) {
    if (FLost.count(handle))
        return -1;
    // MSG_NOSIGNAL makes a write to a closed peer fail with an errno instead of raising SIGPIPE,
    // so it reaches Lose below.
    const ssize_t n = ::send(Fd(handle), data, size_t(count), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n >= 0)
        return n;
    if (errno == EAGAIN || errno == EINTR)
        return 0;
    Lose(handle, QString::fromLocal8Bit(std::strerror(errno)));
    return -1;
}

// The exchange then ends by its time-out, and the next open connects again.
void TTcpSerialPort::Lose(TComHandle handle, const QString& cause) {
    qWarning("serial server connection lost: %s", qPrintable(cause));
    FLost.insert(handle);
}

void TTcpSerialPort::WaitForRoom(TComHandle handle, int ms) {
    pollfd room{Fd(handle), POLLOUT, 0};
    poll(&room, 1, ms);
}

void TTcpSerialPort::Close(TComHandle handle) {
    if (FLost.count(handle)) {
        Drop(handle);
        return;
    }
    // Only one connection is kept: an earlier one is dropped before this one takes the slot and
    // restarts the timer.
    DropKept();
    FKept = handle;
    FKeepTimer.start();
}

void TTcpSerialPort::Abandon(TComHandle handle) {
    Drop(handle);
}

void TTcpSerialPort::Drop(TComHandle handle) {
    // Forget runs before close, so a subclass clears its state for this handle before the
    // descriptor number can be handed out again.
    Forget(handle);
    FLost.erase(handle);
    FPaths.erase(handle);
    ::close(Fd(handle));
}

void TTcpSerialPort::DropKept() {
    FKeepTimer.stop();
    if (FKept != ComHandleNone)
        Drop(FKept);
    FKept = ComHandleNone;
}

quint32 TTcpSerialPort::TickCount() {
    return quint32(QDeadlineTimer::current(Qt::PreciseTimer).deadline());
}

int TTcpSerialPort::Descriptor(TComHandle handle) {
    return Fd(handle);
}
