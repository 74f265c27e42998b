#pragma once

#include "TcpSerialPort.h"
#include "Telnet.h"

#include <QSocketNotifier>

#include <map>
#include <memory>

// A serial server speaking Telnet COM port control, "rfc2217://HOST:PORT": the line settings
// and purges travel to the server as commands, data with its IAC bytes doubled. Nothing
// waits for the server's acknowledgements: servers leave some unanswered. The socket is
// read as bytes arrive and the data kept for Read; the descriptor handed out turns readable
// only while data is kept, since the server's commands alone must not look like a line that
// is readable with nothing to read. Each activation takes a bounded slice of the socket; a
// server that floods, never reads, never ends a sub-negotiation or refuses binary mode is
// dropped with the cause on standard error.
class TRfc2217SerialPort : public TTcpSerialPort {
public:
    ~TRfc2217SerialPort() override;

    TComHandle Open(const QString& path, QString& error) override;
    bool Apply(TComHandle handle, const TLineSettings& settings, QString& error) override;
    void Purge(TComHandle handle, bool input, bool output) override;
    quint32 OutQueue(TComHandle handle) override;
    qint64 Read(TComHandle handle, quint8* buffer, qint64 size) override;
    qint64 Write(TComHandle handle, const quint8* data, qint64 count) override;
    void WaitForRoom(TComHandle handle, int ms) override;
    int Descriptor(TComHandle handle) override;

protected:
    void Forget(TComHandle handle) override;

private:
    struct TLink {
        TTelnetReader Reader;
        TTelnetNegotiation Negotiation;
        TDataByte Unsent;   // escaped data and commands the socket has not taken yet
        TDataByte Received; // data taken off the socket, not read yet
        int DataReady = -1; // an eventfd, readable while Received holds data
        std::unique_ptr<QSocketNotifier> Incoming;
    };

    // Takes what the socket holds: data kept, negotiation answered, other commands dropped.
    void Pump(TComHandle handle);
    // Decodes what was taken off the socket: the bound the server went past, else empty.
    QString Take(TComHandle handle, TLink& link, quint8* bytes, qint64 count);
    // Queues `bytes` and sends what the socket takes; false when the connection is gone.
    bool Transmit(TComHandle handle, const TDataByte& bytes);

    std::map<TComHandle, TLink> FLinks;
};
