#pragma once

#include "SimLineFramer.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>

class QTcpSocket;
class SimBus;

// The bus's instruments over RTU over TCP, as a serial server in TCP server mode offers
// them: raw request and answer frames, one client at a time. A second client is closed at
// once, with a note on standard error, rather than left waiting.
class SimListener : public QObject {
    Q_OBJECT
public:
    explicit SimListener(SimBus& bus, QObject* parent = nullptr);
    ~SimListener() override;

    // Listens on "[HOST:]PORT": HOST a name or address (IPv6 in brackets), loopback when
    // left out; PORT 0 takes a free one. False with the cause in `error`.
    bool Listen(const QString& where, QString& error);
    // "tcp://HOST:PORT", as a master names this server.
    QString Url() const;

private:
    void Accept();
    bool ClientGone() const;
    void ReadClient();
    void DropClient();

    SimBus& FBus;
    QTcpServer FServer;
    QPointer<QTcpSocket> FClient;
    SimLineFramer FFramer;
};
