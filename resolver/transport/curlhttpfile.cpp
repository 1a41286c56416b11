// The libcurl side shared by both transport back-ends.
#include "resolver/transport/curlhttpfile.h"

// The destructor calls this class's Close explicitly, which releases any live transfer.
CCurlHttpFile::~CCurlHttpFile() {
    CCurlHttpFile::Close();
}

// The URL and header lines are kept so that StartRequest can be run again on the same address with
// extra headers. The cancel flag is cleared for the new request.
TransferResult CCurlHttpFile::Open(const WideString& url, const WideString& headers) {
    Close();
    m_strUrl = url;
    m_bCancelled = false;
    m_headerLines = SplitHeaderLines(headers);
    return StartRequest({});
}

TransferResult CCurlHttpFile::StartRequest(const std::vector<std::string>& extraHeaders) {
    // The previous transfer and position are dropped before anything else. After a failed start,
    // therefore, GetLength and Read return 0, and FailureReason returns the saved reason.
    m_pRequest.reset();
    m_nPosition = 0;
    m_strFailure.clear();
    CurlRequest request;
    request.url = WideToUtf8(m_strUrl);
    request.headers = m_headerLines;
    request.headers.insert(request.headers.end(), extraHeaders.begin(), extraHeaders.end());
    // An empty proxy uses the m_eWithoutProxy mode, and any non-empty proxy is Named.
    request.proxyMode = m_strProxy.empty() ? m_eWithoutProxy : ProxyMode::Named;
    request.proxy = WideToUtf8(m_strProxy);
    request.followRedirects = m_bFollowRedirects != 0;
    if (m_pEvent) {
        CHttpFileBase* reporter = m_pProgressFile;
        // The callback is installed only when an event is attached. It captures the raw
        // m_pProgressFile pointer, so that file must outlive the transfer.
        request.whileWaiting = [reporter] { return reporter->RepeatProgress(); };
    }
    auto transfer = std::make_unique<CCurlTransfer>();
    // A start cancelled from the progress callback gives TR_CANCELLED. Any other start failure
    // gives TR_CONNECT_FAILED.
    if (!transfer->Start(request)) {
        m_strFailure = transfer->FailureReason();
        return transfer->Cancelled() ? TR_CANCELLED : TR_CONNECT_FAILED;
    }
    m_pRequest = std::move(transfer);
    return TR_OK;
}

std::int32_t CCurlHttpFile::GetLength() {
    return m_pRequest ? ContentLengthValue(m_pRequest->Header("Content-Length")) : 0;
}

WideString CCurlHttpFile::QueryContentType() {
    const auto value = m_pRequest ? m_pRequest->Header("Content-Type") : std::nullopt;
    return value ? Utf8ToWide(*value) : WideString();
}

WideString CCurlHttpFile::QueryContentLocation() {
    const auto value = m_pRequest ? m_pRequest->Header("Content-Location") : std::nullopt;
    return value ? Utf8ToWide(*value) : WideString();
}

std::int32_t CCurlHttpFile::Read(void* buffer, std::int32_t count) {
    // A count of zero or less reads nothing. The position advances by the bytes actually read, not
    // by the bytes asked for.
    if (!m_pRequest || count <= 0)
        return 0;
    const auto n = static_cast<std::int32_t>(m_pRequest->Read(buffer, static_cast<std::size_t>(count)));
    m_nPosition += n;
    return n;
}

void CCurlHttpFile::Close() {
    m_pRequest.reset();
    m_nPosition = 0;
}

bool CCurlHttpFile::BodyComplete() const {
    return m_pRequest && m_pRequest->Complete();
}

std::string CCurlHttpFile::FailureReason() const {
    // A failure to start takes precedence; otherwise the reason comes from the live transfer.
    if (!m_strFailure.empty())
        return m_strFailure;
    return m_pRequest ? m_pRequest->FailureReason() : std::string();
}
