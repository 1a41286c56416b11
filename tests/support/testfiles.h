// Small file helpers of the tests: a file's bytes, size and existence, writing it, cutting it
// short.
#pragma once

#include <filesystem>
#include <string>

/// The whole content of a file ("" when it cannot be read).
std::string FileContents(const std::filesystem::path& path);
/// Writes the bytes as the file's whole content; false when that failed.
bool WriteFile(const std::filesystem::path& path, const std::string& bytes);
bool FileExists(const std::string& path);
/// The size in bytes; -1 when the file is missing.
long long FileSize(const std::string& path);
/// Cuts a file to its first fraction of bytes.
bool TruncateFile(const std::string& path, double fraction);
