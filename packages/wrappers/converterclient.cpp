// Calls into the converter object and the diagnostic report of failed queries.
#include "packages/wrappers/converterclient.h"

#include <cstdio>

#include "platform/com/runtime.h"

HRESULT TVideoConverter::Create() {
    // The old object goes first, so a failed creation leaves no object and every forwarding call
    // then returns E_POINTER.
    m_converter.Reset();
    return CoCreateInstance(CLSID_CVideoConverter, nullptr, CLSCTX_ALL, IID_IVideoConverter2,
                            m_converter.PutVoid());
}

HRESULT TVideoConverter::Open(const std::u16string& path) {
    if (!m_converter)
        return E_POINTER;
    // The UTF-16 path is carried as a BSTR for the duration of the call.
    Bstr text(path);
    return m_converter->Open(text.Get());
}

HRESULT TVideoConverter::SetOutputVideoFormat(LONG codec, LONG width, LONG height, double frameRate,
                                              LONG bitRate) {
    // Arguments pass unchecked; the converter decides what it accepts.
    return m_converter ? m_converter->SetOutputVideoFormat(codec, width, height, frameRate, bitRate)
                       : E_POINTER;
}

HRESULT TVideoConverter::SetOutputAudioFormat(LONG format, LONG bitRate, LONG sampleRate, LONG channels) {
    return m_converter ? m_converter->SetOutputAudioFormat(format, bitRate, sampleRate, channels) : E_POINTER;
}

HRESULT TVideoConverter::Save(const std::u16string& path) {
    if (!m_converter)
        return E_POINTER;
    Bstr text(path);
    return m_converter->Save(text.Get());
}

HRESULT TVideoConverter::Close() {
    return m_converter ? m_converter->Close() : E_POINTER;
}

HRESULT TVideoConverter::put_MeasureLoudness(bool measure) {
    // true travels as 1, not VARIANT_TRUE (-1).
    return m_converter ? m_converter->put_MeasureLoudness(measure ? 1 : 0) : E_POINTER;
}

HRESULT TVideoConverter::GetLoudness(double* lufs, double* peak) {
    double loudness = 0.0;
    double samplePeak = 0.0;
    HRESULT hr = m_converter ? m_converter->get_Loudness(&loudness) : E_POINTER;
    // The peak is asked only when the loudness answer was exactly S_OK; any other code, success
    // codes included, zeroes both outputs below.
    if (hr == S_OK)
        hr = m_converter->get_SamplePeak(&samplePeak);
    if (hr != S_OK)
        loudness = samplePeak = 0.0;
    // Both outputs are written whenever their pointers are given, even on failure, so callers
    // never read stale values.
    if (lufs)
        *lufs = loudness;
    if (peak)
        *peak = samplePeak;
    return hr;
}

HRESULT TVideoConverter::GetTimeProcessed(double* seconds) {
    return Query("GetTimeProcessed", &IVideoConverter::GetTimeProcessed, seconds);
}

HRESULT TVideoConverter::get_Duration(double* seconds) {
    return Query("get_Duration", &IVideoConverter::get_Duration, seconds);
}

std::string TVideoConverter::DiagnosticText(const char* call, HRESULT hr) {
    char code[16];
    // For hr = 0x80004003 this gives "0x80004003"; ten characters plus NUL fit the 16-byte buffer.
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    return std::string("The converter call ") + call + " failed: " + HResultText(hr) + " (" + code + ")";
}

HRESULT TVideoConverter::Query(const char* call, HRESULT (IVideoConverter::*query)(double*) noexcept,
                               double* seconds) {
    double value = 0.0;
    // Calls the chosen IVideoConverter query on the IVideoConverter2 object through a member
    // pointer; a missing object counts as E_POINTER and is reported like any other failure.
    const HRESULT hr = m_converter ? (m_converter.Get()->*query)(&value) : E_POINTER;
    if (FAILED(hr)) {
        value = 0.0;
        // Only FAILED codes reach the handler, and only when one is set; a success code other than
        // S_OK passes silently with its value.
        if (m_diagnostic)
            m_diagnostic(DiagnosticText(call, hr));
    }
    if (seconds)
        *seconds = value;
    return hr;
}
