// Fetching one web address into a file over plain HTTP, for the update check.
#pragma once

#include <atomic>

#include <QString>

/// The largest body Download stores; a longer one is cut there and counts as failed.
inline constexpr qint64 MaximumDownloadSize = 1024 * 1024;

class TDownloader final {
public:
    /// cancel, when given, is polled during the transfer (at least once a second): true
    /// ends it at once with a failed result.
    explicit TDownloader(const std::atomic<bool>* cancel = nullptr);
    ~TDownloader();
    TDownloader(const TDownloader&) = delete;
    TDownloader& operator=(const TDownloader&) = delete;

    /// GETs the address's path from its host over http (port 80 unless the host names one)
    /// with the user agent "Test" and the system's proxy settings (the http_proxy,
    /// https_proxy and no_proxy environment variables), following up to five redirects to
    /// http or https addresses (a redirect elsewhere, or a longer chain, fails), and
    /// writes the final body to file (created or truncated) in blocks of up to 1023 bytes. True
    /// once a block has been written and the transfer ended without an error; the status
    /// code is not looked at, so an error page is stored like any other body. A connection
    /// that cannot be made within 30 seconds, or stalls (less than one byte a second for
    /// 30 seconds), or a body over MaximumDownloadSize, ends the transfer as failed.
    bool Download(const QString& url, const QString& file);

private:
    const std::atomic<bool>* m_cancel;
};
