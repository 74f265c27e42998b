#pragma once

#include "SerialPort.h"

#include <map>
#include <memory>

// The port under the master: opens a device path on termios, or a serial server by the
// scheme of its URL (PortUrl.h), then hands every call on to the port that opened the handle.
class TSchemeSerialPort : public TSerialPort {
public:
    TSchemeSerialPort();
    ~TSchemeSerialPort() override;

    TComHandle Open(const QString& path, QString& error) override;
    bool Apply(TComHandle handle, const TLineSettings& settings, QString& error) override;
    void Purge(TComHandle handle, bool input, bool output) override;
    quint32 OutQueue(TComHandle handle) override;
    qint64 Read(TComHandle handle, quint8* buffer, qint64 size) override;
    qint64 Write(TComHandle handle, const quint8* data, qint64 count) override;
    void WaitForRoom(TComHandle handle, int ms) override;
    void Close(TComHandle handle) override;
    void Abandon(TComHandle handle) override;
    quint32 TickCount() override;
    int Descriptor(TComHandle handle) override;

private:
    TSerialPort& PortOf(TComHandle handle);

    std::unique_ptr<TSerialPort> FDevice;
    std::unique_ptr<TSerialPort> FTcp;
    std::unique_ptr<TSerialPort> FRfc2217;
    std::map<TComHandle, TSerialPort*> FOpenedBy;
};
