/*
 * Turns a line reading into the texts and the alarm level the line view shows. Each text comes
 * from ValueTexts for the reading's kind and image, but stays empty where RowLabels gives that row
 * no label.
 */
#include "LineTexts.h"

#include "CommandRegisters.h"
#include "DevKinds.h"
#include "RowLabels.h"
#include "ValueFormat.h"
#include "ValueTexts.h"

#include <QCoreApplication>

TLineTexts LineTexts(const TLineReading& Reading) {
    const TValueTexts Rows = ValueTexts(Reading.Kind, Reading.Image);
    // A row without a label for this kind yields an empty text even if ValueTexts produced one.
    const auto Text = [&](int Row) {
        return RowLabels[Reading.Kind][Row].isEmpty() ? QString() : Rows[Row].value_or(QString());
    };
    QString Status = Text(kStatusRow);
    // The one bit whose meaning the register map gives.
    if (HasOutputFixedBit(Reading.Kind) && IsOutputFixed(Reading.Image))
        Status += QCoreApplication::translate("LineTexts", " ток фиксирован");
    return {Text(kSerialRow), Text(kGasRow),        Text(kTemperatureRow),
            Status,           Text(kThreshold1Row), Text(kThreshold2Row)};
}

TLineAlarm LineAlarm(const TLineReading& Reading) {
    const quint16 Gas = Reading.Image[GasRegister(Reading.Kind)];
    // A gas word that marks the instrument's state is never compared against thresholds.
    if (IsGasMark(Gas))
        return TLineAlarm::None;
    const auto Reached = [&](int Row) {
        const std::optional<quint16> Word = ThresholdWord(Reading.Kind, Reading.Image, Row);
        return Word && Gas >= *Word;
    };
    // Threshold 2 is checked first: with thresholds 100 and 200, gas 250 gives Threshold2.
    if (Reached(kThreshold2Row))
        return TLineAlarm::Threshold2;
    if (Reached(kThreshold1Row))
        return TLineAlarm::Threshold1;
    return TLineAlarm::None;
}
