// One conversion from an opened input to a created output, run on the worker thread:
// decode, resample, encode, write, with progress in media seconds and prompt cancelling.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "components/converter/converterstatus.h"
#include "components/converter/inputmedia.h"
#include "components/converter/loudnessmeter.h"
#include "components/converter/outputmedia.h"

class CConversionJob {
public:
    /// measureLoudness: the frames written are measured too (see Loudness()).
    CConversionJob(std::unique_ptr<CInputMedia> input, std::unique_ptr<COutputMedia> output,
                   bool measureLoudness = false);
    ~CConversionJob();
    CConversionJob(const CConversionJob&) = delete;
    CConversionJob& operator=(const CConversionJob&) = delete;

    /// Converts everything; the body of the worker thread. A failure deletes the output
    /// file; a cancel finishes it with what was converted. Finished() turns true last.
    void Run() noexcept;

    /// Asks the running conversion to stop; callable from any thread, also after the end.
    void Cancel() { m_cancel.store(true); }
    /// Ends a job that never ran: deletes the output file it was given.
    void Abandon();
    /// Media seconds decoded so far.
    double Processed() const { return m_processed.load(std::memory_order_relaxed); }
    bool Finished() const { return m_finished.load(std::memory_order_acquire); }
    /// Valid once Finished().
    ConversionOutcome Outcome() const { return m_outcome; }
    const std::string& Error() const { return m_error; }
    /// Valid once Finished(): the loudness of a completed conversion that measured it.
    const std::optional<CLoudness>& Loudness() const { return m_loudness; }

private:
    ConversionOutcome Convert();
    bool SetUpResampler(int rate, int format, const AVChannelLayout& layout);
    bool FollowInputFormat(const AVFrame* decoded);
    bool Resample(const AVFrame* decoded);
    bool EncodeFromFifo(bool final);
    ConversionOutcome Fail(const std::string& reason);

    std::unique_ptr<CInputMedia> m_input;
    std::unique_ptr<COutputMedia> m_output;
    SwrContextPtr m_resampler;
    AvAudioFifoPtr m_fifo;
    AvFramePtr m_encodeFrame;
    uint8_t** m_converted = nullptr; // resampler output, one buffer per plane
    int m_convertedCapacity = 0;
    double m_secondsDecoded = 0.0;
    int m_inRate = 0; // what the resampler is set up for
    int m_inFormat = -1;
    int m_inChannels = 0;
    int64_t m_nextPts = 0;
    bool m_measuring = false;
    CLoudnessMeter m_meter;
    std::optional<CLoudness> m_loudness;

    std::atomic<bool> m_cancel{false};
    std::atomic<double> m_processed{0.0};
    std::atomic<bool> m_finished{false};
    ConversionOutcome m_outcome = ConversionOutcome::None;
    std::string m_error;
};
