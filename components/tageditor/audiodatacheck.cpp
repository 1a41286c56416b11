// Locating the audio between the tags of an MP3 file and comparing it.
#include "components/tageditor/audiodatacheck.h"

#include <cstdint>
#include <cstring>
#include <fstream>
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

} // namespace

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
