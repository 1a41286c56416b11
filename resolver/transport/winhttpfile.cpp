// The fallback transport back-end: direct or named proxy, no seeking.
#include "resolver/transport/winhttpfile.h"

CWinHttpFile::~CWinHttpFile() {
    Close();
}

TransferResult CWinHttpFile::Open(const WideString& url, const WideString& headers) {
    Close();
    m_strUrl = url;
    CurlRequest request;
    request.url = WideToUtf8(url);
    request.headers = SplitHeaderLines(headers);
    request.proxyMode = m_strProxy.empty() ? ProxyMode::Direct : ProxyMode::Named;
    request.proxy = WideToUtf8(m_strProxy);
    request.followRedirects = m_bFollowRedirects != 0;
    auto transfer = std::make_unique<CCurlTransfer>();
    if (!transfer->Start(request))
        return TR_CONNECT_FAILED;
    m_pRequest = std::move(transfer);
    return TR_OK;
}

std::int32_t CWinHttpFile::GetLength() {
    return ResponseLength(m_pRequest.get());
}

WideString CWinHttpFile::QueryContentType() {
    return ResponseHeaderText(m_pRequest.get(), "Content-Type");
}

WideString CWinHttpFile::QueryContentLocation() {
    return ResponseHeaderText(m_pRequest.get(), "Content-Location");
}

std::int32_t CWinHttpFile::Read(void* buffer, std::int32_t count) {
    if (!m_pRequest || count <= 0)
        return 0;
    return static_cast<std::int32_t>(m_pRequest->Read(buffer, static_cast<std::size_t>(count)));
}

std::int64_t CWinHttpFile::Seek(std::int64_t, SeekOrigin) {
    return -1;
}

void CWinHttpFile::Close() {
    m_pRequest.reset();
}

bool CWinHttpFile::BodyComplete() const {
    return m_pRequest && m_pRequest->Complete();
}
