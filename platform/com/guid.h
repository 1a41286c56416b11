// GUIDs (class, interface and library identifiers) with their "{8-4-4-4-12}" text form.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];

    // Fields are compared one by one, which works in constant expressions.
    friend constexpr bool operator==(const GUID& a, const GUID& b) {
        if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
            return false;
        for (int i = 0; i < 8; ++i)
            if (a.Data4[i] != b.Data4[i])
                return false;
        return true;
    }
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using REFGUID = const GUID&;

namespace guid_detail {
constexpr std::uint32_t HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return static_cast<std::uint32_t>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<std::uint32_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<std::uint32_t>(c - 'A' + 10);
    // A throw in constant evaluation is a compile error, so a bad digit stops the build.
    throw "not a hexadecimal digit"; // rejected at compile time in MakeGuid
}
constexpr std::uint32_t Hex(std::string_view s, std::size_t at, std::size_t count) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < count; ++i)
        v = (v << 4) | HexDigit(s[at + i]);
    return v;
}
} // namespace guid_detail

/// A GUID from its "8-4-4-4-12" text (braces optional), checked at compile time.
consteval GUID MakeGuid(std::string_view s) {
    // With 38 characters, the first and last are dropped as braces without being checked.
    if (s.size() == 38)
        s = s.substr(1, 36);
    if (s.size() != 36 || s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-')
        throw "GUID text must have the form 8-4-4-4-12";
    using guid_detail::Hex;
    // Offsets without braces: Data1 at 0, Data2 at 9, Data3 at 14, the first two Data4 bytes at 19
    // and 21, and six more starting at 24.
    GUID g{Hex(s, 0, 8),
           static_cast<std::uint16_t>(Hex(s, 9, 4)),
           static_cast<std::uint16_t>(Hex(s, 14, 4)),
           {}};
    g.Data4[0] = static_cast<std::uint8_t>(Hex(s, 19, 2));
    g.Data4[1] = static_cast<std::uint8_t>(Hex(s, 21, 2));
    for (int i = 0; i < 6; ++i)
        g.Data4[2 + i] = static_cast<std::uint8_t>(Hex(s, 24 + 2 * static_cast<std::size_t>(i), 2));
    return g;
}

inline constexpr GUID GUID_NULL{};
inline constexpr IID IID_NULL{};

/// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case.
std::string GuidToString(const GUID& guid);
std::u16string GuidToWideString(const GUID& guid);
/// Parses "{8-4-4-4-12}" (braces required, either case); nothing for any other text.
std::optional<GUID> GuidFromString(std::string_view text);
std::optional<GUID> GuidFromString(std::u16string_view text);

struct GuidHash {
    std::size_t operator()(const GUID& g) const noexcept {
        // The first and last 8 bytes of the 16-byte GUID are read as two integers; the first is
        // multiplied and XORed with the second.
        std::uint64_t a, b;
        std::memcpy(&a, &g, 8);
        std::memcpy(&b, reinterpret_cast<const char*>(&g) + 8, 8);
        return static_cast<std::size_t>(a * 0x9E3779B97F4A7C15ull ^ b);
    }
};
