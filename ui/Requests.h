#pragma once

#include <QtGlobal>

// What ReadRegisters and WriteRegister return.
enum TRequestResult : int {
    rrSent = 0,           // handed to the master; its outcome follows through the events
    rrRejected = 1,       // the value broke the kind's write rule; nothing else happened
    rrAddressRefused = 2, // the address field holds no slave address; it turns red
    rrPortFailed = 3,     // the port did not open
    rrBusy = 4,           // an exchange is outstanding; nothing loaded, sent or counted
    rrDeclined = 5,       // the operator did not confirm the command; nothing was sent
};

// The two Modbus functions the window sends.
constexpr quint8 kReadFunction = 3;  // read holding registers
constexpr quint8 kWriteFunction = 6; // write a single register
