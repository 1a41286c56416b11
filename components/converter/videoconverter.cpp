// The converter's COM object: argument checks and result codes around the engine.
#include "components/converter/videoconverter.h"

#include <new>

#include "components/converter/convertertypelibrary.h"
#include "platform/text/text.h"

namespace {

// Each engine status has its own component code; E_FAIL covers only a value outside the enum,
// since the switch has no default.
HRESULT ToHResult(const ConverterResult& result) {
    switch (result.status) {
    case ConverterStatus::Ok:
        return S_OK;
    case ConverterStatus::CannotOpen:
        return KVX_E_OPENFAILED;
    case ConverterStatus::NoAudio:
        return KVX_E_NOAUDIO;
    case ConverterStatus::NotOpened:
        return KVX_E_NOTOPENED;
    case ConverterStatus::BadFormat:
        return KVX_E_BADFORMAT;
    case ConverterStatus::OutputFailed:
        return KVX_E_OUTPUTFAILED;
    case ConverterStatus::Busy:
        return KVX_E_BUSY;
    }
    return E_FAIL;
}

/// File names go to the engine as UTF-8, the file system's encoding here.
std::string PathOf(BSTR path) {
    return WideToUtf8(BstrView(path));
}

} // namespace

// Reports IVideoConverter2, the wider of the two interfaces and the one the class marks as
// default.
const InterfaceDescription& CVideoConverter::Description() {
    return VideoConverter2Description();
}

// Save hands the path to the engine's Start, and state errors such as Busy come back as their own
// codes. Only allocation failure is caught here, because any exception leaving a noexcept function
// ends the process.
HRESULT CVideoConverter::Save(BSTR path) noexcept {
    try {
        return ToHResult(m_engine.Start(PathOf(path)));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT CVideoConverter::Open(BSTR path) noexcept {
    try {
        return ToHResult(m_engine.Open(PathOf(path)));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

// A null out-pointer gives E_POINTER and nothing is written.
HRESULT CVideoConverter::GetTimeProcessed(double* seconds) noexcept {
    if (!seconds)
        return E_POINTER;
    *seconds = m_engine.TimeProcessed();
    return S_OK;
}

HRESULT CVideoConverter::get_Duration(double* seconds) noexcept {
    if (!seconds)
        return E_POINTER;
    *seconds = m_engine.Duration();
    return S_OK;
}

// Returns S_OK in every case, even when nothing is open.
HRESULT CVideoConverter::Close() noexcept {
    m_engine.Close();
    return S_OK;
}

// The arguments are accepted and ignored, since the output carries only audio.
HRESULT CVideoConverter::SetOutputVideoFormat(LONG, LONG, LONG, double, LONG) noexcept {
    return S_OK;
}

HRESULT CVideoConverter::SetOutputAudioFormat(LONG format, LONG bitRate, LONG sampleRate,
                                              LONG channels) noexcept {
    CAudioFormat audio;
    // Any format code other than the two known ones reaches the engine as Unknown. Any refusal
    // from SetAudioFormat becomes E_INVALIDARG rather than the engine's own status.
    audio.container = format == KVX_FORMAT_MP3   ? AudioContainer::Mp3
                      : format == KVX_FORMAT_WAV ? AudioContainer::Wav
                                                 : AudioContainer::Unknown;
    audio.bitRate = bitRate;
    audio.sampleRate = sampleRate;
    audio.channels = channels;
    try {
        return m_engine.SetAudioFormat(audio).Ok() ? S_OK : E_INVALIDARG;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT CVideoConverter::SetTimeInterval(double, double) noexcept {
    return E_NOTIMPL;
}

// Any non-zero value turns measuring on.
HRESULT CVideoConverter::put_MeasureLoudness(LONG measure) noexcept {
    m_engine.SetMeasureLoudness(measure != 0);
    return S_OK;
}

// Whatever non-zero value was set, this reads back as 1.
HRESULT CVideoConverter::get_MeasureLoudness(LONG* measure) noexcept {
    if (!measure)
        return E_POINTER;
    *measure = m_engine.MeasureLoudness() ? 1 : 0;
    return S_OK;
}

HRESULT CVideoConverter::get_Loudness(double* lufs) noexcept {
    if (!lufs)
        return E_POINTER;
    // With no measurement the out value is still written, as 0.0, and the call returns
    // KVX_E_NOLOUDNESS, so the caller never reads an unset value.
    const std::optional<CLoudness> loudness = m_engine.LastLoudness();
    *lufs = loudness ? loudness->integratedLufs : 0.0;
    return loudness ? S_OK : KVX_E_NOLOUDNESS;
}

HRESULT CVideoConverter::get_SamplePeak(double* peak) noexcept {
    if (!peak)
        return E_POINTER;
    // The value comes from the same kind of LastLoudness result as Loudness, with the same 0.0 and
    // KVX_E_NOLOUDNESS when there is none.
    const std::optional<CLoudness> loudness = m_engine.LastLoudness();
    *peak = loudness ? loudness->samplePeak : 0.0;
    return loudness ? S_OK : KVX_E_NOLOUDNESS;
}
