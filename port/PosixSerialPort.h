#pragma once

#include "SerialPort.h"

#include <termios.h>

#include <map>

// Raw mode with the given framing, handshaking and non-blocking reads; false
// when the speed has no termios constant and needs SetCustomSpeed.
bool FillTermios(termios& t, const TLineSettings& settings);

// Serial port on POSIX termios. Opened exclusively (TIOCEXCL and flock);
// closing restores the line settings found at open.
class TPosixSerialPort : public TSerialPort {
public:
    TComHandle Open(const QString& path, QString& error) override;
    bool Apply(TComHandle handle, const TLineSettings& settings, QString& error) override;
    void Purge(TComHandle handle, bool input, bool output) override;
    quint32 OutQueue(TComHandle handle) override;
    qint64 Read(TComHandle handle, quint8* buffer, qint64 size) override;
    qint64 Write(TComHandle handle, const quint8* data, qint64 count) override;
    void WaitForRoom(TComHandle handle, int ms) override;
    void Close(TComHandle handle) override;
    quint32 TickCount() override;
    int Descriptor(TComHandle handle) override;

private:
    std::map<TComHandle, termios> FSaved;
};
