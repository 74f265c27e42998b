// The RFC 2217 and raw TCP ports against a hostile server at the other end of a socket pair:
// the server sends what the input says, floods, reads or leaves unread, while the port is
// read, written to, purged and set up, and the event loop turns. What the port keeps for
// reading and for sending stays within its bounds, and a connection found gone stays gone.
#include "FuzzBytes.h"
#include "PairedPort.h"
#include "Rfc2217SerialPort.h"

#include <QCoreApplication>

#include <linux/sockios.h>
#include <sys/ioctl.h>

namespace {

// What the RFC 2217 port may hold back, data and commands together.
constexpr qint64 kUnsentBound = 2 * qint64(kTcpBufferBound);

qint64 SocketOutQueue(TComHandle handle) {
    int queued = 0;
    return ioctl(int(handle), SIOCOUTQ, &queued) == 0 ? queued : 0;
}

class TRun {
public:
    explicit TRun(TFuzzBytes& in) : In(in), Rfc(in.Byte() % 2 == 0) {
        TTcpSerialPort& port = Port();
        QString error;
        Handle = port.Open(Rfc ? QStringLiteral("rfc2217://server:2217")
                               : QStringLiteral("tcp://server:4001"),
                           error);
        FUZZ_CHECK(Handle != ComHandleInvalid);
        // Small, so that a server that never reads is met within a run.
        const int small = 4096;
        ::setsockopt(int(Handle), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    }

    void Step() {
        switch (In.Byte() % 6) {
        case 0:
            return ServerSends();
        case 1:
            return ServerReads();
        case 2:
            return QCoreApplication::processEvents();
        case 3:
            return Read();
        case 4:
            return Write();
        default:
            return Settle();
        }
    }

    void Finish() {
        Read();
        Port().Close(Handle);
    }

private:
    TTcpSerialPort& Port() { return Rfc ? static_cast<TTcpSerialPort&>(RfcPort) : TcpPort; }
    int Peer() const { return Rfc ? RfcPort.Peer : TcpPort.Peer; }

    // A piece of the input, sent once or many times over: a flood.
    void ServerSends() {
        const int times = 1 + In.Byte() % 4 * 64;
        const auto [bytes, n] = In.Take(In.Byte() % 64);
        for (int i = 0; i < times && n > 0; ++i)
            if (::send(Peer(), bytes, n, MSG_DONTWAIT | MSG_NOSIGNAL) <= 0)
                break;
    }

    void ServerReads() {
        quint8 sink[4096];
        ::recv(Peer(), sink, 1 + In.Byte() * 16u, MSG_DONTWAIT);
    }

    // The RFC 2217 port hands out all it kept at once: never more than the bound. The raw
    // port keeps nothing; the socket's buffer is the system's.
    void Read() {
        static quint8 buffer[4 * kTcpBufferBound];
        const qint64 n = Port().Read(Handle, buffer, sizeof buffer);
        FUZZ_CHECK(n <= qint64(Rfc ? kTcpBufferBound : sizeof buffer));
    }

    void Write() {
        const auto [bytes, n] = In.Take(In.Byte() % 64);
        const qint64 written = Port().Write(Handle, bytes, qint64(n));
        FUZZ_CHECK(written <= qint64(n) && (!Gone || written < 0));
        Gone = Gone || written < 0;
        if (Rfc)
            FUZZ_CHECK(Port().OutQueue(Handle) - SocketOutQueue(Handle) <= kUnsentBound);
    }

    void Settle() {
        const quint8 choice = In.Byte();
        if (choice % 2) {
            Port().Purge(Handle, choice & 2, choice & 4);
            return;
        }
        TLineSettings settings;
        settings.BaudRate = 1200u << (choice % 8);
        QString error;
        Port().Apply(Handle, settings, error);
    }

    TFuzzBytes& In;
    const bool Rfc;
    TPairedPort<TRfc2217SerialPort> RfcPort;
    TPairedPort<TTcpSerialPort> TcpPort;
    TComHandle Handle = ComHandleInvalid;
    bool Gone = false; // a write found the connection gone
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    new QCoreApplication(*argc, *argv);
    // Every dropped connection names its cause: not thousands of times a second.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return RunSteps<TRun>(data, size);
}
