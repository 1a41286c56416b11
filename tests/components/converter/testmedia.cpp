// Media fixtures made with the ffmpeg and ffprobe programs.
#include "tests/components/converter/testmedia.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

TestFolder::TestFolder() {
    const char* base = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp. mkdtemp replaces the trailing XXXXXX inside the
    // buffer in place and creates the folder, so on success the pattern string itself becomes the
    // folder's path.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/varnelo-media-XXXXXX";
    // On failure m_path stays empty, and the destructor then removes nothing.
    if (mkdtemp(pattern.data()))
        m_path = pattern;
}

TestFolder::~TestFolder() {
    // remove_all reports its errors through this error_code rather than by throwing, so a folder
    // that cannot be fully removed never throws out of the destructor.
    std::error_code ignored;
    if (!m_path.empty())
        std::filesystem::remove_all(m_path, ignored);
}

// Wraps the text in single quotes, inside which the shell expands nothing. An embedded quote
// closes the quoting, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

bool RunCommand(const std::string& command) {
    // std::system returns the raw wait status, so only a command that ran and exited with 0
    // counts; a nonzero exit, a signal or a shell that could not start gives false.
    return std::system(command.c_str()) == 0;
}

bool MakeMedia(const std::string& path, MediaKind kind, double seconds) {
    // std::to_string writes six decimals, so 6 becomes "6.000000", and that string is the duration
    // of both the video and the audio source.
    const std::string length = std::to_string(seconds);
    // A generated 440 Hz sine at 44.1 kHz is the sound of every kind that has audio.
    const std::string tone = "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=" + length + " ";
    // Like the site's streams: H.264 or Sorenson video beside AAC or MP3 sound.
    const std::string picture = "-f lavfi -i testsrc2=size=160x120:rate=10:duration=" + length + " ";
    // Shared by both MP4 kinds and the video-only kind; yuv420p is named explicitly as the pixel
    // format for the H.264 encoder.
    const std::string h264 = "-c:v libx264 -preset ultrafast -pix_fmt yuv420p ";
    std::string args;
    switch (kind) {
    case MediaKind::Mp4Aac:
        // +faststart moves the MP4 index to the front of the file; Mp4AacTail omits it, so its
        // index stays at the end.
        args = picture + tone + h264 + "-c:a aac -ac 2 -b:a 128k -movflags +faststart -f mp4";
        break;
    case MediaKind::Mp4AacTail:
        args = picture + tone + h264 + "-c:a aac -ac 2 -b:a 128k -f mp4";
        break;
    case MediaKind::FlvMp3:
        args = picture + tone + "-c:v flv -c:a libmp3lame -ac 2 -b:a 128k -ar 44100 -f flv";
        break;
    case MediaKind::FlvAac:
        args = picture + tone + "-c:v flv -c:a aac -ac 2 -b:a 128k -f flv";
        break;
    case MediaKind::Mp4VideoOnly:
        args = picture + h264 + "-f mp4";
        break;
    case MediaKind::Mp3:
        // id3v2_version 0 and write_xing 0 leave out the ID3v2 tag and the Xing header, so the
        // file is nothing but audio frames from its first byte.
        args = tone + "-c:a libmp3lame -ac 2 -b:a 128k -id3v2_version 0 -write_xing 0 -f mp3";
        break;
    }
    // -nostdin keeps ffmpeg from reading the terminal, and -y overwrites an existing output. The
    // path is quoted last so spaces or quotes in it reach ffmpeg as one argument.
    return RunCommand("ffmpeg -nostdin -hide_banner -loglevel error -y " + args + " " + ShellQuote(path));
}

ProbedAudio ProbeAudio(const std::string& path) {
    ProbedAudio probed;
    // Only the first audio stream is read. The default writer without wrappers prints one
    // key=value line per entry, stream entries before the container's duration, and the parsing
    // below relies on that.
    const std::string command = "ffprobe -v error -select_streams a:0 -show_entries "
                                "stream=codec_name,sample_rate,channels,bit_rate,duration:format=duration "
                                "-of default=noprint_wrappers=1 " +
                                ShellQuote(path) + " 2>/dev/null";
    // Any failure returns the default ProbedAudio, whose ok is false and whose numbers are 0.
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return probed;
    std::string output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    // A nonzero exit status discards the output even if some of it was read.
    if (pclose(pipe) != 0)
        return probed;
    std::map<std::string, std::string> values;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = line.substr(0, eq);
        // The stream's duration comes first; the container's is the fallback.
        if (key == "duration" && values.count("duration") && values["duration"] != "N/A")
            continue;
        // Example: duration=N/A then duration=6.02 stores N/A first and then replaces it with
        // 6.02; duration=5.98 then duration=6.02 keeps 5.98.
        values[key] = line.substr(eq + 1);
    }
    probed.codec = values["codec_name"];
    // operator[] on a missing key inserts an empty string, and atoi of it, or of N/A, gives 0, so
    // absent numbers read as 0.
    probed.sampleRate = std::atoi(values["sample_rate"].c_str());
    probed.channels = std::atoi(values["channels"].c_str());
    probed.bitRate = std::atol(values["bit_rate"].c_str());
    probed.duration = std::atof(values["duration"].c_str());
    // ok depends only on a codec name being reported; the numbers may still be 0.
    probed.ok = !probed.codec.empty();
    return probed;
}

bool TruncateFile(const std::string& path, double fraction) {
    // FileSize gives -1 when stat fails, so a missing or empty file returns false without calling
    // truncate.
    const long long size = FileSize(path);
    // The new length is size times fraction, rounded toward zero: 1000 bytes at 0.25 keep 250, and
    // 1001 bytes at 0.5 keep 500.
    return size > 0 &&
           ::truncate(path.c_str(), static_cast<off_t>(static_cast<double>(size) * fraction)) == 0;
}

bool FileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

long long FileSize(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}
