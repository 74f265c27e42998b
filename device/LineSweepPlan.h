#pragma once

#include "ComPortTypes.h"

#include <QtGlobal>

#include <cstddef>
#include <vector>

// Line settings: speed, parity and stop bits.
struct TLineSetting {
    TComPortBaudRate Speed = br19200;
    TComPortParity Parity = ptEVEN;
    TComPortStopBits StopBits = sb1BITS;
};

// One step of a sweep: the settings, and the time-out of each probe sent at them.
struct TSweepStep {
    TLineSetting Line;
    quint16 TimeoutMs = 0;
};

// How long a probe at Speed waits: the request on the wire, the silence of 3.5 characters that
// ends it, the widest reply a probe asks for, and the instrument's own answer time with the
// adapter's latency. A character of Modbus RTU is 11 bits.
quint16 SweepTimeoutMs(TComPortBaudRate Speed);

// Every speed from 1200 to 115200 bit/s with no, even and odd parity (two stop bits without
// parity, one with), the settings most lines use first.
std::vector<TSweepStep> LineSweepPlan();

// The most a sweep of Plan still takes while it probes Address at step Step: the silent
// addresses wait out their time-outs.
qint64 SweepMsLeft(const std::vector<TSweepStep>& Plan, std::size_t Step, int Address);
