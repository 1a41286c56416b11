// Opening a local media file for its audio, with the demuxer and protocol restrictions.
#include "components/converter/inputmedia.h"

extern "C" {
#include <libavutil/dict.h>
}

namespace {

/// Quiets FFmpeg's console logging once per process: failures are reported through
/// results, not on stderr of the host program.
void QuietLogging() {
    // The lambda runs only once, on the first call, even across threads; later calls only read the
    // already set flag.
    static const bool done = [] {
        av_log_set_level(AV_LOG_FATAL);
        return true;
    }();
    (void)done;
}

} // namespace

// FFmpeg polls this during blocking reads and stops the operation on a non-zero return. It never
// interrupts while InterruptWhen has set no flag.
int CInputMedia::InterruptCallback(void* opaque) {
    const std::atomic<bool>* flag = static_cast<const CInputMedia*>(opaque)->m_interruptFlag;
    return flag && flag->load() ? 1 : 0;
}

std::unique_ptr<CInputMedia> CInputMedia::Open(const std::string& path, ConverterResult& result) {
    QuietLogging();
    std::unique_ptr<CInputMedia> media(new CInputMedia());
    media->m_path = path;
    if (path.empty()) {
        result = {ConverterStatus::CannotOpen, "no file name given"};
        return nullptr;
    }

    AVFormatContext* format = avformat_alloc_context();
    if (!format) {
        result = {ConverterStatus::CannotOpen, "out of memory"};
        return nullptr;
    }
    // The callback is installed before the open, so probing and stream detection can be
    // interrupted too. Its opaque pointer is the media object, which closes the context in its
    // destructor and so outlives it.
    format->interrupt_callback = {&CInputMedia::InterruptCallback, media.get()};

    AVDictionary* options = nullptr;
    // These lists limit the demuxer to the accepted containers and every open, nested ones
    // included, to local files.
    av_dict_set(&options, "format_whitelist", kFormatWhitelist, 0);
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // The "file:" prefix keeps a name with a colon from being taken for another protocol.
    const std::string url = "file:" + path;
    int error = avformat_open_input(&format, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (error < 0) {
        // avformat_open_input frees the context on failure.
        result = {ConverterStatus::CannotOpen, path + ": " + AvErrorText(error)};
        return nullptr;
    }
    // From here on the media owns the context, so each later early return closes it through the
    // destructor.
    media->m_format = format;

    // This reads ahead to fill in codec parameters and durations that some containers do not store
    // in their header.
    error = avformat_find_stream_info(format, nullptr);
    if (error < 0) {
        result = {ConverterStatus::CannotOpen, path + ": " + AvErrorText(error)};
        return nullptr;
    }

    const AVCodec* codec = nullptr;
    // Returns the chosen audio stream and its decoder through codec; a negative index means there
    // is no audio stream or no decoder for it.
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (index < 0 || !codec) {
        result = {ConverterStatus::NoAudio, path + ": no decodable audio stream"};
        return nullptr;
    }
    AVStream* stream = format->streams[index];
    // Every other stream is discarded, so only packets of the audio stream come out of reads.
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (static_cast<int>(i) != index)
            format->streams[i]->discard = AVDISCARD_ALL; // video is never read into memory

    AvCodecContextPtr decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0) {
        result = {ConverterStatus::NoAudio, path + ": the audio decoder cannot be set up"};
        return nullptr;
    }
    // Decoded frames then carry timestamps in the stream's time base.
    decoder->pkt_timebase = stream->time_base;
    error = avcodec_open2(decoder.get(), codec, nullptr);
    // A decoder that opens but reports no sample rate or no channels is counted as undecodable
    // audio.
    if (error < 0 || decoder->sample_rate <= 0 || decoder->ch_layout.nb_channels <= 0) {
        result = {ConverterStatus::NoAudio, path + ": the audio cannot be decoded"};
        return nullptr;
    }
    media->m_decoder = std::move(decoder);
    media->m_streamIndex = index;

    // The stream duration is counted in stream ticks, so 441000 ticks at 1/44100 gives 10 s. The
    // container duration is counted in AV_TIME_BASE units, so 10000000 gives 10 s.
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        media->m_duration = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
    else if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
        media->m_duration = static_cast<double>(format->duration) / AV_TIME_BASE;
    media->m_durationIsEstimate = format->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE;
    // When neither length is known the value stays 0.0, and the file is refused as NoAudio.
    if (media->m_duration <= 0.0) {
        result = {ConverterStatus::NoAudio, path + ": the audio has no known length"};
        return nullptr;
    }
    // Resetting result clears any earlier reason and reports Ok.
    result = {};
    return media;
}

CInputMedia::~CInputMedia() {
    if (m_format)
        avformat_close_input(&m_format);
}
