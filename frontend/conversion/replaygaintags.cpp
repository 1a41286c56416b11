// Gain and peak written as the texts players expect.
#include "frontend/conversion/replaygaintags.h"

#include <cmath>

#include "packages/wrappers/id3comtag.h"

QString ReplayGainText(double loudnessLufs) {
    const double gain = ReplayGainReferenceLufs - loudnessLufs;
    // "+0.00" rather than "-0.00" for a track right at the reference.
    const double shown = std::abs(gain) < 0.005 ? 0.0 : gain;
    return (shown >= 0.0 ? QStringLiteral("+") : QString()) + QString::number(shown, 'f', 2) +
           QStringLiteral(" dB");
}

QString ReplayGainPeakText(double samplePeak) {
    return QString::number(samplePeak, 'f', 6);
}

void WriteReplayGainTags(const QString& path, double loudnessLufs, double samplePeak) {
    TID3ComTag tag;
    tag.Link(path.toStdU16String());
    tag.set_UserText(u"REPLAYGAIN_TRACK_GAIN", ReplayGainText(loudnessLufs).toStdU16String());
    tag.set_UserText(u"REPLAYGAIN_TRACK_PEAK", ReplayGainPeakText(samplePeak).toStdU16String());
    tag.SaveV2Tag();
}
