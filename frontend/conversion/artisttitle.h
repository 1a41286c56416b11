// Artist and title taken apart from a video title of the form "Artist - Title".
#pragma once

#include <optional>

#include <QString>

struct TArtistTitle {
    QString artist;
    QString title;
};

/// The two parts of a title holding exactly one dash ("-", "–" or "—") with white space on
/// both sides outside brackets, when both parts are non-empty; nothing otherwise (the title
/// then stays whole). The parts are trimmed.
std::optional<TArtistTitle> SplitArtistTitle(const QString& title);
