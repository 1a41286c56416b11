// The interfaces, identifiers and events of the Vidrake component, declared once for the
// library that implements them and for every client that calls them.
#pragma once

#include <cstdint>

#include "platform/com/dispatch.h"

/// Type library "Vidrake", version 1.0; also the library's AppID.
inline constexpr GUID LIBID_Vidrake = MakeGuid("8FA0B306-8B4A-4C0F-8B68-7A75D9C12CF9");
/// The two creatable classes ("Vidrake.HttpVideoDownload", "Vidrake.YoutubePlayList") and
/// the event interfaces they raise Progress through.
inline constexpr CLSID CLSID_CHttpVideoDownload = MakeGuid("626FEDEF-C3B4-4BFC-9B56-7105C1872808");
inline constexpr CLSID CLSID_CYoutubePlayList = MakeGuid("C8343D44-05AA-4B28-B1B4-4B4A194F8AB4");
inline constexpr IID DIID__IHttpVideoDownloadEvents = MakeGuid("021AE589-C18A-4C90-BA27-AEC60888651C");
inline constexpr IID DIID__IYoutubePlayListEvents = MakeGuid("60838D67-CE0A-4E57-AA61-0B525DF905B4");

/// Result codes of both classes besides S_OK.
/// The local file cannot be created or written (a success code: callers test for the value 1).
inline constexpr HRESULT VD_S_FILEERROR = 1;
/// The site answered with an error or without the data needed; GetErrorBox may hold its text.
inline constexpr HRESULT VD_E_SITEERROR = MakeHResult(0x80000001);
/// A request cannot be made, or a download could not be completed.
inline constexpr HRESULT VD_E_CONNECT = MakeHResult(0x80000002);
/// Not an address of the expected kind, or no video id.
inline constexpr HRESULT VD_E_BADADDRESS = MakeHResult(0x80000003);
/// A Progress handler cancelled.
inline constexpr HRESULT VD_E_CANCELLED = MakeHResult(0x80000005);
/// No stream for the selected format variant.
inline constexpr HRESULT VD_E_NOSTREAM = MakeHResult(0x80000006);

/// Address kinds, as the playlist object's GetType returns them.
enum AddressKind : std::int32_t {
    ADDR_UNKNOWN = -1,            ///< not a site address, or one of no known kind
    ADDR_UNSUPPORTED = -2,        ///< a site page the system does not handle (groups, friends, ...)
    ADDR_VIDEO = 0,               ///< a single video page
    ADDR_PLAYLIST = 1,            ///< a playlist page
    ADDR_RESPONSES = 2,           ///< the video responses to a video
    ADDR_USER = 256,              ///< a user's channel page
    ADDR_PROFILE_VIDEOS = 257,    ///< a profile page showing the user's videos
    ADDR_PROFILE_PLAYLISTS = 258, ///< a profile page showing the user's playlists
    ADDR_PROFILE_FAVORITES = 259, ///< a profile page showing the user's favourites
};

/// DISPID of the one event of both classes, Progress(nBytesRead, Cancel).
inline constexpr DISPID DISPID_Progress = 1;

/// The events of both classes (dispinterfaces _IHttpVideoDownloadEvents and
/// _IYoutubePlayListEvents), raised synchronously in the middle of a call on the calling
/// thread:
///   Progress([in] long nBytesRead, [in] short* Cancel), DISPID 1.
/// nBytesRead is what the running transfer reports (bytes written for Save, a percentage
/// otherwise). Cancel points at a variable the transfer set to 0; a handler that stores any
/// non-zero value (VARIANT_TRUE, -1) stops the transfer, which then returns VD_E_CANCELLED.
/// Every connected sink sees the same variable, in the order of connection. With no sink
/// connected nothing can cancel.

