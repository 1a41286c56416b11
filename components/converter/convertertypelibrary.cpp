// Member lists and identifiers of the type library "Kalvex".
#include "components/converter/convertertypelibrary.h"

#include "interfaces/converterinterface.h"

namespace {

// IVideoConverter2 carries the members of IVideoConverter in the same order, then its own.
std::vector<MemberDescription> ConverterMembers() {
    using I = IVideoConverter;
    // Dispatch ids run from 1 to 8 in declaration order, and each entry gives the parameter names
    // the type library shows; Close is the one member with no parameters.
    return {
        DescribeMember<&I::Save>(1, u"Save", MemberKind::Method, {u"path"}),
        DescribeMember<&I::Open>(2, u"Open", MemberKind::Method, {u"path"}),
        DescribeMember<&I::GetTimeProcessed>(3, u"GetTimeProcessed", MemberKind::Method, {u"pVal"}),
        DescribeMember<&I::get_Duration>(4, u"Duration", MemberKind::PropertyGet, {u"pVal"}),
        DescribeMember<&I::Close>(5, u"Close", MemberKind::Method),
        DescribeMember<&I::SetOutputVideoFormat>(6, u"SetOutputVideoFormat", MemberKind::Method,
                                                 {u"codec", u"width", u"height", u"frameRate", u"bitRate"}),
        DescribeMember<&I::SetOutputAudioFormat>(7, u"SetOutputAudioFormat", MemberKind::Method,
                                                 {u"format", u"bitRate", u"sampleRate", u"channels"}),
        DescribeMember<&I::SetTimeInterval>(8, u"SetTimeInterval", MemberKind::Method, {u"start", u"end"}),
    };
}

std::vector<MemberDescription> Converter2Members() {
    using I = IVideoConverter2;
    std::vector<MemberDescription> members = ConverterMembers();
    // The put and the get of MeasureLoudness share dispatch id 9 as the two halves of one
    // property, while Loudness and SamplePeak below have only a get, so they are read-only.
    members.push_back(
        DescribeMember<&I::put_MeasureLoudness>(9, u"MeasureLoudness", MemberKind::PropertyPut, {u"newVal"}));
    members.push_back(
        DescribeMember<&I::get_MeasureLoudness>(9, u"MeasureLoudness", MemberKind::PropertyGet, {u"pVal"}));
    members.push_back(DescribeMember<&I::get_Loudness>(10, u"Loudness", MemberKind::PropertyGet, {u"pVal"}));
    members.push_back(
        DescribeMember<&I::get_SamplePeak>(11, u"SamplePeak", MemberKind::PropertyGet, {u"pVal"}));
    // The result holds twelve entries: the eight copied members followed by these four, so ids 1
    // to 8 keep the same meaning on both interfaces.
    return members;
}

} // namespace

const InterfaceDescription& VideoConverterDescription() {
    // The description is built once, on the first call, even when several threads call at once,
    // and the returned reference stays valid for the rest of the process.
    static const InterfaceDescription description{IID_IVideoConverter,
                                                  u"IVideoConverter",
                                                  TKIND_INTERFACE,
                                                  TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION |
                                                      TYPEFLAG_FDISPATCHABLE,
                                                  u"IVideoConverter Interface",
                                                  ConverterMembers()};
    return description;
}

const InterfaceDescription& VideoConverter2Description() {
    // Built the same way, but with the longer member list, so both descriptions share the first
    // eight entries.
    static const InterfaceDescription description{IID_IVideoConverter2,
                                                  u"IVideoConverter2",
                                                  TKIND_INTERFACE,
                                                  TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION |
                                                      TYPEFLAG_FDISPATCHABLE,
                                                  u"IVideoConverter2 Interface",
                                                  Converter2Members()};
    return description;
}

const CoClassDescription& VideoConverterClassDescription() {
    // IVideoConverter2 carries the default flag, so the class presents the wider interface as its
    // default, and IVideoConverter follows as a plain second implemented interface.
    static const CoClassDescription description{
        CLSID_CVideoConverter,
        u"CVideoConverter",
        u"VideoConverter Class",
        {{&VideoConverter2Description(), IMPLTYPEFLAG_FDEFAULT}, {&VideoConverterDescription(), 0}}};
    return description;
}

const TypeLibraryDescription& KalvexTypeLibrary() {
    // The numbers 1 and 0 are the major and minor version that match the help string, followed by
    // the locale id. The class and both interfaces are the same static objects returned above, so
    // each is built only once.
    static const TypeLibraryDescription library{
        LIBID_Kalvex,
        u"Kalvex",
        1,
        0,
        0x409,
        u"Kalvex 1.0 Type Library",
        {&VideoConverterClassDescription()},
        {&VideoConverterDescription(), &VideoConverter2Description()}};
    return library;
}
