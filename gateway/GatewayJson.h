#pragma once

#include "LineRow.h"
#include "MqttLink.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// What calls for the control room's attention on an instrument, the worst first met.
enum class TGatewayAlarm { None, Threshold1, Threshold2, Silent, Fault };

// The alarm a row stands in now: silent when its last exchange got no answer, a fault when its
// gas word is a mark of the instrument's state, else its gas against the thresholds.
TGatewayAlarm RowAlarm(const TLineRow& Row);

// The json profile: a topic per instrument and leaf under orvik/SITE/COMn/ADDRESS, and the
// gateway's own orvik/SITE/gateway.
namespace GatewayJson {

QString InstrumentTopic(const QString& Site, const TLineRow& Row, const char* Leaf);
QString GatewayTopic(const QString& Site);
// The command topics the gateway listens on only to tell that it ignores them.
QStringList CommandFilters(const QString& Site);

// Retained: what the instrument is (kind, serial, thresholds, range, units) and whether it
// answers. Without a reading yet it says only that.
TMqttMessage State(const QString& Site, const TLineRow& Row);
// The row's last reading: gas, temperature, status word decoded, its time in UTC.
TMqttMessage Reading(const QString& Site, const TLineRow& Row);
// An alarm raised, or None as "cleared", at At.
TMqttMessage Alarm(const QString& Site, const TLineRow& Row, TGatewayAlarm Alarm,
                   const QDateTime& At);
TMqttMessage Presence(const QString& Site, bool Online);

} // namespace GatewayJson
