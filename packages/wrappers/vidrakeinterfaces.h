// The interfaces, identifiers and events of the Vidrake component, declared once for the
// library that implements them and for every client that calls them.
#pragma once

#include <cstdint>

#include "platform/com/dispatch.h"

inline constexpr GUID LIBID_Vidrake = MakeGuid("8FA0B306-8B4A-4C0F-8B68-7A75D9C12CF9");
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

/// One video page: resolution, stream probe, download and cover. Narrow strings are in
/// the calling thread's ANSI code page.
struct IHttpVideoDownload : IDispatch {
    static constexpr IID iid = MakeGuid("C1BA6523-23A7-4407-A274-EE1CFAEB0673");
    virtual HRESULT Open(const char* URL) noexcept = 0;
    virtual HRESULT Save(const char* fileName) noexcept = 0;
    virtual HRESULT get_videoFilesCount(LONG* pVal) noexcept = 0;
    virtual HRESULT get_videoFileCurrent(LONG* pVal) noexcept = 0;
    virtual HRESULT put_videoFileCurrent(LONG newVal) noexcept = 0;
    virtual HRESULT get_Size(LONG* pVal) noexcept = 0;
    virtual HRESULT get_Width(LONG* pVal) noexcept = 0;
    virtual HRESULT get_Height(LONG* pVal) noexcept = 0;
    virtual HRESULT get_Title(BSTR* pVal) noexcept = 0;
    virtual HRESULT SetProxy(BSTR ProxyName) noexcept = 0;
    virtual HRESULT PreOpen(const char* URL) noexcept = 0;
    virtual HRESULT SaveCover(const char* fileName) noexcept = 0;
    virtual HRESULT GetCover(VARIANT* pVal) noexcept = 0;
    virtual HRESULT GetErrorBox(BSTR* pVal) noexcept = 0;
    virtual HRESULT get_Duration(double* pVal) noexcept = 0;
    virtual HRESULT GetResponseURL(BSTR* pVal) noexcept = 0;
};
inline constexpr const IID& IID_IHttpVideoDownload = IHttpVideoDownload::iid;

/// A list page: classification, resolution into links, cover.
struct IYoutubePlayList : IDispatch {
    static constexpr IID iid = MakeGuid("97676785-A817-45D7-BD3F-8D1D05DC4CBD");
    virtual HRESULT GetType(const char* URL, LONG* pVal) noexcept = 0;
    virtual HRESULT Open(const char* URL) noexcept = 0;
    virtual HRESULT GetTitle(BSTR* pVal) noexcept = 0;
    virtual HRESULT GetLinksCount(LONG* pVal) noexcept = 0;
    virtual HRESULT GetLinkTitle(LONG nIndex, BSTR* pVal) noexcept = 0;
    virtual HRESULT GetLinkURL(LONG nIndex, BSTR* pVal) noexcept = 0;
    virtual HRESULT GetLinkDuration(LONG nIndex, double* pVal) noexcept = 0;
    virtual HRESULT SetProxy(BSTR ProxyName) noexcept = 0;
    virtual HRESULT SaveCover(const char* fileName) noexcept = 0;
    virtual HRESULT GetCover(VARIANT* pVal) noexcept = 0;
    virtual HRESULT GetErrorBox(BSTR* pVal) noexcept = 0;
};
inline constexpr const IID& IID_IYoutubePlayList = IYoutubePlayList::iid;
