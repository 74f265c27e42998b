/*
 * Narrows the write rules' range for a register to what the entry dialog accepts, and phrases that
 * range for the operator. On the gas register the lower end is raised to 1 (0,01), and on kinds
 * that report a measuring range the upper end is capped by the range register; the zero and reset
 * command codes are refused there and named in the text.
 */
#include "EntryRules.h"

#include "CommandRegisters.h"

#include <QCoreApplication>
#include <QLocale>

namespace {

// Kinds 0 to 3 report their measuring range in register 4; kinds 4 and 5 report none.
bool ReportsRange(int kind) {
    return kind <= 3;
}

bool IsCode(quint16 v) {
    return v == kZeroCode || v == kResetCode;
}

TWriteRange EntryRange(int kind, quint8 reg, const TRegImage& image) {
    TWriteRange Range = WriteRange(kind, reg, image);
    if (reg != GasRegister(kind))
        return Range;
    // Example: write rules allowing 0 to 5000 and a range register holding 2000 give 1 to 2000,
    // shown as from 0,01 to 20,00.
    Range.Min = qMax<quint16>(Range.Min, 1);
    if (ReportsRange(kind))
        Range.Max = qMin(Range.Max, image[kRangeRegister]);
    return Range;
}

QString Hundredths(quint16 v) {
    return QLocale().toString(v / 100.0, 'f', 2);
}

} // namespace

bool IsEntryAccepted(int kind, quint8 reg, qint32 value, const TRegImage& image) {
    const quint16 v = quint16(value);
    const TWriteRange Range = EntryRange(kind, reg, image);
    const bool Command = reg == GasRegister(kind) && IsCode(v);
    return v >= Range.Min && v <= Range.Max && !Command;
}

QString EntryRangeText(int kind, quint8 reg, const TRegImage& image) {
    const TWriteRange Range = EntryRange(kind, reg, image);
    // A range register holding 0 leaves Min above Max, so no value can be entered.
    if (Range.Min > Range.Max)
        return QCoreApplication::translate("EntryRules", "нет допустимых значений");
    QString Text = QCoreApplication::translate("EntryRules", "от %1 до %2")
                       .arg(Hundredths(Range.Min), Hundredths(Range.Max));
    if (reg != GasRegister(kind))
        return Text;
    QStringList Codes;
    for (quint16 Code : {kZeroCode, kResetCode})
        if (Code >= Range.Min && Code <= Range.Max)
            Codes << Hundredths(Code);
    if (!Codes.isEmpty())
        Text += QCoreApplication::translate("EntryRules", ", кроме %1 (коды команд)")
                    .arg(Codes.join(QCoreApplication::translate("EntryRules", " и ")));
    return Text;
}
