// The IUnknown of the runtime's small helper objects: one interface, a reference count,
// freed on the last Release.
#pragma once

#include <atomic>

#include "platform/com/unknown.h"

template <class Interface> class CRefCountedObject : public Interface {
public:
    CRefCountedObject() = default;
    virtual ~CRefCountedObject() = default;
    CRefCountedObject(const CRefCountedObject&) = delete;
    CRefCountedObject& operator=(const CRefCountedObject&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppv) noexcept override {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == Interface::iid) {
            *ppv = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() noexcept override { return ++m_refs; }
    ULONG Release() noexcept override {
        const ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

private:
    std::atomic<ULONG> m_refs{1}; // the creator holds the first reference
};
