// One HTTP GET over libcurl, driven on the calling thread so that the body can be pulled
// in blocks: Start returns once the final response's headers are in, Read blocks until
// the requested bytes (or the end of the body) have arrived. While either waits, the
// request's waiting handler is called regularly and may cancel.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// How a request reaches the server.
enum class ProxyMode {
    System, ///< the proxy named by the environment (http_proxy, https_proxy, no_proxy)
    Direct, ///< no proxy, whatever the environment says
    Named,  ///< the given "host:port", for every host
};

struct CurlRequest {
    std::string url; ///< UTF-8; spaces and non-ASCII bytes are percent-encoded before sending
    std::vector<std::string> headers; ///< extra "Name: value" lines
    ProxyMode proxyMode = ProxyMode::Direct;
    std::string proxy; ///< for ProxyMode::Named
    bool followRedirects = true;
    /// Called at least every ProgressRepeatMilliseconds while Start or Read waits for the
    /// network; true cancels the transfer. May be empty.
    std::function<bool()> whileWaiting;
};

class CCurlTransfer {
public:
    CCurlTransfer();
    ~CCurlTransfer();
    CCurlTransfer(const CCurlTransfer&) = delete;
    CCurlTransfer& operator=(const CCurlTransfer&) = delete;

    /// Sends the request and waits for the headers of the final response (after the
    /// redirects that are followed). False when no response arrived: bad address, refused
    /// or timed-out connection, proxy failure, a redirect to another protocol or too many
    /// redirects, or a cancel from the waiting handler.
    bool Start(const CurlRequest& request);

    /// Copies up to `count` body bytes into `buffer`, waiting until that many have arrived
    /// or the body has ended. 0 at the end of the body, after an error, a stall or a cancel.
    std::size_t Read(void* buffer, std::size_t count);

    /// True when the body has been delivered in full: the transfer ended without error and
    /// every byte has been read.
    bool Complete() const;

    /// True when the waiting handler cancelled the transfer.
    bool Cancelled() const { return m_cancelled; }

    /// Why the transfer failed, in libcurl's words (its error buffer, else the text of its
    /// result code); "" while nothing has failed.
    std::string FailureReason() const;

    /// The status code of the final response (0 before it).
    int StatusCode() const;

    /// A header of the final response, by case-insensitive name; the first of several.
    std::optional<std::string> Header(std::string_view name) const;

private:
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
    // Notes the end of a response's headers: the final response's, unless it is an interim
    // one or a redirect that is followed.
    void HeaderBlockEnded();
    bool HasHeader(const char* name) const;
    // Runs curl once and waits for socket activity when nothing happened.
    void Step();
    void CollectCompletion();
    // Ends the transfer when nothing has arrived for the stall time while the caller waited.
    bool CheckStall();
    // Calls the waiting handler when it is due; true when it cancelled.
    bool RepeatProgressCancelled();
    void Fail(int result, std::string reason = {});
    std::size_t Buffered() const { return m_pending.size() - m_head; }

    void* m_multi = nullptr;
    void* m_easy = nullptr;
    void* m_headerList = nullptr;
    bool m_followRedirects = true;
    std::function<bool()> m_whileWaiting;

    // Body bytes received but not yet read; curl is paused while there are plenty.
    std::vector<char> m_pending;
    std::size_t m_head = 0;
    bool m_paused = false;
    bool m_finished = false;
    bool m_cancelled = false;
    bool m_headersFinal = false;
    int m_result = 0;
    std::string m_reason;
    std::vector<char> m_errorBuffer;
    // The later of the last byte received and the moment the caller began to wait.
    std::chrono::steady_clock::time_point m_lastProgress;
    // The last moment the caller heard of the transfer: it began to wait, or the waiting
    // handler was called.
    std::chrono::steady_clock::time_point m_lastRepeat;
    std::chrono::milliseconds m_stallLimit{0};
};

/// The request's address made fit for the wire: spaces and bytes above 0x7F are
/// percent-encoded. Nothing when it holds control characters or is empty.
std::optional<std::string> WireAddress(std::string_view utf8Url);

/// A Content-Length header as a 32-bit length: 0 when missing, negative, malformed or too
/// large for 32 bits (callers then treat the length as unknown).
std::int32_t ContentLengthValue(const std::optional<std::string>& header);

/// The non-empty lines of a CR LF separated header block, as UTF-8.
std::vector<std::string> SplitHeaderLines(std::u16string_view headers);
