#pragma once

#include <QString>

// Ports whose line returns every byte sent, as some RS-485 adapters do: declared on the
// command line or found by the master, and kept for as long as the program runs.

// Parses "COMn" and marks the port; false, with the reason in `error`, when malformed.
bool SetPortEchoOption(const QString& name, QString* error);
void SetPortEchoes(int number);
bool PortEchoes(int number);
void ClearPortEchoes();
