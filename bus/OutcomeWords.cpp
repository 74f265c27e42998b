/*
 * Turns bus outcomes into text. OutcomeWords gives the untranslated source strings that the
 * journal keeps, the Shown functions pass the same strings through the translator, and
 * ShownFailure adds words for the bus's own refusals.
 */
#include "OutcomeWords.h"

#include "CommandRegisters.h"
#include "DevKinds.h"
#include "ErrText.h"

#include <QCoreApplication>

namespace {

// Only marked for translation, so the source text stays here and is translated when shown.
const char* const kSwitched = QT_TRANSLATE_NOOP("OutcomeWords", "Переключен на служебный протокол");

} // namespace

QString OutcomeWords(quint16 Register, quint8 Code) {
    if (Code != ModbusError::NoError)
        return ErrText.at(Code).trimmed().toString();
    // Success on the service register reads as the switch to the service protocol.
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

QString ShownFailure(const TBusOutcome& Outcome) {
    switch (Outcome.Refusal) {
    case TBusRefusal::None:
    // An untold kind carries the question's master code, so it falls through to that code's error
    // text, like a plain failure.
    case TBusRefusal::KindUntold:
        break;
    case TBusRefusal::KindMismatch:
        return QCoreApplication::translate("OutcomeWords", "прибор по этому адресу — %1")
            .arg(ShownKindName(Outcome.InstrumentKind));
    case TBusRefusal::RuleBroken:
        return QCoreApplication::translate("OutcomeWords", "вне допустимых значений");
    case TBusRefusal::JournalFailed:
        return QCoreApplication::translate("OutcomeWords", "журнал не записан");
    case TBusRefusal::Cancelled:
        return QCoreApplication::translate("OutcomeWords", "команда отменена");
    case TBusRefusal::Overdue:
        return QCoreApplication::translate("OutcomeWords",
                                           "порт занят, команда не дождалась очереди");
    }
    // For None and KindUntold, only Code tells what failed.
    return ShownErrText(Outcome.Code).trimmed();
}
