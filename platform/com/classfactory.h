// Class objects: the factories a component library hands out for its classes.
#pragma once

#include "platform/com/unknown.h"

struct IClassFactory : IUnknown {
    static constexpr IID iid = MakeGuid("00000001-0000-0000-C000-000000000046");
    /// Creates an object; with outer set, aggregated inside it (then riid must be IUnknown).
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) noexcept = 0;
    virtual HRESULT LockServer(BOOL lock) noexcept = 0;
};
inline constexpr const IID& IID_IClassFactory = IClassFactory::iid;
