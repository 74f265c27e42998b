#include "DbFailure.h"

#include <QSqlError>

namespace {

// SQLite's primary result codes (the low byte of an extended one).
QString CauseOfCode(int Code) {
    switch (Code & 0xFF) {
    case 3:  // SQLITE_PERM
    case 23: // SQLITE_AUTH
        return QStringLiteral("нет прав на запись");
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        return QStringLiteral("база занята другой программой");
    case 8: // SQLITE_READONLY
        return QStringLiteral("файл или папка только для чтения");
    case 10: // SQLITE_IOERR
        return QStringLiteral("ошибка записи на диск (нет места или превышен размер файла)");
    case 11: // SQLITE_CORRUPT
    case 26: // SQLITE_NOTADB
        return QStringLiteral("файл базы повреждён или это не база");
    case 13: // SQLITE_FULL
        return QStringLiteral("нет места на диске");
    case 14: // SQLITE_CANTOPEN
        return QStringLiteral("не могу открыть или создать файл базы");
    default:
        return QStringLiteral("ошибка базы данных, код %1").arg(Code);
    }
}

} // namespace

QString DbFailureText(const QSqlError& Error, const QString& Path) {
    bool Known = false;
    const int Code = Error.nativeErrorCode().toInt(&Known);
    const QString Cause = Known ? CauseOfCode(Code) : QStringLiteral("драйвер базы недоступен");
    return QStringLiteral("%1: %2").arg(Path, Cause);
}
