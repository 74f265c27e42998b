/*
 * Builds client byte sequences for RFC 2217 COM port control. Each command is wrapped in a Telnet
 * sub-negotiation with its value escaped, and the settings and purge requests are series of such
 * commands.
 */
#include "Rfc2217.h"

#include "Telnet.h"

namespace {

// Values of SET-CONTROL.
constexpr quint8 kNoFlowControl = 1;
constexpr quint8 kXonXoff = 2;
constexpr quint8 kHardwareFlow = 3;
constexpr quint8 kDtrOn = 8;
constexpr quint8 kDtrOff = 9;

quint8 ParityValue(TComPortParity parity) {
    return quint8(parity) + 1; // NONE, ODD, EVEN, MARK, SPACE are 1..5
}

quint8 StopSizeValue(TComPortStopBits stop) {
    return stop == sb1BITS ? 1 : stop == sb2BITS ? 2 : 3; // 3 is 1.5
}

quint8 FlowValue(const TLineSettings& s) {
    return s.HwHandshaking == hhRTSCTS    ? kHardwareFlow
           : s.SwHandshaking == shXONXOFF ? kXonXoff
                                          : kNoFlowControl;
}

} // namespace

void AppendComPortCommand(quint8 command, const TDataByte& value, TDataByte& out) {
    // The fixed header and trailer bytes are written as they are; only the value goes through
    // TelnetEscape.
    out.insert(out.end(), {Telnet::Iac, Telnet::Sb, Telnet::ComPortOption, command});
    TelnetEscape(value.data(), qint64(value.size()), out);
    out.insert(out.end(), {Telnet::Iac, Telnet::Se});
}

TDataByte ComPortSettings(const TLineSettings& s) {
    const quint32 rate = s.BaudRate;
    TDataByte out;
    // The speed goes most significant byte first: 9600 becomes 00 00 25 80.
    AppendComPortCommand(ComPort::SetBaudRate,
                         {quint8(rate >> 24), quint8(rate >> 16), quint8(rate >> 8), quint8(rate)},
                         out);
    AppendComPortCommand(ComPort::SetDataSize, {quint8(5 + (s.DataBits & 3))}, out);
    AppendComPortCommand(ComPort::SetParity, {ParityValue(s.Parity)}, out);
    AppendComPortCommand(ComPort::SetStopSize, {StopSizeValue(s.StopBits)}, out);
    AppendComPortCommand(ComPort::SetControl, {FlowValue(s)}, out);
    // Flow control and DTR are separate SET-CONTROL commands, each carrying one value.
    AppendComPortCommand(ComPort::SetControl, {s.DtrEnable ? kDtrOn : kDtrOff}, out);
    return out;
}

TDataByte ComPortPurge(bool input, bool output) {
    TDataByte out;
    if (input || output)
        AppendComPortCommand(ComPort::PurgeData, {quint8((input ? 1 : 0) | (output ? 2 : 0))}, out);
    return out;
}
