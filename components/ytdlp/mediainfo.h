// What yt-dlp's JSON (-J --flat-playlist) says about an address: one media item with the
// stream it chose, or a playlist with its entries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct MediaEntry {
    std::string url; ///< the entry's page address
    std::string title;
    double duration = 0.0; ///< seconds; 0 when unknown
    std::string thumbnail; ///< picture address; empty when unknown
};

struct MediaInfo {
    bool isPlaylist = false;
    std::string title;
    double duration = 0.0;           ///< seconds; 0 when unknown
    std::string thumbnail;           ///< the item's or the list's picture address; empty when unknown
    std::string streamUrl;           ///< the chosen stream's address (media items only)
    std::int64_t streamSize = 0;     ///< its size in bytes: exact, or yt-dlp's estimate; 0 when unknown
    std::string streamProtocol;      ///< "http", "https", "m3u8_native", ...
    std::vector<MediaEntry> entries; ///< playlists only
};

/// Reads yt-dlp's JSON; nullopt when it is no JSON object.
std::optional<MediaInfo> ParseMediaInfo(const std::string& json);

/// An entry address without the "#__youtubedl_smuggle=" data yt-dlp attaches for itself.
std::string WithoutSmuggledData(const std::string& url);
