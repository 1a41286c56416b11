// Changing a file without ever leaving it damaged: the change is made on a copy in the
// same folder, checked, flushed to disk and renamed over the original in one step.
#pragma once

#include <functional>
#include <string>

/// Edits a copy of the file at path.
/// - edit(copyPath, error) changes the copy; false (with error set) abandons it.
/// - check(originalPath, copyPath, error) vets the edited copy against the original.
/// On success the copy replaces path atomically (same permissions); on any failure the
/// copy is deleted and path is left as it was. Returns false with error set on failure.
bool ReplaceFileSafely(const std::string& path,
                       const std::function<bool(const std::string& copyPath, std::string& error)>& edit,
                       const std::function<bool(const std::string& original, const std::string& copy,
                                                std::string& error)>& check,
                       std::string& error);
