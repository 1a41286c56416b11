// Reads the version resource that the build embeds in every binary of the project.
#include "platform/version/versioninfo.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "platform/text/asciicase.h"
#include "platform/version/elfsection.h"

namespace {

// Written by cmake/VersionResource.cmake: the magic, then "Key=Value" texts, each ending
// in NUL, then an empty text.
constexpr std::string_view SectionName = ".varnelo_version";
constexpr std::string_view Magic{"VRNVERSION1\0", 12};
constexpr std::size_t MaxBlockSize = 64 * 1024;
// The only string table the build writes: US English, Windows Latin-1 code page.
constexpr std::string_view StringTable = "040904E4";

// The key an entry asks for: "FileVersion" or "\StringFileInfo\040904E4\FileVersion";
// empty for any other form (another string table, the fixed-info root, translations).
std::string_view KeyOf(std::string_view entry) {
    if (entry.empty() || entry.front() != '\\')
        return entry;
    std::vector<std::string_view> parts;
    std::size_t start = 1;
    while (start <= entry.size()) {
        std::size_t end = entry.find('\\', start);
        if (end == std::string_view::npos)
            end = entry.size();
        parts.push_back(entry.substr(start, end - start));
        start = end + 1;
    }
    if (parts.size() != 3 || !EqualsIgnoringAsciiCase(parts[0], "StringFileInfo") ||
        !EqualsIgnoringAsciiCase(parts[1], StringTable))
        return {};
    return parts[2];
}

} // namespace

std::optional<WideString> ReadVersionString(const std::string& path, const std::string& entry) {
    const std::string_view key = KeyOf(entry);
    if (key.empty())
        return std::nullopt;
    const auto block = version_internal::ReadElfSection(path, SectionName, MaxBlockSize);
    if (!block || block->size() < Magic.size() || std::memcmp(block->data(), Magic.data(), Magic.size()) != 0)
        return std::nullopt;
    const std::string_view text(reinterpret_cast<const char*>(block->data()), block->size());
    std::size_t pos = Magic.size();
    while (pos < text.size()) {
        const std::size_t end = text.find('\0', pos);
        if (end == std::string_view::npos)
            break; // an unterminated last text is not trusted
        const std::string_view item = text.substr(pos, end - pos);
        if (item.empty())
            break; // end of the block
        const std::size_t equals = item.find('=');
        if (equals != std::string_view::npos && EqualsIgnoringAsciiCase(item.substr(0, equals), key))
            return Utf8ToWide(item.substr(equals + 1));
        pos = end + 1;
    }
    return std::nullopt;
}
