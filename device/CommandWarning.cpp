#include "CommandWarning.h"

#include <QCoreApplication>

TCommandWarning CommandWarning(TCommand Command, const QString& Value) {
    switch (Command) {
    case TCommand::Zero:
        return {
            QCoreApplication::translate("CommandWarning", "Уст. 0"),
            QCoreApplication::translate(
                "CommandWarning", "Прибор примет газ, который он сейчас видит, за ноль. Если газ "
                                  "есть, прибор станет показывать в нём 0."),
            QCoreApplication::translate("CommandWarning",
                                        "Отменяется новой установкой нуля на чистом воздухе или "
                                        "командой «Сброс» (заводская градуировка)."),
            QCoreApplication::translate("CommandWarning", "Установить ноль")};
    case TCommand::Calibrate:
        return {QCoreApplication::translate("CommandWarning", "Градуировка"),
                QCoreApplication::translate(
                    "CommandWarning",
                    "Прибор примет газ, который он сейчас видит, за %1 и пересчитает "
                    "чувствительность. Подавайте смесь именно этой концентрации.")
                    .arg(Value),
                QCoreApplication::translate("CommandWarning",
                                            "Отменяется новой градуировкой или командой «Сброс» "
                                            "(заводская градуировка)."),
                QCoreApplication::translate("CommandWarning", "Градуировать")};
    case TCommand::Reset:
        return {
            QCoreApplication::translate("CommandWarning", "Сброс"),
            QCoreApplication::translate(
                "CommandWarning", "Прибор забудет свою градуировку и ноль и вернётся к заводской "
                                  "градуировке."),
            QCoreApplication::translate(
                "CommandWarning", "Отменить нельзя: ноль и градуировку придётся выполнить заново."),
            QCoreApplication::translate("CommandWarning", "Сбросить")};
    case TCommand::Service:
        return {
            QCoreApplication::translate("CommandWarning", "Переключить"),
            QCoreApplication::translate("CommandWarning",
                                        "Прибор перейдёт на служебный протокол ORVIK терминала и "
                                        "перестанет отвечать этой программе."),
            QCoreApplication::translate(
                "CommandWarning", "Отменяется только перезапуском прибора (отключением питания)."),
            QCoreApplication::translate("CommandWarning", "Переключить")};
    }
    return {};
}
