// Reads the version resource that the build embeds in every binary of the project.
#pragma once

#include <optional>
#include <string>

#include "platform/text/text.h"

/// The text of one StringFileInfo entry ("FileVersion", "ProductName", ...) of the file
/// at path, or nothing when the file cannot be read or carries no version resource.
/// The sub-block form "\\StringFileInfo\\040904E4\\FileVersion" is accepted as well.
std::optional<WideString> ReadVersionString(const std::string& path, const std::string& entry);
