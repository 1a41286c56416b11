// Opening files, folders and web addresses with the desktop's default application.
#pragma once

#include <optional>

#include <QString>
#include <QUrl>

/// The address a target opens: web and other addresses with a scheme as they are, file
/// and folder paths as file addresses (relative ones against the current folder).
QUrl ShellTargetUrl(const QString& target);

/// Opens target (file, folder or web address) with the desktop's default application:
/// a web address in the browser, a folder in the file manager. Errors are ignored.
void OpenInShell(const QString& target);

/// The browser address of a web page's address: an http or https address as it is (scheme
/// in any letter case), an address without scheme ("www.youtube.com/...") as http; nothing
/// for any other scheme (file:, javascript:, ...), which addresses from site data must
/// never make the desktop open.
std::optional<QUrl> WebAddressUrl(const QString& address);

/// Opens a web page's address in the browser when WebAddressUrl gives one; false when it
/// opened nothing.
bool OpenWebAddress(const QString& address);
