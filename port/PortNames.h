#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

struct TPortInfo;

// Maps port number n (COMn, from 1) to a device path: an explicit mapping when
// one is set, otherwise the n-th serial port present as last listed (PortsPresent in
// PortInfo.h: /dev/ttyUSB*, then /dev/ttyACM*, then /dev/ttyS* with a UART behind them).
// Listing walks the system's devices, so it is done when a list is shown, when a mapping
// is first needed and when an open has failed; never for each exchange.

void SetPortPath(int number, const QString& path);
void ClearPortPaths();
// n of COMn from its digits; nothing, with the reason naming `text` in `error`, when n is
// not from 1 to ComPortNumberMax.
std::optional<int> PortNumber(const QString& digits, const QString& text, QString* error);
// Parses "COMn=PATH" (n from 1 to ComPortNumberMax) and sets the mapping; PATH may be
// a serial server's URL (PortUrl.h). False, with the reason in `error`, when the text
// or the URL is malformed or n out of range.
bool SetPortMapping(const QString& mapping, QString* error);
// Empty when COMn maps to nothing. Lists the ports present the first time one is needed.
QString PortPath(int number);
// n of the COMn that stands for device now; nothing when none does.
std::optional<int> PortNumberOf(const QString& device);
// The same among the ports `present` (PortsPresent).
QString PortPathAmong(int number, const std::vector<TPortInfo>& present);
// PortPath from the ports present now, listed anew unless COMn is mapped: for an open that
// failed, as the adapter may have come or gone.
QString FreshPortPath(int number);
// Lists the ports present now and keeps the list for PortPath.
const std::vector<TPortInfo>& ListPorts();
// Lists ports instead of the system (tests); an empty one gives the system's back. Either way
// the list kept is dropped.
void SetPortLister(std::function<std::vector<TPortInfo>()> lister);
