// Receiving Progress(nBytesRead, Cancel) from a Vidrake object.
#include "packages/wrappers/progresssink.h"

#include "interfaces/vidrakeinterfaces.h"

bool TProgressSink::Connect(IUnknown* source) {
    // A sink holds at most one connection, so connecting again first unadvises the previous
    // source.
    Disconnect();
    ComPtr<IConnectionPointContainer> container;
    if (!source || FAILED(source->QueryInterface(IConnectionPointContainer::iid, container.PutVoid())))
        return false;
    ComPtr<IConnectionPoint> point;
    if (FAILED(container->FindConnectionPoint(m_events, point.Put())))
        return false;
    // The source receives this sink's IDispatch, and m_cookie is kept for Unadvise. On any failure
    // m_point stays empty, so Disconnect then does nothing.
    if (FAILED(point->Advise(static_cast<IDispatch*>(this), &m_cookie)))
        return false;
    m_point = std::move(point);
    return true;
}

void TProgressSink::Disconnect() {
    if (m_point) {
        m_point->Unadvise(m_cookie);
        m_point.Reset();
        m_cookie = 0;
    }
}

HRESULT TProgressSink::QueryInterface(REFIID riid, void** ppv) noexcept {
    if (!ppv)
        return E_POINTER;
    // Answering for m_events is what lets the source's Advise accept this object as its event
    // interface. All three identifiers hand out the same pointer, and AddRef is a no-op, so no
    // count is taken.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == m_events) {
        *ppv = static_cast<IDispatch*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT TProgressSink::GetTypeInfoCount(UINT* count) noexcept {
    if (!count)
        return E_POINTER;
    *count = 0;
    // A count of 0 tells callers there is no type information, which matches GetTypeInfo's
    // E_NOTIMPL.
    return S_OK;
}

HRESULT TProgressSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                              UINT*) noexcept {
    if (id != DISPID_Progress)
        return DISP_E_MEMBERNOTFOUND;
    if (!params || params->cArgs != 2)
        return DISP_E_BADPARAMCOUNT;
    // Arguments arrive in reverse order: [0] is Cancel, [1] is nBytesRead.
    const VARIANT& cancel = params->rgvarg[0];
    Variant bytes;
    // Cancel must be a reference to a 16-bit integer so the handler can write through piVal. The
    // byte count is converted into a local 32-bit value; for example, a VT_I2 holding 1024 arrives
    // as lVal 1024.
    if (cancel.vt != (VT_BYREF | VT_I2) || FAILED(VariantChangeType(&bytes, &params->rgvarg[1], 0, VT_I4)))
        return DISP_E_TYPEMISMATCH;
    // Without a handler the event is still accepted, and Cancel keeps the value the source set.
    if (m_handler) {
        try {
            m_handler(bytes.lVal, cancel.piVal);
        } catch (...) {
            // Nothing may cross back into the component; the handler's owner reports its
            // own failures.
            return DISP_E_EXCEPTION;
        }
    }
    return S_OK;
}
