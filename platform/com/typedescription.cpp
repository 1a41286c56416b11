// IDispatch served from interface descriptions.
#include "platform/com/typedescription.h"

#include "platform/text/asciicase.h"

// Matches on both id and kind, so a get and a put member with the same DISPID are told apart.
const MemberDescription* InterfaceDescription::Find(DISPID id, MemberKind kind) const {
    for (const auto& member : members)
        if (member.id == id && member.kind == kind)
            return &member;
    return nullptr;
}

// Returns the first member of any kind whose name matches, compared ignoring ASCII case.
const MemberDescription* InterfaceDescription::FindByName(std::u16string_view name) const {
    for (const auto& member : members)
        if (EqualsIgnoringAsciiCase(member.name, name))
            return &member;
    return nullptr;
}

HRESULT DispatchInvoke(const InterfaceDescription& description, void* interfacePointer, DISPID id, WORD flags,
                       DISPPARAMS* params, VARIANT* result, UINT* argErr) noexcept {
    if (!params)
        return E_INVALIDARG;
    if (argErr)
        *argErr = 0;
    const MemberDescription* member = nullptr;
    // A put is looked up only as PropertyPut; the one named argument it allows is
    // DISPID_PROPERTYPUT, and that check runs only when the member exists, so an unknown put
    // answers DISP_E_MEMBERNOTFOUND.
    if (flags & DISPATCH_PROPERTYPUT) {
        member = description.Find(id, MemberKind::PropertyPut);
        // The value of a property put travels as the named argument DISPID_PROPERTYPUT.
        if (member && (params->cNamedArgs > 1 ||
                       (params->cNamedArgs == 1 && params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)))
            return DISP_E_NONAMEDARGS;
    } else {
        if (params->cNamedArgs != 0)
            return DISP_E_NONAMEDARGS;
        if (flags & DISPATCH_METHOD)
            member = description.Find(id, MemberKind::Method);
        if (!member && (flags & DISPATCH_PROPERTYGET))
            member = description.Find(id, MemberKind::PropertyGet);
        // A call flagged only as a method still reaches a property get of that DISPID.
        if (!member && (flags & DISPATCH_METHOD))
            member = description.Find(id, MemberKind::PropertyGet);
    }
    // Members without an invoker, such as those of event interfaces, cannot be called and report
    // not found.
    if (!member || !member->invoke)
        return DISP_E_MEMBERNOTFOUND;
    // The result starts as VT_EMPTY, which is what the caller sees when the member returns
    // nothing.
    if (result)
        VariantInit(result);
    return member->invoke(interfacePointer, params, result);
}

HRESULT DispatchGetIDsOfNames(const InterfaceDescription& description, LPOLESTR* names, UINT count,
                              DISPID* ids) noexcept {
    if (!names || !ids || count == 0)
        return E_INVALIDARG;
    // Every id starts as DISPID_UNKNOWN, so any name left unmatched reports it.
    for (UINT i = 0; i < count; ++i)
        ids[i] = DISPID_UNKNOWN;
    const MemberDescription* member = names[0] ? description.FindByName(names[0]) : nullptr;
    if (!member)
        return DISP_E_UNKNOWNNAME;
    ids[0] = member->id;
    HRESULT hr = S_OK;
    // Later names are the member's parameters, each given its zero-based position: for params
    // (url, file), names {Download, file} give {id of Download, 1}. An unmatched name makes the
    // result DISP_E_UNKNOWNNAME, while the other ids stay filled.
    for (UINT i = 1; i < count; ++i) {
        for (std::size_t p = 0; p < member->params.size(); ++p)
            if (names[i] && !member->params[p].name.empty() &&
                EqualsIgnoringAsciiCase(member->params[p].name, names[i]))
                ids[i] = static_cast<DISPID>(p);
        if (ids[i] == DISPID_UNKNOWN)
            hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}
