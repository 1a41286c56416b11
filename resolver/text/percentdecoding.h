// Percent decoding of addresses and query values: reserved-character escapes and UTF-8 values.
#pragma once

#include "platform/text/text.h"

/// Longest value, in UTF-16 units, that UrlDecodeUtf8 returns; longer results are cut there.
inline constexpr std::size_t MaxDecodedValueLength = 16383;

/// Replaces the upper-case escapes of the reserved characters ("%21" ... "%5D") by the
/// characters, one escape after the other in a fixed order, each everywhere in the text.
WideString UnescapeReserved(WideString text);

/// Percent-and-plus decoding to bytes, then UTF-8 to UTF-16. A "%" escape that does not
/// start with a hexadecimal digit yields the byte 0, which ends the value there; invalid
/// UTF-8 shows as U+FFFD; the result is cut at MaxDecodedValueLength units.
WideString UrlDecodeUtf8(WideStringView text);
