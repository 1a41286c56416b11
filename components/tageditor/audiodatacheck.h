// Checks of the audio of an MP3 file: that it is MPEG audio, and that a tag save left it
// untouched.
#pragma once

#include <string>

/// True when the audio between the leading ID3v2 tag and the trailing APE and ID3v1 tags
/// is byte for byte the same in both files; false with error set otherwise.
bool SameAudioData(const std::string& original, const std::string& changed, std::string& error);

/// True when MPEG audio frames begin right where the leading ID3v2 tag ends (at the first
/// byte when there is none) and the first frames follow each other; false with error set
/// otherwise. A file that only holds a frame sync somewhere inside is no MP3 file.
bool MpegAudioFollowsTags(const std::string& path, std::string& error);