/// One video page: resolution, stream probe, stream and cover download. Narrow strings
/// (addresses, file names) are in the calling thread's ANSI code page; strings come back as
/// BSTRs the caller frees. Every member runs synchronously, throws nothing and returns a
/// result code; progress arrives through the Progress event.
struct IHttpVideoDownload : IDispatch {
    static constexpr IID iid = MakeGuid("C1BA6523-23A7-4407-A274-EE1CFAEB0673");
    /// Resolves URL unless it is the address of the last PreOpen, then probes the stream of
    /// the selected variant for its size (read through Size). The probe fires Progress(0)
    /// only while it waits for the headers, so that a handler can cancel it. S_OK,
    /// VD_E_NOSTREAM, VD_E_CONNECT, VD_E_CANCELLED, or what PreOpen returned.
    virtual HRESULT Open(const char* URL) noexcept = 0;
    /// Downloads the stream of the selected variant to fileName, resuming after broken
    /// connections; Progress reports the bytes written so far. S_OK, VD_E_CONNECT,
    /// VD_E_CANCELLED, VD_S_FILEERROR (1) or VD_E_NOSTREAM.
    virtual HRESULT Save(const char* fileName) noexcept = 0;
    /// 1 when the last Open found a stream size above 0, else 0 (not a count of variants).
    virtual HRESULT get_videoFilesCount(LONG* pVal) noexcept = 0;
    /// The selected format variant, 0 at creation.
    virtual HRESULT get_videoFileCurrent(LONG* pVal) noexcept = 0;
    /// Selects the format variant of the next Open and Save, unchecked: values outside 0-5
    /// make them return VD_E_NOSTREAM.
    virtual HRESULT put_videoFileCurrent(LONG newVal) noexcept = 0;
    /// Size in bytes of the stream the last Open probed; 0 when unknown.
    virtual HRESULT get_Size(LONG* pVal) noexcept = 0;
    /// Always 0.
    virtual HRESULT get_Width(LONG* pVal) noexcept = 0;
    /// Always 0.
    virtual HRESULT get_Height(LONG* pVal) noexcept = 0;
    /// The video's title from the last resolution.
    virtual HRESULT get_Title(BSTR* pVal) noexcept = 0;
    /// The proxy ("host:port", empty for none) of every later request: the text up to its
    /// first NUL, a null BSTR reading as empty. Always S_OK.
    virtual HRESULT SetProxy(BSTR ProxyName) noexcept = 0;
    /// Resolves a video page address into title, duration, thumbnail and stream address:
    /// the site's information request first, the watch page when that fails. S_OK,
    /// VD_E_BADADDRESS, VD_E_SITEERROR, VD_E_CONNECT or VD_E_CANCELLED.
    virtual HRESULT PreOpen(const char* URL) noexcept = 0;
    /// Downloads the thumbnail to fileName; Progress reports percent. S_OK, VD_E_SITEERROR
    /// (no thumbnail known), VD_E_CONNECT, VD_E_CANCELLED or VD_S_FILEERROR (1).
    virtual HRESULT SaveCover(const char* fileName) noexcept = 0;
    /// The thumbnail as VT_ARRAY | VT_UI1 (one dimension, lower bound 0), or VT_NULL when
    /// there is none or it cannot be read; Progress reports percent. Always S_OK; the
    /// caller owns the VARIANT's contents.
    virtual HRESULT GetCover(VARIANT* pVal) noexcept = 0;
    /// The error text the site gave with its last refusal, "" when it gave none.
    virtual HRESULT GetErrorBox(BSTR* pVal) noexcept = 0;
    /// The video's length in whole seconds, as a double.
    virtual HRESULT get_Duration(double* pVal) noexcept = 0;
    /// The address of the list of video responses to this video.
    virtual HRESULT GetResponseURL(BSTR* pVal) noexcept = 0;
};
inline constexpr const IID& IID_IHttpVideoDownload = IHttpVideoDownload::iid;

/// A list page (playlist, a user's uploads, favourites or playlists, a video's responses):
/// classification, resolution into entries with titles and durations, and the list's
/// cover. Strings as for IHttpVideoDownload; every member throws nothing and returns a
/// result code; progress arrives through the Progress event.
struct IYoutubePlayList : IDispatch {
    static constexpr IID iid = MakeGuid("97676785-A817-45D7-BD3F-8D1D05DC4CBD");
    /// The address kind (ADDR_*) of URL, its escapes undone first; makes no request.
    /// Always S_OK.
    virtual HRESULT GetType(const char* URL, LONG* pVal) noexcept = 0;
    /// Forgets the last list and reads this one: from the data feed, from the HTML pages
    /// when the feed yields nothing, then finds the cover. S_OK (also with no entries),
    /// VD_E_BADADDRESS, VD_E_SITEERROR, VD_E_CONNECT or VD_E_CANCELLED; after a failure the
    /// entries gathered before it stay.
    virtual HRESULT Open(const char* URL) noexcept = 0;
    /// The list's title.
    virtual HRESULT GetTitle(BSTR* pVal) noexcept = 0;
    /// The number of entries the last Open found.
    virtual HRESULT GetLinksCount(LONG* pVal) noexcept = 0;
    /// The title of entry nIndex (0 to count - 1); E_INVALIDARG and "" outside.
    virtual HRESULT GetLinkTitle(LONG nIndex, BSTR* pVal) noexcept = 0;
    /// The video page address of entry nIndex; E_INVALIDARG and "" outside.
    virtual HRESULT GetLinkURL(LONG nIndex, BSTR* pVal) noexcept = 0;
    /// The length of entry nIndex in seconds, 0 when unknown; E_INVALIDARG and 0.0 outside.
    virtual HRESULT GetLinkDuration(LONG nIndex, double* pVal) noexcept = 0;
    /// The proxy of every later request, as IHttpVideoDownload::SetProxy; kept across Open.
    virtual HRESULT SetProxy(BSTR ProxyName) noexcept = 0;
    /// Downloads the list's cover to fileName; Progress reports percent. S_OK,
    /// VD_E_SITEERROR (the last Open found no cover), VD_E_CONNECT, VD_E_CANCELLED or
    /// VD_S_FILEERROR (1).
    virtual HRESULT SaveCover(const char* fileName) noexcept = 0;
    /// The cover as VT_ARRAY | VT_UI1 (lower bound 0), or VT_NULL when there is none or it
    /// cannot be read. Always S_OK; the caller owns the VARIANT's contents.
    virtual HRESULT GetCover(VARIANT* pVal) noexcept = 0;
    /// The error text the site gave with its last refusal, "" when it gave none.
    virtual HRESULT GetErrorBox(BSTR* pVal) noexcept = 0;
};
inline constexpr const IID& IID_IYoutubePlayList = IYoutubePlayList::iid;
