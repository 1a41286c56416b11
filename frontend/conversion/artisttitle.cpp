// Finding the one dash between artist and title.
#include "frontend/conversion/artisttitle.h"

#include <algorithm>

namespace {

bool IsDash(QChar c) {
    return c == QLatin1Char('-') || c == QChar(0x2013) || c == QChar(0x2014);
}

bool Opens(QChar c) {
    return c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{');
}

bool Closes(QChar c) {
    return c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}');
}

} // namespace

std::optional<TArtistTitle> SplitArtistTitle(const QString& title) {
    int depth = 0;
    int separator = -1;
    for (int i = 0; i < title.size(); ++i) {
        const QChar c = title.at(i);
        if (Opens(c)) {
            ++depth;
        } else if (Closes(c)) {
            depth = std::max(0, depth - 1);
        } else if (depth == 0 && IsDash(c) && i > 0 && i + 1 < title.size() && title.at(i - 1).isSpace() &&
                   title.at(i + 1).isSpace()) {
            // "Intro - Part 1 - Live" could be cut in two places: no guess is better than a wrong one.
            if (separator >= 0) {
                return std::nullopt;
            }
            separator = i;
        }
    }
    if (separator < 0) {
        return std::nullopt;
    }
    TArtistTitle parts{title.left(separator).trimmed(), title.mid(separator + 1).trimmed()};
    if (parts.artist.isEmpty() || parts.title.isEmpty()) {
        return std::nullopt;
    }
    return parts;
}
