#pragma once

#include "DataByte.h"
#include "SerialPort.h"

// Client-to-server commands of the Telnet COM port control option (RFC 2217). The server
// answers each with the command plus 100, which nothing here waits for.
namespace ComPort {
constexpr quint8 SetBaudRate = 1;
constexpr quint8 SetDataSize = 2;
constexpr quint8 SetParity = 3;
constexpr quint8 SetStopSize = 4;
constexpr quint8 SetControl = 5;
constexpr quint8 PurgeData = 12;
} // namespace ComPort

// IAC SB COM-PORT-OPTION command value IAC SE, with the value's IAC bytes doubled.
void AppendComPortCommand(quint8 command, const TDataByte& value, TDataByte& out);
// Speed, data size, parity, stop size, flow control and DTR as commands.
TDataByte ComPortSettings(const TLineSettings& settings);
// Purges the server's receive buffer (input: bytes from the line not yet sent to us)
// and/or its transmit buffer (output); empty when neither is asked for.
TDataByte ComPortPurge(bool input, bool output);
