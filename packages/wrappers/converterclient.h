// TVideoConverter: the program's handle on the converter object, with the diagnostic
// report of a failed progress query.
#pragma once

#include <functional>
#include <string>

#include "interfaces/converterinterface.h"
#include "platform/com/unknown.h"

class TVideoConverter {
public:
    /// Shows a diagnostic message box; the front end supplies it.
    using DiagnosticHandler = std::function<void(const std::string& message)>;

    TVideoConverter() = default;
    TVideoConverter(const TVideoConverter&) = delete;
    TVideoConverter& operator=(const TVideoConverter&) = delete;

    /// Creates the converter object (in process, through its class identifier, asking for
    /// IVideoConverter2). Returns the creation's result; without an object every call
    /// below returns E_POINTER.
    HRESULT Create();
    bool Created() const { return static_cast<bool>(m_converter); }
    /// Lets go of the object (a running conversion is stopped when it goes).
    void Release() { m_converter.Reset(); }
    IVideoConverter2* Get() const { return m_converter.Get(); }
    void SetDiagnosticHandler(DiagnosticHandler handler) { m_diagnostic = std::move(handler); }

    HRESULT Open(const std::u16string& path);
    HRESULT SetOutputVideoFormat(LONG codec, LONG width, LONG height, double frameRate, LONG bitRate);
    HRESULT SetOutputAudioFormat(LONG format, LONG bitRate, LONG sampleRate, LONG channels);
    HRESULT Save(const std::u16string& path);
    HRESULT Close();
    /// Whether the next conversions measure their loudness too.
    HRESULT put_MeasureLoudness(bool measure);
    /// Loudness (LUFS) and sample peak (1.0 full scale) of the last completed conversion;
    /// KVX_E_NOLOUDNESS, with both 0, when none was measured. No diagnostic: having none
    /// is an ordinary answer.
    HRESULT GetLoudness(double* lufs, double* peak);
    /// The two progress queries. A failure is reported through the diagnostic handler
    /// with the name of the call and its result; *seconds is then 0.
    HRESULT GetTimeProcessed(double* seconds);
    HRESULT get_Duration(double* seconds);

    /// The diagnostic text for a failed call: names the call and the failure.
    static std::string DiagnosticText(const char* call, HRESULT hr);

private:
    HRESULT Query(const char* call, HRESULT (IVideoConverter::*query)(double*) noexcept, double* seconds);

    ComPtr<IVideoConverter2> m_converter;
    DiagnosticHandler m_diagnostic;
};
