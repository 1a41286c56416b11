// CYoutubePlayList: the interface methods, list reset, covers and the getters.
#include "resolver/playlist/youtubeplaylist.h"

#include <cstring>
#include <new>

#include "packages/wrappers/vidrakeinterfaces.h"
#include "platform/com/runtime.h"
#include "resolver/playlist/listaddress.h"
#include "resolver/text/addresskind.h"
#include "resolver/text/percentdecoding.h"
#include "resolver/transport/eventfilesizetopercent.h"
#include "resolver/transport/httpfile.h"
#include "resolver/video/resultcodes.h"

namespace {

WideString FromAnsi(const char* text) {
    return text ? NarrowToWide(text, CP_THREAD_ACP) : WideString();
}

HRESULT ReturnString(const WideString& text, BSTR* pVal) {
    if (!pVal)
        return E_POINTER;
    *pVal = SysAllocString(WideStringView(text));
    return *pVal ? S_OK : E_OUTOFMEMORY;
}

// Runs an interface method's body: nothing may be thrown across the interface.
template <class Body> HRESULT Guarded(Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

bool ValidIndex(LONG index, std::size_t count) {
    return index >= 0 && static_cast<std::size_t>(index) < count;
}

} // namespace

void CYoutubePlayList::Fire(std::int32_t, std::int16_t*) {}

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
    return Guarded([&] {
        *pVal = ClassifyAddress(UnescapeReserved(FromAnsi(URL)));
        return S_OK;
    });
}

HRESULT CYoutubePlayList::Open(const char* URL) noexcept {
    return Guarded([&] { return DoOpen(URL); });
}

HRESULT CYoutubePlayList::DoOpen(const char* URL) {
    ResetLinks();
    const WideString address = UnescapeReserved(FromAnsi(URL));
    const AddressKind kind = ClassifyAddress(address);
    if (kind == ADDR_UNKNOWN)
        return VD_E_BADADDRESS;
    if (kind == ADDR_VIDEO)
        return VD_E_SITEERROR; // a single video is not a list
    const WideString normalised = NormaliseListAddress(address);
    HRESULT result = ReadFeed(normalised);
    if (result == S_OK && m_aLinkUrls.empty())
        result = ScrapePages(normalised);
    if (result == S_OK && !m_aLinkUrls.empty())
        m_strCoverUrl = FindCoverUrl(normalised);
    return result;
}

HRESULT CYoutubePlayList::GetTitle(BSTR* pVal) noexcept {
    return Guarded([&] { return ReturnString(m_strTitle, pVal); });
}

HRESULT CYoutubePlayList::GetLinksCount(LONG* pVal) noexcept {
    if (!pVal)
        return E_POINTER;
    *pVal = static_cast<LONG>(m_aLinkUrls.size());
    return S_OK;
}

HRESULT CYoutubePlayList::GetLinkTitle(LONG nIndex, BSTR* pVal) noexcept {
    return Guarded([&] {
        if (!ValidIndex(nIndex, m_aLinkTitles.size())) {
            const HRESULT hr = ReturnString(WideString(), pVal);
            return FAILED(hr) ? hr : E_INVALIDARG;
        }
        return ReturnString(m_aLinkTitles[static_cast<std::size_t>(nIndex)], pVal);
    });
}

HRESULT CYoutubePlayList::GetLinkURL(LONG nIndex, BSTR* pVal) noexcept {
    return Guarded([&] {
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
    if (!ValidIndex(nIndex, m_aLinkDurations.size())) {
        *pVal = 0.0;
        return E_INVALIDARG;
    }
    *pVal = m_aLinkDurations[static_cast<std::size_t>(nIndex)];
    return S_OK;
}

HRESULT CYoutubePlayList::SetProxy(BSTR ProxyName) noexcept {
    return Guarded([&] {
        // Up to the first NUL, whatever length the BSTR claims.
        m_strProxy = ProxyName ? WideString(WideStringView(ProxyName)) : WideString();
        return S_OK;
    });
}

HRESULT CYoutubePlayList::GetErrorBox(BSTR* pVal) noexcept {
    return Guarded([&] { return ReturnString(m_strErrorBox, pVal); });
}

HRESULT CYoutubePlayList::SaveCover(const char* fileName) noexcept {
    return Guarded([&] { return DoSaveCover(fileName); });
}

HRESULT CYoutubePlayList::DoSaveCover(const char* fileName) {
    if (m_strCoverUrl.empty())
        return VD_E_SITEERROR;
    CEventFileSizeToPercent mapper(0, 100, 0, this);
    CHttpFile file(m_strProxy, &mapper);
    const TransferResult opened = file.Open(m_strCoverUrl, WideString());
    if (opened != TR_OK)
        return TransferResultToHResult(opened);
    mapper.m_nTotal = file.GetLength();
    const TransferResult saved = file.DownloadToFile(FromAnsi(fileName));
    file.Close();
    return TransferResultToHResult(saved);
}

HRESULT CYoutubePlayList::GetCover(VARIANT* pVal) noexcept {
    if (!pVal)
        return E_POINTER;
    VariantInit(pVal);
    pVal->vt = VT_NULL;
    return Guarded([&] { return DoGetCover(pVal); });
}

HRESULT CYoutubePlayList::DoGetCover(VARIANT* pVal) {
    if (m_strCoverUrl.empty())
        return S_OK;
    CEventFileSizeToPercent mapper(0, 100, 0, this);
    CHttpFile file(m_strProxy, &mapper);
    if (file.Open(m_strCoverUrl, WideString()) != TR_OK)
        return S_OK;
    mapper.m_nTotal = file.GetLength();
    std::vector<std::uint8_t> picture;
    const TransferResult read = file.ReadToMemory(picture);
    file.Close();
    if (read != TR_OK)
        return S_OK;
    SAFEARRAY* bytes = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(picture.size()));
    if (!bytes)
        return E_OUTOFMEMORY;
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(bytes, &data))) {
        SafeArrayDestroy(bytes);
        return E_OUTOFMEMORY;
    }
    if (!picture.empty())
        std::memcpy(data, picture.data(), picture.size());
    SafeArrayUnaccessData(bytes);
    pVal->vt = VT_ARRAY | VT_UI1;
    pVal->parray = bytes;
    return S_OK;
}

HRESULT CYoutubePlayList::CreateVideoObject(IHttpVideoDownload** ppVideo) {
    return CoCreateInstance(CLSID_CHttpVideoDownload, nullptr, CLSCTX_INPROC_SERVER, IHttpVideoDownload::iid,
                            reinterpret_cast<void**>(ppVideo));
}
