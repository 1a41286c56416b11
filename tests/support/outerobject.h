// The outer object of an aggregate, for tests of classes that can live inside one: it
// answers IUnknown itself, forwards every other query to the inner object's IUnknown and
// counts its references without ever freeing itself.
#pragma once

#include "platform/com/unknown.h"

struct OuterObject final : IUnknown {
    HRESULT QueryInterface(REFIID riid, void** ppv) noexcept override {
        if (riid == IID_IUnknown) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        return inner->QueryInterface(riid, ppv);
    }
    ULONG AddRef() noexcept override { return ++refs; }
    ULONG Release() noexcept override { return --refs; }

    IUnknown* inner = nullptr; ///< set to the inner object's IUnknown once it is made
    ULONG refs = 1;
};
