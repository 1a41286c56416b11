// The output file of a conversion: encoder and muxer for MP3 (LAME, constant bit rate,
// no tags) or 16-bit PCM WAV, written through the "file" protocol only.
#pragma once

#include <memory>
#include <string>

#include "components/converter/audioformat.h"
#include "components/converter/avresources.h"
#include "components/converter/converterstatus.h"

class COutputMedia {
public:
    /// Creates (or truncates) path and writes the container header; null with the reason
    /// when the format cannot be encoded or the file cannot be written.
    static std::unique_ptr<COutputMedia> Create(const std::string& path, const CAudioFormat& format,
                                                ConverterResult& result);
    ~COutputMedia();
    COutputMedia(const COutputMedia&) = delete;
    COutputMedia& operator=(const COutputMedia&) = delete;

    const AVCodecContext* Encoder() const { return m_encoder.get(); }
    /// Samples per frame the encoder takes (the last frame may be shorter).
    int FrameSamples() const { return m_frameSamples; }

    /// Encodes one frame (null flushes the encoder) and writes its packets; false with
    /// error set when encoding or writing failed.
    bool Encode(AVFrame* frame);
    /// Writes the trailer and closes the file; false when anything failed on the way.
    bool Finish();
    /// Closes and deletes the file after a failure.
    void Discard();
    const std::string& Error() const { return m_error; }

private:
    COutputMedia() = default;
    bool Fail(const std::string& what, int error);
    void CloseFile();

    std::string m_path;
    AVFormatContext* m_format = nullptr;
    AvCodecContextPtr m_encoder;
    AvPacketPtr m_packet;
    AVStream* m_stream = nullptr;
    int m_frameSamples = 0;
    std::string m_error;
};
