// BSTR allocation: a 32-bit byte length in front of the UTF-16 units, a NUL after them.
#include "platform/com/bstr.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// The length word sits just before the first unit. A BSTR therefore points 4 bytes into its malloc
// block, and only the block start may be freed.
std::uint32_t* Header(BSTR text) {
    return reinterpret_cast<std::uint32_t*>(text) - 1;
}

} // namespace

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
    // The limit keeps the byte count within 32 bits: with 2-byte units it allows at most
    // (4294967295 - 16) / 2 = 2147483639 units.
    if (length > (std::numeric_limits<std::uint32_t>::max() - 16) / sizeof(OLECHAR))
        return nullptr;
    const std::size_t bytes = std::size_t{length} * sizeof(OLECHAR);
    // One block holds the length word, the units and a closing NUL unit, which is not counted in
    // the length.
    auto* block = static_cast<std::uint32_t*>(std::malloc(sizeof(std::uint32_t) + bytes + sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    block[0] = static_cast<std::uint32_t>(bytes);
    auto* chars = reinterpret_cast<OLECHAR*>(block + 1);
    if (text)
        std::memcpy(chars, text, bytes);
    else
        std::memset(chars, 0, bytes);
    chars[length] = u'\0';
    return chars;
}

BSTR SysAllocString(const OLECHAR* text) {
    if (!text)
        return nullptr;
    return SysAllocString(std::u16string_view(text));
}

BSTR SysAllocString(std::u16string_view text) {
    return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

void SysFreeString(BSTR text) {
    if (text)
        std::free(Header(text));
}

UINT SysStringLen(BSTR text) {
    // The stored value is in bytes, so a header of 6 reads as 3 units.
    return text ? *Header(text) / sizeof(OLECHAR) : 0;
}

BOOL SysReAllocString(BSTR* target, const OLECHAR* text) {
    if (!target)
        return 0;
    BSTR copy = SysAllocString(text);
    // A null text gives a null copy, which still frees and replaces the old string. Only a failed
    // copy of a non-null text leaves *target as it was and returns 0.
    if (text && !copy)
        return 0;
    SysFreeString(*target);
    *target = copy;
    return 1;
}
