/*
 * Hex dump of sent and received frames under the lcModbus category, which shows only warnings by
 * default.
 */
#include "ModbusTrace.h"

#include <QByteArray>

Q_LOGGING_CATEGORY(lcModbus, "orvik.modbus", QtWarningMsg)

void TraceFrame(const char* direction, const quint8* data, qint64 count) {
    // Returns before copying the bytes when debug is off.
    if (!lcModbus().isDebugEnabled())
        return;
    const QByteArray bytes(reinterpret_cast<const char*>(data), count);
    qCDebug(lcModbus).noquote() << direction << bytes.toHex(' ');
}
