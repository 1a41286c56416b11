// Language folders of the maker's web addresses.
#include "frontend/shell/languagepath.h"

namespace {

// A language without a folder gives an empty text, which AddLanguagePath takes as "leave the
// address unchanged".
QString LanguageFolder(int language) {
    switch (language) {
    case 2:
        return QStringLiteral("/de");
    case 4:
        return QStringLiteral("/fr");
    case 5:
        return QStringLiteral("/es");
    case 9:
        return QStringLiteral("/cn");
    default:
        return {};
    }
}

} // namespace

QString AddLanguagePath(const QString& address, int language) {
    const QString folder = LanguageFolder(language);
    if (folder.isEmpty()) {
        return address;
    }
    const qsizetype scheme = address.indexOf(QLatin1String("://"));
    // The host starts right after "://", or at 0 when the address has no scheme.
    const qsizetype hostStart = scheme < 0 ? 0 : scheme + 3;
    qsizetype hostEnd = address.size();
    for (const QChar end : {u'/', u'?', u'#'}) {
        const qsizetype at = address.indexOf(end, hostStart);
        if (at >= 0 && at < hostEnd) {
            hostEnd = at;
        }
    }
    return address.left(hostEnd) + folder + address.mid(hostEnd);
}
