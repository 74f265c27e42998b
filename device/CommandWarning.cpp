#include "CommandWarning.h"

TCommandWarning CommandWarning(TCommand Command, const QString& Value) {
    switch (Command) {
    case TCommand::Zero:
        return {QStringLiteral("Уст. 0"),
                QStringLiteral("Прибор примет газ, который он сейчас видит, за ноль. Если газ "
                               "есть, прибор станет показывать в нём 0."),
                QStringLiteral("Отменяется новой установкой нуля на чистом воздухе или "
                               "командой «Сброс» (заводская градуировка)."),
                QStringLiteral("Установить ноль")};
    case TCommand::Calibrate:
        return {QStringLiteral("Градуировка"),
                QStringLiteral("Прибор примет газ, который он сейчас видит, за %1 и пересчитает "
                               "чувствительность. Подавайте смесь именно этой концентрации.")
                    .arg(Value),
                QStringLiteral("Отменяется новой градуировкой или командой «Сброс» "
                               "(заводская градуировка)."),
                QStringLiteral("Градуировать")};
    case TCommand::Reset:
        return {QStringLiteral("Сброс"),
                QStringLiteral("Прибор забудет свою градуировку и ноль и вернётся к заводской "
                               "градуировке."),
                QStringLiteral("Отменить нельзя: ноль и градуировку придётся выполнить заново."),
                QStringLiteral("Сбросить")};
    case TCommand::Service:
        return {QStringLiteral("Переключить"),
                QStringLiteral("Прибор перейдёт на служебный протокол ORVIK терминала и "
                               "перестанет отвечать этой программе."),
                QStringLiteral("Отменяется только перезапуском прибора (отключением питания)."),
                QStringLiteral("Переключить")};
    }
    return {};
}
