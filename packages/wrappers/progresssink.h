// The event sink the Vidrake wrappers connect to their object: it turns the Progress event
// into a call of the owner's handler.
#pragma once

#include <functional>

#include "platform/com/connectionpoint.h"

class TProgressSink final : public IDispatch {
public:
    using Handler = std::function<void(LONG nBytesRead, std::int16_t* Cancel)>;

    /// Connects a new sink for the event interface events of source.
    TProgressSink(const IID& events, Handler handler) : m_events(events), m_handler(std::move(handler)) {}
    ~TProgressSink() { Disconnect(); }
    TProgressSink(const TProgressSink&) = delete;
    TProgressSink& operator=(const TProgressSink&) = delete;

    /// Advises the sink to the source's connection point; false when the object has none.
    bool Connect(IUnknown* source);
    void Disconnect();

    HRESULT QueryInterface(REFIID riid, void** ppv) noexcept override;
    // The sink lives inside its wrapper, which outlives every connection.
    ULONG AddRef() noexcept override { return 2; }
    ULONG Release() noexcept override { return 1; }
    HRESULT GetTypeInfoCount(UINT* count) noexcept override;
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) noexcept override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) noexcept override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excepInfo, UINT* argErr) noexcept override;

private:
    IID m_events;
    Handler m_handler;
    ComPtr<IConnectionPoint> m_point;
    std::uint32_t m_cookie = 0;
};
