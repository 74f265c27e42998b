#include "SimListener.h"

#include "SimBus.h"

#include <QHostInfo>
#include <QRegularExpression>
#include <QTcpSocket>

#include <cerrno>
#include <sys/socket.h>

namespace {

constexpr char kStrayByte = char(0xA5);

bool ParseWhere(const QString& where, QHostAddress& host, quint16& port, QString& error) {
    static const QRegularExpression form(
        QStringLiteral("^(?:(?:\\[([0-9A-Fa-f:.]+)\\]|([^][:\\s]+)):)?([0-9]{1,5})$"));
    const QRegularExpressionMatch match = form.match(where);
    const int number = match.captured(3).toInt();
    if (!match.hasMatch() || number > 65535) {
        error = QStringLiteral("'%1': expected [HOST:]PORT with PORT 0..65535").arg(where);
        return false;
    }
    port = quint16(number);
    const QString name = match.captured(1) + match.captured(2);
    if (name.isEmpty()) {
        host = QHostAddress(QHostAddress::LocalHost);
        return true;
    }
    if (host.setAddress(name))
        return true;
    const QList<QHostAddress> found = QHostInfo::fromName(name).addresses();
    if (found.isEmpty()) {
        error = QStringLiteral("'%1': cannot resolve %2").arg(where, name);
        return false;
    }
    host = found.first();
    return true;
}

} // namespace

SimListener::SimListener(SimBus& bus, QObject* parent)
    : QObject(parent), FBus(bus), FFramer([this](const TDataByte& frame) { Request(frame); }) {
    connect(&FServer, &QTcpServer::newConnection, this, &SimListener::Accept);
    FIdle.setSingleShot(true);
    FIdle.setInterval(kIdleMs);
    connect(&FIdle, &QTimer::timeout, this, &SimListener::CloseIdleClient);
}

// The server deletes its client, which reports itself disconnected: not to a half-gone listener.
SimListener::~SimListener() {
    if (FClient)
        FClient->disconnect(this);
}

bool SimListener::Listen(const QString& where, QString& error) {
    QHostAddress host;
    quint16 port = 0;
    if (!ParseWhere(where, host, port, error))
        return false;
    if (!FServer.listen(host, port)) {
        error = QStringLiteral("cannot listen on %1: %2").arg(where, FServer.errorString());
        return false;
    }
    return true;
}

QString SimListener::Url() const {
    const QHostAddress host = FServer.serverAddress();
    const QString name = host.protocol() == QAbstractSocket::IPv6Protocol
                             ? QStringLiteral("[%1]").arg(host.toString())
                             : host.toString();
    return QStringLiteral("tcp://%1:%2").arg(name).arg(FServer.serverPort());
}

void SimListener::Accept() {
    while (QTcpSocket* socket = FServer.nextPendingConnection()) {
        if (FClient && ClientGone())
            DropClient();
        if (FClient) {
            qWarning("orvik-sim: refused %s: one client at a time",
                     qPrintable(socket->peerAddress().toString()));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        FClient = socket;
        // A full read buffer stops reading from the socket until it is taken from; a small
        // send buffer, as a serial line has, keeps the system from holding megabytes of
        // answers for a client that does not read them.
        socket->setReadBufferSize(kBufferBound);
        socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, int(kBufferBound));
        connect(socket, &QTcpSocket::readyRead, this, [this] {
            FIdle.start();
            ReadClient();
        });
        connect(socket, &QTcpSocket::bytesWritten, this, &SimListener::ReadClient);
        connect(socket, &QTcpSocket::disconnected, this, &SimListener::DropClient);
        FIdle.start();
    }
}

// A master that closed and connected again at once may be seen connecting before its
// old connection is seen closing; one that closed with answers unread resets it.
bool SimListener::ClientGone() const {
    char byte;
    const ssize_t n = ::recv(int(FClient->socketDescriptor()), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

void SimListener::SetFault(const SimServerFault& fault) {
    FFault = fault;
    ReadClient();
}

// Requests wait while the client leaves its answers unread.
void SimListener::ReadClient() {
    if (!FClient || FClient->bytesToWrite() > kBufferBound || FFault.Kind == SimServerFault::Stall)
        return;
    const QByteArray bytes = FClient->readAll();
    FFramer.Push(reinterpret_cast<const quint8*>(bytes.constData()), bytes.size());
}

// A request after the client was dropped, in the same read, finds no client.
void SimListener::Request(const TDataByte& frame) {
    if (!FClient)
        return;
    switch (FFault.Kind) {
    case SimServerFault::Drop:
        FClient->abort();
        DropClient();
        return;
    case SimServerFault::Flood:
        FClient->write(QByteArray(FFault.Arg * 1024, kStrayByte));
        return;
    default:
        break;
    }
    const QPointer<QTcpSocket> client = FClient;
    FBus.Serve(frame, [client](const TDataByte& bytes) {
        if (client)
            client->write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    });
}

void SimListener::CloseIdleClient() {
    if (!FClient)
        return;
    qWarning("orvik-sim: closed %s: nothing received for %d s",
             qPrintable(FClient->peerAddress().toString()), FIdle.interval() / 1000);
    FClient->abort();
    DropClient();
}

void SimListener::DropClient() {
    FIdle.stop();
    if (!FClient)
        return;
    FFramer.Reset();
    FClient->disconnect(this);
    FClient->deleteLater();
    FClient = nullptr;
}
