// The ReplayGain tags of an MP3 result, from the loudness the converter measured.
#pragma once

#include <QString>

#include "platform/com/hresult.h"

/// ReplayGain's reference loudness: a track this loud gets a gain of 0 dB.
inline constexpr double ReplayGainReferenceLufs = -18.0;

/// The gain as players read it: "-3.21 dB", "+4.00 dB".
QString ReplayGainText(double loudnessLufs);
/// The sample peak as players read it: "0.988831" (1.0 full scale).
QString ReplayGainPeakText(double samplePeak);

/// A third pass over the file: TXXX:REPLAYGAIN_TRACK_GAIN and TXXX:REPLAYGAIN_TRACK_PEAK;
/// the other tags and the audio stay as they are. Returns S_OK, or the tag editor's failure
/// of linking the file or saving the tag, as the other passes do. Raises EOleServerError
/// when the tag editor cannot be created.
HRESULT WriteReplayGainTags(const QString& path, double loudnessLufs, double samplePeak);
