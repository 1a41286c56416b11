// Reading a decimal integer out of feed and page text the way the C library's _wtoi does.
#pragma once

#include <cstdint>

#include "platform/text/text.h"

/// Leading white space, an optional sign, then decimal digits; anything else ends the
/// number, and text without digits is 0. Values beyond 32 bits are held at the limit.
std::int32_t DecimalValue(WideStringView text);
