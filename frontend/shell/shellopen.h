// Opening files, folders and web addresses with the desktop's default application.
#pragma once

#include <QString>
#include <QUrl>

/// The address a target opens: web and other addresses with a scheme as they are, file
/// and folder paths as file addresses (relative ones against the current folder).
QUrl ShellTargetUrl(const QString& target);

/// Opens target (file, folder or web address) with the desktop's default application:
/// a web address in the browser, a folder in the file manager. Errors are ignored.
void OpenInShell(const QString& target);
