#pragma once

#include "SerialPort.h"

#include <set>

// A serial server in TCP server mode, "tcp://HOST:PORT": the line's bytes travel raw over
// the connection and the server keeps its own line settings. The handle is the socket.
class TTcpSerialPort : public TSerialPort {
public:
    TComHandle Open(const QString& path, QString& error) override;
    // The server's line settings are its own: nothing to send.
    bool Apply(TComHandle handle, const TLineSettings& settings, QString& error) override;
    void Purge(TComHandle handle, bool input, bool output) override;
    quint32 OutQueue(TComHandle handle) override;
    qint64 Read(TComHandle handle, quint8* buffer, qint64 size) override;
    qint64 Write(TComHandle handle, const quint8* data, qint64 count) override;
    void WaitForRoom(TComHandle handle, int ms) override;
    void Close(TComHandle handle) override;
    quint32 TickCount() override;
    int Descriptor(TComHandle handle) override;

protected:
    // The connected socket, or -1 with the cause in `error`.
    int Connect(const QString& path, QString& error);
    // Takes what the socket holds: the byte count, or -1 when nothing is there or the
    // connection is gone.
    qint64 Receive(TComHandle handle, quint8* buffer, qint64 size);
    // Sends what the socket takes now: the byte count, 0 when it takes nothing, -1 when the
    // connection is gone.
    qint64 Send(TComHandle handle, const quint8* data, qint64 count);

private:
    void Lose(TComHandle handle, const QString& cause);

    std::set<TComHandle> FLost;
};
