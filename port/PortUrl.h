#pragma once

#include <QString>

#include <optional>

// Where a port path leads: a local device, or a serial server on the network
// ("tcp://HOST:PORT" raw bytes, "rfc2217://HOST:PORT" Telnet COM port control).
// HOST is a name, an IPv4 address or an IPv6 address in brackets.
struct TPortUrl {
    enum TScheme { Device, Tcp, Rfc2217 };
    TScheme Scheme = Device;
    QString Host;
    quint16 Port = 0;
};

// A path without "://" is a device. Nothing, with the reason in `error`, for a
// URL of another scheme or without a host and a port from 1 to 65535.
std::optional<TPortUrl> ParsePortUrl(const QString& path, QString* error);
