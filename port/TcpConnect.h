#pragma once

#include <QString>

// How long a connection to a serial server may take before it counts as failed.
constexpr int kTcpConnectLimitMs = 3000;

// Connects a non-blocking TCP socket to host:port, trying each address the name resolves
// to (IPv4 and IPv6) within limitMs in all. The event loop turns while the connection is
// under way, so a window stays live; the name lookup itself blocks, which is immediate
// for numeric addresses and local names. The descriptor (3 or above), or -1 with the
// cause in `error`.
int ConnectTcp(const QString& host, quint16 port, int limitMs, QString& error);
