/*
 * Keeps the set of COMn numbers declared as echoing in a function-local static shared by the whole
 * process: SetPortEchoOption adds to it, EchoingPorts reads it and ClearPortEchoes empties it.
 */
#include "PortEcho.h"

#include "PortNames.h"

#include <QRegularExpression>
#include <QSet>

namespace {

QSet<int>& Echoing() {
    static QSet<int> ports;
    return ports;
}

} // namespace

bool SetPortEchoOption(const QString& name, QString* error) {
    static const QRegularExpression form(QStringLiteral("^COM([0-9]+)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(name);
    if (!match.hasMatch()) {
        *error = QStringLiteral("Malformed echoing port '%1': expected COMn.").arg(name);
        return false;
    }
    // PortNumber writes its own error for an out-of-range n such as COM0; declaring the same port
    // twice leaves one entry.
    const std::optional<int> number = PortNumber(match.captured(1), name, error);
    if (number)
        Echoing().insert(*number);
    return number.has_value();
}

QList<int> EchoingPorts() {
    return Echoing().values();
}

void ClearPortEchoes() {
    Echoing().clear();
}
