#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

// Maps port number n (COMn, from 1) to a device path: an explicit mapping when
// one is set, otherwise the n-th serial port present (/dev/ttyUSB*, then
// /dev/ttyACM*, then /dev/ttyS* with a UART behind them).

void SetPortPath(int number, const QString& path);
void ClearPortPaths();
// n of COMn from its digits; nothing, with the reason naming `text` in `error`, when n is
// not from 1 to ComPortNumberMax.
std::optional<int> PortNumber(const QString& digits, const QString& text, QString* error);
// Parses "COMn=PATH" (n from 1 to ComPortNumberMax) and sets the mapping; PATH may be
// a serial server's URL (PortUrl.h). False, with the reason in `error`, when the text
// or the URL is malformed or n out of range.
bool SetPortMapping(const QString& mapping, QString* error);
// Serial device paths under devDir in COM order; sysTtyDir tells which
// on-board ttyS ports have a UART.
QStringList SerialPortsPresent(const QString& devDir, const QString& sysTtyDir);
// Empty when COMn maps to nothing.
QString PortPath(int number);
// COM1..COM10 with the path each maps to.
QList<QPair<QString, QString>> ListPorts();
