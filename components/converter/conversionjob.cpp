// The conversion loop of the worker thread.
#include "components/converter/conversionjob.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

namespace {

/// How much shorter than its stated length an input may end before it counts as cut off:
/// stream lengths and the samples a decoder really yields differ by a frame or two.
double TruncationTolerance(double duration) {
    // At least half a second, else 0.5 % of the length: 60 s allows 0.5 s, 600 s allows 3 s.
    return std::max(0.5, duration * 0.005);
}

} // namespace

CConversionJob::CConversionJob(std::unique_ptr<CInputMedia> input, std::unique_ptr<COutputMedia> output,
                               bool measureLoudness)
    : m_input(std::move(input)), m_output(std::move(output)), m_measuring(measureLoudness) {
    // The input gets the address of the cancel flag; a read that fails after Cancel is then taken
    // as the cancel in Convert, not as a read error.
    m_input->InterruptWhen(&m_cancel);
}

CConversionJob::~CConversionJob() {
    // av_samples_alloc_array_and_samples makes one buffer for all planes, held in the first entry,
    // plus the array of plane pointers; both are freed separately.
    if (m_converted)
        av_freep(&m_converted[0]);
    av_freep(&m_converted);
}

// The output is deleted as in a failed run, then Run's closing order follows: outcome set, media
// released, finished announced last.
void CConversionJob::Abandon() {
    m_output->Discard();
    m_outcome = Fail("the conversion did not start");
    m_input.reset();
    m_output.reset();
    m_finished.store(true, std::memory_order_release);
}

void CConversionJob::Run() noexcept {
    ConversionOutcome outcome;
    try {
        // Run is noexcept, so any exception from Convert is turned into a failure here.
        outcome = Convert();
    } catch (...) {
        outcome = Fail("out of memory");
    }
    // Only a failure deletes the output here; after a cancel Convert has already either finished
    // or discarded it.
    if (outcome == ConversionOutcome::Failed)
        m_output->Discard();
    m_outcome = outcome;
    // The input file is released before the end is announced, so the caller may delete it.
    m_input.reset();
    m_output.reset();
    // The release store pairs with the acquire load in Finished(), so a thread that sees true also
    // sees m_outcome and m_error.
    m_finished.store(true, std::memory_order_release);
}

ConversionOutcome CConversionJob::Fail(const std::string& reason) {
    // The first reason wins: a later, more general text does not overwrite the cause recorded
    // earlier.
    if (m_error.empty())
        m_error = reason;
    return ConversionOutcome::Failed;
}

