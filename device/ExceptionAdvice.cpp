/*
 * Maps an exchange's error code to a translated sentence telling the operator what failed and what
 * to check. Codes 7 and 9 stand for the master's own failures, no reply and a garbled reply. Any
 * other code yields an empty string, so the caller adds nothing to its status text.
 */
#include "ExceptionAdvice.h"

#include <QCoreApplication>

// Codes as the master reports them: 1 to 6 and 8 are also the slave's exception codes.
QString ExceptionAdvice(quint8 Code) {
    switch (Code) {
    case 1:
        return QCoreApplication::translate(
            "ExceptionAdvice", "Прибор не выполняет такую функцию Modbus. Проверьте, что на этом "
                               "адресе прибор ORVIK.");
    // Illegal data address in Modbus terms; the advice points at the chosen instrument kind, since
    // kinds differ in their registers.
    case 2:
        return QCoreApplication::translate(
            "ExceptionAdvice", "У прибора нет такого регистра. Обычно это значит, что выбран не "
                               "тот тип прибора: проверьте тип.");
    case 3:
        return QCoreApplication::translate(
            "ExceptionAdvice", "Прибор не принял значение. Проверьте, что оно в допустимых "
                               "пределах для этого прибора.");
    case 4:
        return QCoreApplication::translate(
            "ExceptionAdvice", "Прибор сообщил о внутренней ошибке или ответил не так, как "
                               "ожидалось. Повторите; если повторяется, проверьте прибор.");
    // Modbus acknowledge: the command was taken and its answer is still to come, so nothing is to
    // be checked.
    case 5:
        return QCoreApplication::translate("ExceptionAdvice",
                                           "Прибор выполняет команду, ответ будет позже.");
    case 6:
        return QCoreApplication::translate(
            "ExceptionAdvice", "Прибор занят другой работой. Повторите через несколько секунд.");
    case 7:
        return QCoreApplication::translate(
            "ExceptionAdvice", "Прибор не ответил. Проверьте адрес, скорость и чётность, питание "
                               "и линию RS-485.");
    case 8:
        return QCoreApplication::translate(
            "ExceptionAdvice", "Ошибка памяти прибора. Повторите; если повторяется, прибор "
                               "нужно проверить.");
    case 9:
        return QCoreApplication::translate(
            "ExceptionAdvice", "Искажённый ответ или сбой передачи. Проверьте скорость, чётность "
                               "и линию (помехи, терминаторы).");
    // Codes without advice, including 0, return empty rather than a generic sentence.
    default:
        return QString();
    }
}
