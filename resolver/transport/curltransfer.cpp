// One HTTP GET over libcurl's multi interface, pulled in blocks on the calling thread.
#include "resolver/transport/curltransfer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>

#include <curl/curl.h>

#include "platform/text/text.h"
#include "resolver/transport/transfersettings.h"
#include "resolver/transport/useragent.h"

namespace {

// Curl is paused once this much body is waiting to be read, so memory stays flat however
// long the stream is.
constexpr std::size_t PauseThreshold = 256 * 1024;
// Passed to curl as its receive buffer size (CURLOPT_BUFFERSIZE).
constexpr long ReceiveBufferSize = 64 * 1024;
// Upper bound on one curl_multi_poll wait, so Step checks the stall and repeat deadlines at least
// once a second even when they are far off.
constexpr int PollMilliseconds = 1000;
constexpr std::chrono::milliseconds RepeatInterval{ProgressRepeatMilliseconds};

// curl_global_init has to run once per process before handles are made; call_once runs it exactly
// once even when the first transfers are constructed concurrently.
void InitialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The header keeps the handles as void*; these two cast them back to curl's types.
CURLM* Multi(void* p) {
    return static_cast<CURLM*>(p);
}
CURL* Easy(void* p) {
    return static_cast<CURL*>(p);
}

// Strips spaces and tabs at the front, and also CR and LF at the back, so a raw header line such
// as "Host: x\r\n" loses its line end and the blank line "\r\n" that ends a header block becomes
// empty.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Rounds the truncated cast up by one so the wait ends at or after the deadline, then clamps to
// 1..PollMilliseconds: 250 ms left gives 251, a passed deadline gives 1, 5 s left gives 1000.
int MillisecondsUntil(std::chrono::steady_clock::time_point when) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(when - std::chrono::steady_clock::now())
            .count();
    return static_cast<int>(std::clamp<long long>(left + 1, 1, PollMilliseconds));
}

} // namespace

// Works byte by byte: a space becomes %20 and each UTF-8 byte above 0x7F becomes %XX (0xC3 gives
// %C3); other printable ASCII, '%' included, passes unchanged.
std::optional<std::string> WireAddress(std::string_view utf8Url) {
    if (utf8Url.empty())
        return std::nullopt;
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string wire;
    wire.reserve(utf8Url.size());
    for (const char c : utf8Url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return std::nullopt; // a line break in an address would split the request
        if (byte == ' ' || byte > 0x7F) {
            wire.push_back('%');
            wire.push_back(Hex[byte >> 4]);
            wire.push_back(Hex[byte & 0x0F]);
        } else {
            wire.push_back(c);
        }
    }
    return wire;
}

// The error buffer is sized CURL_ERROR_SIZE, as curl requires, and starts zeroed so Fail can tell
// whether curl wrote a message into it.
CCurlTransfer::CCurlTransfer() : m_errorBuffer(CURL_ERROR_SIZE, '\0') {
    InitialiseCurlOnce();
}

// The easy handle leaves the multi handle before either is cleaned up, and the header list the
// easy handle points to is freed last; curl_slist_free_all accepts a null list.
CCurlTransfer::~CCurlTransfer() {
    if (m_multi && m_easy)
        curl_multi_remove_handle(Multi(m_multi), Easy(m_easy));
    if (m_easy)
        curl_easy_cleanup(Easy(m_easy));
    if (m_multi)
        curl_multi_cleanup(Multi(m_multi));
    curl_slist_free_all(static_cast<curl_slist*>(m_headerList));
}

