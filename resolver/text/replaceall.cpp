// Replacing every occurrence of a piece of text.
#include "resolver/text/replaceall.h"

WideString ReplaceAll(WideStringView text, WideStringView from, WideStringView to) {
    // Built piece by piece: replacing in place would move the rest of the text at every
    // occurrence, which makes text full of occurrences quadratic.
    WideString result;
    result.reserve(text.size());
    std::size_t done = 0;
    for (std::size_t found; (found = text.find(from, done)) != WideStringView::npos;
         done = found + from.size()) {
        result.append(text.substr(done, found - done));
        result.append(to);
    }
    result.append(text.substr(done));
    return result;
}
