// Media the component tests read: made once per build with the ffmpeg program (or committed
// under tests/data), copied into a test's own folder before use; ffprobe as the independent
// reader of what a conversion wrote.
#pragma once

#include <string>

#include "tests/support/testfolder.h"

/// The media files there are.
enum class TestMedia {
    Mp4Aac,             // 6 s MPEG-4 video with AAC audio, 44.1 kHz stereo, index at the front
    Mp4AacQuiet,        // the same with its tone 12 dB quieter
    Mp4AacIndexAtEnd,   // the same with the index at the end of the file
    FlvMp3,             // 6 s Flash video with MP3 audio, 44.1 kHz stereo
    FlvAac,             // 6 s Flash video with AAC audio, 44.1 kHz stereo
    LongMp4Aac,         // 300 s MPEG-4 video with AAC audio
    Mp4VideoOnly,       // 2 s MPEG-4 video without audio
    Mp3,                // 3 s plain MP3, 44.1 kHz stereo, 128 kbit/s, without tags
    Mp3TaggedElsewhere, // the same with an ID3v2.3 tag of ffmpeg's: title "Old", composer
                        // "Someone", album "Gone"
    Mp3RateChange,      // 3 s of 44.1 kHz stereo MP3 followed by 3 s of 22.05 kHz mono
    Mp4WithFrameSync,   // 1 s MPEG-4 video whose video data holds a valid MPEG audio frame pair
                        // (committed: ffmpeg, testsrc2 96x72 with noise seed 41, H.264 and
                        // AAC; the first of 200 seeds whose file TagLib took for MPEG audio)
};

/// Copies the medium into the folder under its own name, once; returns the copy's path.
/// Tests touch only such copies: the originals are shared by every test of the build.
std::string CopyMedia(TestMedia media, const TestFolder& folder);

/// What ffprobe reports of the first audio stream of a file.
struct ProbedAudio {
    bool ok = false;
    std::string codec;
    int sampleRate = 0;
    int channels = 0;
    long bitRate = 0;
    double duration = 0.0; // of the stream, else of the container
};
ProbedAudio ProbeAudio(const std::string& path);
