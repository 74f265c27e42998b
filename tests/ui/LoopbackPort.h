#pragma once

#include <QTcpServer>

// A loopback port that was free a moment ago and that nothing listens on now.
inline quint16 FreeLoopbackPort() {
    QTcpServer Server;
    Server.listen(QHostAddress::LocalHost);
    return Server.serverPort();
}
