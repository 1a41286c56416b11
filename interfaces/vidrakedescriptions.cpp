// The descriptions of the video and the playlist contract and their events, behind
// IDispatch and class information of every class that implements them.
#include "interfaces/vidrakedescriptions.h"

namespace {

// The flags that mark an interface dual, automation-compatible and dispatchable; both contract
// descriptions carry them, while ProgressEvents passes 0 for the event dispinterfaces.
constexpr WORD DualFlags = TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE;

// Both event dispinterfaces differ only in IID and name: one method, Progress at DISPID_Progress,
// with nBytesRead as VT_I4 and Cancel as VT_BYREF | VT_I2, the same types CComponentObject::Fire
// packs (in reverse order, as DISPPARAMS expects).
InterfaceDescription ProgressEvents(const IID& iid, const char16_t* name) {
    return InterfaceDescription{iid,
                                name,
                                TKIND_DISPATCH,
                                0,
                                u"",
                                {MemberDescription{DISPID_Progress,
                                                   u"Progress",
                                                   MemberKind::Method,
                                                   {{u"nBytesRead", VT_I4, PARAMFLAG_FIN},
                                                    {u"Cancel", VT_BYREF | VT_I2, PARAMFLAG_FIN}},
                                                   nullptr}}};
}

} // namespace

// Built on the first call as a function-local static, so C++ initialises it once even under
// concurrent first calls, and the returned reference stays valid for the rest of the program.
const InterfaceDescription& HttpVideoDownloadDescription() {
    using I = IHttpVideoDownload;
    using K = MemberKind;
    // The DISPIDs are not contiguous (1-8, then 10, 20, 30, 31, 40, 50, 60), so a client must use
    // these numbers and not member positions. videoFileCurrent shares DISPID 4 between its get and
    // put, which IDispatch tells apart by the property-get or property-put invoke flag; the put
    // lists no parameter names.
    static const InterfaceDescription description{
        I::iid,
        u"IHttpVideoDownload",
        TKIND_INTERFACE,
        DualFlags,
        u"",
        {DescribeMember<&I::Open>(1, u"Open", K::Method, {u"URL"}),
         DescribeMember<&I::Save>(2, u"Save", K::Method, {u"fileName"}),
         DescribeMember<&I::get_videoFilesCount>(3, u"videoFilesCount", K::PropertyGet, {u"pVal"}),
         DescribeMember<&I::get_videoFileCurrent>(4, u"videoFileCurrent", K::PropertyGet, {u"pVal"}),
         DescribeMember<&I::put_videoFileCurrent>(4, u"videoFileCurrent", K::PropertyPut),
         DescribeMember<&I::get_Size>(5, u"Size", K::PropertyGet, {u"pVal"}),
         DescribeMember<&I::get_Width>(6, u"Width", K::PropertyGet, {u"pVal"}),
         DescribeMember<&I::get_Height>(7, u"Height", K::PropertyGet, {u"pVal"}),
         DescribeMember<&I::get_Title>(8, u"Title", K::PropertyGet, {u"pVal"}),
         DescribeMember<&I::SetProxy>(10, u"SetProxy", K::Method, {u"ProxyName"}),
         DescribeMember<&I::PreOpen>(20, u"PreOpen", K::Method, {u"URL"}),
         DescribeMember<&I::SaveCover>(30, u"SaveCover", K::Method, {u"fileName"}),
         DescribeMember<&I::GetCover>(31, u"GetCover", K::Method, {u"pVal"}),
         DescribeMember<&I::GetErrorBox>(40, u"GetErrorBox", K::Method, {u"pVal"}),
         DescribeMember<&I::get_Duration>(50, u"Duration", K::PropertyGet, {u"pVal"}),
         DescribeMember<&I::GetResponseURL>(60, u"GetResponseURL", K::Method, {u"pVal"})}};
    return description;
}

const InterfaceDescription& YoutubePlayListDescription() {
    using I = IYoutubePlayList;
    using K = MemberKind;
    // DISPIDs run 1 to 10 and then jump to 20 for GetErrorBox. Methods with an index or a URL and
    // an out value name both parameters, the out one last.
    static const InterfaceDescription description{
        I::iid,
        u"IYoutubePlayList",
        TKIND_INTERFACE,
        DualFlags,
        u"",
        {DescribeMember<&I::GetType>(1, u"GetType", K::Method, {u"URL", u"pVal"}),
         DescribeMember<&I::Open>(2, u"Open", K::Method, {u"URL"}),
         DescribeMember<&I::GetTitle>(3, u"GetTitle", K::Method, {u"pVal"}),
         DescribeMember<&I::GetLinksCount>(4, u"GetLinksCount", K::Method, {u"pVal"}),
         DescribeMember<&I::GetLinkTitle>(5, u"GetLinkTitle", K::Method, {u"nIndex", u"pVal"}),
         DescribeMember<&I::GetLinkURL>(6, u"GetLinkURL", K::Method, {u"nIndex", u"pVal"}),
         DescribeMember<&I::GetLinkDuration>(7, u"GetLinkDuration", K::Method, {u"nIndex", u"pVal"}),
         DescribeMember<&I::SetProxy>(8, u"SetProxy", K::Method, {u"ProxyName"}),
         DescribeMember<&I::SaveCover>(9, u"SaveCover", K::Method, {u"fileName"}),
         DescribeMember<&I::GetCover>(10, u"GetCover", K::Method, {u"pVal"}),
         DescribeMember<&I::GetErrorBox>(20, u"GetErrorBox", K::Method, {u"pVal"})}};
    return description;
}

const InterfaceDescription& HttpVideoDownloadEventsDescription() {
    // Created once from the shared Progress template with the video event IID, so both event
    // interfaces keep the same member layout.
    static const InterfaceDescription description =
        ProgressEvents(DIID__IHttpVideoDownloadEvents, u"_IHttpVideoDownloadEvents");
    return description;
}

const InterfaceDescription& YoutubePlayListEventsDescription() {
    // Same as the video events, with the playlist event IID and name.
    static const InterfaceDescription description =
        ProgressEvents(DIID__IYoutubePlayListEvents, u"_IYoutubePlayListEvents");
    return description;
}
