// Parsing the download progress lines.
#include "components/ytdlp/downloadprogress.h"

#include <cstdlib>
#include <sstream>

#include "components/ytdlp/ytdlprun.h"

namespace {

// Reads the leading number of a word. "NA", text, zero and negative values give 0, and fractions
// are cut, so "415681.5" gives 415681.
std::int64_t Count(const std::string& word) {
    // yt-dlp prints whole numbers, or floats for estimates; "NA" when unknown.
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    return end != word.c_str() && value > 0 ? static_cast<std::int64_t>(value) : 0;
}

} // namespace

// The marker lets progress lines be picked out of the output. What follows it is the three
// space-separated words that ParseDownloadProgress reads.
std::string DownloadProgressTemplate() {
    return std::string("download:") + ProgressMarker +
           "%(progress.downloaded_bytes)s %(progress.total_bytes)s %(progress.total_bytes_estimate)s";
}

std::optional<DownloadProgress> ParseDownloadProgress(const std::string& text) {
    std::istringstream words(text);
    std::string downloaded;
    std::string total;
    std::string estimate;
    if (!(words >> downloaded >> total >> estimate))
        return std::nullopt;
    // The first word must be a positive number, "NA" or "0". Count("0") is 0, so "0" is accepted
    // by name; "abc 1 2" is rejected.
    if (downloaded != "NA" && Count(downloaded) == 0 && downloaded != "0")
        return std::nullopt;
    DownloadProgress progress;
    progress.downloaded = Count(downloaded);
    // The exact total wins and the estimate is the fallback. "1024 NA 415681.0" gives downloaded
    // 1024 and total 415681.
    progress.total = Count(total) > 0 ? Count(total) : Count(estimate);
    return progress;
}