bool CCurlTransfer::Start(const CurlRequest& request) {
    // Checked before any handle exists, so a bad address fails with no curl state to undo.
    const std::optional<std::string> wire = WireAddress(request.url);
    if (!wire) {
        Fail(CURLE_URL_MALFORMAT);
        return false;
    }
    m_multi = curl_multi_init();
    m_easy = curl_easy_init();
    // When only one handle was created, it stays in its member and the destructor releases it.
    if (!m_multi || !m_easy) {
        Fail(CURLE_FAILED_INIT);
        return false;
    }
    m_followRedirects = request.followRedirects;
    m_whileWaiting = request.whileWaiting;
    // Each append returns the new list head; on failure the list built so far stays in
    // m_headerList for the destructor to free.
    for (const std::string& header : request.headers) {
        curl_slist* list = curl_slist_append(static_cast<curl_slist*>(m_headerList), header.c_str());
        if (!list) {
            Fail(CURLE_OUT_OF_MEMORY);
            return false;
        }
        m_headerList = list;
    }

    const TransferTimeouts timeouts = CurrentTransferTimeouts();
    CURL* easy = Easy(m_easy);
    // Set first so every later failure can write its text into m_errorBuffer; each further option
    // is applied only while all before it succeeded.
    bool ok = curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, m_errorBuffer.data()) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_URL, wire->c_str()) == CURLE_OK;
    // Only the web's own protocols, also on redirects: a redirect to file:// or any other
    // scheme fails the request.
    ok = ok && curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_DEFAULT_PROTOCOL, "http") == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_MAXREDIRS, MaxRedirects) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_USERAGENT, UserAgent) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_HTTPHEADER, m_headerList) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    ok = ok &&
         curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long{timeouts.connectMilliseconds}) == CURLE_OK;
    // The stall time (no byte while the caller waits) is checked by Step itself: curl's own
    // low-speed check averages over a window and would also count the time a progress
    // handler keeps the caller away.
    ok = ok && curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, ReceiveBufferSize) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &CCurlTransfer::OnHeader) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_HEADERDATA, this) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CCurlTransfer::OnBody) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_WRITEDATA, this) == CURLE_OK;
    switch (request.proxyMode) {
    case ProxyMode::System:
        break; // libcurl reads the proxy variables of the environment itself
    case ProxyMode::Direct:
        // An empty proxy string turns proxies off, including those named by environment variables.
        ok = ok && curl_easy_setopt(easy, CURLOPT_PROXY, "") == CURLE_OK;
        break;
    case ProxyMode::Named:
        ok = ok && curl_easy_setopt(easy, CURLOPT_PROXY, request.proxy.c_str()) == CURLE_OK;
        // No bypass list: the named proxy serves every host, whatever no_proxy says.
        ok = ok && curl_easy_setopt(easy, CURLOPT_NOPROXY, "") == CURLE_OK;
        break;
    }
    // The easy handle never joined the multi handle here, so it is cleaned up directly and m_easy
    // cleared so the destructor does not touch it again.
    if (!ok || curl_multi_add_handle(Multi(m_multi), easy) != CURLM_OK) {
        curl_easy_cleanup(easy);
        m_easy = nullptr;
        Fail(CURLE_FAILED_INIT);
        return false;
    }

    // The setting is in whole seconds: 30 gives a 30000 ms limit.
    m_stallLimit = std::chrono::seconds(timeouts.stallSeconds);
    // Both clocks start at the request, so the first stall and repeat deadlines count from here.
    m_lastProgress = m_lastRepeat = std::chrono::steady_clock::now();
    // Drives curl until the final response's headers are known or the transfer ended by success,
    // error, stall or cancel.
    while (!m_headersFinal && !m_finished)
        Step();
    // A response whose headers arrived counts as opened even when its body then broke.
    if (!m_headersFinal && m_result == CURLE_OK)
        Fail(CURLE_GOT_NOTHING);
    // A cancel yields false even when the headers had already arrived.
    return m_headersFinal && !m_cancelled;
}

std::size_t CCurlTransfer::Read(void* buffer, std::size_t count) {
    auto* out = static_cast<char*>(buffer);
    std::size_t copied = 0;
    // Time the caller spent elsewhere (a progress handler, say) is not a stall, and the
    // caller has just reported progress itself.
    m_lastProgress = m_lastRepeat = std::chrono::steady_clock::now();
    // Buffered bytes are served first; curl is unpaused or driven only when none are left, so a
    // read the buffer can meet never touches the network.
    while (copied < count) {
        if (const std::size_t available = Buffered(); available > 0) {
            const std::size_t n = std::min(available, count - copied);
            std::memcpy(out + copied, m_pending.data() + m_head, n);
            m_head += n;
            copied += n;
            // Once every byte is consumed the vector is emptied and refilled from its start.
            if (m_head == m_pending.size()) {
                m_pending.clear();
                m_head = 0;
            }
            continue;
        }
        // End of body or failure: the short count is returned, 0 when nothing was buffered.
        if (m_finished || !m_easy)
            break;
        // The buffer is empty at this point, so OnBody accepts the held-back block instead of
        // pausing again.
        if (m_paused) {
            m_paused = false;
            // May hand over the held-back block at once, through OnBody.
            curl_easy_pause(Easy(m_easy), CURLPAUSE_CONT);
            continue;
        }
        Step();
    }
    return copied;
}

