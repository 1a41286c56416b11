// A local media file opened for reading its audio: demuxer restricted to real containers
// and the "file" protocol, the best audio stream and its decoder.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "components/converter/avresources.h"
#include "components/converter/converterstatus.h"

class CInputMedia {
public:
    /// The demuxers a downloaded file may be read with. Playlist and concatenation
    /// formats are left out: they would make a file open other files or addresses.
    static constexpr const char* kFormatWhitelist =
        "mov,mp4,m4a,3gp,3g2,mj2,flv,mp3,wav,ogg,matroska,webm,aac";

    /// Opens path, finds its audio stream and opens the decoder; null with the reason
    /// when the file cannot be read or has no decodable audio.
    static std::unique_ptr<CInputMedia> Open(const std::string& path, ConverterResult& result);
    ~CInputMedia();
    CInputMedia(const CInputMedia&) = delete;
    CInputMedia& operator=(const CInputMedia&) = delete;

    /// Media length of the audio in seconds (the container's when the stream has none).
    double Duration() const { return m_duration; }
    /// True when the length is only guessed from the bit rate.
    bool DurationIsEstimate() const { return m_durationIsEstimate; }
    const std::string& Path() const { return m_path; }

    AVFormatContext* Format() const { return m_format; }
    AVCodecContext* Decoder() const { return m_decoder.get(); }
    int AudioStreamIndex() const { return m_streamIndex; }

    /// Blocking reads return at once (AVERROR_EXIT) while *flag is true. Set before the
    /// reading thread starts; flag must outlive the reads.
    void InterruptWhen(const std::atomic<bool>* flag) { m_interruptFlag = flag; }

private:
    CInputMedia() = default;
    static int InterruptCallback(void* opaque);

    std::string m_path;
    AVFormatContext* m_format = nullptr;
    AvCodecContextPtr m_decoder;
    int m_streamIndex = -1;
    double m_duration = 0.0;
    bool m_durationIsEstimate = false;
    const std::atomic<bool>* m_interruptFlag = nullptr;
};
