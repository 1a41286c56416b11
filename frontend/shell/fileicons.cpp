// The shared list of small file icons.
#include "frontend/shell/fileicons.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QList>

namespace {

// One list per process: icons are kept in the order they were first seen, and indexByKey maps each
// icon's key to its position, so a returned index stays valid for the run.
struct IconList {
    QFileIconProvider provider;
    QList<QIcon> icons;
    QHash<QString, int> indexByKey;
};

IconList& Icons() {
    static IconList list;
    return list;
}

/// Theme icons are named; others are told apart by Qt's cache key.
QString IconKey(const QIcon& icon) {
    // The "#" prefix keeps cache-key names apart from theme icon names.
    return icon.name().isEmpty() ? QStringLiteral("#%1").arg(icon.cacheKey()) : icon.name();
}

} // namespace

int GetSmallIconIndex(const QString& path) {
    // QFileIconProvider needs a GUI application; under a plain QCoreApplication, or with none at
    // all, no icon is made.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        return -1;
    }
    IconList& list = Icons();
    const QIcon icon = list.provider.icon(QFileInfo(path));
    if (icon.isNull()) {
        return -1;
    }
    const QString key = IconKey(icon);
    if (const auto it = list.indexByKey.constFind(key); it != list.indexByKey.cend()) {
        return *it;
    }
    // The new index is the list's size before the append: the first icon gets 0, the next 1.
    const int index = static_cast<int>(list.icons.size());
    list.icons.append(icon);
    list.indexByKey.insert(key, index);
    return index;
}

QIcon SmallIconAt(int index) {
    const IconList& list = Icons();
    return index >= 0 && index < list.icons.size() ? list.icons[index] : QIcon();
}
