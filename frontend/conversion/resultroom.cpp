// How much room a conversion's result needs.
#include "frontend/conversion/resultroom.h"

#include <cmath>

namespace {

constexpr std::int32_t Mp3Format = 1;
constexpr std::int32_t WavFormat = 9;
constexpr qint64 MarginBytes = 256 * 1024;

} // namespace

qint64 EstimatedAudioBytes(const TAudioFormat& format, double seconds) {
    // Written as a negation so that NaN, as well as zero and negative durations, gives 0.
    if (!(seconds > 0.0)) {
        return 0;
    }
    double bytesPerSecond = 0.0;
    if (format.format == Mp3Format) {
        bytesPerSecond = format.bitRate / 8.0;
    } else if (format.format == WavFormat) {
        // Two bytes per sample per channel: 44100 Hz stereo is 176400 bytes a second.
        bytesPerSecond = static_cast<double>(format.sampleRate) * format.channels * 2.0;
    }
    return static_cast<qint64>(std::ceil(bytesPerSecond * seconds));
}

qint64 RoomNeededForResult(const TAudioFormat& format, double seconds, bool tagged, qint64 pictureBytes) {
    const qint64 audio = EstimatedAudioBytes(format, seconds);
    // Estimates may fall short by a little: a hundredth on top of the margin.
    const qint64 result = audio + audio / 100 + (tagged ? pictureBytes : 0);
    // For MP3 at 128000 bit/s, 60 s and a 50000-byte picture: 960000 + 9600 + 50000 = 1019600,
    // doubled to 2039200, plus 262144 gives 2301344.
    return (tagged ? 2 * result : result) + MarginBytes;
}

qint64 PictureBytes(const VARIANT& picture) {
    // Only the first dimension's element count is used.
    if (!(picture.vt & VT_ARRAY) || !picture.parray) {
        return 0;
    }
    return static_cast<qint64>(picture.parray->rgsabound[0].cElements) * picture.parray->cbElements;
}
