// The class object that a component library hands out for one of its classes.
#pragma once

#include <new>

#include "platform/com/classfactory.h"
#include "platform/com/componentmodule.h"
#include "platform/com/refcountedobject.h"

/// Whether a class can live inside an outer object.
enum class Aggregation { Refused, Supported };

/// Creates objects of Object, which starts with one reference held by its creator. With
/// Aggregation::Supported, Object is made as Object(outer) and hands out its owning
/// IUnknown through NonDelegatingUnknown(); an aggregated object can only be asked for that
/// IUnknown. With Aggregation::Refused, Object is made as Object() and any outer object is
/// refused. One static instance per class: a reference to it keeps the library loaded.
template <class Object, Aggregation aggregation> class CComponentFactory final : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) noexcept override {
        return HandOutInterface<IClassFactory>(this, riid == IID_IUnknown ? IID_IClassFactory : riid, ppv);
    }
    ULONG AddRef() noexcept override { return static_cast<ULONG>(ComponentModule().Lock() + 1); }
    ULONG Release() noexcept override { return static_cast<ULONG>(ComponentModule().Unlock() + 1); }

    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) noexcept override {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (outer && (aggregation == Aggregation::Refused || riid != IID_IUnknown))
            return CLASS_E_NOAGGREGATION;
        std::lock_guard lock(ComponentModule().CriticalSection());
        if constexpr (aggregation == Aggregation::Supported) {
            auto* object = new (std::nothrow) Object(outer);
            return HandOver(object ? object->NonDelegatingUnknown() : nullptr, riid, ppv);
        } else {
            return HandOver(new (std::nothrow) Object(), riid, ppv);
        }
    }

    HRESULT LockServer(BOOL lock) noexcept override {
        if (lock)
            ComponentModule().Lock();
        else
            ComponentModule().Unlock();
        return S_OK;
    }

private:
    /// Queries a new object (null when memory was short) for riid, then gives up the
    /// creator's reference, which frees the object when the query failed.
    template <class Owner> static HRESULT HandOver(Owner* owner, REFIID riid, void** ppv) {
        if (!owner)
            return E_OUTOFMEMORY;
        const HRESULT hr = owner->QueryInterface(riid, ppv);
        owner->Release();
        return hr;
    }
};
