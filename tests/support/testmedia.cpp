// Media fixtures: the files made by the build, copied per test, and ffprobe as their reader.
#include "tests/support/testmedia.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <stdexcept>

#include "tests/support/shellcommand.h"
#include "tests/support/testfiles.h"

namespace {

// Maps each TestMedia value to its file name and to the build-defined folder that holds it.
struct Original {
    TestMedia media;
    const char* name;
    bool committed; // under tests/data rather than made by the build
};

constexpr Original kOriginals[] = {
    {TestMedia::Mp4Aac, "mp4-aac-6s.mp4", false},
    {TestMedia::Mp4AacQuiet, "mp4-aac-quiet-6s.mp4", false},
    {TestMedia::Mp4AacIndexAtEnd, "mp4-aac-index-at-end-6s.mp4", false},
    {TestMedia::FlvMp3, "flv-mp3-6s.flv", false},
    {TestMedia::FlvAac, "flv-aac-6s.flv", false},
    {TestMedia::LongMp4Aac, "mp4-aac-300s.mp4", false},
    {TestMedia::Mp4VideoOnly, "mp4-video-only-2s.mp4", false},
    {TestMedia::Mp3, "mp3-3s.mp3", false},
    {TestMedia::Mp3TaggedElsewhere, "mp3-3s-tagged-elsewhere.mp3", false},
    {TestMedia::Mp3RateChange, "mp3-rate-change-6s.mp3", false},
    {TestMedia::Mp4WithFrameSync, "mp4-with-frame-sync.mp4", true},
};

// Linear search over kOriginals. A value without an entry throws rather than yielding a path.
std::filesystem::path OriginalPath(TestMedia media) {
    for (const Original& original : kOriginals)
        if (original.media == media)
            return std::filesystem::path(original.committed ? VARNELO_TEST_DATA_DIR
                                                            : VARNELO_TEST_MEDIA_DIR) /
                   original.name;
    throw std::invalid_argument("unknown test medium");
}

} // namespace

// The copy keeps the original's file name. A second call for the same medium and folder therefore
// returns the existing copy, including any change a test made to it.
std::string CopyMedia(TestMedia media, const TestFolder& folder) {
    const std::filesystem::path original = OriginalPath(media);
    const std::string copy = folder.File(original.filename().string());
    if (!FileExists(copy))
        std::filesystem::copy_file(original, copy);
    return copy;
}

// Asks ffprobe about the first audio stream only, as key=value lines. Without output, the default
// ProbedAudio with ok false is returned.
ProbedAudio ProbeAudio(const std::string& path) {
    ProbedAudio probed;
    const std::optional<std::string> output =
        CommandOutput("ffprobe -v error -select_streams a:0 -show_entries "
                      "stream=codec_name,sample_rate,channels,bit_rate,duration:format=duration "
                      "-of default=noprint_wrappers=1 " +
                      ShellQuote(path) + " 2>/dev/null");
    if (!output)
        return probed;
    // Keys ffprobe did not print are later read through operator[], which inserts them as empty
    // strings.
    std::map<std::string, std::string> values;
    std::istringstream lines(*output);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = line.substr(0, eq);
        // The stream's duration comes first; the container's is the fallback.
        if (key == "duration" && values.count("duration") && values["duration"] != "N/A")
            continue;
        values[key] = line.substr(eq + 1);
    }
    // Missing values are empty, and atoi, atol and atof turn them into 0. Whether ok is set
    // depends only on a codec name being reported.
    probed.codec = values["codec_name"];
    probed.sampleRate = std::atoi(values["sample_rate"].c_str());
    probed.channels = std::atoi(values["channels"].c_str());
    probed.bitRate = std::atol(values["bit_rate"].c_str());
    probed.duration = std::atof(values["duration"].c_str());
    probed.ok = !probed.codec.empty();
    return probed;
}
