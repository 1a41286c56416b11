// Text conversions for the tag engine.
#include "components/tageditor/tagtext.h"

#include <taglib/tbytevector.h>

// Builds the UTF-16LE bytes by hand, low byte first, so unpaired surrogates pass through
// unchanged; for example u"é" (0x00E9) becomes the bytes E9 00.
TagLib::String ToTagString(const std::u16string& text) {
    TagLib::ByteVector bytes;
    bytes.resize(static_cast<unsigned>(text.size() * 2));
    for (std::size_t i = 0; i < text.size(); ++i) {
        bytes[static_cast<unsigned>(2 * i)] = static_cast<char>(text[i] & 0xFF);
        bytes[static_cast<unsigned>(2 * i + 1)] = static_cast<char>(text[i] >> 8);
    }
    return TagLib::String(bytes, TagLib::String::UTF16LE);
}

// Works the other way: it takes TagLib's UTF-16LE bytes and joins each pair low byte first; an odd
// trailing byte is dropped by the division.
std::u16string FromTagString(const TagLib::String& text) {
    const TagLib::ByteVector bytes = text.data(TagLib::String::UTF16LE);
    std::u16string result(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] =
            static_cast<char16_t>(static_cast<unsigned char>(bytes[static_cast<unsigned>(2 * i)]) |
                                  static_cast<unsigned char>(bytes[static_cast<unsigned>(2 * i + 1)]) << 8);
    return result;
}

bool FitsLatin1(const std::u16string& text) {
    for (char16_t c : text)
        if (c > 0xFF)
            return false;
    return true;
}

TagLib::String::Type EncodingFor(const std::u16string& text) {
    return FitsLatin1(text) ? TagLib::String::Latin1 : TagLib::String::UTF16;
}

// maxLength counts output characters, and a surrogate pair yields one '?'; for example "a",
// U+1F600, "b" with maxLength 2 gives "a?".
TagLib::String Latin1Field(const std::u16string& text, unsigned maxLength) {
    std::string latin1;
    for (std::size_t i = 0; i < text.size() && latin1.size() < maxLength; ++i) {
        char16_t c = text[i];
        // A high surrogate as the last unit has no partner, so it is not skipped and still becomes
        // one '?'.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size())
            ++i; // one '?' for a whole surrogate pair
        latin1 += c > 0xFF ? '?' : static_cast<char>(c);
    }
    return TagLib::String(latin1, TagLib::String::Latin1);
}
