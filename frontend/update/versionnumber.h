// Version numbers of four decimal parts, as the update check compares them.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>

#include <QString>

/// A version text that is not four decimal parts separated by dots.
class TVersionError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The parts a, b, c, d of "a.b.c.d": d is the text after the last dot, c and b likewise
/// from what remains, a the rest. Each part is a decimal 32-bit number with an optional
/// leading minus; anything else (fewer or more parts, letters, blanks, an empty part)
/// raises TVersionError naming the text.
std::array<std::int32_t, 4> SplitVersion(const QString& text);

/// Whether newVersion is higher than currentVersion, comparing the parts as numbers in
/// order ("3.10.0.0" is higher than "3.9.9.9"); equal versions are not newer. Raises
/// TVersionError when either text is not a version.
bool IsNewerVersion(const QString& newVersion, const QString& currentVersion);