bool CCurlTransfer::Complete() const {
    // A finished transfer may still hold unread bytes, so Buffered() must be 0 as well.
    return m_finished && m_result == CURLE_OK && Buffered() == 0;
}

std::string CCurlTransfer::FailureReason() const {
    return m_result == CURLE_OK ? std::string() : m_reason;
}

int CCurlTransfer::StatusCode() const {
    long status = 0;
    // Before the final headers curl's code could belong to an interim or redirect response, so 0
    // is reported instead.
    if (m_easy && m_headersFinal)
        curl_easy_getinfo(Easy(m_easy), CURLINFO_RESPONSE_CODE, &status);
    return static_cast<int>(status);
}

std::optional<std::string> CCurlTransfer::Header(std::string_view name) const {
    if (!m_easy || !m_headersFinal)
        return std::nullopt;
    // The most recent request's headers are those of the final response (request -1).
    curl_header* header = nullptr;
    // Index 0 picks the first of repeated headers; CURLH_HEADER limits the search to the server's
    // plain headers, leaving out trailers and proxy CONNECT headers.
    if (curl_easy_header(Easy(m_easy), std::string(name).c_str(), 0, CURLH_HEADER, -1, &header) != CURLHE_OK)
        return std::nullopt;
    return std::string(Trim(header->value));
}

bool CCurlTransfer::HasHeader(const char* name) const {
    curl_header* header = nullptr;
    // Reached only from HeaderBlockEnded, inside a running transfer, so m_easy is set.
    return curl_easy_header(Easy(m_easy), name, 0, CURLH_HEADER, -1, &header) == CURLHE_OK;
}

void CCurlTransfer::Fail(int result, std::string reason) {
    m_finished = true;
    m_result = result;
    // An explicit reason wins; otherwise curl's detailed error buffer, else the generic text of
    // the result code.
    if (reason.empty())
        reason = m_errorBuffer[0] != '\0' ? std::string(m_errorBuffer.data())
                                          : curl_easy_strerror(static_cast<CURLcode>(result));
    m_reason = std::move(reason);
}

void CCurlTransfer::Step() {
    // Snapshots so that a run which only brought body bytes or completed the headers counts as
    // progress.
    const std::size_t before = Buffered();
    const bool headersBefore = m_headersFinal;
    int running = 0;
    if (curl_multi_perform(Multi(m_multi), &running) != CURLM_OK) {
        Fail(CURLE_RECV_ERROR);
        return;
    }
    CollectCompletion();
    const bool progressed = Buffered() != before || m_headersFinal != headersBefore;
    if (progressed)
        m_lastProgress = std::chrono::steady_clock::now();
    // The handler is called also while bytes trickle in: what counts is that the caller
    // has not heard of the transfer for a while.
    if (m_finished || RepeatProgressCancelled() || progressed)
        return;
    // Checked after the handler, so a cancel is reported as a cancel rather than as a stall.
    if (CheckStall())
        return;
    if (running == 0 && !m_paused) {
        // Nothing left to drive and no completion reported: treat as a broken transfer
        // rather than waiting forever.
        Fail(CURLE_RECV_ERROR);
        return;
    }
    // The wait ends at the stall deadline or the handler's next due time, whichever is sooner:
    // with a 30 s limit and 29.6 s gone it is about 401 ms, never over 1000.
    int wait = MillisecondsUntil(m_lastProgress + m_stallLimit);
    if (m_whileWaiting)
        wait = std::min(wait, MillisecondsUntil(m_lastRepeat + RepeatInterval));
    // Returns early on socket activity; its result is not checked because the next Step
    // re-examines everything.
    curl_multi_poll(Multi(m_multi), nullptr, 0, wait, nullptr);
}

bool CCurlTransfer::RepeatProgressCancelled() {
    if (!m_whileWaiting || std::chrono::steady_clock::now() - m_lastRepeat < RepeatInterval)
        return false;
    const bool cancel = m_whileWaiting();
    // Timed after the call, so time spent inside the handler does not count toward the next
    // interval.
    m_lastRepeat = std::chrono::steady_clock::now();
    if (!cancel)
        return false;
    m_cancelled = true;
    // Unread bytes are dropped so Read returns 0 at once after a cancel.
    m_pending.clear();
    m_head = 0;
    Fail(CURLE_ABORTED_BY_CALLBACK, "cancelled by the progress handler");
    return true;
}

