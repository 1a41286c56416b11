// The first transport back-end: system proxy settings and resumption by Range requests.
#include "resolver/transport/wininetfile.h"

#include <algorithm>
#include <string>

namespace {

// "bytes 307200-999999/1000000" -> 307200; -1 when the header is missing or malformed.
std::int64_t ContentRangeStart(const std::optional<std::string>& header) {
    if (!header || header->rfind("bytes ", 0) != 0)
        return -1;
    std::int64_t value = 0;
    std::size_t i = 6;
    for (; i < header->size() && (*header)[i] >= '0' && (*header)[i] <= '9'; ++i) {
        if (value > (std::int64_t{1} << 52))
            return -1;
        value = value * 10 + ((*header)[i] - '0');
    }
    return (i > 6 && i < header->size() && (*header)[i] == '-') ? value : -1;
}

} // namespace

CWinInetFile::~CWinInetFile() {
    Close();
}

TransferResult CWinInetFile::Open(const WideString& url, const WideString& headers) {
    Close();
    m_strUrl = url;
    m_headerLines = SplitHeaderLines(headers);
    return StartRequest({}) ? TR_OK : TR_CONNECT_FAILED;
}

bool CWinInetFile::StartRequest(const std::vector<std::string>& extraHeaders) {
    m_pRequest.reset();
    m_nPosition = 0;
    CurlRequest request;
    request.url = WideToUtf8(m_strUrl);
    request.headers = m_headerLines;
    request.headers.insert(request.headers.end(), extraHeaders.begin(), extraHeaders.end());
    request.proxyMode = m_strProxy.empty() ? ProxyMode::System : ProxyMode::Named;
    request.proxy = WideToUtf8(m_strProxy);
    request.followRedirects = m_bFollowRedirects != 0;
    auto transfer = std::make_unique<CCurlTransfer>();
    if (!transfer->Start(request))
        return false;
    m_pRequest = std::move(transfer);
    return true;
}

std::int32_t CWinInetFile::GetLength() {
    return ResponseLength(m_pRequest.get());
}

WideString CWinInetFile::QueryContentType() {
    return ResponseHeaderText(m_pRequest.get(), "Content-Type");
}

WideString CWinInetFile::QueryContentLocation() {
    return ResponseHeaderText(m_pRequest.get(), "Content-Location");
}

std::int32_t CWinInetFile::Read(void* buffer, std::int32_t count) {
    if (!m_pRequest || count <= 0)
        return 0;
    const auto n = static_cast<std::int32_t>(m_pRequest->Read(buffer, static_cast<std::size_t>(count)));
    m_nPosition += n;
    return n;
}

std::int64_t CWinInetFile::Seek(std::int64_t distance, SeekOrigin origin) {
    if (!m_pRequest)
        return -1;
    std::int64_t target = -1;
    if (origin == SeekOrigin::Begin)
        target = distance;
    else if (origin == SeekOrigin::Current)
        target = m_nPosition + distance;
    if (target < m_nPosition)
        return -1; // the bytes before the current position cannot be read again
    if (target == m_nPosition)
        return m_nPosition;
    if (m_nPosition == 0 && RequestFrom(target))
        return m_nPosition;
    return SkipTo(target);
}

bool CWinInetFile::RequestFrom(std::int64_t position) {
    if (!StartRequest({"Range: bytes=" + std::to_string(position) + "-"}))
        return false;
    if (m_pRequest->StatusCode() == 206 &&
        ContentRangeStart(m_pRequest->Header("Content-Range")) == position) {
        m_nPosition = position;
        return true;
    }
    // A server that ignores the range sends the whole body, from which we skip. Any other
    // answer (another range, an error) is replaced by a plain request for the whole body.
    if (m_pRequest->StatusCode() != 200)
        StartRequest({});
    return false;
}

std::int64_t CWinInetFile::SkipTo(std::int64_t position) {
    if (!m_pRequest)
        return -1;
    char block[4096];
    while (m_nPosition < position) {
        const auto wanted =
            static_cast<std::int32_t>(std::min<std::int64_t>(sizeof block, position - m_nPosition));
        if (Read(block, wanted) == 0)
            break;
    }
    const std::int64_t reached = m_nPosition;
    if (reached != position) {
        // What is left of this response cannot be placed: drop it rather than let a caller
        // write bytes at the wrong position.
        m_pRequest.reset();
    }
    return reached;
}

void CWinInetFile::Close() {
    m_pRequest.reset();
    m_nPosition = 0;
}

bool CWinInetFile::BodyComplete() const {
    return m_pRequest && m_pRequest->Complete();
}
