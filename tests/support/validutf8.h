// Whether bytes are valid UTF-8, as the C library's converter judges them: an independent
// check of output that must be UTF-8.
#pragma once

#include <iconv.h>
#include <string>

namespace testsupport {

inline bool IsValidUtf8(const std::string& text) {
    iconv_t cd = iconv_open("UTF-8", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    std::string copy = text;
    char* in = copy.data();
    std::size_t inLeft = copy.size();
    std::string buffer(text.size() + 16, '\0');
    char* out = buffer.data();
    std::size_t outLeft = buffer.size();
    const bool converted = iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    return converted && inLeft == 0;
}

} // namespace testsupport
