// Text form of GUIDs.
#include "platform/com/guid.h"

#include <cstdio>

#include "platform/text/text.h"

std::string GuidToString(const GUID& g) {
    // The text takes 38 characters plus the terminator.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1,
                  g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5],
                  g.Data4[6], g.Data4[7]);
    return buffer;
}

std::u16string GuidToWideString(const GUID& guid) {
    return Utf8ToWide(GuidToString(guid));
}

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// This reads count hex digits starting at at, most significant first: "1a" gives 0x1A. The caller
// must have checked the length beforehand.
bool ReadHex(std::string_view s, std::size_t at, std::size_t count, std::uint32_t& value) {
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        int d = HexValue(s[at + i]);
        if (d < 0)
            return false;
        value = (value << 4) | static_cast<std::uint32_t>(d);
    }
    return true;
}

} // namespace

std::optional<GUID> GuidFromString(std::string_view s) {
    // The fixed form is checked first: braces at 0 and 37, hyphens at 9, 14, 19 and 24.
    if (s.size() != 38 || s.front() != '{' || s.back() != '}' || s[9] != '-' || s[14] != '-' ||
        s[19] != '-' || s[24] != '-')
        return std::nullopt;
    GUID g{};
    std::uint32_t v;
    if (!ReadHex(s, 1, 8, v))
        return std::nullopt;
    g.Data1 = v;
    if (!ReadHex(s, 10, 4, v))
        return std::nullopt;
    g.Data2 = static_cast<std::uint16_t>(v);
    if (!ReadHex(s, 15, 4, v))
        return std::nullopt;
    g.Data3 = static_cast<std::uint16_t>(v);
    // The last two groups are split into bytes: two at 20 and 22, then six starting at 25.
    const std::size_t bytePositions[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!ReadHex(s, bytePositions[i], 2, v))
            return std::nullopt;
        g.Data4[i] = static_cast<std::uint8_t>(v);
    }
    return g;
}

std::optional<GUID> GuidFromString(std::u16string_view text) {
    std::string narrow;
    for (char16_t c : text) {
        // GUID text is ASCII, so any wider character rejects the whole text; the others narrow
        // without change.
        if (c > 0x7F)
            return std::nullopt;
        narrow.push_back(static_cast<char>(c));
    }
    return GuidFromString(std::string_view(narrow));
}
