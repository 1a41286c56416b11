// The video object: page resolution, variant probes, stream and cover downloads.
#include "resolver/video/httpvideodownload.h"

#include <algorithm>

#include "resolver/objectsupport/coverdownload.h"
#include "resolver/objectsupport/methodboundary.h"
#include "resolver/objectsupport/resultcodes.h"
#include "resolver/sitehosts.h"
#include "resolver/text/addresskind.h"
#include "resolver/text/decimaltext.h"
#include "resolver/text/pagetext.h"
#include "resolver/text/percentdecoding.h"
#include "resolver/text/urlparam.h"
#include "resolver/transport/fetch.h"
#include "resolver/transport/httpfile.h"

namespace {

constexpr WideStringView SiteKeyword = u"youtube";

// Whole seconds as the C library's unsigned conversion reads them, kept within the 32-bit
// range; a negative number or anything else is 0.
std::int32_t ParseSeconds(WideStringView text) {
    return std::max(DecimalValue(text), 0);
}

// A video id with control characters could only end up in a broken request line.
bool IsUsableVideoId(const WideString& id) {
    if (id.empty())
        return false;
    for (const char16_t c : id) {
        if (c < 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

WideString InfoRequestUrl(const WideString& id) {
    return WideString(u"http://") + sitehosts::MainHost + u"/get_video_info?video_id=" + id;
}

WideString StreamUrl(const WideString& id, const WideString& token) {
    return WideString(u"http://") + sitehosts::BareHost + u"/get_video?video_id=" + id + u"&t=" + token;
}

// Page requests report percent of the body.
constexpr ProgressRange Percent{0, 100};

WideString ResponseUrl(const WideString& id) {
    return WideString(u"http://") + sitehosts::MainHost + u"/video_response_view_all?v=" + id;
}

} // namespace

void CHttpVideoDownload::Fire(std::int32_t, std::int16_t*) {}

WideString CHttpVideoDownload::VariantStreamUrl() const {
    return m_strStreamUrl + WideString(FormatSuffixes[static_cast<std::size_t>(m_nCurrent)]);
}

HRESULT CHttpVideoDownload::PreOpen(const char* url) noexcept {
    return AtMethodBoundary([&] { return DoPreOpen(url); });
}

HRESULT CHttpVideoDownload::DoPreOpen(const char* url) {
    m_strTitle.clear();
    m_strPageUrl.clear();
    m_strStreamUrl.clear();
    m_strThumbnailUrl.clear();
    m_strErrorBox.clear();
    m_strResponseUrl.clear();
    m_nSize = 0;
    m_nDuration = 0;

    m_strPageUrl = FromAnsi(url);
    WideString address = UnescapeReserved(m_strPageUrl);
    if (ClassifyAddress(address) != ADDR_VIDEO)
        return VD_E_BADADDRESS;
    // Whatever stands before the site's name (a scheme or none, "www." or another
    // sub-domain) becomes "http://www.".
    address = u"http://www." + address.substr(address.find(SiteKeyword));

    const HRESULT info = ResolveFromInfo(address);
    // A handler that cancelled wants no further request: the watch page is not tried.
    if (info == S_OK || info == VD_E_CANCELLED)
        return info;
    return ResolveFromWatchPage(address);
}

HRESULT CHttpVideoDownload::ResolveFromInfo(const WideString& address) {
    const WideString id = GetUrlParam(address, u"v");
    if (!IsUsableVideoId(id))
        return VD_E_BADADDRESS;

    WideString body;
    // A failure here is not reported: the watch page is tried next.
    if (const FetchResult fetched =
            FetchPage({InfoRequestUrl(id), m_strProxy, ProgressTarget(), Percent}, body);
        fetched.code != TR_OK)
        return TransferResultToHResult(fetched.code);

    // A leading "?" lets the first name=value pair be found like all the others.
    body.insert(body.begin(), u'?');
    const WideString status = GetUrlParam(body, u"status");
    if (status.empty())
        return VD_E_SITEERROR;
    if (status != u"ok") {
        m_strErrorBox = GetUrlParam(body, u"reason");
        return VD_E_SITEERROR;
    }
    m_strTitle = GetUrlParam(body, u"title");
    m_strStreamUrl = StreamUrl(id, GetUrlParam(body, u"token"));
    m_nDuration = ParseSeconds(GetUrlParam(body, u"length_seconds"));
    m_strThumbnailUrl = GetUrlParam(body, u"thumbnail_url");
    m_strResponseUrl = ResponseUrl(id);
    return S_OK;
}

HRESULT CHttpVideoDownload::ResolveFromWatchPage(const WideString& address) {
    const WideString id = GetUrlParam(address, u"v");
    if (!IsUsableVideoId(id))
        return VD_E_BADADDRESS;

    WideString page;
    if (const FetchResult fetched = FetchPage({address, m_strProxy, ProgressTarget(), Percent}, page);
        fetched.code != TR_OK)
        return ResultOf(fetched);

    const WideString token = GetTextBetween(page, u"\"t\": \"", u"\"");
    if (token.empty()) {
        WideString errorBox = GetTextBetween(page, u"<div id=\"error-box\" class=\"errorBox\">", u"</div>");
        if (!errorBox.empty())
            m_strErrorBox = std::move(errorBox);
        return VD_E_SITEERROR;
    }
    m_strTitle = CleanTitle(DecodeEntities(GetTextBetween(page, u"<title>", u"</title>")));
    m_strStreamUrl = StreamUrl(id, token);
    m_nDuration = ParseSeconds(GetTextBetween(page, u"\"length_seconds\": \"", u"\","));
    m_strThumbnailUrl.clear();
    m_strResponseUrl = ResponseUrl(id);
    return S_OK;
}

HRESULT CHttpVideoDownload::ResultOf(const FetchResult& fetched) {
    // The front end shows no site text for a connection failure, so the error text can
    // carry the transport's reason for diagnostics there.
    if (fetched.code == TR_CONNECT_FAILED)
        m_strErrorBox = Utf8ToWide(fetched.reason);
    return TransferResultToHResult(fetched.code);
}

HRESULT CHttpVideoDownload::Open(const char* url) noexcept {
    return AtMethodBoundary([&] { return DoOpen(url); });
}

HRESULT CHttpVideoDownload::DoOpen(const char* url) {
    if (FromAnsi(url) != m_strPageUrl) {
        if (const HRESULT resolved = DoPreOpen(url); resolved != S_OK)
            return resolved;
    }
    m_nSize = 0;
    if (HasVariant()) {
        // An unresolved object has no stream address: there is nothing to ask for.
        if (m_strStreamUrl.empty())
            return VD_E_CONNECT;
        // Only the headers are read, so the probe reports no progress of its own; while it
        // waits for them, 0 is repeated so that a handler can still stop a stalled probe.
        CHttpFile http(m_strProxy, ProgressTarget());
        const TransferResult opened = http.Open(VariantStreamUrl(), WideString());
        if (opened == TR_CANCELLED)
            return VD_E_CANCELLED;
        if (opened != TR_OK) {
            m_strErrorBox = Utf8ToWide(http.FailureReason());
            return VD_E_CONNECT;
        }
        m_nSize = http.GetLength();
        http.Close();
    }
    return m_nSize != 0 ? S_OK : VD_E_NOSTREAM;
}

HRESULT CHttpVideoDownload::Save(const char* fileName) noexcept {
    return AtMethodBoundary([&] { return DoSave(fileName); });
}

HRESULT CHttpVideoDownload::DoSave(const char* fileName) {
    if (!HasVariant())
        return VD_E_NOSTREAM;
    if (m_strStreamUrl.empty())
        return VD_E_CONNECT;
    // Save reports the bytes written, not percent.
    return ResultOf(
        FetchToFile({VariantStreamUrl(), m_strProxy, ProgressTarget(), std::nullopt}, FromAnsi(fileName)));
}

HRESULT CHttpVideoDownload::SaveCover(const char* fileName) noexcept {
    return AtMethodBoundary([&] { return DoSaveCover(fileName); });
}

HRESULT CHttpVideoDownload::DoSaveCover(const char* fileName) {
    std::string failure;
    const HRESULT result =
        SaveCoverPicture(m_strThumbnailUrl, m_strProxy, ProgressTarget(), FromAnsi(fileName), &failure);
    if (result == VD_E_CONNECT)
        m_strErrorBox = Utf8ToWide(failure);
    return result;
}

HRESULT CHttpVideoDownload::GetCover(VARIANT* pVal) noexcept {
    if (!pVal)
        return E_POINTER;
    VariantInit(pVal);
    pVal->vt = VT_NULL;
    return AtMethodBoundary([&] { return DoGetCover(pVal); });
}

HRESULT CHttpVideoDownload::DoGetCover(VARIANT* pVal) {
    return ReadCoverPicture(m_strThumbnailUrl, m_strProxy, ProgressTarget(), pVal);
}

HRESULT CHttpVideoDownload::GetErrorBox(BSTR* pVal) noexcept {
    return AtMethodBoundary([&] { return ReturnString(m_strErrorBox, pVal); });
}

HRESULT CHttpVideoDownload::GetResponseURL(BSTR* pVal) noexcept {
    return AtMethodBoundary([&] { return ReturnString(m_strResponseUrl, pVal); });
}

HRESULT CHttpVideoDownload::get_Title(BSTR* pVal) noexcept {
    return AtMethodBoundary([&] { return ReturnString(m_strTitle, pVal); });
}

HRESULT CHttpVideoDownload::get_Duration(double* pVal) noexcept {
    if (!pVal)
        return E_POINTER;
    *pVal = static_cast<double>(m_nDuration);
    return S_OK;
}

HRESULT CHttpVideoDownload::get_Size(LONG* pVal) noexcept {
    if (!pVal)
        return E_POINTER;
    *pVal = m_nSize;
    return S_OK;
}

HRESULT CHttpVideoDownload::get_Width(LONG* pVal) noexcept {
    if (!pVal)
        return E_POINTER;
    *pVal = 0;
    return S_OK;
}

HRESULT CHttpVideoDownload::get_Height(LONG* pVal) noexcept {
    if (!pVal)
        return E_POINTER;
    *pVal = 0;
    return S_OK;
}

HRESULT CHttpVideoDownload::get_videoFilesCount(LONG* pVal) noexcept {
    if (!pVal)
        return E_POINTER;
    *pVal = m_nSize > 0 ? 1 : 0;
    return S_OK;
}

HRESULT CHttpVideoDownload::get_videoFileCurrent(LONG* pVal) noexcept {
    if (!pVal)
        return E_POINTER;
    *pVal = m_nCurrent;
    return S_OK;
}

HRESULT CHttpVideoDownload::put_videoFileCurrent(LONG value) noexcept {
    m_nCurrent = value;
    return S_OK;
}

HRESULT CHttpVideoDownload::SetProxy(BSTR proxyName) noexcept {
    return AtMethodBoundary([&] {
        const WideStringView text = BstrView(proxyName);
        m_strProxy = WideString(text.substr(0, text.find(u'\0')));
        return S_OK;
    });
}
