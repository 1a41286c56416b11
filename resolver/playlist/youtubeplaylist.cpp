// CYoutubePlayList: the interface methods, list reset, covers and the getters.
#include "resolver/playlist/youtubeplaylist.h"

#include "interfaces/vidrakeinterfaces.h"
#include "platform/com/runtime.h"
#include "resolver/objectsupport/coverdownload.h"
#include "resolver/objectsupport/methodboundary.h"
#include "resolver/objectsupport/resultcodes.h"
#include "resolver/playlist/listaddress.h"
#include "resolver/text/addresskind.h"
#include "resolver/text/percentdecoding.h"

namespace {

// The sign test runs first, so a negative index is never cast to size_t. A count of zero rejects
// every index.
bool ValidIndex(LONG index, std::size_t count) {
    return index >= 0 && static_cast<std::size_t>(index) < count;
}

} // namespace

void CYoutubePlayList::Fire(std::int32_t, std::int16_t*) {}

// The three link arrays are emptied together with the title, cover address and error text; the
// proxy is deliberately left alone.
void CYoutubePlayList::ResetLinks() {
    m_strTitle.clear();
    m_strCoverUrl.clear();
    m_strErrorBox.clear();
    m_aLinkUrls.clear();
    m_aLinkTitles.clear();
    m_aLinkDurations.clear();
}

HRESULT CYoutubePlayList::GetType(const char* URL, LONG* pVal) noexcept {
    if (!pVal)
        return E_POINTER;
    // A null pVal is refused before any work is done. The conversion from ANSI, the undoing of
    // escapes and the classification all run inside AtMethodBoundary.
    return AtMethodBoundary([&] {
        *pVal = ClassifyAddress(UnescapeReserved(FromAnsi(URL)));
        return S_OK;
    });
}

HRESULT CYoutubePlayList::Open(const char* URL) noexcept {
    return AtMethodBoundary([&] { return DoOpen(URL); });
}

HRESULT CYoutubePlayList::DoOpen(const char* URL) {
    // The reset comes first, so even a rejected address leaves no title, entries or cover from the
    // previous list.
    ResetLinks();
    const WideString address = UnescapeReserved(FromAnsi(URL));
    const AddressKind kind = ClassifyAddress(address);
    if (kind == ADDR_UNKNOWN)
        return VD_E_BADADDRESS;
    // The address kinds are tested in order: an unknown address gives VD_E_BADADDRESS, and a
    // single video gives VD_E_SITEERROR. Every other kind goes on to the feed.
    if (kind == ADDR_VIDEO)
        return VD_E_SITEERROR; // a single video is not a list
    const WideString normalised = NormaliseListAddress(address);
    // The HTML pages are scraped only when the feed succeeded but yielded no entries. A feed
    // failure is returned as it is, and the pages are not tried.
    HRESULT result = ReadFeed(normalised);
    if (result == S_OK && m_aLinkUrls.empty())
        result = ScrapePages(normalised);
    // The cover is looked up only for a list with entries. Otherwise m_strCoverUrl stays empty
    // from ResetLinks, and SaveCover then reports VD_E_SITEERROR.
    if (result == S_OK && !m_aLinkUrls.empty())
        m_strCoverUrl = FindCoverUrl(normalised);
    return result;
}

HRESULT CYoutubePlayList::GetTitle(BSTR* pVal) noexcept {
    return AtMethodBoundary([&] { return ReturnString(m_strTitle, pVal); });
}

HRESULT CYoutubePlayList::GetLinksCount(LONG* pVal) noexcept {
    if (!pVal)
        return E_POINTER;
    *pVal = static_cast<LONG>(m_aLinkUrls.size());
    return S_OK;
}

HRESULT CYoutubePlayList::GetLinkTitle(LONG nIndex, BSTR* pVal) noexcept {
    return AtMethodBoundary([&] {
        // Even for a bad index an empty string is written to pVal, so the caller always gets a
        // defined value. If ReturnString itself fails, its code replaces E_INVALIDARG. Example:
        // with 3 titles, index 3 gives an empty BSTR and E_INVALIDARG.
        if (!ValidIndex(nIndex, m_aLinkTitles.size())) {
            const HRESULT hr = ReturnString(WideString(), pVal);
            return FAILED(hr) ? hr : E_INVALIDARG;
        }
        return ReturnString(m_aLinkTitles[static_cast<std::size_t>(nIndex)], pVal);
    });
}

HRESULT CYoutubePlayList::GetLinkURL(LONG nIndex, BSTR* pVal) noexcept {
    return AtMethodBoundary([&] {
        // The index is checked against the URL array's own size, not against the size of the
        // titles.
        if (!ValidIndex(nIndex, m_aLinkUrls.size())) {
            const HRESULT hr = ReturnString(WideString(), pVal);
            return FAILED(hr) ? hr : E_INVALIDARG;
        }
        return ReturnString(m_aLinkUrls[static_cast<std::size_t>(nIndex)], pVal);
    });
}

HRESULT CYoutubePlayList::GetLinkDuration(LONG nIndex, double* pVal) noexcept {
    if (!pVal)
        return E_POINTER;
    // An out-of-range index sets 0.0 and returns E_INVALIDARG. Nothing here can throw, so no
    // boundary wrapper is used.
    if (!ValidIndex(nIndex, m_aLinkDurations.size())) {
        *pVal = 0.0;
        return E_INVALIDARG;
    }
    *pVal = m_aLinkDurations[static_cast<std::size_t>(nIndex)];
    return S_OK;
}

HRESULT CYoutubePlayList::SetProxy(BSTR ProxyName) noexcept {
    return AtMethodBoundary([&] {
        // Up to the first NUL, whatever length the BSTR claims.
        m_strProxy = ProxyName ? WideString(WideStringView(ProxyName)) : WideString();
        return S_OK;
    });
}

HRESULT CYoutubePlayList::GetErrorBox(BSTR* pVal) noexcept {
    return AtMethodBoundary([&] { return ReturnString(m_strErrorBox, pVal); });
}

HRESULT CYoutubePlayList::SaveCover(const char* fileName) noexcept {
    return AtMethodBoundary([&] { return DoSaveCover(fileName); });
}

HRESULT CYoutubePlayList::DoSaveCover(const char* fileName) {
    // The cover address and proxy come from the last Open and SetProxy, and the object passes
    // itself to the download.
    return SaveCoverPicture(m_strCoverUrl, m_strProxy, this, FromAnsi(fileName));
}

HRESULT CYoutubePlayList::GetCover(VARIANT* pVal) noexcept {
    if (!pVal)
        return E_POINTER;
    // pVal is set to VT_NULL before the boundary, so a lookup that writes nothing still leaves the
    // caller a valid VT_NULL variant.
    VariantInit(pVal);
    pVal->vt = VT_NULL;
    return AtMethodBoundary([&] { return DoGetCover(pVal); });
}

HRESULT CYoutubePlayList::DoGetCover(VARIANT* pVal) {
    return ReadCoverPicture(m_strCoverUrl, m_strProxy, this, pVal);
}

// This method is virtual, so a derived class can supply its own video object. CoCreateInstance
// takes the out pointer as void**, which is why the cast is needed.
HRESULT CYoutubePlayList::CreateVideoObject(IHttpVideoDownload** ppVideo) {
    return CoCreateInstance(CLSID_CHttpVideoDownload, nullptr, CLSCTX_INPROC_SERVER, IHttpVideoDownload::iid,
                            reinterpret_cast<void**>(ppVideo));
}
