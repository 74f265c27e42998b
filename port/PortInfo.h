#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// What the system says about a serial port, for the operator to tell adapters apart.
struct TPortInfo {
    QString Path;
    QString Manufacturer;
    QString Description;
    QString SerialNumber; // USB adapters only
    QString ById;         // the stable /dev/serial/by-id/ name, empty when there is none
};

// The serial ports present now, in COM order: USB adapters (ttyUSB), then ACM, then the
// on-board ttyS that have a UART behind them, then any other kind; numbered names in
// numeric order.
std::vector<TPortInfo> PortsPresent();
// `ports` in COM order, dropping the ttyS ports that sysTtyDir reports without a UART.
std::vector<TPortInfo> InComOrder(std::vector<TPortInfo> ports, const QString& sysTtyDir);
// The name in byIdDir whose link leads to `path`; empty when none does.
QString ByIdName(const QString& path, const QString& byIdDir);
// What the operator is told about COM1..COMcount, from one new listing (ListPorts): each port's
// path (or URL) first, then what is known of it; empty for a port that maps to nothing.
std::vector<QStringList> PortDetails(int count);
