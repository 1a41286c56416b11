// The ReplayGain tags of an MP3 result, from the loudness the converter measured.
#pragma once

#include <QString>

/// ReplayGain's reference loudness: a track this loud gets a gain of 0 dB.
inline constexpr double ReplayGainReferenceLufs = -18.0;

/// The gain as players read it: "-3.21 dB", "+4.00 dB".
QString ReplayGainText(double loudnessLufs);
/// The sample peak as players read it: "0.988831" (1.0 full scale).
QString ReplayGainPeakText(double samplePeak);

/// A third pass over the file: TXXX:REPLAYGAIN_TRACK_GAIN and TXXX:REPLAYGAIN_TRACK_PEAK;
/// the other tags and the audio stay as they are. What the tag editor answers is not
/// examined, as for the other passes. Raises EOleServerError when the tag editor cannot be
/// created.
void WriteReplayGainTags(const QString& path, double loudnessLufs, double samplePeak);
