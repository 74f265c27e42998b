/*
 * Opens a pseudo-terminal pair whose peer end the test reads and writes directly. The master opens
 * the slave end by its path. The peer is put in raw, non-blocking mode. ReadPeer collects bytes
 * against a time limit, while InputQueued and WaitInputQueued look at the slave's input queue.
 */
#include "PtyPair.h"

#include <QElapsedTimer>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

TPtyPair::TPtyPair() {
    if (openpty(&Peer, &Slave, nullptr, nullptr, nullptr) != 0)
        qFatal("openpty failed");
    termios raw;
    tcgetattr(Peer, &raw);
    // Raw mode passes bytes through unchanged, with no echo or line editing.
    cfmakeraw(&raw);
    tcsetattr(Peer, TCSANOW, &raw);
    // Non-blocking mode keeps the read after poll from ever blocking.
    fcntl(Peer, F_SETFL, O_NONBLOCK);
    SlavePath = QString::fromLocal8Bit(ttyname(Slave));
}

TPtyPair::~TPtyPair() {
    ClosePeer();
    ::close(Slave);
}

TDataByte TPtyPair::ReadPeer(std::size_t count, int ms) {
    TDataByte bytes;
    QElapsedTimer clock;
    clock.start();
    while (bytes.size() < count && clock.elapsed() < ms) {
        pollfd p{Peer, POLLIN, 0};
        // Each poll waits only for the time left. A timeout or an error just goes round again, and
        // the loop condition then ends it.
        if (poll(&p, 1, int(ms - clock.elapsed())) <= 0)
            continue;
        quint8 buffer[512];
        // A single read may take up to 512 bytes, so the result can hold more than count.
        const ssize_t n = ::read(Peer, buffer, sizeof buffer);
        if (n > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

void TPtyPair::WritePeer(const TDataByte& bytes) {
    if (::write(Peer, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
        qFatal("short write to the pseudo-terminal");
}

int TPtyPair::InputQueued() const {
    int queued = 0;
    ioctl(Slave, FIONREAD, &queued);
    return queued;
}

bool TPtyPair::WaitInputQueued(int count, int ms) const {
    QElapsedTimer clock;
    clock.start();
    while (InputQueued() < count) {
        if (clock.elapsed() > ms)
            return false;
        // Polls about once each millisecond.
        usleep(1000);
    }
    return true;
}

void TPtyPair::ClosePeer() {
    if (Peer >= 0)
        ::close(Peer);
    // Resetting to -1 lets the destructor call this again after the test has closed the peer
    // itself.
    Peer = -1;
}
