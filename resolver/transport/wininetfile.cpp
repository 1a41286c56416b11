// The first transport back-end: system proxy settings and resumption by Range requests.
#include "resolver/transport/wininetfile.h"

#include <algorithm>
#include <optional>
#include <string>

namespace {

struct ContentRange {
    std::int64_t first = -1; ///< -1 when the header is missing or malformed
    std::int64_t total = -1; ///< -1 when unknown ("*") or malformed
};

std::optional<std::int64_t> Digits(const std::string& text, std::size_t& i) {
    const std::size_t start = i;
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (value > (std::int64_t{1} << 52))
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return i > start ? std::optional(value) : std::nullopt;
}

// "bytes 307200-999999/1000000" -> {307200, 1000000}.
ContentRange ParseContentRange(const std::optional<std::string>& header) {
    ContentRange range;
    if (!header || header->rfind("bytes ", 0) != 0)
        return range;
    std::size_t i = 6;
    const auto first = Digits(*header, i);
    if (!first || i >= header->size() || (*header)[i] != '-')
        return range;
    range.first = *first;
    const std::size_t slash = header->find('/', i);
    if (slash != std::string::npos) {
        std::size_t at = slash + 1;
        if (const auto total = Digits(*header, at); total && at == header->size())
            range.total = *total;
    }
    return range;
}

// Two lengths of the same file, as far as can be told: equal wherever both are known.
bool SameLength(std::int64_t a, std::int64_t b) {
    return a <= 0 || b <= 0 || a == b;
}

} // namespace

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
    if (m_nPosition == 0) {
        const std::int32_t fileLength = GetLength();
        if (RequestFrom(target, fileLength))
            return m_nPosition;
        if (!m_pRequest)
            return -1;
        // The stream changed on the server: skipping into it would join two files.
        if (!SameLength(fileLength, GetLength()))
            return 0;
    }
    return SkipTo(target);
}

bool CWinInetFile::RequestFrom(std::int64_t position, std::int32_t fileLength) {
    if (StartRequest({"Range: bytes=" + std::to_string(position) + "-"}) != TR_OK)
        return false;
    // Only a range of the very same file continues it: the asked first byte, and the total
    // of the response being resumed.
    const ContentRange range = ParseContentRange(m_pRequest->Header("Content-Range"));
    if (m_pRequest->StatusCode() == 206 && range.first == position && SameLength(fileLength, range.total)) {
        m_nPosition = position;
        return true;
    }
    // A server that ignores the range sends the whole body, from which we skip. Any other
    // answer (another range, a range of another file, an error) is replaced by a plain
    // request for the whole body.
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
        m_strFailure = m_pRequest->FailureReason();
        m_pRequest.reset();
    }
    return reached;
}
