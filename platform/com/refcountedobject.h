// How every object of the runtime and of the component libraries counts its references
// and answers QueryInterface.
#pragma once

#include <atomic>

#include "platform/com/unknown.h"

/// Hands out object as the first of Interfaces whose identifier is riid, with a new
/// reference; E_NOINTERFACE (and null) when none is. Each interface must be an unambiguous
/// base of Object.
template <class... Interfaces, class Object>
HRESULT HandOutInterface(Object* object, REFIID riid, void** ppv) noexcept {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    (void)((riid == Interfaces::iid && (*ppv = static_cast<Interfaces*>(object), true)) || ...);
    if (!*ppv)
        return E_NOINTERFACE;
    static_cast<IUnknown*>(*ppv)->AddRef();
    return S_OK;
}

/// An object's reference count. The creator holds the first reference; the object is
/// deleted when the last one goes.
class CReferenceCount {
public:
    ULONG Add() noexcept { return ++m_nRefs; }
    template <class Object> ULONG Drop(Object* object) noexcept {
        const ULONG left = --m_nRefs;
        if (left == 0)
            delete object;
        return left;
    }

private:
    std::atomic<ULONG> m_nRefs{1};
};

/// The IUnknown of an object with one main interface: it answers IUnknown and Interface
/// with Interface, and AlsoAnswers (the interfaces Interface derives from) with the same
/// pointer. Made with new; freed on the last Release.
template <class Interface, class... AlsoAnswers> class CRefCountedObject : public Interface {
public:
    CRefCountedObject() = default;
    virtual ~CRefCountedObject() = default;
    CRefCountedObject(const CRefCountedObject&) = delete;
    CRefCountedObject& operator=(const CRefCountedObject&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppv) noexcept override {
        return HandOutInterface<Interface, AlsoAnswers...>(this, riid == IID_IUnknown ? Interface::iid : riid,
                                                           ppv);
    }
    ULONG AddRef() noexcept override { return m_references.Add(); }
    ULONG Release() noexcept override { return m_references.Drop(this); }

private:
    CReferenceCount m_references;
};

/// The IUnknown that owns an object able to live aggregated inside an outer object. It
/// counts the owner's references and answers queries: IUnknown with itself, Interfaces
/// (in their order) with the owner. The owner's own interfaces delegate to the outer
/// object's IUnknown, or to this one when it is not aggregated.
template <class Owner, class... Interfaces> class CInnerUnknown final : public IUnknown {
public:
    explicit CInnerUnknown(Owner* owner) : m_owner(owner) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) noexcept override {
        if (riid == IID_IUnknown)
            return HandOutInterface<IUnknown>(this, riid, ppv);
        return HandOutInterface<Interfaces...>(m_owner, riid, ppv);
    }
    ULONG AddRef() noexcept override { return m_references.Add(); }
    ULONG Release() noexcept override { return m_references.Drop(m_owner); }

private:
    Owner* m_owner;
    CReferenceCount m_references;
};
