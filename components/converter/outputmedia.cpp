// Encoding and writing the output file of a conversion.
#include "components/converter/outputmedia.h"

#include <sys/stat.h>

#include <cstdio>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
}

namespace {

// PCM has no frame size of its own; this many samples per frame keep the calls few.
constexpr int kPcmFrameSamples = 4096;

AVSampleFormat ChooseSampleFormat(const AVCodec* codec) {
    // Planar float is what the decoders of the downloads give, so resampling stays cheap.
    if (!codec->sample_fmts)
        return AV_SAMPLE_FMT_S16;
    for (const AVSampleFormat* f = codec->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f)
        if (*f == AV_SAMPLE_FMT_FLTP)
            return *f;
    return codec->sample_fmts[0];
}

} // namespace

std::unique_ptr<COutputMedia> COutputMedia::Create(const std::string& path, const CAudioFormat& format,
                                                   ConverterResult& result) {
    if (const std::string problem = format.Problem(); !problem.empty()) {
        result = {ConverterStatus::BadFormat, problem};
        return nullptr;
    }
    // Only a regular file may be written, since a failed conversion deletes what it wrote.
    if (struct stat info{}; stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        result = {ConverterStatus::OutputFailed, path + ": not a regular file"};
        return nullptr;
    }
    std::unique_ptr<COutputMedia> media(new COutputMedia());
    media->m_path = path;

    const bool mp3 = format.container == AudioContainer::Mp3;
    const AVCodec* codec =
        mp3 ? avcodec_find_encoder_by_name("libmp3lame") : avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
    if (!codec) {
        result = {ConverterStatus::BadFormat, mp3 ? "the LAME encoder is not available" : "no PCM encoder"};
        return nullptr;
    }
    if (avformat_alloc_output_context2(&media->m_format, nullptr, mp3 ? "mp3" : "wav", nullptr) < 0 ||
        !media->m_format) {
        result = {ConverterStatus::BadFormat, "the output container is not available"};
        return nullptr;
    }
    // No encoder name or version goes into the file: the tag editor writes the tags.
    media->m_format->flags |= AVFMT_FLAG_BITEXACT;

    AvCodecContextPtr encoder(avcodec_alloc_context3(codec));
    if (!encoder) {
        result = {ConverterStatus::BadFormat, "out of memory"};
        return nullptr;
    }
    encoder->sample_rate = format.sampleRate;
    av_channel_layout_default(&encoder->ch_layout, format.channels);
    encoder->sample_fmt = ChooseSampleFormat(codec);
    encoder->time_base = AVRational{1, format.sampleRate};
    if (mp3)
        encoder->bit_rate = format.bitRate; // with no quality set, LAME encodes at this constant rate
    if (media->m_format->oformat->flags & AVFMT_GLOBALHEADER)
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int error = avcodec_open2(encoder.get(), codec, nullptr);
    if (error < 0) {
        result = {ConverterStatus::BadFormat, "the encoder refuses the format: " + AvErrorText(error)};
        return nullptr;
    }
    media->m_frameSamples = encoder->frame_size > 0 ? encoder->frame_size : kPcmFrameSamples;

    media->m_stream = avformat_new_stream(media->m_format, nullptr);
    if (!media->m_stream || avcodec_parameters_from_context(media->m_stream->codecpar, encoder.get()) < 0) {
        result = {ConverterStatus::BadFormat, "the output stream cannot be set up"};
        return nullptr;
    }
    media->m_stream->time_base = encoder->time_base;
    media->m_encoder = std::move(encoder);
    media->m_packet.reset(av_packet_alloc());
    if (!media->m_packet) {
        result = {ConverterStatus::BadFormat, "out of memory"};
        return nullptr;
    }

    AVDictionary* ioOptions = nullptr;
    av_dict_set(&ioOptions, "protocol_whitelist", "file", 0);
    const std::string url = "file:" + path;
    error = avio_open2(&media->m_format->pb, url.c_str(), AVIO_FLAG_WRITE, nullptr, &ioOptions);
    av_dict_free(&ioOptions);
    if (error < 0) {
        result = {ConverterStatus::OutputFailed, path + ": " + AvErrorText(error)};
        return nullptr;
    }

    AVDictionary* muxOptions = nullptr;
    if (mp3) {
        // No ID3 tags of the muxer's own; the "Info" frame of a constant-rate stream stays,
        // so players know the exact length and the encoder delay.
        av_dict_set(&muxOptions, "id3v2_version", "0", 0);
        av_dict_set(&muxOptions, "write_id3v1", "0", 0);
        av_dict_set(&muxOptions, "write_xing", "1", 0);
    }
    error = avformat_write_header(media->m_format, &muxOptions);
    av_dict_free(&muxOptions);
    if (error < 0) {
        result = {ConverterStatus::OutputFailed, path + ": " + AvErrorText(error)};
        media->Discard();
        return nullptr;
    }
    result = {};
    return media;
}

COutputMedia::~COutputMedia() {
    CloseFile();
    avformat_free_context(m_format);
}

bool COutputMedia::Fail(const std::string& what, int error) {
    if (m_error.empty())
        m_error = m_path + ": " + what + (error < 0 ? ": " + AvErrorText(error) : std::string());
    return false;
}

bool COutputMedia::Encode(AVFrame* frame) {
    int error = avcodec_send_frame(m_encoder.get(), frame);
    if (error < 0)
        return Fail("encoding failed", error);
    for (;;) {
        error = avcodec_receive_packet(m_encoder.get(), m_packet.get());
        if (error == AVERROR(EAGAIN) || error == AVERROR_EOF)
            return true;
        if (error < 0)
            return Fail("encoding failed", error);
        av_packet_rescale_ts(m_packet.get(), m_encoder->time_base, m_stream->time_base);
        m_packet->stream_index = m_stream->index;
        error = av_write_frame(m_format, m_packet.get());
        av_packet_unref(m_packet.get());
        // A full disk shows in the I/O context's error before a write call reports it.
        if (error < 0 || m_format->pb->error < 0)
            return Fail("writing failed", error < 0 ? error : m_format->pb->error);
    }
}

bool COutputMedia::Finish() {
    if (!m_format || !m_format->pb)
        return Fail("the file is not open", 0);
    int error = av_write_trailer(m_format);
    if (error < 0 || m_format->pb->error < 0)
        return Fail("writing failed", error < 0 ? error : m_format->pb->error);
    avio_flush(m_format->pb);
    if (m_format->pb->error < 0)
        return Fail("writing failed", m_format->pb->error);
    error = avio_closep(&m_format->pb);
    if (error < 0)
        return Fail("closing failed", error);
    return true;
}

void COutputMedia::CloseFile() {
    if (m_format && m_format->pb)
        avio_closep(&m_format->pb);
}

void COutputMedia::Discard() {
    CloseFile();
    std::remove(m_path.c_str());
}
