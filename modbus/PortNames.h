#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Maps port number n (COMn, from 1) to a device path: an explicit mapping when
// one is set, otherwise the n-th serial port present (/dev/ttyUSB*, then
// /dev/ttyACM*, then /dev/ttyS* with a UART behind them).

void SetPortPath(int number, const QString& path);
void ClearPortPaths();
// Parses "COMn=PATH" and sets the mapping; false when the text is malformed.
bool SetPortMapping(const QString& mapping);
// Serial device paths under devDir in COM order; sysTtyDir tells which
// on-board ttyS ports have a UART.
QStringList SerialPortsPresent(const QString& devDir, const QString& sysTtyDir);
// Empty when COMn maps to nothing.
QString PortPath(int number);
// COM1..COM10 with the path each maps to.
QList<QPair<QString, QString>> ListPorts();
