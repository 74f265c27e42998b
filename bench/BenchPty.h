#pragma once

#include <QString>

#include <pty.h>
#include <termios.h>
#include <unistd.h>

// A raw pseudo-terminal: a master opens Path(), the bench plays the other end on Peer. The
// bench holds the terminal side open too, so that the line stays up while the master's port is
// closed.
struct TBenchPty {
    int Peer = -1;
    int Held = -1;

    TBenchPty() {
        if (openpty(&Peer, &Held, nullptr, nullptr, nullptr) != 0)
            return;
        termios Raw;
        tcgetattr(Peer, &Raw);
        cfmakeraw(&Raw);
        tcsetattr(Peer, TCSANOW, &Raw);
    }
    ~TBenchPty() {
        if (Peer >= 0)
            close(Peer);
        if (Held >= 0)
            close(Held);
    }
    TBenchPty(const TBenchPty&) = delete;
    TBenchPty& operator=(const TBenchPty&) = delete;

    bool Opened() const { return Peer >= 0; }
    QString Path() const { return QString::fromLocal8Bit(ttyname(Held)); }
};
