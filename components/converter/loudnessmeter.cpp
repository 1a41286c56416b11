// The EBU R128 scanner of libavfilter as a small graph: buffer source, ebur128, buffer sink.
#include "components/converter/loudnessmeter.h"

#include <cstdio>
#include <cstdlib>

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
    avfilter_graph_free(&m_graph);
}

bool CLoudnessMeter::Start(int sampleRate, int sampleFormat, const AVChannelLayout& layout) {
    avfilter_graph_free(&m_graph);
    m_integrated.reset();
    m_peak.reset();
    m_filtered.reset(av_frame_alloc());
    m_graph = avfilter_graph_alloc();
    if (!m_graph || !m_filtered)
        return false;
    // The measurement runs on the conversion's worker thread and needs no threads of its own.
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
    if (!m_source)
        return false;
    // KEEP_REF gives the graph a reference of its own: the frame still goes to the encoder.
    if (av_buffersrc_add_frame_flags(m_source, const_cast<AVFrame*>(frame), AV_BUFFERSRC_FLAG_KEEP_REF) < 0)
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
    if (!m_source)
        return std::nullopt;
    const bool flushed = av_buffersrc_add_frame_flags(m_source, nullptr, 0) >= 0 && Drain();
    avfilter_graph_free(&m_graph);
    m_source = nullptr;
    m_sink = nullptr;
    if (!flushed || !m_integrated || !m_peak || *m_integrated <= kSilenceLufs)
        return std::nullopt;
    return CLoudness{*m_integrated, *m_peak};
}
