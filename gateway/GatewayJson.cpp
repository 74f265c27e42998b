/*
 * Builds the MQTT messages the gateway publishes for each instrument row and for itself, and
 * classifies a row's alarm. State is retained at QoS 1 so a new subscriber sees it, readings go at
 * QoS 0 unretained, and alarms at QoS 1 unretained. Every payload is compact JSON except the plain
 * online or offline presence. Values come from the device value texts and register helpers.
 */
#include "GatewayJson.h"

#include "CommandRegisters.h"
#include "DevKinds.h"
#include "GasReading.h"
#include "LineTexts.h"
#include "RowLabels.h"
#include "ValueFormat.h"
#include "ValueTexts.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

namespace {

constexpr int kAlarmQos = 1;
constexpr int kStateQos = 1;

QString Rfc3339(const QDateTime& At) {
    // Converted to UTC first so every time carries the Z suffix, with milliseconds.
    return At.toUTC().toString(Qt::ISODateWithMs);
}

// A value as the table shows it, as a number; null where the kind has no such row.
QJsonValue Number(const QString& Text) {
    bool Ok = false;
    // Parsed with the default locale, as ValueFormat writes with it, so 21,50 under a comma locale
    // gives 21.5; text that is no number gives null.
    const double Value = QLocale().toDouble(Text, &Ok);
    return Ok ? QJsonValue(Value) : QJsonValue(QJsonValue::Null);
}

QJsonValue Hundredths(std::optional<quint16> Word) {
    // Unlike ValueFormat's Hundredths there is no rounding: 12345 gives 123.45.
    return Word ? QJsonValue(*Word / 100.0) : QJsonValue(QJsonValue::Null);
}

QByteArray Compact(const QJsonObject& Object) {
    return QJsonDocument(Object).toJson(QJsonDocument::Compact);
}

quint16 GasWord(const TLineReading& Reading) {
    return Reading.Image[GasRegister(Reading.Kind)];
}

QJsonValue Gas(const TLineReading& Reading) {
    const std::optional<double> Value = GasReading(Reading.Kind, Reading.Image);
    return Value ? QJsonValue(*Value) : QJsonValue(QJsonValue::Null);
}

QJsonObject Status(const TLineReading& Reading) {
    const TValueTexts Texts = ValueTexts(Reading.Kind, Reading.Image);
    // A kind with no status row gives an empty word rather than null.
    QJsonObject Status{{"word", Texts[kStatusRow].value_or(QString())}};
    if (HasOutputFixedBit(Reading.Kind))
        Status.insert("outputFixed", IsOutputFixed(Reading.Image));
    return Status;
}

const char* AlarmName(TGatewayAlarm Alarm) {
    switch (Alarm) {
    case TGatewayAlarm::Threshold1:
        return "threshold1";
    case TGatewayAlarm::Threshold2:
        return "threshold2";
    case TGatewayAlarm::Silent:
        return "silent";
    case TGatewayAlarm::Fault:
        return "fault";
    case TGatewayAlarm::None:
        break;
    }
    // None, and only None, reaches here and is published as cleared.
    return "cleared";
}

} // namespace

TGatewayAlarm RowAlarm(const TLineRow& Row) {
    // Order decides which alarm wins: no answer outranks everything, then a gas mark, then
    // threshold 2 before threshold 1.
    if (Row.Silent)
        return TGatewayAlarm::Silent;
    if (!Row.Last)
        return TGatewayAlarm::None;
    if (IsGasMark(GasWord(*Row.Last)))
        return TGatewayAlarm::Fault;
    switch (LineAlarm(*Row.Last)) {
    case TLineAlarm::Threshold2:
        return TGatewayAlarm::Threshold2;
    case TLineAlarm::Threshold1:
        return TGatewayAlarm::Threshold1;
    case TLineAlarm::None:
        break;
    }
    return TGatewayAlarm::None;
}

namespace GatewayJson {

QString InstrumentTopic(const QString& Site, const TLineRow& Row, const char* Leaf) {
    // Site north, port 3, address 17 and leaf state give orvik/north/COM3/17/state.
    return QStringLiteral("orvik/%1/COM%2/%3/%4")
        .arg(Site)
        .arg(Row.Port)
        .arg(Row.Address)
        .arg(QLatin1String(Leaf));
}

QString GatewayTopic(const QString& Site) {
    return QStringLiteral("orvik/%1/gateway").arg(Site);
}

QStringList CommandFilters(const QString& Site) {
    // The + wildcard stands for one topic level, so the second filter catches
    // orvik/SITE/COMn/ADDRESS/command for every instrument.
    return {QStringLiteral("orvik/%1/command").arg(Site),
            QStringLiteral("orvik/%1/+/+/command").arg(Site)};
}

TMqttMessage State(const QString& Site, const TLineRow& Row) {
    // Online needs both a reading and no current silence; without a reading only online and units
    // are sent.
    QJsonObject State{{"online", Row.Last && !Row.Silent}, {"units", "%vol"}};
    if (Row.Last) {
        const TLineReading& R = *Row.Last;
        State.insert("kind", DevKind(R.Kind).Item.toString());
        State.insert("serial", LineTexts(R).Serial);
        State.insert(
            "thresholds",
            QJsonObject{
                {"threshold1", Hundredths(ThresholdWord(R.Kind, R.Image, kThreshold1Row))},
                {"threshold2", Hundredths(ThresholdWord(R.Kind, R.Image, kThreshold2Row))}});
        // Only the kinds with a 4-20 mA output tell their range.
        State.insert("range", Hundredths(HasOutputFixedBit(R.Kind)
                                             ? std::optional<quint16>(R.Image[kRangeRegister])
                                             : std::nullopt));
    }
    return {InstrumentTopic(Site, Row, "state"), Compact(State), kStateQos, true};
}

TMqttMessage Reading(const QString& Site, const TLineRow& Row) {
    const TLineReading& R = *Row.Last;
    QJsonObject Reading{{"time", Rfc3339(R.At)},
                        {"gas", Gas(R)},
                        {"temperature", Number(LineTexts(R).Temperature)},
                        {"status", Status(R)}};
    // A mark's gas value is left to GasReading, and the raw word goes out as four hex digits.
    if (IsGasMark(GasWord(R)))
        Reading.insert("mark", Hex(GasWord(R)));
    return {InstrumentTopic(Site, Row, "reading"), Compact(Reading), 0, false};
}

TMqttMessage Alarm(const QString& Site, const TLineRow& Row, TGatewayAlarm Alarm,
                   const QDateTime& At) {
    QJsonObject Object{{"alarm", AlarmName(Alarm)}, {"time", Rfc3339(At)}};
    // A silent alarm carries no gas, even when an older reading is kept.
    if (Row.Last && Alarm != TGatewayAlarm::Silent)
        Object.insert("gas", Gas(*Row.Last));
    return {InstrumentTopic(Site, Row, "alarm"), Compact(Object), kAlarmQos, false};
}

TMqttMessage Presence(const QString& Site, bool Online) {
    return {GatewayTopic(Site), Online ? QByteArray("online") : QByteArray("offline"), kStateQos,
            true};
}

} // namespace GatewayJson
