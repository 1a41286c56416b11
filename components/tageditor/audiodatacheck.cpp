// Locating the audio between the tags of an MP3 file, checking that it is MPEG audio and
// comparing it.
#include "components/tageditor/audiodatacheck.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

namespace {

struct Region {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
};

bool ReadAt(std::ifstream& file, std::uint64_t offset, char* buffer, std::size_t size) {
    file.clear();
    file.seekg(static_cast<std::streamoff>(offset));
    return static_cast<bool>(file.read(buffer, static_cast<std::streamsize>(size)));
}

bool FindAudio(std::ifstream& file, Region& region) {
    file.seekg(0, std::ios::end);
    const auto size = static_cast<std::uint64_t>(file.tellg());
    region = {0, size};
    unsigned char header[10];
    if (size >= 10 && ReadAt(file, 0, reinterpret_cast<char*>(header), 10) &&
        std::memcmp(header, "ID3", 3) == 0) {
        const std::uint64_t tagSize = (header[6] & 0x7Fu) << 21 | (header[7] & 0x7Fu) << 14 |
                                      (header[8] & 0x7Fu) << 7 | (header[9] & 0x7Fu);
        region.begin = 10 + tagSize + ((header[5] & 0x10) ? 10 : 0); // with a footer when flagged
    }
    char tail[3];
    if (region.end >= region.begin + 128 && ReadAt(file, region.end - 128, tail, 3) &&
        std::memcmp(tail, "TAG", 3) == 0)
        region.end -= 128;
    unsigned char ape[32];
    if (region.end >= region.begin + 32 && ReadAt(file, region.end - 32, reinterpret_cast<char*>(ape), 32) &&
        std::memcmp(ape, "APETAGEX", 8) == 0) {
        const std::uint64_t apeSize =
            ape[12] | ape[13] << 8 | ape[14] << 16 | static_cast<std::uint64_t>(ape[15]) << 24;
        const bool hasHeader = (ape[23] & 0x80) != 0;
        const std::uint64_t whole = apeSize + (hasHeader ? 32 : 0);
        if (whole <= region.end - region.begin)
            region.end -= whole;
    }
    return region.begin <= region.end;
}

/// What the audio's frames must agree on; the length leads to the next frame.
struct FrameHeader {
    int version = 0; // the header's version bits: 0 MPEG 2.5, 2 MPEG 2, 3 MPEG 1
    int layer = 0;   // 1 to 3
    int sampleRate = 0;
    std::uint64_t length = 0;
};

/// The MPEG audio frame header in the four bytes, or nothing when they hold none. Free
/// format (bit rate index 0) is refused: its frame length cannot be told from the header.
std::optional<FrameHeader> ParseFrameHeader(const unsigned char* bytes) {
    if (bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0)
        return std::nullopt;
    FrameHeader header;
    header.version = (bytes[1] >> 3) & 3;
    const int layerBits = (bytes[1] >> 1) & 3;
    const int bitRateIndex = bytes[2] >> 4;
    const int rateIndex = (bytes[2] >> 2) & 3;
    if (header.version == 1 || layerBits == 0 || bitRateIndex == 0 || bitRateIndex == 15 || rateIndex == 3)
        return std::nullopt;
    header.layer = 4 - layerBits;
    const bool mpeg1 = header.version == 3;

    static constexpr int kBitRates[5][14] = {
        {32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}, // MPEG 1 layer I
        {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},    // MPEG 1 layer II
        {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},     // MPEG 1 layer III
        {32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},    // MPEG 2 and 2.5 layer I
        {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},         // MPEG 2 and 2.5 layers II, III
    };
    static constexpr int kSampleRates[3] = {44100, 48000, 32000}; // MPEG 1; halved for 2, quartered for 2.5
    const int table = mpeg1 ? header.layer - 1 : (header.layer == 1 ? 3 : 4);
    const std::uint64_t bitRate = static_cast<std::uint64_t>(kBitRates[table][bitRateIndex - 1]) * 1000;
    header.sampleRate = kSampleRates[rateIndex] / (mpeg1 ? 1 : header.version == 2 ? 2 : 4);
    const auto sampleRate = static_cast<std::uint64_t>(header.sampleRate);
    const std::uint64_t padding = (bytes[2] >> 1) & 1;
    if (header.layer == 1)
        header.length = (12 * bitRate / sampleRate + padding) * 4;
    else if (header.layer == 3 && !mpeg1)
        header.length = 72 * bitRate / sampleRate + padding;
    else
        header.length = 144 * bitRate / sampleRate + padding;
    return header;
}

/// True when the region begins with MPEG audio frames that follow each other without a gap.
/// A sync pattern inside other data (an MPEG-4 video) almost never starts a chain of frames
/// that agree, and never at the region's first byte.
bool AudioFramesStartAt(std::ifstream& file, const Region& region) {
    constexpr int kFramesToVouchFor = 4;
    std::optional<FrameHeader> first;
    std::uint64_t offset = region.begin;
    for (int i = 0; i < kFramesToVouchFor && offset < region.end; ++i) {
        unsigned char bytes[4];
        if (region.end - offset < sizeof bytes)
            return first.has_value(); // a few stray bytes after the last frame
        if (!ReadAt(file, offset, reinterpret_cast<char*>(bytes), sizeof bytes))
            return false;
        const std::optional<FrameHeader> header = ParseFrameHeader(bytes);
        if (!header || (first && (header->version != first->version || header->layer != first->layer ||
                                  header->sampleRate != first->sampleRate)))
            return false;
        if (!first)
            first = header;
        offset += header->length;
    }
    return first.has_value();
}

} // namespace

bool MpegAudioFollowsTags(const std::string& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    Region region;
    if (!file || !FindAudio(file, region)) {
        error = path + ": the file cannot be read";
        return false;
    }
    if (!AudioFramesStartAt(file, region)) {
        error = path + ": not an MPEG audio file";
        return false;
    }
    return true;
}

bool SameAudioData(const std::string& original, const std::string& changed, std::string& error) {
    std::ifstream a(original, std::ios::binary), b(changed, std::ios::binary);
    Region ra, rb;
    if (!a || !b || !FindAudio(a, ra) || !FindAudio(b, rb)) {
        error = changed + ": the written file cannot be read back";
        return false;
    }
    if (ra.end - ra.begin != rb.end - rb.begin) {
        error = changed + ": the audio data changed size while writing the tag";
        return false;
    }
    std::vector<char> bufferA(1 << 16), bufferB(1 << 16);
    std::uint64_t left = ra.end - ra.begin;
    a.clear();
    b.clear();
    a.seekg(static_cast<std::streamoff>(ra.begin));
    b.seekg(static_cast<std::streamoff>(rb.begin));
    while (left > 0) {
        const auto chunk = static_cast<std::streamsize>(std::min<std::uint64_t>(left, bufferA.size()));
        if (!a.read(bufferA.data(), chunk) || !b.read(bufferB.data(), chunk) ||
            std::memcmp(bufferA.data(), bufferB.data(), static_cast<std::size_t>(chunk)) != 0) {
            error = changed + ": the audio data changed while writing the tag";
            return false;
        }
        left -= static_cast<std::uint64_t>(chunk);
    }
    return true;
}
