// CVideoConverter: the converter's COM object, IVideoConverter2 over the conversion engine.
#pragma once

#include <atomic>

#include "components/common/componentmodule.h"
#include "platform/com/dispatchimpl.h"
#include "components/converter/audioconverter.h"
#include "interfaces/converterinterface.h"

class CVideoConverter final : public CDispatchImpl<CVideoConverter, IVideoConverter2> {
public:
    /// The class factory's creation function.
    static HRESULT CreateInstance(REFIID riid, void** ppv) noexcept;
    static const InterfaceDescription& Description();

    HRESULT QueryInterface(REFIID riid, void** ppv) noexcept override;
    ULONG AddRef() noexcept override;
    ULONG Release() noexcept override;

    HRESULT Save(BSTR path) noexcept override;
    HRESULT Open(BSTR path) noexcept override;
    HRESULT GetTimeProcessed(double* seconds) noexcept override;
    HRESULT get_Duration(double* seconds) noexcept override;
    HRESULT Close() noexcept override;
    HRESULT SetOutputVideoFormat(LONG codec, LONG width, LONG height, double frameRate,
                                 LONG bitRate) noexcept override;
    HRESULT SetOutputAudioFormat(LONG format, LONG bitRate, LONG sampleRate, LONG channels) noexcept override;
    HRESULT SetTimeInterval(double start, double end) noexcept override;

private:
    CVideoConverter() = default;
    ~CVideoConverter() = default;

    CModuleLockHolder m_moduleLock;
    std::atomic<ULONG> m_references{1};
    CAudioConverter m_engine;
};