bool CConversionJob::SetUpResampler(int rate, int format, const AVChannelLayout& layout) {
    const AVCodecContext* encoder = m_output->Encoder();
    AVChannelLayout inLayout{};
    // A layout with unspecified order carries only a channel count; the default layout for that
    // count is used, e.g. stereo for 2.
    if (layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&inLayout, layout.nb_channels);
    else if (av_channel_layout_copy(&inLayout, &layout) < 0)
        return false;
    AVChannelLayout outLayout{};
    if (av_channel_layout_copy(&outLayout, &encoder->ch_layout) < 0) {
        av_channel_layout_uninit(&inLayout);
        return false;
    }
    SwrContext* resampler = nullptr;
    const int error = swr_alloc_set_opts2(&resampler, &outLayout, encoder->sample_fmt, encoder->sample_rate,
                                          &inLayout, static_cast<AVSampleFormat>(format), rate, 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    av_channel_layout_uninit(&outLayout);
    m_resampler.reset(resampler);
    // These recorded input values are what FollowInputFormat compares each decoded frame against.
    m_inRate = rate;
    m_inFormat = format;
    m_inChannels = layout.nb_channels;
    return error >= 0 && swr_init(resampler) >= 0;
}

bool CConversionJob::FollowInputFormat(const AVFrame* decoded) {
    // Only the channel count is compared, not the layout, so a layout change with the same count
    // keeps the current resampler.
    if (decoded->sample_rate == m_inRate && decoded->format == m_inFormat &&
        decoded->ch_layout.nb_channels == m_inChannels)
        return true;
    // A stream may change its rate or channels midway (Flash video does): what the old
    // settings still hold goes out first.
    return Resample(nullptr) && SetUpResampler(decoded->sample_rate, decoded->format, decoded->ch_layout);
}

bool CConversionJob::Resample(const AVFrame* decoded) {
    const AVCodecContext* encoder = m_output->Encoder();
    // A null frame flushes: no new input, and the samples the resampler still holds are written
    // out.
    const int inSamples = decoded ? decoded->nb_samples : 0;
    // swr_get_out_samples gives an upper bound for the output of inSamples plus what is buffered,
    // so one swr_convert fits in the buffer.
    const int needed = swr_get_out_samples(m_resampler.get(), inSamples);
    if (needed < 0)
        return false;
    // The buffer only grows: it is freed and made anew at the larger size, with capacity zeroed
    // first so a failed allocation leaves no stale size.
    if (needed > m_convertedCapacity) {
        if (m_converted)
            av_freep(&m_converted[0]);
        av_freep(&m_converted);
        m_convertedCapacity = 0;
        if (av_samples_alloc_array_and_samples(&m_converted, nullptr, encoder->ch_layout.nb_channels, needed,
                                               encoder->sample_fmt, 0) < 0)
            return false;
        m_convertedCapacity = needed;
    }
    const int produced =
        swr_convert(m_resampler.get(), m_converted, m_convertedCapacity,
                    decoded ? const_cast<const uint8_t**>(decoded->extended_data) : nullptr, inSamples);
    if (produced < 0)
        return false;
    // av_audio_fifo_write grows the FIFO as needed; a short write counts as failure.
    return produced == 0 ||
           av_audio_fifo_write(m_fifo.get(), reinterpret_cast<void**>(m_converted), produced) == produced;
}

bool CConversionJob::EncodeFromFifo(bool final) {
    const AVCodecContext* encoder = m_output->Encoder();
    const int frameSamples = m_output->FrameSamples();
    // Without final only whole encoder frames leave and the rest waits; with final the remainder
    // goes out as a short last frame. With 1152-sample frames and 3000 queued: two frames, 696
    // left, sent only when final.
    while (av_audio_fifo_size(m_fifo.get()) >= frameSamples ||
           (final && av_audio_fifo_size(m_fifo.get()) > 0)) {
        const int samples = std::min(frameSamples, av_audio_fifo_size(m_fifo.get()));
        AVFrame* frame = m_encodeFrame.get();
        // The frame is reused: unref drops the previous buffer and layout before a new buffer is
        // allocated for this frame's samples.
        av_frame_unref(frame);
        frame->nb_samples = samples;
        frame->format = encoder->sample_fmt;
        frame->sample_rate = encoder->sample_rate;
        if (av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout) < 0 ||
            av_frame_get_buffer(frame, 0) < 0)
            return false;
        if (av_audio_fifo_read(m_fifo.get(), reinterpret_cast<void**>(frame->data), samples) != samples)
            return false;
        // Timestamps count output samples, so they follow the encoder's sample rate.
        frame->pts = m_nextPts;
        m_nextPts += samples;
        // A scanner that fails costs the measurement, never the conversion.
        if (m_measuring && !m_meter.Add(frame))
            m_measuring = false;
        if (!m_output->Encode(frame))
            return false;
    }
    return true;
}

