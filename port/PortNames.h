#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct TPortInfo;

// Maps port number n (COMn, from 1) to a device path: an explicit mapping when
// one is set, otherwise the n-th serial port present now (PortsPresent in PortInfo.h:
// /dev/ttyUSB*, then /dev/ttyACM*, then /dev/ttyS* with a UART behind them).

void SetPortPath(int number, const QString& path);
void ClearPortPaths();
// n of COMn from its digits; nothing, with the reason naming `text` in `error`, when n is
// not from 1 to ComPortNumberMax.
std::optional<int> PortNumber(const QString& digits, const QString& text, QString* error);
// Parses "COMn=PATH" (n from 1 to ComPortNumberMax) and sets the mapping; PATH may be
// a serial server's URL (PortUrl.h). False, with the reason in `error`, when the text
// or the URL is malformed or n out of range.
bool SetPortMapping(const QString& mapping, QString* error);
// Empty when COMn maps to nothing. Enumerates the ports present unless COMn is mapped.
QString PortPath(int number);
// The same among the ports `present` (PortsPresent).
QString PortPathAmong(int number, const std::vector<TPortInfo>& present);
