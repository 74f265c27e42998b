#pragma once

#include <QString>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

// A serial server port whose every connection is one end of a socket pair: the test, or the
// fuzzer, plays the server at the other end without a network.
template <class TPort> class TPairedPort : public TPort {
public:
    ~TPairedPort() override { ClosePeer(); }

    int Peer = -1; // the server's end of the last connection
    int Dials = 0;

    void ClosePeer() {
        if (Peer >= 0)
            ::close(Peer);
        Peer = -1;
    }

protected:
    int Dial(const QString& /*host*/, quint16 /*port*/, QString& error) override {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0) {
            error = QString::fromLocal8Bit(std::strerror(errno));
            return -1;
        }
        ClosePeer();
        Peer = ends[1];
        ++Dials;
        return ends[0];
    }
};
