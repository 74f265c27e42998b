#pragma once

#include "DataByte.h"

#include <QLoggingCategory>

// Frame trace, off by default: QT_LOGGING_RULES="orvik.modbus.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcModbus)

// Logs `count` bytes in hex under `direction` when the trace is on.
void TraceFrame(const char* direction, const quint8* data, qint64 count);
