// CVideoConverter: the converter's COM object, IVideoConverter2 over the conversion engine.
#pragma once

#include "components/converter/audioconverter.h"
#include "interfaces/converterinterface.h"
#include "platform/com/componentmodule.h"
#include "platform/com/dispatchimpl.h"
#include "platform/com/refcountedobject.h"

/// Answers IVideoConverter2, IVideoConverter and IDispatch. Made by the class factory; the
/// engine's destructor stops a running conversion when the last reference goes.
class CVideoConverter final
    : public CRefCountedObject<CDispatchImpl<CVideoConverter, IVideoConverter2>, IVideoConverter, IDispatch> {
public:
    CVideoConverter() = default;
    static const InterfaceDescription& Description();

    HRESULT Save(BSTR path) noexcept override;
    HRESULT Open(BSTR path) noexcept override;
    HRESULT GetTimeProcessed(double* seconds) noexcept override;
    HRESULT get_Duration(double* seconds) noexcept override;
    HRESULT Close() noexcept override;
    HRESULT SetOutputVideoFormat(LONG codec, LONG width, LONG height, double frameRate,
                                 LONG bitRate) noexcept override;
    HRESULT SetOutputAudioFormat(LONG format, LONG bitRate, LONG sampleRate, LONG channels) noexcept override;
    HRESULT SetTimeInterval(double start, double end) noexcept override;
    HRESULT put_MeasureLoudness(LONG measure) noexcept override;
    HRESULT get_MeasureLoudness(LONG* measure) noexcept override;
    HRESULT get_Loudness(double* lufs) noexcept override;
    HRESULT get_SamplePeak(double* peak) noexcept override;

private:
    ~CVideoConverter() override = default;

    CModuleLock m_moduleLock;
    CAudioConverter m_engine;
};
