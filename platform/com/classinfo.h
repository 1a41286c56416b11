// IProvideClassInfo(2): an object's class description and its default outgoing interface.
#pragma once

#include "platform/com/dispatch.h"

inline constexpr std::uint32_t GUIDKIND_DEFAULT_SOURCE_DISP_IID = 1;

struct IProvideClassInfo : IUnknown {
    static constexpr IID iid = MakeGuid("B196B283-BAB4-101A-B69C-00AA00341D07");
    virtual HRESULT GetClassInfo(ITypeInfo** info) noexcept = 0;
};

struct IProvideClassInfo2 : IProvideClassInfo {
    static constexpr IID iid = MakeGuid("A6BC3AC0-DBAA-11CE-9DE3-00AA004BB851");
    /// GUIDKIND_DEFAULT_SOURCE_DISP_IID: the identifier of the default event dispinterface.
    virtual HRESULT GetGUID(std::uint32_t kind, GUID* guid) noexcept = 0;
};
