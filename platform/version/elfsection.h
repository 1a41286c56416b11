// Finds one named section of an ELF file and reads its bytes, trusting nothing in the file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace version_internal {

/// The contents of the section called name in the ELF file at path (32- or 64-bit, either
/// byte order); nothing for a file that is missing, not a regular file, not ELF,
/// malformed, or without that section, or when the section is larger than maxSize.
std::optional<std::vector<unsigned char>> ReadElfSection(const std::string& path, std::string_view name,
                                                         std::size_t maxSize);

} // namespace version_internal
