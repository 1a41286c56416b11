// The check that a tag save left the audio of an MP3 file untouched.
#pragma once

#include <string>

/// True when the audio between the leading ID3v2 tag and the trailing APE and ID3v1 tags
/// is byte for byte the same in both files; false with error set otherwise.
bool SameAudioData(const std::string& original, const std::string& changed, std::string& error);
