// The EBU R128 scanner of libavfilter as a small graph (buffer source, ebur128, buffer sink)
// fed from a queue by a thread of its own.
#include "components/converter/loudnessmeter.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/samplefmt.h>
}

namespace {

/// The scanner's own floor: what it reports while it has measured no sound above it.
constexpr double kSilenceLufs = -70.0;
/// Frames waiting for the scanner at most; the encoder waits beyond (a second or so of sound).
constexpr std::size_t kQueueLimit = 64;

std::optional<double> MetadataNumber(const AVFrame* frame, const char* key) {
    const AVDictionaryEntry* entry = av_dict_get(frame->metadata, key, nullptr, 0);
    if (!entry || !entry->value)
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(entry->value, &end);
    if (end == entry->value)
        return std::nullopt;
    return value;
}

} // namespace

CLoudnessMeter::~CLoudnessMeter() {
    Stop();
    avfilter_graph_free(&m_graph);
}

void CLoudnessMeter::Stop() {
    {
        std::lock_guard lock(m_lock);
        m_abandoned = true;
    }
    m_changed.notify_all();
    if (m_scanner.joinable())
        m_scanner.join();
    for (AVFrame* frame : m_queue)
        av_frame_free(&frame);
    m_queue.clear();
}

bool CLoudnessMeter::Start(int sampleRate, int sampleFormat, const AVChannelLayout& layout) {
    Stop();
    m_abandoned = false;
    m_failed = false;
    m_integrated.reset();
    m_peak.reset();
    if (!BuildGraph(sampleRate, sampleFormat, layout))
        return false;
    try {
        m_scanner = std::thread([this] { Scan(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

bool CLoudnessMeter::BuildGraph(int sampleRate, int sampleFormat, const AVChannelLayout& layout) {
    avfilter_graph_free(&m_graph);
    m_filtered.reset(av_frame_alloc());
    m_graph = avfilter_graph_alloc();
    if (!m_graph || !m_filtered)
        return false;
    // The scanner is one thread already; the graph needs none of its own.
    m_graph->nb_threads = 1;

    AVChannelLayout described{};
    if (layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&described, layout.nb_channels);
    else if (av_channel_layout_copy(&described, &layout) < 0)
        return false;
    char layoutText[128] = {};
    const int describedLength = av_channel_layout_describe(&described, layoutText, sizeof layoutText);
    av_channel_layout_uninit(&described);
    const char* formatName = av_get_sample_fmt_name(static_cast<AVSampleFormat>(sampleFormat));
    if (describedLength < 0 || !formatName || sampleRate <= 0)
        return false;
    char sourceArguments[256] = {};
    std::snprintf(sourceArguments, sizeof sourceArguments,
                  "sample_rate=%d:sample_fmt=%s:channel_layout=%s:time_base=1/%d", sampleRate, formatName,
                  layoutText, sampleRate);

    AVFilterContext* scanner = nullptr;
    // Sample peaks are what players compare the gain against; true peaks would need an
    // oversampled second signal path for little benefit here.
    if (avfilter_graph_create_filter(&m_source, avfilter_get_by_name("abuffer"), "source", sourceArguments,
                                     nullptr, m_graph) < 0 ||
        avfilter_graph_create_filter(&scanner, avfilter_get_by_name("ebur128"), "loudness",
                                     "metadata=1:peak=sample", nullptr, m_graph) < 0 ||
        avfilter_graph_create_filter(&m_sink, avfilter_get_by_name("abuffersink"), "sink", nullptr, nullptr,
                                     m_graph) < 0)
        return false;
    return avfilter_link(m_source, 0, scanner, 0) >= 0 && avfilter_link(scanner, 0, m_sink, 0) >= 0 &&
           avfilter_graph_config(m_graph, nullptr) >= 0;
}

bool CLoudnessMeter::Add(const AVFrame* frame) {
    AVFrame* reference = av_frame_clone(frame);
    if (!reference)
        return false;
    std::unique_lock lock(m_lock);
    m_changed.wait(lock, [this] { return m_queue.size() < kQueueLimit || m_failed; });
    if (m_failed) {
        lock.unlock();
        av_frame_free(&reference);
        return false;
    }
    m_queue.push_back(reference);
    lock.unlock();
    m_changed.notify_all();
    return true;
}

void CLoudnessMeter::Scan() {
    for (;;) {
        AVFrame* frame = nullptr;
        {
            std::unique_lock lock(m_lock);
            m_changed.wait(lock, [this] { return !m_queue.empty() || m_abandoned; });
            if (m_abandoned)
                return;
            frame = m_queue.front();
            m_queue.pop_front();
        }
        m_changed.notify_all();
        const bool end = frame == nullptr;
        const bool fed = Feed(frame);
        av_frame_free(&frame);
        if (!fed) {
            std::lock_guard lock(m_lock);
            m_failed = true;
        }
        if (!fed || end) {
            m_changed.notify_all();
            return;
        }
    }
}

bool CLoudnessMeter::Feed(AVFrame* frame) {
    // The graph takes the reference over; null ends the audio and flushes the scanner.
    if (av_buffersrc_add_frame_flags(m_source, frame, 0) < 0)
        return false;
    return Drain();
}

bool CLoudnessMeter::Drain() {
    for (;;) {
        const int received = av_buffersink_get_frame(m_sink, m_filtered.get());
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return true;
        if (received < 0)
            return false;
        // The scanner writes its running values into the frames that close a 100 ms block;
        // the last ones seen are those of the whole track.
        if (const auto integrated = MetadataNumber(m_filtered.get(), "lavfi.r128.I"))
            m_integrated = integrated;
        if (const auto peak = MetadataNumber(m_filtered.get(), "lavfi.r128.sample_peak"))
            m_peak = peak;
        av_frame_unref(m_filtered.get());
    }
}

std::optional<CLoudness> CLoudnessMeter::Finish() {
    if (!m_scanner.joinable())
        return std::nullopt;
    {
        std::unique_lock lock(m_lock);
        m_queue.push_back(nullptr);
    }
    m_changed.notify_all();
    m_scanner.join();
    const bool failed = m_failed;
    avfilter_graph_free(&m_graph);
    m_source = nullptr;
    m_sink = nullptr;
    if (failed || !m_integrated || !m_peak || *m_integrated <= kSilenceLufs)
        return std::nullopt;
    return CLoudness{*m_integrated, *m_peak};
}
