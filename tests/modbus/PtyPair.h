#pragma once

#include "CustomSpeed.h"
#include "DataByte.h"

#include <QString>

// A pseudo-terminal: the master opens `SlavePath`, the test plays the other
// end on `Peer`. The test's own slave descriptor stays open so that the peer
// end does not hang up, and serves to read the tty's settings back.
struct TPtyPair {
    int Peer = -1;
    int Slave = -1;
    QString SlavePath;

    TPtyPair();
    ~TPtyPair();
    TPtyPair(const TPtyPair&) = delete;
    TPtyPair& operator=(const TPtyPair&) = delete;

    // Reads what arrives on the peer end within `ms`, until `count` bytes.
    TDataByte ReadPeer(std::size_t count, int ms = 1000);
    void WritePeer(const TDataByte& bytes);
    // Bytes waiting in the tty's input queue.
    int InputQueued() const;
    // Waits without an event loop until the tty's input queue holds `count` bytes.
    bool WaitInputQueued(int count, int ms = 1000) const;
    void ClosePeer();
};

// Input speed of the tty in bit/s, also for speeds without a termios constant; the output
// speed is LineSpeed.
unsigned InputLineSpeed(int fd);
