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
    if (!m_pEvent)
        return false;
    std::int16_t cancel = 0;
    const auto reported = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::int32_t>::max()));
    m_pEvent->Fire(reported, &cancel);
    return cancel != 0;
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
    const std::int32_t total = GetLength();
    std::int64_t offset = 0;
    for (int pass = 0; pass < MaxDownloadPasses; ++pass) {
        if (const TransferResult result = DownloadPass(file, offset); result != TR_OK)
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
            if (Open(url, WideString()) == TR_OK) {
                reconnected = true;
                break;
            }
            if (FireCancelled(offset))
                return TR_CANCELLED;
            std::this_thread::sleep_for(
                std::chrono::milliseconds(CurrentTransferTimeouts().reconnectPauseMilliseconds));
        }
        if (!reconnected)
            return TR_CONNECT_FAILED;
    }
    // The passes ran out below the expected total: the file is incomplete.
    return TR_CONNECT_FAILED;
}

TransferResult CHttpFileBase::DownloadPass(COutputFile& file, std::int64_t& offset) {
    if (FireCancelled(offset))
        return TR_CANCELLED;
    if (offset != 0 && Seek(offset, SeekOrigin::Begin) != offset) {
        // The new response starts at its first byte (or has nothing left): so does the file.
        offset = 0;
        if (!file.Truncate())
            return TR_FILE_ERROR;
    }
    char block[ReadBlockBytes];
    for (;;) {
        const std::int32_t n = Read(block, static_cast<std::int32_t>(sizeof block));
        if (n <= 0)
            break;
        if (!file.Write(block, static_cast<std::size_t>(n)))
            return TR_FILE_ERROR;
        offset += n;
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
