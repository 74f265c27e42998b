/*
 * Keeps the port numbers whose line echoes in one process-wide set, built on first use.
 * SetPortEchoOption checks the COMn form, then the number's range, before marking a port;
 * ClearPortEchoes empties the set.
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
    const std::optional<int> number = PortNumber(match.captured(1), name, error);
    // A range error has already been written into `error` by PortNumber, so nothing is marked.
    if (number)
        SetPortEchoes(*number);
    return number.has_value();
}

void SetPortEchoes(int number) {
    Echoing().insert(number);
}

bool PortEchoes(int number) {
    return Echoing().contains(number);
}

void ClearPortEchoes() {
    Echoing().clear();
}
