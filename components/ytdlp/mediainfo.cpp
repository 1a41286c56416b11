// Reading yt-dlp's JSON with nlohmann::json; fields it leaves out or sets to null count as unknown.
#include "components/ytdlp/mediainfo.h"

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;

// A missing, null or non-string field gives an empty string.
std::string Text(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// A missing, null or non-number field gives 0; integers come back as doubles.
double Number(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_number() ? found->get<double>() : 0.0;
}

// The picture: the "thumbnail" field, else the last (largest) of "thumbnails".
std::string Thumbnail(const Json& object) {
    // The single "thumbnail" field wins. Otherwise the list is walked from its end, and the first
    // object with a non-empty "url" is taken.
    std::string url = Text(object, "thumbnail");
    if (!url.empty())
        return url;
    const auto list = object.find("thumbnails");
    if (list != object.end() && list->is_array())
        for (auto it = list->rbegin(); it != list->rend(); ++it)
            if (it->is_object() && !(url = Text(*it, "url")).empty())
                return url;
    return {};
}

} // namespace

std::string WithoutSmuggledData(const std::string& url) {
    const std::size_t at = url.find("#__youtubedl_smuggle=");
    return at == std::string::npos ? url : url.substr(0, at);
}

std::optional<MediaInfo> ParseMediaInfo(const std::string& json) {
    // With exceptions off, bad JSON gives a discarded value, which is not an object and so yields
    // nullopt.
    const Json root = Json::parse(json, nullptr, false);
    if (!root.is_object())
        return std::nullopt;
    MediaInfo info;
    info.isPlaylist = Text(root, "_type") == "playlist";
    info.title = Text(root, "title");
    info.duration = Number(root, "duration");
    info.thumbnail = Thumbnail(root);
    if (!info.isPlaylist) {
        info.streamUrl = Text(root, "url");
        info.streamProtocol = Text(root, "protocol");
        // A missing or zero "filesize" falls back to "filesize_approx". If both are missing, the
        // size is 0.
        const double size =
            Number(root, "filesize") > 0 ? Number(root, "filesize") : Number(root, "filesize_approx");
        info.streamSize = static_cast<std::int64_t>(size);
        return info;
    }
    const auto entries = root.find("entries");
    if (entries != root.end() && entries->is_array()) {
        for (const Json& entry : *entries) {
            if (!entry.is_object())
                continue;
            MediaEntry item;
            // The smuggled data is cut from "url", and an empty result falls back to
            // "webpage_url". Entries with neither are dropped.
            item.url = WithoutSmuggledData(Text(entry, "url"));
            if (item.url.empty())
                item.url = Text(entry, "webpage_url");
            item.title = Text(entry, "title");
            item.duration = Number(entry, "duration");
            item.thumbnail = Thumbnail(entry);
            if (!item.url.empty())
                info.entries.push_back(std::move(item));
        }
    }
    // A list without a picture of its own shows its first entry's.
    if (info.thumbnail.empty())
        for (const MediaEntry& entry : info.entries)
            if (!entry.thumbnail.empty()) {
                // Only the first entry that has a picture is used.
                info.thumbnail = entry.thumbnail;
                break;
            }
    return info;
}
