// Declarative descriptions of automation interfaces and classes: a component declares each
// interface once, and IDispatch, type information and registration are served from it.
#pragma once

#include <initializer_list>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/com/dispatch.h"
#include "platform/text/text.h"

enum class MemberKind { Method, PropertyGet, PropertyPut };

inline constexpr unsigned short PARAMFLAG_FIN = 0x1;
inline constexpr unsigned short PARAMFLAG_FOUT = 0x2;
inline constexpr unsigned short PARAMFLAG_FRETVAL = 0x8;

struct ParamDescription {
    std::u16string name; // may be empty (an unnamed property value)
    VARTYPE type;        // VT_LPSTR for narrow strings; VT_BYREF | T for pointers
    unsigned short flags;
};

/// Calls the member on the interface pointer with the arguments of params.
using MemberInvoker = HRESULT (*)(void* interfacePointer, DISPPARAMS* params, VARIANT* result);

struct MemberDescription {
    DISPID id;
    std::u16string name;
    MemberKind kind;
    std::vector<ParamDescription> params;
    MemberInvoker invoke; // null for event (source) interfaces: they are only called
};

struct InterfaceDescription {
    IID iid;
    std::u16string name;
    TYPEKIND kind; // TKIND_INTERFACE for dual interfaces, TKIND_DISPATCH for dispinterfaces
    WORD flags;    // TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION ...
    std::u16string helpString;
    std::vector<MemberDescription> members;

    const MemberDescription* Find(DISPID id, MemberKind kind) const;
    const MemberDescription* FindByName(std::u16string_view name) const; // case-insensitive
};

struct ImplementedInterface {
    const InterfaceDescription* description;
    int flags; // IMPLTYPEFLAG_FDEFAULT, IMPLTYPEFLAG_FSOURCE
};

struct CoClassDescription {
    CLSID clsid;
    std::u16string name;
    std::u16string helpString;
    std::vector<ImplementedInterface> interfaces;
};

struct TypeLibraryDescription {
    GUID libid;
    std::u16string name;
    WORD majorVersion;
    WORD minorVersion;
    LCID lcid;
    std::u16string helpString;
    std::vector<const CoClassDescription*> coclasses;
    std::vector<const InterfaceDescription*> interfaces;
};

/// IDispatch::Invoke served from a description: finds the member by DISPID and kind
/// (a property get may also be called as a method), checks the argument count and
/// converts the arguments. DISP_E_MEMBERNOTFOUND, DISP_E_BADPARAMCOUNT,
/// DISP_E_TYPEMISMATCH and DISP_E_NONAMEDARGS as automation defines them.
HRESULT DispatchInvoke(const InterfaceDescription& description, void* interfacePointer, DISPID id, WORD flags,
                       DISPPARAMS* params, VARIANT* result, UINT* argErr) noexcept;

/// IDispatch::GetIDsOfNames served from a description: the member, then its parameters.
HRESULT DispatchGetIDsOfNames(const InterfaceDescription& description, LPOLESTR* names, UINT count,
                              DISPID* ids) noexcept;

/// An ITypeInfo over an interface description (new reference in *info).
HRESULT CreateInterfaceTypeInfo(const InterfaceDescription& description, LCID lcid,
                                ITypeInfo** info) noexcept;
/// An ITypeInfo over a class description: kind TKIND_COCLASS, its implemented interfaces
/// with their flags, each reachable through GetRefTypeInfo.
HRESULT CreateCoClassTypeInfo(const CoClassDescription& description, LCID lcid, ITypeInfo** info) noexcept;

