// The engine's playlist object.
#include "components/ytdlp/ytdlpplaylist.h"

// GetType writes ADDR_UNKNOWN before anything else, so pVal holds a defined answer on every path
// after the null check, including a non-web address, which returns S_OK with ADDR_UNKNOWN.
HRESULT CYtdlpPlayList::GetType(const char* url, LONG* pVal) noexcept {
    if (!pVal)
        return E_POINTER;
    *pVal = ADDR_UNKNOWN;
    return AtEngineBoundary([&] {
        const std::string address = Utf8FromAnsi(url);
        if (!IsWebAddress(address))
            return S_OK;
        Resolution resolution;
        // A failed resolution is not an error here: the address is still classed ADDR_VIDEO and
        // GetType returns S_OK, so only a successful resolution that reports a list yields
        // ADDR_PLAYLIST.
        const bool list = Resolve(address, &resolution) == S_OK && resolution.info.isPlaylist;
        *pVal = list ? ADDR_PLAYLIST : ADDR_VIDEO;
        return S_OK;
    });
}

HRESULT CYtdlpPlayList::Open(const char* url) noexcept {
    return AtEngineBoundary([&] {
        // Clearing the list and the error text first means a failed Open leaves no stale entries:
        // GetLinksCount then reports 0, not the previous list's count.
        m_info = {};
        m_strErrorBox.clear();
        const std::string address = Utf8FromAnsi(url);
        if (!IsWebAddress(address))
            return VD_E_BADADDRESS;
        Resolution resolution;
        if (const HRESULT hr = Resolve(address, &resolution); hr != S_OK)
            return hr;
        if (!resolution.info.isPlaylist) {
            m_strErrorBox = Utf8ToWide(address + " is a single media page, not a list");
            return VD_E_SITEERROR;
        }
        // m_info is replaced only on success; the local resolution is discarded afterwards, so its
        // info is moved rather than copied.
        m_info = std::move(resolution.info);
        return S_OK;
    });
}

HRESULT CYtdlpPlayList::GetTitle(BSTR* pVal) noexcept {
    return AtEngineBoundary([&] { return ReturnUtf8(m_info.title, pVal); });
}

HRESULT CYtdlpPlayList::GetLinksCount(LONG* pVal) noexcept {
    if (!pVal)
        return E_POINTER;
    *pVal = static_cast<LONG>(m_info.entries.size());
    return S_OK;
}

HRESULT CYtdlpPlayList::GetLinkTitle(LONG nIndex, BSTR* pVal) noexcept {
    return AtEngineBoundary([&] {
        // ReturnUtf8 is called even for a bad index, with an empty string. Its own failure wins
        // over E_INVALIDARG: with 3 entries, index 3 yields "" and E_INVALIDARG, while index 2
        // yields entry 2's title and S_OK.
        const HRESULT hr =
            ReturnUtf8(ValidIndex(nIndex) ? m_info.entries[nIndex].title : std::string(), pVal);
        return FAILED(hr) ? hr : ValidIndex(nIndex) ? S_OK : E_INVALIDARG;
    });
}

HRESULT CYtdlpPlayList::GetLinkURL(LONG nIndex, BSTR* pVal) noexcept {
    return AtEngineBoundary([&] {
        const HRESULT hr = ReturnUtf8(ValidIndex(nIndex) ? m_info.entries[nIndex].url : std::string(), pVal);
        return FAILED(hr) ? hr : ValidIndex(nIndex) ? S_OK : E_INVALIDARG;
    });
}

// The same index rule without the boundary: an out-of-range index writes 0.0 and returns
// E_INVALIDARG.
HRESULT CYtdlpPlayList::GetLinkDuration(LONG nIndex, double* pVal) noexcept {
    if (!pVal)
        return E_POINTER;
    *pVal = ValidIndex(nIndex) ? m_info.entries[nIndex].duration : 0.0;
    return ValidIndex(nIndex) ? S_OK : E_INVALIDARG;
}

HRESULT CYtdlpPlayList::SaveCover(const char* fileName) noexcept {
    return AtEngineBoundary([&] { return SaveCoverTo(m_info.thumbnail, fileName); });
}

HRESULT CYtdlpPlayList::GetCover(VARIANT* pVal) noexcept {
    return AtEngineBoundary([&] { return ReturnCover(m_info.thumbnail, pVal); });
}
