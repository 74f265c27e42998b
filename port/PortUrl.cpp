#include "PortUrl.h"

#include <QRegularExpression>

// Splits a port path into scheme, host and port. Text without "://" is a local device with an
// empty host and port 0, and `error` is left untouched. Anything else must match the tcp or
// rfc2217 form exactly.
std::optional<TPortUrl> ParsePortUrl(const QString& path, QString* error) {
    if (!path.contains(QLatin1String("://")))
        return TPortUrl{};
    static const QRegularExpression form(
        QStringLiteral(
            "^(tcp|rfc2217)://(?:\\[([0-9A-Fa-f:.]+)\\]|([^][:/@?#\\s]+)):([0-9]{1,5})$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(path);
    // The pattern allows up to five digits, so 70000 matches and is then refused by the range
    // check. The host is kept without its brackets.
    const int port = match.captured(4).toInt();
    if (!match.hasMatch() || port < 1 || port > 65535) {
        *error = QStringLiteral("Malformed port URL '%1': expected tcp://HOST:PORT or "
                                "rfc2217://HOST:PORT, an IPv6 HOST in brackets, PORT 1..65535")
                     .arg(path);
        return std::nullopt;
    }
    TPortUrl url;
    url.Scheme = match.captured(1).compare(QLatin1String("tcp"), Qt::CaseInsensitive) == 0
                     ? TPortUrl::Tcp
                     : TPortUrl::Rfc2217;
    url.Host = match.captured(2).isEmpty() ? match.captured(3) : match.captured(2);
    url.Port = quint16(port);
    return url;
}
