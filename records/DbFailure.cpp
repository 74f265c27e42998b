/*
 * Turns a Qt SQL error into a message for the operator, prefixed with the database file path, by
 * mapping the driver's native error code to a translated cause.
 */
#include "DbFailure.h"

#include <QCoreApplication>
#include <QSqlError>

namespace {

// SQLite's primary result codes (the low byte of an extended one).
QString CauseOfCode(int Code) {
    // Masking to the low byte maps an extended code to its primary one; for example, 266 (10 +
    // 256) becomes 10 and is reported as a disk write error.
    switch (Code & 0xFF) {
    case 3:  // SQLITE_PERM
    case 23: // SQLITE_AUTH
        return QCoreApplication::translate("DbFailure", "нет прав на запись");
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        return QCoreApplication::translate("DbFailure", "база занята другой программой");
    case 8: // SQLITE_READONLY
        return QCoreApplication::translate("DbFailure", "файл или папка только для чтения");
    case 10: // SQLITE_IOERR
        return QCoreApplication::translate(
            "DbFailure", "ошибка записи на диск (нет места или превышен размер файла)");
    case 11: // SQLITE_CORRUPT
    case 26: // SQLITE_NOTADB
        return QCoreApplication::translate("DbFailure", "файл базы повреждён или это не база");
    case 13: // SQLITE_FULL
        return QCoreApplication::translate("DbFailure", "нет места на диске");
    case 14: // SQLITE_CANTOPEN
        return QCoreApplication::translate("DbFailure", "не могу открыть или создать файл базы");
    // An unmapped code is shown in full, not masked.
    default:
        return QCoreApplication::translate("DbFailure", "ошибка базы данных, код %1").arg(Code);
    }
}

} // namespace

QString DbFailureText(const QSqlError& Error, const QString& Path) {
    bool Known = false;
    // A native code that does not parse as an integer, the empty one included, is reported as the
    // driver being unavailable.
    const int Code = Error.nativeErrorCode().toInt(&Known);
    const QString Cause = Known
                              ? CauseOfCode(Code)
                              : QCoreApplication::translate("DbFailure", "драйвер базы недоступен");
    return QStringLiteral("%1: %2").arg(Path, Cause);
}
