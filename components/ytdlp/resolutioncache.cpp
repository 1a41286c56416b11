// The resolution cache: a small map with an age limit, guarded for objects of several apartments.
#include "components/ytdlp/resolutioncache.h"

#include <chrono>
#include <map>
#include <mutex>
#include <utility>

namespace {

// Entries older than this are treated as missing and erased when they are looked up.
constexpr std::chrono::minutes MaxAge{5};
// The table's limit: the oldest entry goes before another is stored once it is reached.
constexpr std::size_t MaxKept = 64;

struct Kept {
    std::chrono::steady_clock::time_point when;
    Resolution resolution;
};

// Function-local statics are built on first use, with initialisation that C++ makes thread-safe.
// One mutex serialises every access to the table.
std::mutex& Guard() {
    static std::mutex guard;
    return guard;
}

std::map<std::pair<std::string, std::string>, Kept>& Table() {
    static std::map<std::pair<std::string, std::string>, Kept> table;
    return table;
}

} // namespace

std::optional<Resolution> FindResolution(const std::string& url, const std::string& proxy) {
    std::lock_guard lock(Guard());
    auto& table = Table();
    const auto found = table.find({url, proxy});
    if (found == table.end())
        return std::nullopt;
    // Expired entries are removed only here, when they are looked up.
    if (std::chrono::steady_clock::now() - found->second.when > MaxAge) {
        table.erase(found);
        return std::nullopt;
    }
    // Returns a copy, so the caller can move it out while the cached entry stays.
    return found->second.resolution;
}

void KeepResolution(const std::string& url, const std::string& proxy, const Resolution& resolution) {
    std::lock_guard lock(Guard());
    auto& table = Table();
    // A linear scan for the smallest timestamp, which is affordable for at most 64 entries.
    if (table.size() >= MaxKept) {
        auto oldest = table.begin();
        for (auto it = table.begin(); it != table.end(); ++it)
            if (it->second.when < oldest->second.when)
                oldest = it;
        table.erase(oldest);
    }
    // Replaces any entry with the same key and restarts its five minutes.
    table[{url, proxy}] = {std::chrono::steady_clock::now(), resolution};
}
