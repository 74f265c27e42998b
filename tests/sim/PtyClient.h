#pragma once

#include <QByteArray>
#include <QString>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

// The master's end of a simulated line in a test: opens the terminal raw and
// non-blocking as a serial port would be, writes requests, collects what comes back.
class PtyClient {
public:
    ~PtyClient() { Close(); }

    bool Open(const QString& path) {
        Close();
        FFd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (FFd < 0)
            return false;
        termios raw{};
        ::tcgetattr(FFd, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(FFd, TCSANOW, &raw);
        ::tcflush(FFd, TCIOFLUSH);
        FReceived.clear();
        return true;
    }
    void Close() {
        if (FFd >= 0)
            ::close(FFd);
        FFd = -1;
    }
    int Fd() const { return FFd; }
    bool Send(const QByteArray& bytes) {
        return ::write(FFd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    }
    // Everything received so far (reads what is waiting first).
    const QByteArray& Received() {
        char buffer[256];
        ssize_t n;
        while (FFd >= 0 && (n = ::read(FFd, buffer, sizeof buffer)) > 0)
            FReceived.append(buffer, qsizetype(n));
        return FReceived;
    }
    void Clear() {
        Received();
        FReceived.clear();
    }

private:
    int FFd = -1;
    QByteArray FReceived;
};
