// Resolutions yt-dlp gave recently, shared by every object of the library: the front end
// classifies an address with the playlist object and then resolves it with the video
// object, and yt-dlp needs a second or more for each run.
#pragma once

#include <optional>
#include <string>

#include "components/ytdlp/mediainfo.h"

struct Resolution {
    std::string json; ///< what yt-dlp printed, for a later --load-info-json
    MediaInfo info;
};

/// The resolution of url through proxy when one younger than five minutes is kept.
std::optional<Resolution> FindResolution(const std::string& url, const std::string& proxy);
/// Keeps a successful resolution (the oldest go when more than 64 are kept).
void KeepResolution(const std::string& url, const std::string& proxy, const Resolution& resolution);
