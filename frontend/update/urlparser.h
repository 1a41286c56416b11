// Splitting a web address into host and path for the downloader.
#pragma once

#include <QString>

/// Splits an address at construction: the host is what follows the first "://" (the whole
/// address without one) up to its first "/", the path the rest with its query, "/" when
/// there is none. Ports and user names are not separated: they stay in the host.
class TURLParser final {
public:
    explicit TURLParser(const QString& address);

    QString url;
    QString Host;
    QString Path;
};
