#include "OutcomeWords.h"

#include "CommandRegisters.h"
#include "ErrText.h"

#include <QCoreApplication>

namespace {

const char* const kSwitched = QT_TRANSLATE_NOOP("OutcomeWords", "Переключен на служебный протокол");

} // namespace

QString OutcomeWords(quint16 Register, quint8 Code) {
    if (Code != ModbusError::NoError)
        return ErrText.at(Code).trimmed().toString();
    if (Register == kServiceRegister)
        return QString::fromUtf8(kSwitched);
    return QStringLiteral("Ok");
}

QString ShownOutcomeWords(quint16 Register, quint8 Code) {
    if (Code != ModbusError::NoError)
        return ShownErrText(Code).trimmed();
    if (Register == kServiceRegister)
        return QCoreApplication::translate("OutcomeWords", kSwitched);
    return QStringLiteral("Ok");
}
