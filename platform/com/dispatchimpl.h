// IDispatch of a dual interface, served from the interface's description.
#pragma once

#include "platform/com/typedescription.h"

/// Implements the IDispatch members of Interface; Derived supplies
/// `static const InterfaceDescription& Description()`.
template <class Derived, class Interface> class CDispatchImpl : public Interface {
public:
    // One type description is offered: the interface's own.
    HRESULT GetTypeInfoCount(UINT* count) noexcept override {
        if (!count)
            return E_POINTER;
        *count = 1;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) noexcept override {
        if (!info)
            return E_POINTER;
        *info = nullptr;
        // Only index 0 exists; the type info is built from Derived's description for the requested
        // locale.
        if (index != 0)
            return DISP_E_BADINDEX;
        return CreateInterfaceTypeInfo(Derived::Description(), lcid, info);
    }
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) noexcept override {
        // Only IID_NULL is accepted; the locale is ignored, and names are resolved against the
        // same description that Invoke uses.
        if (riid != IID_NULL)
            return DISP_E_UNKNOWNINTERFACE;
        return DispatchGetIDsOfNames(Derived::Description(), names, count, ids);
    }
    HRESULT Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                   UINT* argErr) noexcept override {
        if (riid != IID_NULL)
            return DISP_E_UNKNOWNINTERFACE;
        // The call is dispatched on this object seen as Interface; EXCEPINFO is not filled in.
        return DispatchInvoke(Derived::Description(), static_cast<Interface*>(this), id, flags, params,
                              result, argErr);
    }
};
