#pragma once

#include "LineSweepPlan.h"

#include <QString>

#include <optional>

// Line settings as people type them, for the command line and the gateway's settings.

// A standard speed in bit/s ("9600"); nothing for any other.
std::optional<TComPortBaudRate> SpeedNamed(const QString& Text);
// "none", "even" or "odd" (or their first letter, either case); nothing for any other.
std::optional<TComPortParity> ParityNamed(const QString& Text);
// Line with Parity, and the stop bits that keep a character at the 11 bits of Modbus RTU: two
// without parity, one with.
TLineSetting WithParity(TLineSetting Line, TComPortParity Parity);
