// The address split of the downloader.
#include "frontend/update/urlparser.h"

TURLParser::TURLParser(const QString& address) : url(address), Host(address), Path(QStringLiteral("/")) {
    const qsizetype scheme = address.indexOf(QStringLiteral("://"));
    if (scheme >= 0) {
        Host = address.mid(scheme + 3);
    }
    const qsizetype slash = Host.indexOf(QLatin1Char('/'));
    if (slash > 0) {
        Path = Host.mid(slash);
        Host.truncate(slash);
    }
}
