// CYoutubePlayList: one list of the video site (playlist, uploads, favourites, a user's
// playlists, responses) resolved into entries with titles and durations, and its cover.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/com/bstr.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"
#include "platform/text/text.h"
#include "resolver/playlist/linkarrays.h"
#include "resolver/transport/eventbase.h"

struct IHttpVideoDownload;

/// The core of the playlist component. Its public methods are those of IYoutubePlayList,
/// so the component class only forwards; each returns a result code and throws nothing.
/// Narrow strings are in the calling thread's ANSI code page. Every request reports its
/// progress to Fire, which does nothing here: the component class overrides it to raise
/// the Progress event (and so lets a handler cancel).
class CYoutubePlayList : public CEventBase {
public:
    CYoutubePlayList() = default;
    ~CYoutubePlayList() override = default;
    CYoutubePlayList(const CYoutubePlayList&) = delete;
    CYoutubePlayList& operator=(const CYoutubePlayList&) = delete;

    void Fire(std::int32_t value, std::int16_t* cancel) override;

    /// The address kind (ADDR_*) of URL after its reserved-character escapes are undone;
    /// always S_OK (E_POINTER for a null pVal).
    HRESULT GetType(const char* URL, LONG* pVal) noexcept;
    /// Forgets the last list and reads this one: from the data feed, from the HTML pages
    /// when the feed yields nothing, then finds the cover. S_OK (also with no entries),
    /// VD_E_BADADDRESS, VD_E_SITEERROR, VD_E_CONNECT or VD_E_CANCELLED; after a failure the
    /// entries gathered before it stay.
    HRESULT Open(const char* URL) noexcept;
    HRESULT GetTitle(BSTR* pVal) noexcept;
    HRESULT GetLinksCount(LONG* pVal) noexcept;
    /// For an index outside 0 to count - 1: E_INVALIDARG with an empty string or 0.0.
    HRESULT GetLinkTitle(LONG nIndex, BSTR* pVal) noexcept;
    HRESULT GetLinkURL(LONG nIndex, BSTR* pVal) noexcept;
    HRESULT GetLinkDuration(LONG nIndex, double* pVal) noexcept;
    /// The proxy ("host:port", or empty for none) of every later request: the text up to
    /// its first NUL; a null BSTR is empty. Kept across Open.
    HRESULT SetProxy(BSTR ProxyName) noexcept;
    /// Downloads the cover to fileName. VD_E_SITEERROR when the last Open found no cover;
    /// else S_OK, VD_E_CONNECT, VD_E_CANCELLED or VD_S_FILEERROR (1).
    HRESULT SaveCover(const char* fileName) noexcept;
    /// The cover's bytes as VT_ARRAY | VT_UI1 (lower bound 0), VT_NULL when there is no
    /// cover or it cannot be fetched; S_OK.
    HRESULT GetCover(VARIANT* pVal) noexcept;
    HRESULT GetErrorBox(BSTR* pVal) noexcept;

protected:
    /// Empties the title, the cover address, the error text and the entries; the proxy stays.
    void ResetLinks();
    /// Reads the list from the data feed, 50 entries a page (see feedreader.cpp).
    HRESULT ReadFeed(const WideString& address);
    /// Reads the list from the site's HTML pages (see pagescraper.cpp). Called with no entries.
    HRESULT ScrapePages(const WideString& address);
    /// The list's cover address: the owner's profile picture, else the thumbnail of the
    /// first entry that resolves as a video (see coverlookup.cpp); may be empty.
    WideString FindCoverUrl(const WideString& address);
    /// Creates the video object the cover lookup resolves entries with: the library's
    /// CHttpVideoDownload, by class id through the component runtime.
    virtual HRESULT CreateVideoObject(IHttpVideoDownload** ppVideo);

    LinkArrays Links() { return {m_aLinkUrls, m_aLinkTitles, m_aLinkDurations}; }

    WideString m_strProxy;
    WideString m_strTitle;
    WideString m_strCoverUrl;
    WideString m_strErrorBox;
    std::vector<WideString> m_aLinkUrls;
    std::vector<WideString> m_aLinkTitles;
    std::vector<double> m_aLinkDurations;

private:
    HRESULT DoOpen(const char* URL);
    HRESULT DoSaveCover(const char* fileName);
    HRESULT DoGetCover(VARIANT* pVal);
    /// Reads one HTML list page as text, reporting its bytes as low..high.
    HRESULT ReadListPage(const WideString& url, std::int32_t low, std::int32_t high, WideString& text);
};
