// The class objects of the library: one static factory per class.
#pragma once

#include "platform/com/classfactory.h"

/// Creates objects of one class, aggregated when an outer object is given.
class CVidrakeClassFactory final : public IClassFactory {
public:
    using Creator = HRESULT (*)(IUnknown* outer, REFIID riid, void** ppv);
    explicit CVidrakeClassFactory(Creator creator) : m_creator(creator) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) noexcept override;
    ULONG AddRef() noexcept override;
    ULONG Release() noexcept override;
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) noexcept override;
    HRESULT LockServer(BOOL lock) noexcept override;

private:
    Creator m_creator;
};

/// The factory of clsid, or null for a class the library does not have.
CVidrakeClassFactory* FindClassFactory(REFCLSID clsid);
