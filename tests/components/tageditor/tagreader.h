// The independent reader of written tags for the tests: mutagen through readtags.py.
#pragma once

#include <map>
#include <string>

/// The facts readtags.py prints for a file ("TIT2.text" → "...", "APIC.3.mime" → ...);
/// empty when the reader failed.
std::map<std::string, std::string> ReadTags(const std::string& path);

/// SHA-1 of a file's bytes in lower-case hex, as readtags.py prints it for pictures.
std::string Sha1OfFile(const std::string& path);
