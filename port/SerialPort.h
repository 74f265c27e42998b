#pragma once

#include "ComPortTypes.h"

#include <QString>

// Port handle: 0 means none, all bits set means invalid (a failed open).
using TComHandle = quint32;
constexpr TComHandle ComHandleNone = 0;
constexpr TComHandle ComHandleInvalid = 0xFFFFFFFFu;

struct TLineSettings {
    quint32 BaudRate = 9600;
    TComPortDataBits DataBits = db8BITS;
    TComPortStopBits StopBits = sb1BITS;
    TComPortParity Parity = ptNONE;
    TComPortHwHandshaking HwHandshaking = hhNONE;
    TComPortSwHandshaking SwHandshaking = shNONE;
    bool DtrEnable = false;
};

// The platform serial port under TModbusM. Handles are never 0 or invalid
// when open.
class TSerialPort {
public:
    virtual ~TSerialPort() = default;
    // Opens the device exclusively; ComHandleInvalid on failure, cause in `error`.
    virtual TComHandle Open(const QString& path, QString& error) = 0;
    // False, with the cause in `error`, when the line refuses the settings.
    virtual bool Apply(TComHandle handle, const TLineSettings& settings, QString& error) = 0;
    virtual void Purge(TComHandle handle, bool input, bool output) = 0;
    // Bytes waiting in the driver's output queue, 0 when unknown.
    virtual quint32 OutQueue(TComHandle handle) = 0;
    // Never blocks; -1 on error (nothing to read included).
    virtual qint64 Read(TComHandle handle, quint8* buffer, qint64 size) = 0;
    // Never blocks; -1 on a hard error, 0 when nothing was taken.
    virtual qint64 Write(TComHandle handle, const quint8* data, qint64 count) = 0;
    // Gives the line up to `ms` milliseconds to make room, without spinning.
    virtual void WaitForRoom(TComHandle handle, int ms) = 0;
    // Closes the handle, restoring what Open changed.
    virtual void Close(TComHandle handle) = 0;
    // Closes the handle after an exchange on it went unanswered: a connection in an unknown
    // state is not kept for the next one.
    virtual void Abandon(TComHandle handle) { Close(handle); }
    // Milliseconds counter that wraps around at 32 bits.
    virtual quint32 TickCount() = 0;
    // A descriptor that turns readable when bytes arrive, so that they are read at once;
    // -1 when the port has none and is only polled.
    virtual int Descriptor(TComHandle /*handle*/) { return -1; }
};
