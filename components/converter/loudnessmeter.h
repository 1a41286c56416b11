// CLoudnessMeter: the loudness of the audio a conversion writes, measured by libavfilter's
// EBU R128 scanner on the very frames that go to the encoder, so no second decode is needed.
// The scanner runs on a thread of its own beside the encoder: the conversion does not wait
// for it.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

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
    /// Stops a measurement still running and waits for its thread.
    ~CLoudnessMeter();
    CLoudnessMeter(const CLoudnessMeter&) = delete;
    CLoudnessMeter& operator=(const CLoudnessMeter&) = delete;

    /// Builds the scanner for frames of this format and starts its thread; false when
    /// libavfilter refuses the format or the thread cannot start.
    bool Start(int sampleRate, int sampleFormat, const AVChannelLayout& layout);
    /// Hands one frame to the scanner (a new reference: the frame itself is left as it is,
    /// its samples are not copied); false once the scanner has failed.
    bool Add(const AVFrame* frame);
    /// Waits for the scanner to take in every frame; the result, or nothing when it failed
    /// or measured no sound above its silence floor.
    std::optional<CLoudness> Finish();

private:
    bool BuildGraph(int sampleRate, int sampleFormat, const AVChannelLayout& layout);
    /// The scanner thread: frames from the queue into the graph until the end marker.
    void Scan();
    bool Feed(AVFrame* frame);
    bool Drain();
    void Stop();

    AVFilterGraph* m_graph = nullptr;
    AVFilterContext* m_source = nullptr;
    AVFilterContext* m_sink = nullptr;
    AvFramePtr m_filtered;
    std::optional<double> m_integrated; // written by the scanner thread, read after it ended
    std::optional<double> m_peak;

    std::thread m_scanner;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<AVFrame*> m_queue; // null marks the end of the audio
    bool m_failed = false;
    bool m_abandoned = false;
};
