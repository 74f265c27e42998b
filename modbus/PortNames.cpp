/*
 * Resolves COMn port numbers to device paths. An explicit mapping, held in one process-wide map,
 * takes precedence. Without one, PortPath scans the devices present on each call, so the numbering
 * follows what is plugged in at that moment. SetPortMapping checks the text, the number's range
 * and the URL before it stores anything, so a rejected mapping leaves the map as it was.
 */
#include "PortNames.h"

#include "ComPortTypes.h"
#include "PortUrl.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>

namespace {

QMap<int, QString>& ExplicitPaths() {
    static QMap<int, QString> paths;
    return paths;
}

// Value of the trailing digits: "ttyUSB10" gives 10. A name without trailing digits gives 0 and
// sorts first.
int DeviceNumber(const QString& name) {
    int i = int(name.size());
    while (i > 0 && name.at(i - 1).isDigit())
        --i;
    return name.mid(i).toInt();
}

// <devDir>/<prefix>N in numeric order (ttyUSB2 before ttyUSB10).
QStringList NumberedDevices(const QString& devDir, const QString& prefix) {
    QStringList names =
        QDir(devDir).entryList({prefix + QLatin1Char('*')}, QDir::System | QDir::Files);
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return DeviceNumber(a) < DeviceNumber(b); });
    return names;
}

// On-board ports without a UART behind them report type 0 (unknown).
bool HasUart(const QString& sysTtyDir, const QString& name) {
    // A missing or unreadable type file counts as no UART, and that port is left out.
    QFile type(QStringLiteral("%1/%2/type").arg(sysTtyDir, name));
    return type.open(QIODevice::ReadOnly) && type.readAll().trimmed().toInt() != 0;
}

} // namespace

void SetPortPath(int number, const QString& path) {
    ExplicitPaths().insert(number, path);
}

void ClearPortPaths() {
    ExplicitPaths().clear();
}

std::optional<int> PortNumber(const QString& digits, const QString& text, QString* error) {
    // Too many digits for an int reads as not ok, never as a wrapped number.
    bool ok = false;
    const int number = digits.toInt(&ok);
    if (!ok || number < 1 || number > ComPortNumberMax) {
        *error = QStringLiteral("Port number out of range in '%1': COMn takes n from 1 to %2.")
                     .arg(text)
                     .arg(ComPortNumberMax);
        return std::nullopt;
    }
    return number;
}

bool SetPortMapping(const QString& mapping, QString* error) {
    static const QRegularExpression form(QStringLiteral("^COM([0-9]+)=(.+)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(mapping);
    if (!match.hasMatch()) {
        *error = QStringLiteral("Malformed port mapping '%1': expected COMn=PATH.").arg(mapping);
        return false;
    }
    const std::optional<int> number = PortNumber(match.captured(1), mapping, error);
    if (!number)
        return false;
    QString why;
    // The URL check only judges the text: PATH is stored exactly as written, and nothing is opened
    // here.
    if (!ParsePortUrl(match.captured(2), &why)) {
        *error = QStringLiteral("%1 in '%2'.").arg(why, mapping);
        return false;
    }
    SetPortPath(*number, match.captured(2));
    return true;
}

QStringList SerialPortsPresent(const QString& devDir, const QString& sysTtyDir) {
    QStringList paths;
    // USB devices come first, ttyUSB before ttyACM, so COM1 is the lowest ttyUSB when any is
    // present.
    for (const QString& prefix : {QStringLiteral("ttyUSB"), QStringLiteral("ttyACM")}) {
        for (const QString& name : NumberedDevices(devDir, prefix))
            paths << devDir + QLatin1Char('/') + name;
    }
    for (const QString& name : NumberedDevices(devDir, QStringLiteral("ttyS"))) {
        if (HasUart(sysTtyDir, name))
            paths << devDir + QLatin1Char('/') + name;
    }
    return paths;
}

QString PortPath(int number) {
    // An explicit mapping is returned even when the device it names is absent, and no scan is done
    // for it.
    if (ExplicitPaths().contains(number))
        return ExplicitPaths().value(number);
    const QStringList present =
        SerialPortsPresent(QStringLiteral("/dev"), QStringLiteral("/sys/class/tty"));
    // For example, with /dev/ttyUSB0 and /dev/ttyS0 (with a UART) present and no mappings, COM2 is
    // /dev/ttyS0 and COM3 is empty. Numbers below 1 also give empty.
    return number >= 1 && number <= present.size() ? present.at(number - 1) : QString();
}

QList<QPair<QString, QString>> ListPorts() {
    QList<QPair<QString, QString>> ports;
    // Every unmapped number rescans /dev through PortPath, so one listing may scan up to ten
    // times. A COMn that maps to nothing is listed with an empty path.
    for (int n = 1; n <= 10; ++n)
        ports.append({QStringLiteral("COM%1").arg(n), PortPath(n)});
    return ports;
}
