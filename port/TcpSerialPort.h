#pragma once

#include "SerialPort.h"

#include <QTimer>

#include <cstddef>
#include <map>
#include <set>

// How long a connection stays up after its exchange, for the next one to take over.
constexpr int kTcpIdleCloseMs = 5000;
// Bytes buffered each way and discarded by one purge, at most: a few frames' worth. A
// server that goes past it is dropped rather than followed.
constexpr std::size_t kTcpBufferBound = 4096;

// A serial server in TCP server mode, "tcp://HOST:PORT": the line's bytes travel raw over
// the connection and the server keeps its own line settings. The handle is the socket.
// Closing keeps the connection for kTcpIdleCloseMs, and opening the same server again
// takes it over while it is up: servers refuse a new connection while they still tear
// down the last one ("Port already in use" from ser2net), and a poll every few seconds
// would otherwise connect every time.
class TTcpSerialPort : public TSerialPort {
public:
    TTcpSerialPort();
    ~TTcpSerialPort() override;

    TComHandle Open(const QString& path, QString& error) override;
    // The server's line settings are its own: nothing to send.
    bool Apply(TComHandle handle, const TLineSettings& settings, QString& error) override;
    void Purge(TComHandle handle, bool input, bool output) override;
    quint32 OutQueue(TComHandle handle) override;
    qint64 Read(TComHandle handle, quint8* buffer, qint64 size) override;
    qint64 Write(TComHandle handle, const quint8* data, qint64 count) override;
    void WaitForRoom(TComHandle handle, int ms) override;
    void Close(TComHandle handle) override;
    void Abandon(TComHandle handle) override;
    quint32 TickCount() override;
    int Descriptor(TComHandle handle) override;

protected:
    // The socket for `path`: the kept connection when it is still up (`reused`), otherwise
    // a new one; -1 with the cause in `error`.
    int Connect(const QString& path, QString& error, bool& reused);
    // A new connection to host:port: its descriptor, or -1 with the cause in `error`.
    virtual int Dial(const QString& host, quint16 port, QString& error);
    // The connection was found gone by a read or a write.
    bool Lost(TComHandle handle) const { return FLost.count(handle) != 0; }
    // A connection is closed for good: what a subclass keeps about it goes.
    virtual void Forget(TComHandle /*handle*/) {}
    // Takes what the socket holds: the byte count, or -1 when nothing is there or the
    // connection is gone.
    qint64 Receive(TComHandle handle, quint8* buffer, qint64 size);
    // Sends what the socket takes now: the byte count, 0 when it takes nothing, -1 when the
    // connection is gone.
    qint64 Send(TComHandle handle, const quint8* data, qint64 count);
    // The connection is useless from now on; the cause goes to standard error.
    void Lose(TComHandle handle, const QString& cause);

private:
    bool StillUp(TComHandle handle) const;
    void Drop(TComHandle handle);
    void DropKept();

    std::set<TComHandle> FLost;
    std::map<TComHandle, QString> FPaths; // open and kept connections
    TComHandle FKept = ComHandleNone;
    QTimer FKeepTimer;
};