ConversionOutcome CConversionJob::Convert() {
    const AVCodecContext* encoder = m_output->Encoder();
    m_fifo.reset(
        av_audio_fifo_alloc(encoder->sample_fmt, encoder->ch_layout.nb_channels, m_output->FrameSamples()));
    m_encodeFrame.reset(av_frame_alloc());
    if (!m_fifo || !m_encodeFrame)
        return Fail("out of memory");
    if (!SetUpResampler(m_input->Decoder()->sample_rate, m_input->Decoder()->sample_fmt,
                        m_input->Decoder()->ch_layout))
        return Fail("the audio cannot be resampled to the output format");
    // A meter that cannot start turns the measurement off; the conversion goes on.
    if (m_measuring)
        m_measuring = m_meter.Start(encoder->sample_rate, encoder->sample_fmt, encoder->ch_layout);

    AVFormatContext* format = m_input->Format();
    AVCodecContext* decoder = m_input->Decoder();
    const int streamIndex = m_input->AudioStreamIndex();
    AvPacketPtr packet(av_packet_alloc());
    AvFramePtr decoded(av_frame_alloc());
    if (!packet || !decoded)
        return Fail("out of memory");

    int decodedFrames = 0;
    bool endOfInput = false;
    while (!endOfInput) {
        if (m_cancel.load())
            break;
        const int read = av_read_frame(format, packet.get());
        // At the end of the file a null packet drains the decoder; the receive loop below then
        // runs until the decoder reports its end, and the outer loop stops.
        if (read == AVERROR_EOF) {
            endOfInput = true;
            avcodec_send_packet(decoder, nullptr); // drain the decoder
        } else if (read < 0) {
            // A read interrupted by Cancel ends as a cancel, not as a failure.
            if (m_cancel.load())
                break;
            return Fail(m_input->Path() + ": reading failed: " + AvErrorText(read));
        } else {
            const bool ours = packet->stream_index == streamIndex;
            const bool corrupt = (packet->flags & AV_PKT_FLAG_CORRUPT) != 0;
            // Packets of other streams are never sent to the decoder and are dropped unchecked.
            const int sent = ours ? avcodec_send_packet(decoder, packet.get()) : 0;
            av_packet_unref(packet.get());
            if (!ours)
                continue;
            // A packet the demuxer flags as corrupt fails the conversion, while one the decoder
            // rejects as invalid data is skipped.
            if (corrupt)
                return Fail(m_input->Path() + ": the file is damaged or cut off");
            if (sent == AVERROR_INVALIDDATA)
                continue; // a damaged packet is skipped, as players do
            if (sent < 0)
                return Fail(m_input->Path() + ": decoding failed: " + AvErrorText(sent));
        }
        for (;;) {
            const int received = avcodec_receive_frame(decoder, decoded.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                break;
            if (received == AVERROR_INVALIDDATA)
                continue;
            if (received < 0)
                return Fail(m_input->Path() + ": decoding failed: " + AvErrorText(received));
            ++decodedFrames;
            // Seconds are counted at the input rate: 1152 samples at 44100 Hz add about 0.026 s.
            if (decoded->sample_rate > 0)
                m_secondsDecoded += static_cast<double>(decoded->nb_samples) / decoded->sample_rate;
            const bool ok = FollowInputFormat(decoded.get()) && Resample(decoded.get());
            av_frame_unref(decoded.get());
            if (!ok)
                return Fail("resampling failed");
            if (!EncodeFromFifo(false))
                return Fail(m_output->Error().empty() ? "encoding failed" : m_output->Error());
            // Progress is published only after the frame's samples have gone through the encoder.
            m_processed.store(m_secondsDecoded, std::memory_order_relaxed);
        }
    }

    const bool cancelled = m_cancel.load();
    // The checks of a complete read are skipped after a cancel. With a stated 200 s the tolerance
    // is 1 s, so a file ending after 198.5 s fails.
    if (!cancelled) {
        if (decodedFrames == 0)
            return Fail(m_input->Path() + ": no audio could be decoded");
        const double done = m_secondsDecoded;
        if (!m_input->DurationIsEstimate() &&
            done < m_input->Duration() - TruncationTolerance(m_input->Duration()))
            return Fail(m_input->Path() + ": the file ends after " + std::to_string(done) + " of " +
                        std::to_string(m_input->Duration()) + " seconds");
    }
    if (cancelled && decodedFrames == 0) {
        // Cancelled, not Failed, is returned, so Run does not discard a second time.
        m_output->Discard(); // stopped before any sound: an empty file is of no use
        return ConversionOutcome::Cancelled;
    }
    // What was converted is finished properly, also after a cancel: the resampler's and
    // the encoder's delayed samples, then the trailer.
    if (!Resample(nullptr) || !EncodeFromFifo(true) || !m_output->Encode(nullptr) || !m_output->Finish())
        return Fail(m_output->Error().empty() ? "finishing the output failed" : m_output->Error());
    // A cancelled conversion reports no loudness, since the meter is never finished.
    if (cancelled)
        return ConversionOutcome::Cancelled;
    // Only a whole track has a loudness worth writing down.
    if (m_measuring)
        m_loudness = m_meter.Finish();
    return ConversionOutcome::Completed;
}
