// Test fixtures for media files: a temporary folder, short downloads made with the ffmpeg
// program, and ffprobe as the independent reader of what a conversion wrote.
#pragma once

#include <string>

/// A folder below $TMPDIR that is removed with everything in it when the object goes.
class TestFolder {
public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

/// Kinds of input the downloads come in.
enum class MediaKind {
    Mp4Aac,       // MPEG-4 video with AAC audio, 44.1 kHz stereo, index at the front
    Mp4AacTail,   // the same with the index at the end of the file
    FlvMp3,       // Flash video with MP3 audio, 44.1 kHz stereo
    FlvAac,       // Flash video with AAC audio, 44.1 kHz stereo
    Mp4VideoOnly, // no audio at all
    Mp3,          // a plain MP3 file, 44.1 kHz stereo, 128 kbit/s, without tags
};

/// Writes a file of that kind and length with the ffmpeg program; false when ffmpeg failed.
bool MakeMedia(const std::string& path, MediaKind kind, double seconds);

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

/// Runs a shell command; true when it exited with 0. Output goes to the test log.
bool RunCommand(const std::string& command);
/// Cuts a file to its first fraction of bytes.
bool TruncateFile(const std::string& path, double fraction);
bool FileExists(const std::string& path);
long long FileSize(const std::string& path);
/// Quotes text for the shell.
std::string ShellQuote(const std::string& text);
