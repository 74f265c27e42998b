/*
 * Turns errno and getaddrinfo codes into short Russian texts for the operator. Each text passes
 * through QCoreApplication::translate under the SystemError context, so a translation can replace
 * it. Codes that mean the same to the operator share one text. Any other code falls back to a
 * template carrying the number and the system's own message.
 */
#include "SystemError.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstring>
#include <netdb.h>

QString ErrnoText(int error) {
    switch (error) {
    // A missing path and a device node without a driver read the same to the operator.
    case ENOENT:
    case ENODEV:
        return QCoreApplication::translate("SystemError", "нет такого устройства");
    case EACCES:
    // EPERM shares the EACCES text, which points at group membership.
    case EPERM:
        return QCoreApplication::translate("SystemError",
                                           "нет прав на порт (пользователь не в группе dialout)");
    case EBUSY:
        return QCoreApplication::translate("SystemError", "устройство занято");
    case ENXIO:
        return QCoreApplication::translate("SystemError", "устройство отключено или не отвечает");
    case EIO:
        return QCoreApplication::translate("SystemError",
                                           "ошибка ввода-вывода (устройство отключено?)");
    case ENOTTY:
        return QCoreApplication::translate("SystemError", "это не последовательный порт");
    case EINVAL:
        return QCoreApplication::translate("SystemError", "параметр не принят устройством");
    case ECONNREFUSED:
        return QCoreApplication::translate("SystemError", "в соединении отказано");
    case ETIMEDOUT:
        return QCoreApplication::translate("SystemError", "время ожидания истекло");
    case EHOSTUNREACH:
        return QCoreApplication::translate("SystemError", "узел недоступен");
    case ENETUNREACH:
        return QCoreApplication::translate("SystemError", "сеть недоступна");
    case ECONNRESET:
        return QCoreApplication::translate("SystemError", "соединение сброшено");
    case EADDRNOTAVAIL:
        return QCoreApplication::translate("SystemError", "адрес недоступен");
    case EMFILE:
    case ENFILE:
        return QCoreApplication::translate("SystemError", "открыто слишком много файлов");
    // An unlisted code fills %1 with its number and %2 with strerror's text, decoded from the
    // local 8-bit encoding.
    default:
        return QCoreApplication::translate("SystemError", "системная ошибка %1 (%2)")
            .arg(error)
            .arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

QString LookupErrorText(int error) {
    switch (error) {
    // Both codes mean the name gave no usable address, so they share one text.
    case EAI_NONAME:
    case EAI_NODATA:
        return QCoreApplication::translate("SystemError", "такого узла нет");
    case EAI_AGAIN:
        return QCoreApplication::translate("SystemError", "служба имён не отвечает");
    // gai_strerror is used instead of strerror because getaddrinfo codes are a separate number
    // space from errno.
    default:
        return QCoreApplication::translate("SystemError", "ошибка поиска адреса %1 (%2)")
            .arg(error)
            .arg(QString::fromLocal8Bit(gai_strerror(error)));
    }
}
