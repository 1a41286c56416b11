// Picking text out of HTML pages.
#include "resolver/text/pagetext.h"

#include <array>
#include <utility>

#include "resolver/text/replaceall.h"

namespace {

WideString AsciiUpper(WideStringView text) {
    WideString upper(text);
    for (char16_t& c : upper) {
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    }
    return upper;
}

// "&amp;" first, so that an escaped entity ("&amp;lt;") is decoded in full.
constexpr std::array<std::pair<WideStringView, WideStringView>, 5> Entities{{
    {u"&amp;", u"&"},
    {u"&quot;", u"\""},
    {u"&#039;", u"'"},
    {u"&lt;", u"<"},
    {u"&gt;", u">"},
}};

constexpr WideStringView TitlePrefix = u"YouTube - ";

} // namespace

WideString GetTextBetween(WideStringView text, WideStringView startMarker, WideStringView endMarker) {
    // Upper-casing ASCII letters keeps every index, so positions found in the upper-case
    // copy are positions in the original.
    const WideString upperText = AsciiUpper(text);
    const std::size_t start = upperText.find(AsciiUpper(startMarker));
    if (start == WideString::npos)
        return {};
    const std::size_t from = start + startMarker.size();
    const std::size_t end = upperText.find(AsciiUpper(endMarker), from);
    if (end == WideString::npos)
        return {};
    return WideString(text.substr(from, end - from));
}

WideString DecodeEntities(WideString text) {
    for (const auto& [entity, character] : Entities)
        text = ReplaceAll(text, entity, character);
    return text;
}

WideString CleanTitle(WideString title) {
    const std::size_t pos = title.find(TitlePrefix);
    if (pos == WideString::npos)
        return title;
    return title.substr(pos + TitlePrefix.size());
}
