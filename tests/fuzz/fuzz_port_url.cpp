// Port paths of any text: a path without "://" is a device; a URL is either refused with a
// cause or names a scheme, a host and a port 1..65535, and writing it out again parses to
// the same.
#include "FuzzBytes.h"
#include "PortUrl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const std::optional<TPortUrl> url = ParsePortUrl(path, &error);
    if (!path.contains(QLatin1String("://"))) {
        FUZZ_CHECK(url && url->Scheme == TPortUrl::Device);
        return 0;
    }
    if (!url) {
        FUZZ_CHECK(error.contains(path));
        return 0;
    }
    FUZZ_CHECK(url->Scheme != TPortUrl::Device && !url->Host.isEmpty() && url->Port >= 1);
    const QString host =
        url->Host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(url->Host) : url->Host;
    const QString again = QStringLiteral("%1://%2:%3")
                              .arg(url->Scheme == TPortUrl::Tcp ? "tcp" : "rfc2217", host)
                              .arg(url->Port);
    QString againError;
    const std::optional<TPortUrl> reparsed = ParsePortUrl(again, &againError);
    FUZZ_CHECK(reparsed && reparsed->Scheme == url->Scheme && reparsed->Host == url->Host &&
               reparsed->Port == url->Port);
    return 0;
}
