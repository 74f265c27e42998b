#pragma once

#include <QString>

struct addrinfo;

// How long a connection to a serial server may take before it counts as failed.
constexpr int kTcpConnectLimitMs = 3000;

// Connects a non-blocking TCP socket to host:port, trying each address the name resolves
// to (IPv4 and IPv6) within limitMs in all. The event loop turns while the name is looked
// up and while the connection is under way, so a window stays live. The descriptor (3 or above), or
// -1 with the cause in `error`.
int ConnectTcp(const QString& host, quint16 port, int limitMs, QString& error);

// The name lookup, getaddrinfo's; tests put a slow one in its place (nullptr: the system's).
using THostLookup = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
void SetHostLookup(THostLookup lookup);
