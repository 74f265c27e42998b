/*
 * Drives a serial device through POSIX termios and ioctl, using the file descriptor itself as the
 * handle. Open takes the device exclusively and records its original termios in FSaved. Apply
 * rewrites the termios from the line settings, uses SetCustomSpeed for rates that have no B
 * constant, and then sets DTR and RTS. Close puts back the recorded termios and drops exclusivity
 * before closing. Reads and writes never block, and TickCount is a monotonic millisecond clock.
 */
#include "PosixSerialPort.h"

#include "CustomSpeed.h"
#include "Descriptors.h"
#include "SystemError.h"

#include <QCoreApplication>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

int Fd(TComHandle handle) {
    return int(handle);
}

speed_t SpeedConstant(quint32 rate) {
    switch (rate) {
    case 110:
        return B110;
    case 300:
        return B300;
    case 600:
        return B600;
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        // B0 marks a rate with no constant here, such as 250000; FillTermios reports it so that
        // Apply sets the speed another way.
        return B0;
    }
}

tcflag_t ControlFlags(const TLineSettings& s) {
    static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    // The low two bits of DataBits index the table, so 0 gives CS5 and 3 gives CS8.
    tcflag_t c = CLOCAL | CREAD | sizes[s.DataBits & 3];
    switch (s.Parity) {
    case ptNONE:
        break;
    case ptODD:
        c |= PARENB | PARODD;
        break;
    case ptEVEN:
        c |= PARENB;
        break;
    case ptMARK:
        c |= PARENB | CMSPAR | PARODD;
        break;
    case ptSPACE:
        c |= PARENB | CMSPAR;
        break;
    }
    // A UART sends 1.5 stop bits for CSTOPB with 5 data bits, 2 otherwise.
    if (s.StopBits != sb1BITS)
        c |= CSTOPB;
    if (s.HwHandshaking == hhRTSCTS)
        c |= CRTSCTS;
    return c;
}

void SetModemLines(int fd, const TLineSettings& s) {
    int raise = 0;
    // DTR follows DtrEnable. RTS is raised only under RTS/CTS handshaking and lowered otherwise.
    int lower = 0;
    (s.DtrEnable ? raise : lower) |= TIOCM_DTR;
    (s.HwHandshaking == hhRTSCTS ? raise : lower) |= TIOCM_RTS;
    // Pseudo-terminals have no modem lines; the failure is harmless.
    ioctl(fd, TIOCMBIS, &raise);
    ioctl(fd, TIOCMBIC, &lower);
}

} // namespace

bool FillTermios(termios& t, const TLineSettings& settings) {
    cfmakeraw(&t);
    // CIBAUD cleared: the input speed follows the output speed, also after a custom speed.
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | CIBAUD);
    t.c_cflag |= ControlFlags(settings);
    t.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
    if (settings.SwHandshaking == shXONXOFF)
        t.c_iflag |= IXON | IXOFF;
    t.c_cc[VSTART] = 0x11;
    t.c_cc[VSTOP] = 0x13;
    // With VMIN and VTIME at 0, a read returns at once with what has arrived. With O_NONBLOCK an
    // empty buffer makes the read fail with EAGAIN, which Read passes on as -1.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    const speed_t speed = SpeedConstant(settings.BaudRate);
    // The termios speed fields then keep what tcgetattr read, and Apply sets the custom speed
    // after tcsetattr.
    if (speed == B0)
        return false;
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    return true;
}

TComHandle TPosixSerialPort::Open(const QString& path, QString& error) {
    const int fd = MoveAboveStdio(
        ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    termios saved;
    // flock before TIOCEXCL: a refused opener must not clear the holder's TIOCEXCL.
    if (fd < 0 || tcgetattr(fd, &saved) != 0 || flock(fd, LOCK_EX | LOCK_NB) != 0 ||
        ioctl(fd, TIOCEXCL) != 0) {
        // errno comes from whichever step failed first. EWOULDBLOCK arises only from flock when
        // another process holds the lock, and it gives the port-busy message.
        error = errno == EWOULDBLOCK
                    ? QCoreApplication::translate("PosixSerialPort", "порт занят другой программой")
                    : ErrnoText(errno);
        if (fd >= 0)
            ::close(fd);
        return ComHandleInvalid;
    }
    // Keyed by handle, so Close can put back exactly what this open found.
    FSaved[TComHandle(fd)] = saved;
    return TComHandle(fd);
}

bool TPosixSerialPort::Apply(TComHandle handle, const TLineSettings& settings, QString& error) {
    const int fd = Fd(handle);
    termios t;
    if (settings.BaudRate == 0) {
        error = QCoreApplication::translate("PosixSerialPort", "скорость не поддерживается");
        return false;
    }
    if (tcgetattr(fd, &t) != 0) {
        error = ErrnoText(errno);
        return false;
    }
    const bool standardSpeed = FillTermios(t, settings);
    if (tcsetattr(fd, TCSANOW, &t) != 0) {
        error = ErrnoText(errno);
        return false;
    }
    if (!standardSpeed && !SetCustomSpeed(fd, settings.BaudRate)) {
        error = QCoreApplication::translate("PosixSerialPort", "скорость %1 бод не принята: %2")
                    .arg(settings.BaudRate)
                    .arg(ErrnoText(errno));
        return false;
    }
    SetModemLines(fd, settings);
    return true;
}

void TPosixSerialPort::Purge(TComHandle handle, bool input, bool output) {
    if (input || output)
        tcflush(Fd(handle), input && output ? TCIOFLUSH : input ? TCIFLUSH : TCOFLUSH);
}

quint32 TPosixSerialPort::OutQueue(TComHandle handle) {
    int queued = 0;
    // TIOCOUTQ counts bytes written but not yet sent on the line; a failed query reads as an empty
    // queue.
    if (ioctl(Fd(handle), TIOCOUTQ, &queued) != 0 || queued < 0)
        return 0;
    return quint32(queued);
}

qint64 TPosixSerialPort::Read(TComHandle handle, quint8* buffer, qint64 size) {
    const ssize_t n = ::read(Fd(handle), buffer, size_t(size));
    return n < 0 ? -1 : n;
}

qint64 TPosixSerialPort::Write(TComHandle handle, const quint8* data, qint64 count) {
    const ssize_t n = ::write(Fd(handle), data, size_t(count));
    if (n >= 0)
        return n;
    // A return of 0 means no room for now, not a failure: a full output buffer makes a
    // non-blocking write fail with EAGAIN.
    return errno == EAGAIN || errno == EINTR ? 0 : -1;
}

void TPosixSerialPort::WaitForRoom(TComHandle /*handle*/, int ms) {
    // Milliseconds are split into seconds and nanoseconds: 1500 gives 1 s and 500000000 ns.
    const timespec pause{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
}

void TPosixSerialPort::Close(TComHandle handle) {
    const int fd = Fd(handle);
    const auto saved = FSaved.find(handle);
    // Only a handle opened here has saved settings; any other is just closed.
    if (saved != FSaved.end()) {
        tcsetattr(fd, TCSANOW, &saved->second);
        ioctl(fd, TIOCNXCL);
        FSaved.erase(saved);
    }
    ::close(fd);
}

quint32 TPosixSerialPort::TickCount() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Truncated to 32 bits, the count wraps about every 49.7 days. An unsigned difference of two
    // ticks stays right across a wrap, while a plain comparison does not.
    return quint32(quint64(now.tv_sec) * 1000 + quint64(now.tv_nsec) / 1000000);
}

int TPosixSerialPort::Descriptor(TComHandle handle) {
    return Fd(handle);
}
