// Opening targets through the desktop's URL opener.
#include "frontend/shell/shellopen.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QRegularExpression>

QUrl ShellTargetUrl(const QString& target) {
    // A scheme has at least two letters, so a path like "C:" is never taken for one.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (scheme.match(target).hasMatch()) {
        return QUrl(target);
    }
    return QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath());
}

void OpenInShell(const QString& target) {
    if (!target.isEmpty()) {
        QDesktopServices::openUrl(ShellTargetUrl(target));
    }
}
