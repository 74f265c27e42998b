/*
 * Gives the confirmation text for each command that changes an instrument. Each warning is four
 * translated texts in a fixed order: a heading, what the command will do, how it is undone, and
 * the label of the button that goes ahead. Value is put into the text only by Calibrate, LoopFault
 * and Threshold. IsLoopFaultCurrent decides whether a current write needs the LoopFault warning.
 */
#include "CommandWarning.h"

#include "CommandRegisters.h"

#include <QCoreApplication>

TCommandWarning CommandWarning(TCommand Command, const QString& Value) {
    // Every TCommand value has a case here. A new command needs one too, or it gets the empty
    // warning below.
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
    // Value is the concentration being applied, as shown to the engineer.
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
    // Value is the current in mA as the engineer entered it, shown inside the text.
    case TCommand::LoopFault:
        return {QCoreApplication::translate("CommandWarning", "Ток вне 3,6–21,0 мА"),
                QCoreApplication::translate(
                    "CommandWarning",
                    "Ток %1 мА лежит вне 3,6–21,0 мА: токовая петля 4–20 мА будет сигнализировать "
                    "неисправность (NAMUR NE 43), контроллер может поднять аварию канала.")
                    .arg(Value),
                QCoreApplication::translate("CommandWarning",
                                            "Отменяется записью тока в пределах 3,6–21,0 мА."),
                QCoreApplication::translate("CommandWarning", "Записать")};
    case TCommand::Threshold:
        return {
            QCoreApplication::translate("CommandWarning", "Порог"),
            QCoreApplication::translate("CommandWarning",
                                        "Прибор будет сравнивать показания с порогом %1.")
                .arg(Value),
            QCoreApplication::translate("CommandWarning", "Отменяется записью прежнего порога."),
            QCoreApplication::translate("CommandWarning", "Записать")};
    }
    // Reached only by a value outside the enum, which gets a warning whose texts are all empty.
    return {};
}

// Only kinds with the output-fixed bit qualify, and only for a write to register 10. Values are
// hundredths of a mA and the bounds are allowed, so 2100 passes and 2101 or 359 gets the warning.
bool IsLoopFaultCurrent(int Kind, int Register, qint32 Value) {
    constexpr qint32 kLowest = 360;   // 3,60 mA
    constexpr qint32 kHighest = 2100; // 21,00 mA
    return HasOutputFixedBit(Kind) && Register == kCurrentRegister &&
           (Value < kLowest || Value > kHighest);
}
