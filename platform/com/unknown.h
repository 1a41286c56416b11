// IUnknown, the base of every component interface, and ComPtr, the owning pointer to one.
#pragma once

#include <cstdint>
#include <utility>

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

using ULONG = std::uint32_t;
using LONG = std::int32_t; // the automation "long": 32 bits on every platform
using USHORT = std::uint16_t;
using WORD = std::uint16_t;
using UINT = unsigned int;
using BOOL = int;
using LCID = std::uint32_t;

/// Reference counting and interface discovery. Interfaces carry their identifier as
/// `iid`, so templates can ask for them by type.
struct IUnknown {
    static constexpr IID iid = MakeGuid("00000000-0000-0000-C000-000000000046");
    virtual HRESULT QueryInterface(REFIID riid, void** ppv) noexcept = 0;
    virtual ULONG AddRef() noexcept = 0;
    virtual ULONG Release() noexcept = 0;

protected:
    ~IUnknown() = default; // objects die through Release, never through delete
};
inline constexpr const IID& IID_IUnknown = IUnknown::iid;

/// Owns one reference to an interface.
template <class T> class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    /// Takes a new reference to p.
    explicit ComPtr(T* p) : m_p(p) {
        if (m_p)
            m_p->AddRef();
    }
    ComPtr(const ComPtr& other) : ComPtr(other.m_p) {}
    ComPtr(ComPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    ~ComPtr() { Reset(); }
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(m_p, other.m_p);
        return *this;
    }

    /// Adopts a reference the caller already owns.
    static ComPtr Attach(T* p) {
        ComPtr r;
        r.m_p = p;
        return r;
    }
    T* Detach() { return std::exchange(m_p, nullptr); }
    void Reset() {
        if (T* p = std::exchange(m_p, nullptr))
            p->Release();
    }
    /// For out-parameters: releases the current pointer and hands out its slot.
    T** Put() {
        Reset();
        return &m_p;
    }
    void** PutVoid() { return reinterpret_cast<void**>(Put()); }

    /// Queries the object for another interface.
    template <class U> ComPtr<U> As() const {
        ComPtr<U> r;
        if (m_p)
            m_p->QueryInterface(U::iid, r.PutVoid());
        return r;
    }

    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};
