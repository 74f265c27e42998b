#pragma once

#include "SimLineFramer.h"
#include "SimServerFault.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTimer>

class QTcpSocket;
class SimBus;

// The bus's instruments over RTU over TCP, as a serial server in TCP server mode offers
// them: raw request and answer frames, one client at a time. A second client is closed at
// once, with a note on standard error, rather than left waiting. A client that sends nothing
// for kIdleMs is closed, so that a master gone without a word does not hold the line; one
// that does not read its answers is not read from until they have gone, so that neither
// side's buffers grow. A server fault (SimServerFault.h) plays a bad serial server.
class SimListener : public QObject {
    Q_OBJECT
public:
    static constexpr int kIdleMs = 60 * 1000;
    // Bytes buffered each way per client before requests are no longer taken.
    static constexpr qint64 kBufferBound = 4096;

    explicit SimListener(SimBus& bus, QObject* parent = nullptr);
    ~SimListener() override;

    // Listens on "[HOST:]PORT": HOST a name or address (IPv6 in brackets), loopback when
    // left out; PORT 0 takes a free one. False with the cause in `error`.
    bool Listen(const QString& where, QString& error);
    // "tcp://HOST:PORT", as a master names this server.
    QString Url() const;
    // Instead of kIdleMs, for tests.
    void SetIdleMs(int ms) { FIdle.setInterval(ms); }
    // From now on; the end of a stall serves the requests that waited.
    void SetFault(const SimServerFault& fault);

private:
    void Accept();
    bool ClientGone() const;
    void ReadClient();
    void Request(const TDataByte& frame);
    void CloseIdleClient();
    void DropClient();

    SimBus& FBus;
    QTcpServer FServer;
    QPointer<QTcpSocket> FClient;
    SimLineFramer FFramer;
    QTimer FIdle;
    SimServerFault FFault;
};
