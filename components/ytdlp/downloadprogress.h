// The progress lines the engine asks yt-dlp for during a download, and what they say.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

/// The --progress-template argument: the marker, then downloaded bytes, total bytes and
/// yt-dlp's estimate of the total ("NA" where it knows none).
std::string DownloadProgressTemplate();

struct DownloadProgress {
    std::int64_t downloaded = 0;
    std::int64_t total = 0; ///< exact or estimated; 0 when unknown
};

/// Reads the text after the marker ("1024 415681 NA"); nullopt when it is no such line.
std::optional<DownloadProgress> ParseDownloadProgress(const std::string& text);
