// ASCII-only case-insensitive comparison, one rule for narrow and wide text.
#include "platform/text/asciicase.h"

#include <algorithm>

namespace {

// Only A-Z move, by the distance from 'A' to 'a'. Every other value, non-ASCII code units
// included, is returned unchanged.
template <class Char> Char LowerAscii(Char c) {
    return c >= Char('A') && c <= Char('Z') ? static_cast<Char>(c - Char('A') + Char('a')) : c;
}

template <class Char>
bool EqualsIgnoringCase(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
    // The sizes are compared first, so std::equal never reads past the end of b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](Char x, Char y) { return LowerAscii(x) == LowerAscii(y); });
}

} // namespace

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return EqualsIgnoringCase(a, b);
}

bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
    return EqualsIgnoringCase(a, b);
}
