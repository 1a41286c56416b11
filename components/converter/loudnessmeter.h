// CLoudnessMeter: the loudness of the audio a conversion writes, measured by libavfilter's
// EBU R128 scanner on the very frames that go to the encoder, so no second decode is needed.
#pragma once

#include <optional>

#include "components/converter/avresources.h"

extern "C" {
#include <libavfilter/avfilter.h>
}

/// What a finished measurement found.
struct CLoudness {
    double integratedLufs = 0.0; ///< integrated loudness, LUFS
    double samplePeak = 0.0;     ///< highest sample magnitude, 1.0 = full scale
};

class CLoudnessMeter {
public:
    CLoudnessMeter() = default;
    ~CLoudnessMeter();
    CLoudnessMeter(const CLoudnessMeter&) = delete;
    CLoudnessMeter& operator=(const CLoudnessMeter&) = delete;

    /// Builds the scanner for frames of this format; false when libavfilter refuses it.
    bool Start(int sampleRate, int sampleFormat, const AVChannelLayout& layout);
    /// Measures one frame (the frame itself is left as it is); false when the scanner failed.
    bool Add(const AVFrame* frame);
    /// Flushes the scanner; the result, or nothing when no full block of sound was measured.
    std::optional<CLoudness> Finish();

private:
    bool Drain();

    AVFilterGraph* m_graph = nullptr;
    AVFilterContext* m_source = nullptr;
    AVFilterContext* m_sink = nullptr;
    AvFramePtr m_filtered;
    std::optional<double> m_integrated;
    std::optional<double> m_peak;
};
