// The abstract GET-only HTTP file and the reading routines built on it: whole pages,
// downloads to a file in resumable passes, and bodies into memory.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/text/text.h"
#include "resolver/transport/eventbase.h"
#include "resolver/transport/transferresult.h"

class COutputFile;

/// Where a Seek distance counts from.
enum class SeekOrigin { Begin = 0, Current = 1, End = 2 };

/// Largest page ReadPage reads (1024 blocks of 1024 bytes); the rest is not read.
inline constexpr std::size_t MaxPageBytes = 1024 * 1024;
/// Largest body ReadToMemory keeps when the response gives no length.
inline constexpr std::size_t MaxUnknownBodyBytes = 1024 * 1024;
/// Block size of every read.
inline constexpr std::size_t ReadBlockBytes = 1024;
/// Passes of a download, and reconnect attempts after a pass that ended short.
inline constexpr int MaxDownloadPasses = 10;
inline constexpr int MaxReconnectAttempts = 10;

class CHttpFileBase {
public:
    /// Stores the proxy ("" for none, else "host:port") and the progress target (not owned,
    /// may be null); opens nothing.
    CHttpFileBase(WideString proxy, CEventBase* event) : m_strProxy(std::move(proxy)), m_pEvent(event) {}
    virtual ~CHttpFileBase() = default;
    CHttpFileBase(const CHttpFileBase&) = delete;
    CHttpFileBase& operator=(const CHttpFileBase&) = delete;

    /// Content length of the open response; 0 when it is missing or not a 32-bit length.
    virtual std::int32_t GetLength() = 0;
    /// The Content-Type header of the response; "" when there is none.
    virtual WideString QueryContentType() = 0;
    /// The Content-Location header of the response; "" when there is none.
    virtual WideString QueryContentLocation() = 0;
    /// One GET request for `url`, with `headers` ("Name: value" lines separated by CR LF)
    /// added when not empty. TR_OK once the final response's headers have arrived, whatever
    /// its status; TR_CONNECT_FAILED when no response arrived; TR_CANCELLED when a progress
    /// handler cancelled while the request waited (the last value is reported again at
    /// least every ProgressRepeatMilliseconds).
    virtual TransferResult Open(const WideString& url, const WideString& headers) = 0;
    /// Blocks until `count` body bytes have arrived or the body has ended; returns the
    /// number placed in `buffer`, 0 at the end of the body or on error. While it waits, the
    /// last value is reported again as Open does; a cancel ends the body (CancelRequested).
    virtual std::int32_t Read(void* buffer, std::int32_t count) = 0;
    /// Sets the read position in the body; the new position, or -1. A position is only
    /// reported when the bytes before it have really been received.
    virtual std::int64_t Seek(std::int64_t distance, SeekOrigin origin) = 0;
    /// Releases the request; harmless when nothing is open.
    virtual void Close() = 0;
    /// True when the last Read that returned 0 did so because the body had been received in
    /// full, false after a broken or stalled transfer (which Read reports as the end too).
    virtual bool BodyComplete() const = 0;
    /// Why the last request could not be made or its body broke off, in the transport
    /// library's words, for diagnostics; "" when nothing failed.
    virtual std::string FailureReason() const = 0;

    /// Reads the whole body (at most MaxPageBytes) and decodes it from UTF-8, whatever
    /// character set the response declares. TR_OK or TR_CANCELLED; a broken transfer gives
    /// a shortened page. Fires 0, then the number of bytes read after each block, and the
    /// last value again while the transfer waits.
    TransferResult ReadPage(WideString& text);

    /// Downloads the open response into a new file, in passes: a pass that ends short
    /// reconnects and resumes where it stopped when the back-end can seek and the new
    /// response is of the same file, else restarts the file. TR_OK only when the whole body
    /// is in the file; TR_CONNECT_FAILED when the passes or reconnect attempts run out
    /// first; TR_FILE_ERROR, TR_CANCELLED (the file keeps what arrived).
    TransferResult DownloadToFile(const WideString& fileName);

    /// One pass of DownloadToFile: from `offset` to the end of the current response;
    /// advances `offset`. A resumed pass continues only a response whose length agrees with
    /// `total`, the length of the file being written, and that Seek places at `offset`;
    /// otherwise the file restarts at 0 with this response, whose length becomes `total`.
    TransferResult DownloadPass(COutputFile& file, std::int64_t& offset, std::int32_t& total);

    /// Reads the body into `body`: at most the content length, or MaxUnknownBodyBytes without
    /// one. TR_CONNECT_FAILED when the transfer broke before that, TR_CANCELLED; `body` is
    /// empty unless TR_OK.
    TransferResult ReadToMemory(std::vector<std::uint8_t>& body);

    WideString m_strProxy;
    CEventBase* m_pEvent = nullptr;
    WideString m_strUrl;
    std::uint8_t m_bFollowRedirects = 1;
    /// The file whose progress a waiting request repeats: this one, or the facade that
    /// reads through it.
    CHttpFileBase* m_pProgressFile = this;

    /// Reports the last value to m_pEvent again, for a request that waits for the network;
    /// true when the handler asked to cancel.
    bool RepeatProgress();

protected:
    /// Reports `value` to m_pEvent; true when the handler asked to cancel.
    bool FireCancelled(std::int64_t value);
    /// True once a handler asked to cancel, also while a request waited inside Read or Open.
    bool CancelRequested() const { return m_bCancelled; }
    /// Waits `milliseconds`, reporting the last value again in between; true on a cancel.
    bool PauseCancelled(std::int32_t milliseconds);

    std::int64_t m_nLastProgress = 0;
    bool m_bCancelled = false;
};
