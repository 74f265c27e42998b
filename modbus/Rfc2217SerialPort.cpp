/*
 * Carries a serial line over a telnet connection with RFC 2217 control, on top of the raw TCP
 * port. Each handle has a link record holding the option negotiation, the telnet decoder and the
 * bytes the socket has not taken yet. Transmit appends to that backlog and sends what the socket
 * takes, so later bytes never overtake earlier ones. Reads strip out and answer telnet commands;
 * writes escape the data bytes first.
 */
#include "Rfc2217SerialPort.h"

#include "Rfc2217.h"

namespace {

// Escaped bytes held back before Write reports no room.
constexpr std::size_t kUnsentLimit = 4096;

} // namespace

TComHandle TRfc2217SerialPort::Open(const QString& path, QString& error) {
    bool reused = false;
    const int fd = Connect(path, error, reused);
    if (fd < 0)
        return ComHandleInvalid;
    const TComHandle handle = TComHandle(fd);
    // A reused connection keeps its link record, so the opening negotiation is sent only on a new
    // one. FLinks[handle] creates the record on first use.
    if (reused)
        return handle;
    TDataByte hello;
    FLinks[handle].Negotiation.Start(hello);
    Transmit(handle, hello);
    return handle;
}

bool TRfc2217SerialPort::Apply(TComHandle handle, const TLineSettings& settings, QString& error) {
    if (settings.BaudRate == 0) {
        error = QStringLiteral("no speed to set");
        return false;
    }
    if (!Transmit(handle, ComPortSettings(settings))) {
        error = QStringLiteral("connection to the serial server lost");
        return false;
    }
    return true;
}

void TRfc2217SerialPort::Purge(TComHandle handle, bool input, bool output) {
    quint8 discard[256];
    // Input is drained through Read so that commands mixed into it are still answered. The purge
    // request then goes to the server as well.
    while (input && Read(handle, discard, sizeof discard) > 0) {
    }
    Transmit(handle, ComPortPurge(input, output));
}

quint32 TRfc2217SerialPort::OutQueue(TComHandle handle) {
    // Escaped bytes still waiting in the backlog count as queued output, on top of what the socket
    // itself holds.
    return quint32(FLinks[handle].Unsent.size()) + TTcpSerialPort::OutQueue(handle);
}

// Negotiation requests are answered as they come; a read that brought only commands
// reads on, so that -1 still means nothing there.
qint64 TRfc2217SerialPort::Read(TComHandle handle, quint8* buffer, qint64 size) {
    TLink& link = FLinks[handle];
    for (;;) {
        const qint64 n = Receive(handle, buffer, size);
        if (n < 0)
            return -1;
        std::vector<TTelnetRequest> requests;
        const qint64 data = link.Reader.Decode(buffer, n, requests);
        TDataByte answers;
        for (const TTelnetRequest& request : requests)
            link.Negotiation.Answer(request, answers);
        Transmit(handle, answers);
        // A read that brought only commands loops, answering them each time, until data arrives or
        // Receive reports nothing.
        if (data > 0)
            return data;
    }
}

qint64 TRfc2217SerialPort::Write(TComHandle handle, const quint8* data, qint64 count) {
    // With the backlog at its limit, 0 means no room and nothing is buffered.
    if (FLinks[handle].Unsent.size() >= kUnsentLimit)
        return 0;
    TDataByte escaped;
    TelnetEscape(data, count, escaped);
    // Success reports the `count` data bytes taken, not the escaped length, even when part of the
    // escaped bytes stay in the backlog.
    return Transmit(handle, escaped) ? count : -1;
}

void TRfc2217SerialPort::WaitForRoom(TComHandle handle, int ms) {
    TTcpSerialPort::WaitForRoom(handle, ms);
    // An empty Transmit pushes out whatever backlog the socket can take now.
    Transmit(handle, {});
}

void TRfc2217SerialPort::Forget(TComHandle handle) {
    FLinks.erase(handle);
}

bool TRfc2217SerialPort::Transmit(TComHandle handle, const TDataByte& bytes) {
    TDataByte& unsent = FLinks[handle].Unsent;
    unsent.insert(unsent.end(), bytes.begin(), bytes.end());
    // Nothing to send: the socket is not touched.
    if (unsent.empty())
        return true;
    const qint64 sent = TTcpSerialPort::Send(handle, unsent.data(), qint64(unsent.size()));
    if (sent < 0)
        return false;
    // Only the prefix the socket took is removed; the rest waits for the next Transmit.
    unsent.erase(unsent.begin(), unsent.begin() + sent);
    return true;
}