namespace com_detail {

// Argument holders: each loads one automation argument and hands it to the C++ call in
// the type the interface method declares.
template <class T> struct InArg;

template <VARTYPE VT, class T, T VARIANT::*Field> struct ConvertedArg {
    T value{};
    HRESULT Load(VARIANT& v) {
        VARIANT converted;
        VariantInit(&converted);
        HRESULT hr = VariantChangeType(&converted, &v, 0, VT);
        if (FAILED(hr))
            return hr;
        value = converted.*Field;
        return S_OK;
    }
    T Get() const { return value; }
};
template <> struct InArg<LONG> : ConvertedArg<VT_I4, LONG, &VARIANT::lVal> {};
template <> struct InArg<std::int16_t> : ConvertedArg<VT_I2, std::int16_t, &VARIANT::iVal> {};
template <> struct InArg<double> : ConvertedArg<VT_R8, double, &VARIANT::dblVal> {};

template <> struct InArg<BSTR> {
    Variant value;
    HRESULT Load(VARIANT& v) { return VariantChangeType(&value, &v, 0, VT_BSTR); }
    BSTR Get() const { return value.bstrVal; }
};
/// A narrow string argument: the automation caller passes a BSTR, the method receives
/// it in the thread's ANSI code page.
template <> struct InArg<const char*> {
    std::string value;
    HRESULT Load(VARIANT& v) {
        Variant text;
        HRESULT hr = VariantChangeType(&text, &v, 0, VT_BSTR);
        if (FAILED(hr))
            return hr;
        value = WideToNarrow(BstrView(text.bstrVal), CP_THREAD_ACP);
        return S_OK;
    }
    const char* Get() const { return value.c_str(); }
};
template <> struct InArg<char*> : InArg<const char*> {
    char* Get() { return value.data(); }
};
template <> struct InArg<VARIANT> {
    VARIANT* value = nullptr;
    HRESULT Load(VARIANT& v) {
        value = (v.vt == (VT_BYREF | VT_VARIANT)) ? v.pvarVal : &v;
        return S_OK;
    }
    VARIANT Get() const { return *value; }
};
template <> struct InArg<std::int16_t*> {
    std::int16_t* value = nullptr;
    HRESULT Load(VARIANT& v) {
        if (v.vt != (VT_BYREF | VT_I2))
            return DISP_E_TYPEMISMATCH;
        value = v.piVal;
        return S_OK;
    }
    std::int16_t* Get() const { return value; }
};

// The [out, retval] parameter that ends a method's argument list.
template <class T> struct RetVal;
template <class T> constexpr bool IsRetVal = false;
template <> inline constexpr bool IsRetVal<LONG*> = true;
template <> inline constexpr bool IsRetVal<double*> = true;
template <> inline constexpr bool IsRetVal<BSTR*> = true;
template <> inline constexpr bool IsRetVal<VARIANT*> = true;

template <VARTYPE VT, class T, T VARIANT::*Field> struct SimpleRetVal {
    T value{};
    T* Get() { return &value; }
    void Store(VARIANT* result) {
        result->vt = VT;
        result->*Field = value;
    }
    void Discard() {}
};
template <> struct RetVal<LONG*> : SimpleRetVal<VT_I4, LONG, &VARIANT::lVal> {};
template <> struct RetVal<double*> : SimpleRetVal<VT_R8, double, &VARIANT::dblVal> {};
template <> struct RetVal<BSTR*> : SimpleRetVal<VT_BSTR, BSTR, &VARIANT::bstrVal> {
    void Discard() { SysFreeString(value); }
};
template <> struct RetVal<VARIANT*> {
    Variant value;
    VARIANT* Get() { return &value; }
    void Store(VARIANT* result) {
        *result = value;
        VariantInit(&value);
    }
    void Discard() {}
};

template <class T> struct MethodTraits;
template <class I, class... A> struct MethodTraits<HRESULT (I::*)(A...) noexcept> {
    using Interface = I;
    using Args = std::tuple<A...>;
};
template <class I, class... A> struct MethodTraits<HRESULT (I::*)(A...)> {
    using Interface = I;
    using Args = std::tuple<A...>;
};

template <class Tuple> constexpr bool EndsWithRetVal() {
    if constexpr (std::tuple_size_v<Tuple> == 0)
        return false;
    else
        return IsRetVal<std::tuple_element_t<std::tuple_size_v<Tuple> - 1, Tuple>>;
}

template <auto Method, class Args, std::size_t... In>
HRESULT CallWith(void* self, DISPPARAMS* params, VARIANT* result, std::index_sequence<In...>) {
    using I = typename MethodTraits<decltype(Method)>::Interface;
    constexpr bool hasRetVal = EndsWithRetVal<Args>();
    std::tuple<InArg<std::tuple_element_t<In, Args>>...> in;
    HRESULT hr = S_OK;
    // Arguments arrive in reverse order: the first parameter is the last VARIANT.
    ((SUCCEEDED(hr) ? (hr = std::get<In>(in).Load(params->rgvarg[params->cArgs - 1 - In])) : hr), ...);
    if (FAILED(hr))
        return hr;
    auto* target = static_cast<I*>(self);
    if constexpr (hasRetVal) {
        RetVal<std::tuple_element_t<sizeof...(In), Args>> out;
        hr = (target->*Method)(std::get<In>(in).Get()..., out.Get());
        if (SUCCEEDED(hr) && result)
            out.Store(result);
        else
            out.Discard();
        return hr;
    } else {
        return (target->*Method)(std::get<In>(in).Get()...);
    }
}

template <auto Method> HRESULT Invoke(void* self, DISPPARAMS* params, VARIANT* result) {
    using Args = typename MethodTraits<decltype(Method)>::Args;
    constexpr std::size_t inCount = std::tuple_size_v<Args> - (EndsWithRetVal<Args>() ? 1 : 0);
    if (params->cArgs != inCount)
        return DISP_E_BADPARAMCOUNT;
    return CallWith<Method, Args>(self, params, result, std::make_index_sequence<inCount>{});
}

template <class T> constexpr VARTYPE VarTypeOf() {
    if constexpr (std::is_same_v<T, LONG>)
        return VT_I4;
    else if constexpr (std::is_same_v<T, std::int16_t>)
        return VT_I2;
    else if constexpr (std::is_same_v<T, double>)
        return VT_R8;
    else if constexpr (std::is_same_v<T, BSTR>)
        return VT_BSTR;
    else if constexpr (std::is_same_v<T, VARIANT>)
        return VT_VARIANT;
    else if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>)
        return VT_LPSTR;
    else if constexpr (std::is_pointer_v<T>)
        return VT_BYREF | VarTypeOf<std::remove_pointer_t<T>>();
    else
        static_assert(!sizeof(T), "no automation type for this parameter");
}

