// UTF-8/UTF-16 conversion and the locale-dependent "ANSI code page".
#include "platform/text/text.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>

namespace {

constexpr char32_t ReplacementCharacter = 0xFFFD;

// A code point above the BMP is split into a surrogate pair. For example, U+1F600 minus 0x10000 is
// 0xF600, giving 0xD800+0x3D = 0xD83D and 0xDC00+0x200 = 0xDE00.
void AppendUtf16(WideString& out, char32_t cp) {
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(cp));
    }
}

// The lead byte marks the length and each continuation byte carries 6 bits. For example, U+00E9
// gives 0xC0|0x03 = 0xC3, then 0x80|0x29 = 0xA9.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Decodes one code point at pos (advancing it); malformed input yields U+FFFD for the
// longest invalid prefix, as the Unicode "maximal subpart" rule asks.
char32_t DecodeUtf8(std::string_view s, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char lead = byte(pos++);
    if (lead < 0x80)
        return lead;
    int extra;
    char32_t cp;
    // These are the bounds for the first continuation byte. E0 needs A0 or more and F0 needs 90 or
    // more, which rejects overlong forms. ED stops at 9F, which rejects surrogates, and F4 stops
    // at 8F, which keeps the result at or below U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        cp = lead & 0x0F;
        if (lead == 0xE0)
            lo = 0xA0;
        if (lead == 0xED)
            hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        cp = lead & 0x07;
        if (lead == 0xF0)
            lo = 0x90;
        if (lead == 0xF4)
            hi = 0x8F;
    } else {
        // This covers lone continuation bytes 80-BF, the overlong leads C0 and C1, and F5-FF.
        return ReplacementCharacter;
    }
    for (int i = 0; i < extra; ++i) {
        // pos is not advanced past a bad or missing byte, so that byte is decoded afresh as a
        // lead. For E2 82 41, the result is U+FFFD followed by 'A'.
        if (pos >= s.size())
            return ReplacementCharacter;
        unsigned char c = byte(pos);
        if (c < lo || c > hi)
            return ReplacementCharacter;
        // Only the first continuation byte has narrowed bounds; later ones take the full 80-BF
        // range.
        lo = 0x80;
        hi = 0xBF;
        cp = (cp << 6) | (c & 0x3F);
        ++pos;
    }
    return cp;
}

bool IsUtf8Charset(const std::string& name) {
    return name == "UTF-8" || name == "utf8" || name == "UTF8";
}

bool IsAsciiCharset(const std::string& name) {
    return name == "ANSI_X3.4-1968" || name == "ASCII" || name == "US-ASCII";
}

// Conversions through iconv for the rare single-byte or legacy locales.
class IconvHandle {
public:
    IconvHandle(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~IconvHandle() {
        if (valid())
            iconv_close(m_cd);
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
    // iconv_open returns (iconv_t)-1 on failure, and the destructor relies on this check to skip
    // iconv_close.
    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    // Converts one unit; returns false when the input cannot be expressed.
    bool convert(const char* in, std::size_t inSize, std::string& out) {
        char buffer[16];
        char* inPtr = const_cast<char*>(in);
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        // Clearing the shift state first means every call starts from the converter's initial
        // state, whatever an earlier call left.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        // Output that does not fit the 16-byte buffer also makes iconv fail, and the unit then
        // counts as not expressible.
        if (iconv(m_cd, &inPtr, &inSize, &outPtr, &outLeft) == static_cast<std::size_t>(-1))
            return false;
        out.append(buffer, outPtr);
        return true;
    }

private:
    iconv_t m_cd;
};

} // namespace

WideString Utf8ToWide(std::string_view utf8) {
    WideString out;
    // Each byte of input yields at most one UTF-16 unit, since a 4-byte sequence gives two units,
    // so this reserve is never exceeded.
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size())
        AppendUtf16(out, DecodeUtf8(utf8, pos));
    return out;
}

std::string WideToUtf8(WideStringView wide) {
    std::string out;
    out.reserve(wide.size() * 3 / 2);
    for (std::size_t i = 0; i < wide.size(); ++i) {
        char32_t cp = wide[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
            wide[i + 1] <= 0xDFFF) {
            // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and the low
            // half is skipped.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // This is a high surrogate not followed by a low one, or a low surrogate on its own.
            cp = ReplacementCharacter;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

std::string AnsiCharsetName() {
    // nl_langinfo answers for the calling thread's locale (uselocale), which is what
    // the thread code page means; the process code page is the same on this platform.
    const char* name = nl_langinfo(CODESET);
    return name ? name : "ANSI_X3.4-1968";
}

WideString NarrowToWide(std::string_view narrow, CodePage codePage) {
    // Only CP_UTF8 forces UTF-8. Every other value, CP_ACP and CP_THREAD_ACP included, uses the
    // locale's character set.
    const std::string charset = codePage == CP_UTF8 ? "UTF-8" : AnsiCharsetName();
    if (IsUtf8Charset(charset))
        return Utf8ToWide(narrow);
    WideString out;
    out.reserve(narrow.size());
    if (IsAsciiCharset(charset)) {
        for (char c : narrow)
            out.push_back(static_cast<unsigned char>(c) < 0x80 ? static_cast<char16_t>(c) : u'\xFFFD');
        return out;
    }
    IconvHandle toUtf8("UTF-8", charset.c_str());
    // Each byte is converted on its own, so the character set is read as one byte per character. A
    // byte iconv rejects, or every byte when the converter could not be opened, becomes U+FFFD.
    for (char c : narrow) {
        std::string utf8;
        if (toUtf8.valid() && toUtf8.convert(&c, 1, utf8))
            out += Utf8ToWide(utf8);
        else
            out.push_back(u'\xFFFD');
    }
    return out;
}

std::string WideToNarrow(WideStringView wide, CodePage codePage) {
    const std::string charset = codePage == CP_UTF8 ? "UTF-8" : AnsiCharsetName();
    if (IsUtf8Charset(charset))
        return WideToUtf8(wide);
    std::string out;
    out.reserve(wide.size());
    if (IsAsciiCharset(charset)) {
        for (std::size_t i = 0; i < wide.size(); ++i) {
            char16_t c = wide[i];
            // A valid surrogate pair is one character, so it yields a single '?' rather than two.
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
                wide[i + 1] <= 0xDFFF)
                ++i; // one '?' for the whole pair
            out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
        }
        return out;
    }
    IconvHandle fromUtf8(charset.c_str(), "UTF-8");
    // WideToUtf8 output is valid UTF-8. Each DecodeUtf8 call therefore spans exactly one
    // character's bytes, and each character iconv cannot express becomes one '?'.
    const std::string utf8 = WideToUtf8(wide);
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::size_t start = pos;
        DecodeUtf8(utf8, pos);
        if (!fromUtf8.valid() || !fromUtf8.convert(utf8.data() + start, pos - start, out))
            out.push_back('?');
    }
    return out;
}
