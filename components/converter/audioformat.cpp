// Checks of the output audio format against what the encoders accept.
#include "components/converter/audioformat.h"

#include <algorithm>
#include <array>

namespace {

// MPEG-1, MPEG-2 and MPEG-2.5 layer III: each sample-rate family has its own bit rates.
constexpr std::array<int, 3> kMpeg1Rates{32000, 44100, 48000};
// MPEG-2 and MPEG-2.5 rates share the lower bit-rate table; MPEG-2.5 is further capped at 64
// kbit/s in Problem.
constexpr std::array<int, 3> kMpeg2Rates{16000, 22050, 24000};
constexpr std::array<int, 3> kMpeg25Rates{8000, 11025, 12000};
constexpr std::array<int, 14> kMpeg1BitRates{32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
constexpr std::array<int, 14> kMpeg2BitRates{8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};

template <std::size_t N> bool Contains(const std::array<int, N>& values, int value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

} // namespace

// Checks run in order and the first failure is returned: container, channels, then for WAV only
// the sample rate (bitRate is ignored), for MP3 the bit rate in whole kbit/s against the table of
// the rate's family.
std::string CAudioFormat::Problem() const {
    if (container == AudioContainer::Unknown)
        return "the output format is unknown";
    if (channels != 1 && channels != 2)
        return "channels must be 1 or 2, not " + std::to_string(channels);
    if (container == AudioContainer::Wav) {
        if (sampleRate < 8000 || sampleRate > 192000)
            return "WAV sample rate " + std::to_string(sampleRate) + " Hz is outside 8000 to 192000";
        return {};
    }
    // 128500 fails here; 128000 gives 128 kbit/s.
    if (bitRate % 1000 != 0)
        return "MP3 bit rate " + std::to_string(bitRate) + " is not a whole number of kbit/s";
    const int kbps = bitRate / 1000;
    if (Contains(kMpeg1Rates, sampleRate))
        return Contains(kMpeg1BitRates, kbps)
                   ? std::string()
                   : "MP3 bit rate " + std::to_string(kbps) + " kbit/s is not allowed at " +
                         std::to_string(sampleRate) + " Hz";
    // For example 22050 Hz at 144 kbit/s passes, 11025 Hz at 80 kbit/s fails on the 64 cap, and
    // 44100 Hz at 144 kbit/s already failed above.
    if (Contains(kMpeg2Rates, sampleRate) || Contains(kMpeg25Rates, sampleRate)) {
        const bool allowed =
            Contains(kMpeg2BitRates, kbps) && (!Contains(kMpeg25Rates, sampleRate) || kbps <= 64);
        return allowed ? std::string()
                       : "MP3 bit rate " + std::to_string(kbps) + " kbit/s is not allowed at " +
                             std::to_string(sampleRate) + " Hz";
    }
    // Any rate outside the nine listed, such as 96000 Hz, ends here.
    return "MP3 sample rate " + std::to_string(sampleRate) + " Hz is not supported";
}
