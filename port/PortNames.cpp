/*
 * Resolves COMn numbers to paths from two process-wide stores. Explicit mappings always win;
 * otherwise a kept listing of the ports present is used. ListPorts refills that listing from the
 * lister set by SetPortLister, or from PortsPresent when none is set. PortPath reuses the kept
 * listing and lists only when there is none, while FreshPortPath lists every time.
 */
#include "PortNames.h"

#include "ComPortTypes.h"
#include "PortInfo.h"
#include "PortUrl.h"

#include <QMap>
#include <QRegularExpression>

namespace {

QMap<int, QString>& ExplicitPaths() {
    static QMap<int, QString> paths;
    return paths;
}

struct TListedPorts {
    std::function<std::vector<TPortInfo>()> Lister;
    // Ports stays empty until the first listing, and again after SetPortLister.
    std::optional<std::vector<TPortInfo>> Ports;
};

TListedPorts& Listed() {
    static TListedPorts listed;
    return listed;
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
    // "007" reads as 7, while "0" and anything above ComPortNumberMax are refused.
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
    // A PATH without "://" parses as a device, so any plain path is accepted and only URLs are
    // checked.
    if (!ParsePortUrl(match.captured(2), &why)) {
        *error = QStringLiteral("Port mapping '%1': %2.").arg(mapping, why);
        return false;
    }
    SetPortPath(*number, match.captured(2));
    return true;
}

QString PortPathAmong(int number, const std::vector<TPortInfo>& present) {
    if (ExplicitPaths().contains(number))
        return ExplicitPaths().value(number);
    // COM1 is the first port listed: number 3 takes index 2, and a number past the end of the list
    // gives an empty path.
    return number >= 1 && number <= int(present.size()) ? present.at(number - 1).Path : QString();
}

const std::vector<TPortInfo>& ListPorts() {
    TListedPorts& listed = Listed();
    listed.Ports = listed.Lister ? listed.Lister() : PortsPresent();
    // The returned reference stays valid until the next ListPorts replaces the kept list or
    // SetPortLister resets it.
    return *listed.Ports;
}

void SetPortLister(std::function<std::vector<TPortInfo>()> lister) {
    Listed().Lister = std::move(lister);
    Listed().Ports.reset();
}

QString PortPath(int number) {
    if (ExplicitPaths().contains(number))
        return ExplicitPaths().value(number);
    const std::optional<std::vector<TPortInfo>>& ports = Listed().Ports;
    return PortPathAmong(number, ports ? *ports : ListPorts());
}

QString FreshPortPath(int number) {
    if (ExplicitPaths().contains(number))
        return ExplicitPaths().value(number);
    return PortPathAmong(number, ListPorts());
}

std::optional<int> PortNumberOf(const QString& device) {
    // The first PortPath lists the ports if none are kept, and later calls reuse that list. When
    // two numbers lead to the same device, the lower number is returned.
    for (int number = 1; number <= ComPortNumberMax; ++number)
        if (PortPath(number) == device)
            return number;
    return std::nullopt;
}
