// The downloader over libcurl.
#include "frontend/update/downloader.h"

#include <memory>
#include <mutex>

#include <QFile>

#include <curl/curl.h>

#include "frontend/update/urlparser.h"

namespace {

// The chunk that curl hands WriteBody is written in pieces of at most this many bytes, so a
// 2500-byte chunk goes out as 1023, 1023 and 454.
constexpr qint64 BlockSize = 1023;
constexpr long ConnectTimeoutSeconds = 30;
constexpr long StallSeconds = 30;
/// A moved manifest is followed this many hops; a longer chain (or a loop) fails.
constexpr long MaximumRedirects = 5;

// Both callbacks share this through the pointer given as write and progress data. It lives on
// Download's stack, so it is used only during curl_easy_perform. file and cancel are borrowed, and
// written counts the bytes stored so far.
struct Transfer {
    QFile* file;
    const std::atomic<bool>* cancel;
    qint64 written = 0;
    bool failed = false;
};

size_t WriteBody(char* data, size_t size, size_t count, void* context) {
    auto* transfer = static_cast<Transfer*>(context);
    const qint64 total = static_cast<qint64>(size * count);
    // Returning fewer bytes than offered makes libcurl abort with a write error. The check comes
    // before any of the chunk is written: with 1,048,000 bytes stored, a 1,000-byte chunk would
    // reach 1,049,000, which is over 1,048,576, so none of it is written.
    if (transfer->written + total > MaximumDownloadSize) {
        return 0;
    }
    for (qint64 offset = 0; offset < total; offset += BlockSize) {
        const qint64 length = std::min(BlockSize, total - offset);
        if (transfer->file->write(data + offset, length) != length) {
            transfer->failed = true;
            return 0;
        }
        transfer->written += length;
    }
    return size * count;
}

// libcurl calls this while the transfer runs, and a non-zero return aborts it with
// CURLE_ABORTED_BY_CALLBACK. A null cancel never stops the transfer.
int CheckCancel(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* transfer = static_cast<Transfer*>(context);
    return transfer->cancel && transfer->cancel->load() ? 1 : 0;
}

// curl_global_init is not thread-safe, so call_once runs it a single time, whichever thread
// creates the first downloader.
void InitialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

TDownloader::TDownloader(const std::atomic<bool>* cancel) : m_cancel(cancel) {
    InitialiseCurlOnce();
}

TDownloader::~TDownloader() = default;

bool TDownloader::Download(const QString& url, const QString& file) {
    const TURLParser address(url);
    // The deleter frees the handle on every return path, including the early ones below.
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        return false;
    }
    QFile output(file);
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    Transfer transfer{&output, m_cancel};
    const std::string target = (QStringLiteral("http://") + address.Host + address.Path).toStdString();
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, target.c_str());
    // The web's own protocols only, also where a redirect leads: never file:// or the like.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, MaximumRedirects);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, "Test");
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    // Stops libcurl from using signals for its timeouts, which matters when downloads run on
    // worker threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, ConnectTimeoutSeconds);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, StallSeconds);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    // Progress callbacks are off by default; without this line CheckCancel would never be called.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &CheckCancel);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    const CURLcode result = curl_easy_perform(handle);
    output.close();
    // An empty body counts as failed, as do a short write, the size cap, a cancel and any other
    // curl error.
    return result == CURLE_OK && !transfer.failed && transfer.written > 0;
}