template <class Args, std::size_t... I>
std::vector<ParamDescription> DescribeParams(std::initializer_list<const char16_t*> names,
                                             std::index_sequence<I...>) {
    std::vector<ParamDescription> params;
    auto name = names.begin();
    constexpr std::size_t count = sizeof...(I);
    (params.push_back(ParamDescription{name != names.end() ? std::u16string(*name++) : std::u16string(),
                                       VarTypeOf<std::tuple_element_t<I, Args>>(),
                                       static_cast<unsigned short>((EndsWithRetVal<Args>() && I == count - 1)
                                                                       ? (PARAMFLAG_FOUT | PARAMFLAG_FRETVAL)
                                                                       : PARAMFLAG_FIN)}),
     ...);
    return params;
}

} // namespace com_detail

/// Describes a member of a dual interface from its C++ method: the parameter types come
/// from the signature, a trailing LONG*, double*, BSTR* or VARIANT* is the [out, retval].
template <auto Method>
MemberDescription DescribeMember(DISPID id, const char16_t* name, MemberKind kind,
                                 std::initializer_list<const char16_t*> paramNames = {}) {
    using Args = typename com_detail::MethodTraits<decltype(Method)>::Args;
    return MemberDescription{
        id, name, kind,
        com_detail::DescribeParams<Args>(paramNames, std::make_index_sequence<std::tuple_size_v<Args>>{}),
        &com_detail::Invoke<Method>};
}
