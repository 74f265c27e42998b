#pragma once

#include <QList>
#include <QString>

// Ports declared on the command line as returning every byte sent, as some RS-485 adapters
// do (the master finds others by itself).

// Parses "COMn" and declares the port; false, with the reason in `error`, when malformed.
bool SetPortEchoOption(const QString& name, QString* error);
// The numbers n of the COMn declared, in no order.
QList<int> EchoingPorts();
void ClearPortEchoes();
