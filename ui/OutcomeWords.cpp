/*
 * The status text for an outcome: the error table's text for any code other than NoError, else a
 * note for the service register, else "Ok".
 */
#include "OutcomeWords.h"

#include "CommandRegisters.h"
#include "ErrText.h"

QString OutcomeWords(quint16 Register, quint8 Code) {
    if (Code != ModbusError::NoError)
        return ErrText.at(Code).trimmed().toString();
    if (Register == kServiceRegister)
        return QStringLiteral("Переключен на служебный протокол");
    return QStringLiteral("Ok");
}
