// Member lists and identifiers of the type library "Tagrelle".
#include "components/tageditor/tagtypelibrary.h"

#include "interfaces/tageditorinterface.h"

// Frames and fields are handed out as IDispatch results of late-bound calls.
namespace com_detail {
// Lets a late-bound call return an interface pointer through a VARIANT: Get hands the call the
// address to fill, Store moves the result into the VARIANT, and Discard drops it. Assigning T* to
// pdispVal compiles only when T converts to IDispatch*.
template <class T> struct InterfaceRetVal {
    T* value = nullptr;
    T** Get() { return &value; }
    void Store(VARIANT* result) {
        result->vt = VT_DISPATCH;
        // No AddRef is done here, so Store and Discard are alternatives for the same reference and
        // only one of them may run.
        result->pdispVal = value; // the reference moves into the result
    }
    void Discard() {
        if (value)
            value->Release();
    }
};
// Marks the two interface out-pointer types as return values, so the general call machinery
// handles them through the RetVal specialisations below.
template <> inline constexpr bool IsRetVal<IID3ComFrame**> = true;
template <> inline constexpr bool IsRetVal<IID3ComField**> = true;
template <> struct RetVal<IID3ComFrame**> : InterfaceRetVal<IID3ComFrame> {};
template <> struct RetVal<IID3ComField**> : InterfaceRetVal<IID3ComField> {};
// In the description, both out-pointer types are declared as by-reference dispatch pointers.
template <> constexpr VARTYPE VarTypeOf<IID3ComFrame**>() {
    return VT_BYREF | VT_DISPATCH;
}
template <> constexpr VARTYPE VarTypeOf<IID3ComField**>() {
    return VT_BYREF | VT_DISPATCH;
}
} // namespace com_detail

namespace {

// Dual interfaces: callable through the vtable and through IDispatch, with automation-compatible
// types.
constexpr WORD kDualFlags = TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE;

} // namespace

// A property's get and put share one dispid (Track is 2 for both). The description is a
// function-local static, built once on the first call and returned by reference, so the pointers
// kept by the coclass and library descriptions stay valid.
const InterfaceDescription& ID3ComTagDescription() {
    using I = IID3ComTag;
    using K = MemberKind;
    static const InterfaceDescription description{
        IID_IID3ComTag,
        u"IID3ComTag",
        TKIND_INTERFACE,
        kDualFlags,
        u"IID3ComTag Interface",
        {
            DescribeMember<&I::Link>(1, u"Link", K::Method, {u"path"}),
            DescribeMember<&I::get_Track>(2, u"Track", K::PropertyGet, {u"pVal"}),
            DescribeMember<&I::set_Track>(2, u"Track", K::PropertyPut, {u"newVal"}),
            DescribeMember<&I::get_Genre>(3, u"Genre", K::PropertyGet, {u"pVal"}),
            DescribeMember<&I::set_Genre>(3, u"Genre", K::PropertyPut, {u"newVal"}),
            DescribeMember<&I::get_Year>(4, u"Year", K::PropertyGet, {u"pVal"}),
            DescribeMember<&I::set_Year>(4, u"Year", K::PropertyPut, {u"newVal"}),
            DescribeMember<&I::get_Title>(5, u"Title", K::PropertyGet, {u"pVal"}),
            DescribeMember<&I::set_Title>(5, u"Title", K::PropertyPut, {u"newVal"}),
            DescribeMember<&I::get_Artist>(6, u"Artist", K::PropertyGet, {u"pVal"}),
            DescribeMember<&I::set_Artist>(6, u"Artist", K::PropertyPut, {u"newVal"}),
            DescribeMember<&I::get_Album>(7, u"Album", K::PropertyGet, {u"pVal"}),
            DescribeMember<&I::set_Album>(7, u"Album", K::PropertyPut, {u"newVal"}),
            DescribeMember<&I::get_Comment>(8, u"Comment", K::PropertyGet, {u"pVal"}),
            DescribeMember<&I::set_Comment>(8, u"Comment", K::PropertyPut, {u"newVal"}),
            DescribeMember<&I::FindFrameINT32>(9, u"FindFrameINT32", K::Method,
                                               {u"frameType", u"fieldType", u"value", u"create", u"pVal"}),
            DescribeMember<&I::SaveV1Tag>(10, u"SaveV1Tag", K::Method),
            DescribeMember<&I::SaveV2Tag>(11, u"SaveV2Tag", K::Method),
            DescribeMember<&I::get_TrackCount>(12, u"TrackCount", K::PropertyGet, {u"pVal"}),
            DescribeMember<&I::set_TrackCount>(12, u"TrackCount", K::PropertyPut, {u"newVal"}),
            DescribeMember<&I::get_UserText>(13, u"UserText", K::PropertyGet, {u"description", u"pVal"}),
            DescribeMember<&I::set_UserText>(13, u"UserText", K::PropertyPut, {u"description", u"newVal"}),
        }};
    return description;
}

// Field is a read-only property indexed by fieldType; frames have no put members.
const InterfaceDescription& ID3ComFrameDescription() {
    using I = IID3ComFrame;
    static const InterfaceDescription description{
        IID_IID3ComFrame,
        u"IID3ComFrame",
        TKIND_INTERFACE,
        kDualFlags,
        u"IID3ComFrame Interface",
        {
            DescribeMember<&I::get_ID>(1, u"ID", MemberKind::PropertyGet, {u"pVal"}),
            DescribeMember<&I::get_Field>(2, u"Field", MemberKind::PropertyGet, {u"fieldType", u"pVal"}),
        }};
    return description;
}

const InterfaceDescription& ID3ComFieldDescription() {
    using I = IID3ComField;
    using K = MemberKind;
    static const InterfaceDescription description{
        IID_IID3ComField,
        u"IID3ComField",
        TKIND_INTERFACE,
        kDualFlags,
        u"IID3ComField Interface",
        {
            DescribeMember<&I::get_Long>(1, u"Long", K::PropertyGet, {u"pVal"}),
            DescribeMember<&I::set_Long>(1, u"Long", K::PropertyPut, {u"newVal"}),
            DescribeMember<&I::get_Text>(2, u"Text", K::PropertyGet, {u"item", u"pVal"}),
            DescribeMember<&I::set_Text>(2, u"Text", K::PropertyPut, {u"item", u"newVal"}),
            DescribeMember<&I::get_Binary>(3, u"Binary", K::PropertyGet, {u"pVal"}),
            DescribeMember<&I::set_Binary>(3, u"Binary", K::PropertyPut, {u"newVal"}),
        }};
    return description;
}

const CoClassDescription& ID3ComTagClassDescription() {
    // Only IID3ComTag is listed for the class, as its default interface; the frame and field
    // interfaces appear only in the library's interface list below.
    static const CoClassDescription description{CLSID_ID3ComTag,
                                                u"ID3ComTag",
                                                u"ID3ComTag Class",
                                                {{&ID3ComTagDescription(), IMPLTYPEFLAG_FDEFAULT}}};
    return description;
}

const TypeLibraryDescription& TagrelleTypeLibrary() {
    // The 1 and 0 match the "1.0" of the library's description text.
    static const TypeLibraryDescription library{
        LIBID_Tagrelle,
        u"Tagrelle",
        1,
        0,
        0x409,
        u"Tagrelle 1.0 Type Library",
        {&ID3ComTagClassDescription()},
        {&ID3ComTagDescription(), &ID3ComFrameDescription(), &ID3ComFieldDescription()}};
    return library;
}
