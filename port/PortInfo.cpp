/*
 * Lists serial devices through QSerialPortInfo, looks up each one's stable by-id link, and orders
 * them the way COMn numbers are handed out. Ordering first drops on-board ttyS entries whose sysfs
 * type reads 0 or cannot be read. It then stable-sorts the rest by kind, name stem and trailing
 * number. PortDetails resolves COM1..COMcount against one fresh listing. For a network URL it says
 * which side's line settings apply; for a device it reports what the matching listing entry knows.
 */
#include "PortInfo.h"

#include "PortNames.h"
#include "PortUrl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>

#include <algorithm>
#include <tuple>

namespace {

const QString kByIdDir = QStringLiteral("/dev/serial/by-id");

// Takes the trailing digits of the name as a number: "ttyUSB12" gives 12.
int DeviceNumber(const QString& name) {
    int i = int(name.size());
    while (i > 0 && name.at(i - 1).isDigit())
        --i;
    return name.mid(i).toInt();
}

// USB adapters first, then ACM, then on-board ports, then the rest.
int KindRank(const QString& name) {
    static const QStringList order{QStringLiteral("ttyUSB"), QStringLiteral("ttyACM"),
                                   QStringLiteral("ttyS")};
    for (int rank = 0; rank < order.size(); ++rank) {
        const QString& prefix = order[rank];
        // The prefix must be followed by a digit, so "ttySAC0" gets rank 3 rather than the rank 2
        // of ttyS.
        if (name.startsWith(prefix) && name.size() > prefix.size() &&
            name.at(prefix.size()).isDigit())
            return rank;
    }
    return int(order.size());
}

// On-board ports without a UART behind them report type 0 (unknown).
bool HasUart(const QString& sysTtyDir, const QString& name) {
    QFile type(QStringLiteral("%1/%2/type").arg(sysTtyDir, name));
    // A missing or unreadable type file also counts as having no UART, so that ttyS port is
    // dropped.
    return type.open(QIODevice::ReadOnly) && type.readAll().trimmed().toInt() != 0;
}

QStringList UrlDetails(const TPortUrl& url) {
    return {url.Scheme == TPortUrl::Tcp
                ? QStringLiteral("RTU over TCP: the server's own line settings apply")
                : QStringLiteral("RFC 2217: the window's line settings go to the server")};
}

QStringList DeviceDetails(const QString& path, const std::vector<TPortInfo>& present) {
    // Comparing with the canonical target as well lets a by-id or other symlink path find its
    // adapter's entry.
    const QString target = QFileInfo(path).canonicalFilePath();
    for (const TPortInfo& port : present) {
        if (port.Path != path && port.Path != target)
            continue;
        QStringList details;
        for (const QString& text : {port.Manufacturer, port.Description})
            if (!text.isEmpty())
                details << text;
        if (!port.SerialNumber.isEmpty())
            details << QStringLiteral("serial number %1").arg(port.SerialNumber);
        // The by-id name is added only when the path shown was not already that name.
        if (!port.ById.isEmpty() && port.ById != path)
            details << port.ById;
        return details;
    }
    return {};
}

} // namespace

std::vector<TPortInfo> InComOrder(std::vector<TPortInfo> ports, const QString& sysTtyDir) {
    const auto name = [](const TPortInfo& port) { return QFileInfo(port.Path).fileName(); };
    ports.erase(std::remove_if(ports.begin(), ports.end(),
                               [&](const TPortInfo& port) {
                                   // Rank 2 is ttyS in KindRank's order; only those ports are
                                   // checked against sysfs.
                                   return KindRank(name(port)) == 2 &&
                                          !HasUart(sysTtyDir, name(port));
                               }),
                ports.end());
    const auto key = [&](const TPortInfo& port) {
        const QString n = name(port);
        const int number = DeviceNumber(n);
        // The key is (kind, stem, number), so ttyUSB2 sorts before ttyUSB10, which text order
        // would reverse. stable_sort keeps ports with equal keys in the order they came.
        return std::tuple(KindRank(n), n.left(n.size() - QString::number(number).size()), number);
    };
    std::stable_sort(ports.begin(), ports.end(),
                     [&](const TPortInfo& a, const TPortInfo& b) { return key(a) < key(b); });
    return ports;
}

QString ByIdName(const QString& path, const QString& byIdDir) {
    const QString target = QFileInfo(path).canonicalFilePath();
    // On Unix, QDir::System includes device files, which is what the by-id links lead to. The
    // first link that resolves to the same file is returned.
    for (const QFileInfo& link : QDir(byIdDir).entryInfoList(QDir::System | QDir::Files)) {
        if (link.canonicalFilePath() == target)
            return link.filePath();
    }
    return {};
}

std::vector<TPortInfo> PortsPresent() {
    std::vector<TPortInfo> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        ports.push_back({info.systemLocation(), info.manufacturer(), info.description(),
                         info.serialNumber(), ByIdName(info.systemLocation(), kByIdDir)});
    return InComOrder(std::move(ports), QStringLiteral("/sys/class/tty"));
}

std::vector<QStringList> PortDetails(int count) {
    // One fresh listing serves every number, so all paths and details come from the same snapshot.
    const std::vector<TPortInfo> present = ListPorts();
    std::vector<QStringList> ports;
    for (int number = 1; number <= count; ++number) {
        const QString path = PortPathAmong(number, present);
        QString ignored;
        // The parse error is not reported here; a malformed URL yields no url and takes the device
        // branch.
        const std::optional<TPortUrl> url = ParsePortUrl(path, &ignored);
        if (path.isEmpty())
            ports.emplace_back();
        else
            ports.push_back(QStringList{path} + (url && url->Scheme != TPortUrl::Device
                                                     ? UrlDetails(*url)
                                                     : DeviceDetails(path, present)));
    }
    return ports;
}
