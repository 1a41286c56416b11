// Opening targets through the desktop's URL opener.
#include "frontend/shell/shellopen.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// A scheme has at least two letters, so a path like "C:" is never taken for one.
bool HasScheme(const QString& target) {
    // The pattern is anchored at the first character, so a colon later in the text, as in "a/b:c",
    // is never taken for a scheme; being static, it is compiled once and shared by every call.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(target).hasMatch();
}

} // namespace

QUrl ShellTargetUrl(const QString& target) {
    if (HasScheme(target)) {
        return QUrl(target);
    }
    // Everything without a scheme lands here, including drive paths such as "C:\x", and is opened
    // as a local file address.
    return QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath());
}

void OpenInShell(const QString& target) {
    // An empty target opens nothing instead of being turned into a file address.
    if (!target.isEmpty()) {
        QDesktopServices::openUrl(ShellTargetUrl(target));
    }
}

std::optional<QUrl> WebAddressUrl(const QString& address) {
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    const QUrl url(HasScheme(trimmed) ? trimmed : QStringLiteral("http://") + trimmed);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        return std::nullopt;
    }
    return url;
}

bool OpenWebAddress(const QString& address) {
    const std::optional<QUrl> url = WebAddressUrl(address);
    // The opener is called only when an address came out, and then its own result is returned.
    return url && QDesktopServices::openUrl(*url);
}
