// The reading routines of the HTTP file: pages, downloads in passes, bodies in memory.
#include "resolver/transport/httpfilebase.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <string>
#include <thread>

#include "resolver/transport/outputfile.h"
#include "resolver/transport/transfersettings.h"

bool CHttpFileBase::FireCancelled(std::int64_t value) {
    m_nLastProgress = value;
    if (!m_pEvent)
        return false;
    std::int16_t cancel = 0;
    const auto reported = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::int32_t>::max()));
    m_pEvent->Fire(reported, &cancel);
    if (cancel != 0)
        m_bCancelled = true;
    return cancel != 0;
}

bool CHttpFileBase::RepeatProgress() {
    return FireCancelled(m_nLastProgress);
}

bool CHttpFileBase::PauseCancelled(std::int32_t milliseconds) {
    // Cut into slices: a handler that pumps messages keeps being called during the pause.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (auto now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now()) {
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            end - now, std::chrono::milliseconds(ProgressRepeatMilliseconds)));
        if (RepeatProgress())
            return true;
    }
    return false;
}

TransferResult CHttpFileBase::ReadPage(WideString& text) {
    text.clear();
    if (FireCancelled(0))
        return TR_CANCELLED;
    std::string body;
    char block[ReadBlockBytes];
    while (body.size() < MaxPageBytes) {
        const auto wanted = static_cast<std::int32_t>(std::min(ReadBlockBytes, MaxPageBytes - body.size()));
        const std::int32_t n = Read(block, wanted);
        if (CancelRequested())
            return TR_CANCELLED;
        if (n <= 0)
            break;
        body.append(block, static_cast<std::size_t>(n));
        if (FireCancelled(static_cast<std::int64_t>(body.size())))
            return TR_CANCELLED;
    }
    text = Utf8ToWide(body);
    return TR_OK;
}

TransferResult CHttpFileBase::DownloadToFile(const WideString& fileName) {
    COutputFile file;
    if (!file.Create(fileName))
        return TR_FILE_ERROR;
    std::int32_t total = GetLength();
    std::int64_t offset = 0;
    for (int pass = 0; pass < MaxDownloadPasses; ++pass) {
        if (const TransferResult result = DownloadPass(file, offset, total); result != TR_OK)
            return result;
        // With a known length the file is complete at exactly that many bytes; without one,
        // a body that ended cleanly is the whole body (fetching it again would only repeat it).
        const bool complete = total > 0 ? offset == total : BodyComplete();
        if (complete)
            return file.Close() ? TR_OK : TR_FILE_ERROR;
        if (pass + 1 == MaxDownloadPasses)
            break;

        const WideString url = m_strUrl;
        bool reconnected = false;
        for (int attempt = 0; attempt < MaxReconnectAttempts && !reconnected; ++attempt) {
            Close();
            const TransferResult opened = Open(url, WideString());
            if (opened == TR_OK) {
                reconnected = true;
                break;
            }
            if (opened == TR_CANCELLED || FireCancelled(offset) ||
                PauseCancelled(CurrentTransferTimeouts().reconnectPauseMilliseconds))
                return TR_CANCELLED;
        }
        if (!reconnected)
            return TR_CONNECT_FAILED;
    }
    // The passes ran out below the expected total: the file is incomplete.
    return TR_CONNECT_FAILED;
}

TransferResult CHttpFileBase::DownloadPass(COutputFile& file, std::int64_t& offset, std::int32_t& total) {
    if (FireCancelled(offset))
        return TR_CANCELLED;
    if (offset != 0) {
        // A response of another length than the file being written means that the stream
        // changed on the server: its bytes must not be appended to the old ones.
        const std::int32_t length = GetLength();
        const bool sameFile = total <= 0 || length <= 0 || length == total;
        const bool resumed = sameFile && Seek(offset, SeekOrigin::Begin) == offset;
        if (CancelRequested())
            return TR_CANCELLED;
        if (!resumed) {
            // The new response starts at its first byte (or has nothing left): so does the file.
            offset = 0;
            if (!file.Truncate())
                return TR_FILE_ERROR;
            if (const std::int32_t restarted = GetLength(); restarted > 0)
                total = restarted;
        }
    }
    char block[ReadBlockBytes];
    for (;;) {
        const std::int32_t n = Read(block, static_cast<std::int32_t>(sizeof block));
        if (n > 0) {
            if (!file.Write(block, static_cast<std::size_t>(n)))
                return TR_FILE_ERROR;
            offset += n;
        }
        if (CancelRequested())
            return TR_CANCELLED;
        if (n <= 0)
            break;
        if (FireCancelled(offset))
            return TR_CANCELLED;
    }
    return TR_OK;
}

TransferResult CHttpFileBase::ReadToMemory(std::vector<std::uint8_t>& body) {
    body.clear();
    const std::int32_t length = GetLength();
    const std::size_t capacity = length > 0 ? static_cast<std::size_t>(length) : MaxUnknownBodyBytes;
    if (FireCancelled(0))
        return TR_CANCELLED;
    // Grown as bytes arrive: a length header alone never makes us reserve memory.
    std::vector<std::uint8_t> received;
    std::uint8_t block[ReadBlockBytes];
    bool ended = false;
    while (received.size() < capacity) {
        const auto wanted = static_cast<std::int32_t>(std::min(ReadBlockBytes, capacity - received.size()));
        const std::int32_t n = Read(block, wanted);
        if (CancelRequested())
            return TR_CANCELLED;
        if (n <= 0) {
            ended = true;
            break;
        }
        received.insert(received.end(), block, block + n);
        if (FireCancelled(static_cast<std::int64_t>(received.size())))
            return TR_CANCELLED;
    }
    // A body cut at the capacity is kept as it stands; one that broke off is not a picture.
    if (ended && !BodyComplete())
        return TR_CONNECT_FAILED;
    body = std::move(received);
    return TR_OK;
}
