#include "SystemError.h"

#include <cerrno>
#include <cstring>
#include <netdb.h>

QString ErrnoText(int error) {
    switch (error) {
    case ENOENT:
    case ENODEV:
        return QStringLiteral("нет такого устройства");
    case EACCES:
    case EPERM:
        return QStringLiteral("нет прав на порт (пользователь не в группе dialout)");
    case EBUSY:
        return QStringLiteral("устройство занято");
    case ENXIO:
        return QStringLiteral("устройство отключено или не отвечает");
    case EIO:
        return QStringLiteral("ошибка ввода-вывода (устройство отключено?)");
    case ENOTTY:
        return QStringLiteral("это не последовательный порт");
    case EINVAL:
        return QStringLiteral("параметр не принят устройством");
    case ECONNREFUSED:
        return QStringLiteral("в соединении отказано");
    case ETIMEDOUT:
        return QStringLiteral("время ожидания истекло");
    case EHOSTUNREACH:
        return QStringLiteral("узел недоступен");
    case ENETUNREACH:
        return QStringLiteral("сеть недоступна");
    case ECONNRESET:
        return QStringLiteral("соединение сброшено");
    case EADDRNOTAVAIL:
        return QStringLiteral("адрес недоступен");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("открыто слишком много файлов");
    default:
        return QStringLiteral("системная ошибка %1 (%2)")
            .arg(error)
            .arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

QString LookupErrorText(int error) {
    switch (error) {
    case EAI_NONAME:
    case EAI_NODATA:
        return QStringLiteral("такого узла нет");
    case EAI_AGAIN:
        return QStringLiteral("служба имён не отвечает");
    default:
        return QStringLiteral("ошибка поиска адреса %1 (%2)")
            .arg(error)
            .arg(QString::fromLocal8Bit(gai_strerror(error)));
    }
}
