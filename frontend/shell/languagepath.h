// Localized addresses of the maker's web pages.
#pragma once

#include <QString>

/// Inserts the language folder right after the host part of a web address: "/de" for
/// language 2, "/fr" for 4, "/es" for 5, "/cn" for 9; other languages leave it unchanged.
QString AddLanguagePath(const QString& address, int language);
