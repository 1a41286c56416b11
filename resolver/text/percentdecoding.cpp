// Percent decoding of addresses and query values.
#include "resolver/text/percentdecoding.h"

#include <array>
#include <string>
#include <utility>

#include "resolver/text/replaceall.h"

namespace {

// The order is significant: "%25" is decoded late so that "%2526" stays "%26".
constexpr std::array<std::pair<WideStringView, WideStringView>, 19> ReservedEscapes{{
    {u"%21", u"!"}, {u"%2A", u"*"}, {u"%27", u"'"}, {u"%28", u"("}, {u"%29", u")"},
    {u"%3B", u";"}, {u"%3A", u":"}, {u"%40", u"@"}, {u"%26", u"&"}, {u"%3D", u"="},
    {u"%2B", u"+"}, {u"%24", u"$"}, {u"%2C", u","}, {u"%2F", u"/"}, {u"%3F", u"?"},
    {u"%25", u"%"}, {u"%23", u"#"}, {u"%5B", u"["}, {u"%5D", u"]"},
}};

int HexDigitValue(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

bool IsCSpace(char16_t c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// The escape's two units are read the way the C library's base-16 conversion reads them:
// leading white space, an optional sign, then hex digits (a "0x" prefix would need a
// third unit, so two units never carry one).
unsigned char EscapeByte(WideStringView digits) {
    std::size_t i = 0;
    while (i < digits.size() && IsCSpace(digits[i]))
        ++i;
    bool negative = false;
    if (i < digits.size() && (digits[i] == u'+' || digits[i] == u'-'))
        negative = digits[i++] == u'-';
    long value = 0;
    for (; i < digits.size() && HexDigitValue(digits[i]) >= 0; ++i)
        value = value * 16 + HexDigitValue(digits[i]);
    if (negative)
        value = -value;
    return static_cast<unsigned char>(value & 0xFF);
}

} // namespace

WideString UnescapeReserved(WideString text) {
    for (const auto& [escape, character] : ReservedEscapes)
        text = ReplaceAll(text, escape, character);
    return text;
}

WideString UrlDecodeUtf8(WideStringView text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'%') {
            const WideStringView digits = text.substr(i + 1, 2);
            bytes.push_back(static_cast<char>(EscapeByte(digits)));
            i += digits.size();
        } else if (c == u'+') {
            bytes.push_back(' ');
        } else {
            bytes.push_back(static_cast<char>(c & 0xFF));
        }
    }
    // The decoded bytes are a terminated string: a decoded zero byte ends the value.
    if (const auto nul = bytes.find('\0'); nul != std::string::npos)
        bytes.resize(nul);
    WideString wide = Utf8ToWide(bytes);
    if (wide.size() > MaxDecodedValueLength) {
        wide.resize(MaxDecodedValueLength);
        // Never leave half of a surrogate pair at the cut.
        if (wide.back() >= 0xD800 && wide.back() <= 0xDBFF)
            wide.pop_back();
    }
    return wide;
}
