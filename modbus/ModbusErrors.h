#pragma once

#include <QString>

// Error codes of TModbusM::FLastError, indexes of ModbusErrorMsg.
namespace ModbusError {
enum : quint8 {
    NoError = 0,
    IllegalFunction = 1,
    IllegalAddress = 2,
    IllegalValue = 3,
    SlaveFailure = 4,
    Acknowledge = 5,
    SlaveBusy = 6,
    Timeout = 7,
    MemoryParity = 8,
    Communication = 9,
    MasterBusy = 10,
    PortClosed = 11,
};
}

constexpr int ModbusErrorCount = 12;

// The master's own texts of the error codes 0..11.
extern const QString ModbusErrorMsg[ModbusErrorCount];
