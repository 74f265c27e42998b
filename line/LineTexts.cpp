#include "LineTexts.h"

#include "CommandRegisters.h"
#include "DevKinds.h"
#include "RowLabels.h"
#include "ValueFormat.h"
#include "ValueTexts.h"

#include <QCoreApplication>

namespace {

// The threshold's word, where the kind has that threshold.
std::optional<quint16> Threshold(const TLineReading& Reading, int Row, int Register) {
    if (RowLabels[Reading.Kind][Row].isEmpty())
        return std::nullopt;
    return Reading.Image[Register];
}

} // namespace

TLineTexts LineTexts(const TLineReading& Reading) {
    const TValueTexts Rows = ValueTexts(Reading.Kind, Reading.Image);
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
    if (IsGasMark(Gas))
        return TLineAlarm::None;
    const TWriteTargets& Tags = DevKind(Reading.Kind).Tags;
    const auto Reached = [&](int Row, int Register) {
        const std::optional<quint16> Word = Threshold(Reading, Row, Register);
        return Word && Gas >= *Word;
    };
    if (Reached(kThreshold2Row, Tags.SBtWrLimit2))
        return TLineAlarm::Threshold2;
    if (Reached(kThreshold1Row, Tags.SBtWrLimit1))
        return TLineAlarm::Threshold1;
    return TLineAlarm::None;
}
