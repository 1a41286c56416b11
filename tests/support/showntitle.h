// What a window system shows as a window's title. Qt appends " — " and the application's
// display name to every title that does not end with it, once a display name has been set.
#pragma once

#include <QCoreApplication>
#include <QGuiApplication>
#include <QString>
#include <QWidget>

/// Whether a display name was set: an unset one follows the application name.
inline bool ApplicationDisplayNameSet() {
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(name + QStringLiteral(".probe"));
    const bool follows = QGuiApplication::applicationDisplayName() == QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(name);
    return !follows;
}

/// The title the window system shows for window.
inline QString ShownTitle(const QWidget* window) {
    const QString title = window->windowTitle();
    const QString displayName = QGuiApplication::applicationDisplayName();
    if (!ApplicationDisplayNameSet() || title.endsWith(displayName)) {
        return title;
    }
    return title.isEmpty() ? displayName : title + QString::fromUtf8(" \xE2\x80\x94 ") + displayName;
}
