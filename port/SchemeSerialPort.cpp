/*
 * Routes each port call to one of three ports owned here: a termios device, a raw TCP server and a
 * Telnet COM port control server. Open picks the port by the scheme that ParsePortUrl finds in the
 * path and records in FOpenedBy which port owns the new handle. Every later call looks the handle
 * up there.
 */
#include "SchemeSerialPort.h"

#include "PortUrl.h"
#include "PosixSerialPort.h"
#include "Rfc2217SerialPort.h"
#include "TcpSerialPort.h"

TSchemeSerialPort::TSchemeSerialPort()
    : FDevice(std::make_unique<TPosixSerialPort>()), FTcp(std::make_unique<TTcpSerialPort>()),
      FRfc2217(std::make_unique<TRfc2217SerialPort>()) {}

TSchemeSerialPort::~TSchemeSerialPort() = default;

TComHandle TSchemeSerialPort::Open(const QString& path, QString& error) {
    const std::optional<TPortUrl> url = ParsePortUrl(path, &error);
    if (!url)
        return ComHandleInvalid;
    // Any scheme other than Tcp or Rfc2217 goes to the device port; a path that ParsePortUrl
    // rejects has already returned ComHandleInvalid above.
    TSerialPort* port = url->Scheme == TPortUrl::Tcp       ? FTcp.get()
                        : url->Scheme == TPortUrl::Rfc2217 ? FRfc2217.get()
                                                           : FDevice.get();
    const TComHandle handle = port->Open(path, error);
    if (handle != ComHandleInvalid)
        FOpenedBy[handle] = port;
    return handle;
}

TSerialPort& TSchemeSerialPort::PortOf(TComHandle handle) {
    const auto opened = FOpenedBy.find(handle);
    // A handle with no record, such as ComHandleNone or one already closed, goes to the device
    // port instead of failing.
    return opened == FOpenedBy.end() ? *FDevice : *opened->second;
}

bool TSchemeSerialPort::Apply(TComHandle handle, const TLineSettings& settings, QString& error) {
    return PortOf(handle).Apply(handle, settings, error);
}

void TSchemeSerialPort::Purge(TComHandle handle, bool input, bool output) {
    PortOf(handle).Purge(handle, input, output);
}

quint32 TSchemeSerialPort::OutQueue(TComHandle handle) {
    return PortOf(handle).OutQueue(handle);
}

qint64 TSchemeSerialPort::Read(TComHandle handle, quint8* buffer, qint64 size) {
    return PortOf(handle).Read(handle, buffer, size);
}

qint64 TSchemeSerialPort::Write(TComHandle handle, const quint8* data, qint64 count) {
    return PortOf(handle).Write(handle, data, count);
}

void TSchemeSerialPort::WaitForRoom(TComHandle handle, int ms) {
    PortOf(handle).WaitForRoom(handle, ms);
}

void TSchemeSerialPort::Close(TComHandle handle) {
    // The owner is found before the erase, since PortOf would fall back to the device port once
    // the entry is gone.
    TSerialPort& port = PortOf(handle);
    FOpenedBy.erase(handle);
    port.Close(handle);
}

void TSchemeSerialPort::Abandon(TComHandle handle) {
    TSerialPort& port = PortOf(handle);
    FOpenedBy.erase(handle);
    port.Abandon(handle);
}

quint32 TSchemeSerialPort::TickCount() {
    // The clock comes from the device port alone, whatever handles are open.
    return FDevice->TickCount();
}

int TSchemeSerialPort::Descriptor(TComHandle handle) {
    return PortOf(handle).Descriptor(handle);
}
