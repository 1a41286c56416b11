// Comparing names without case the way protocols and type descriptions do: ASCII letters
// only, so the answer never depends on the locale.
#pragma once

#include <string_view>

/// Whether a and b are equal once the ASCII letters A-Z are taken as a-z; every other
/// character or code unit must match exactly.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);
bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b);