bool CCurlTransfer::CheckStall() {
    if (std::chrono::steady_clock::now() - m_lastProgress < m_stallLimit)
        return false;
    // The limit is in milliseconds; dividing by 1000 turns 30000 into "30 s".
    Fail(CURLE_OPERATION_TIMEDOUT, std::string(curl_easy_strerror(CURLE_OPERATION_TIMEDOUT)) +
                                       ": nothing received for " +
                                       std::to_string(m_stallLimit.count() / 1000) + " s");
    return true;
}

void CCurlTransfer::CollectCompletion() {
    int queued = 0;
    // Drains every queued message; only a DONE for this transfer's own easy handle matters.
    while (CURLMsg* message = curl_multi_info_read(Multi(m_multi), &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == m_easy) {
            if (message->data.result == CURLE_OK) {
                // Success bypasses Fail, so m_reason stays empty.
                m_finished = true;
                m_result = CURLE_OK;
            } else {
                Fail(message->data.result);
            }
        }
    }
}

std::size_t CCurlTransfer::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
    // Every header line, interim and redirect ones included, resets the stall clock.
    const std::size_t n = size * count;
    auto* transfer = static_cast<CCurlTransfer*>(self);
    transfer->m_lastProgress = std::chrono::steady_clock::now();
    // libcurl keeps the headers themselves; only the end of each block matters here.
    if (Trim(std::string_view(data, n)).empty())
        transfer->HeaderBlockEnded();
    // Returning anything other than n would make curl abort the transfer.
    return n;
}

void CCurlTransfer::HeaderBlockEnded() {
    if (m_headersFinal)
        return; // trailers of a chunked body
    long status = 0;
    curl_easy_getinfo(Easy(m_easy), CURLINFO_RESPONSE_CODE, &status);
    // A 1xx response and a followed redirect are each followed by another header block: a 302 with
    // Location while following is not final, a 302 without Location is.
    const bool interim = status >= 100 && status < 200;
    const bool followed = m_followRedirects && status >= 300 && status < 400 && HasHeader("Location");
    if (!interim && !followed)
        m_headersFinal = true;
}

std::size_t CCurlTransfer::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto* transfer = static_cast<CCurlTransfer*>(self);
    const std::size_t n = size * count;
    // Pausing leaves this block inside curl, which delivers it again after Read unpauses; the
    // buffer therefore stays near the threshold plus one block.
    if (transfer->Buffered() >= PauseThreshold) {
        transfer->m_paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    // Already-read bytes are cut off the front before appending, so the vector holds only unread
    // data instead of growing with the stream.
    if (transfer->m_head > 0) {
        transfer->m_pending.erase(transfer->m_pending.begin(),
                                  transfer->m_pending.begin() +
                                      static_cast<std::ptrdiff_t>(transfer->m_head));
        transfer->m_head = 0;
    }
    transfer->m_pending.insert(transfer->m_pending.end(), data, data + n);
    transfer->m_headersFinal = true; // body bytes mean the headers are complete
    return n;
}

// Accepts 1 to 10 ASCII digits after trimming: "-5" and "12a" give 0, and "4294967296" passes the
// length test but exceeds INT32_MAX, so also 0; ten digits fit in 64 bits, so the loop cannot
// overflow.
std::int32_t ContentLengthValue(const std::optional<std::string>& header) {
    if (!header)
        return 0;
    const std::string_view text = Trim(*header);
    if (text.empty() || text.size() > 10)
        return 0;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + (c - '0');
    }
    return value > std::numeric_limits<std::int32_t>::max() ? 0 : static_cast<std::int32_t>(value);
}

// Splits on LF and Trim drops the CR, so lines ending in CR LF and in bare LF are handled alike.
std::vector<std::string> SplitHeaderLines(std::u16string_view headers) {
    std::vector<std::string> lines;
    const std::string utf8 = WideToUtf8(headers);
    std::size_t start = 0;
    // The <= takes text after the last newline too: "A: 1\r\nB: 2" yields both lines, while blank
    // lines are dropped.
    while (start <= utf8.size()) {
        std::size_t end = utf8.find('\n', start);
        if (end == std::string::npos)
            end = utf8.size();
        const std::string_view line = Trim(std::string_view(utf8).substr(start, end - start));
        if (!line.empty())
            lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}
