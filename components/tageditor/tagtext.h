// Conversions between the wide strings of the interface and TagLib's strings, and the
// text rules of the two tag versions.
#pragma once

#include <string>

#include <taglib/tstring.h>

/// TagLib's string of a UTF-16 text (unpaired surrogates are kept as they are).
TagLib::String ToTagString(const std::u16string& text);
/// The UTF-16 text of a TagLib string.
std::u16string FromTagString(const TagLib::String& text);
/// True when every character is in Latin-1, so the text can be stored as ISO-8859-1.
bool FitsLatin1(const std::u16string& text);
/// ID3v2.3 encoding for a text: Latin-1 when it fits, else UTF-16 with byte order mark.
TagLib::String::Type EncodingFor(const std::u16string& text);
/// An ID3v1 field value: Latin-1, other characters replaced by '?', at most maxLength characters.
TagLib::String Latin1Field(const std::u16string& text, unsigned maxLength);
