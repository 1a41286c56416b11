// The engine's video object.
#include "components/ytdlp/ytdlpvideodownload.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

#include <curl/curl.h>

#include "components/ytdlp/downloadprogress.h"
#include "components/ytdlp/ytdlprun.h"

namespace {

/// Size of a stream nobody can tell: 128 kbit/s over the duration.
constexpr double EstimatedBytesPerSecond = 16000.0;

// yt-dlp reads '%' in an output name as the start of a field.
std::string OutputTemplate(const std::string& path) {
    // Each '%' is doubled so yt-dlp takes it literally: "/music/50%.mp3" becomes
    // "/music/50%%.mp3".
    std::string escaped;
    for (char c : path) {
        escaped += c;
        if (c == '%')
            escaped += '%';
    }
    return escaped;
}

// The process id and a per-process atomic counter keep names distinct across processes and across
// concurrent Saves in one process.
std::string UniqueSuffix() {
    static std::atomic<unsigned> counter{0};
    return std::to_string(getpid()) + "-" + std::to_string(counter++);
}

// A temporary file of our own, removed with its contents when the scope ends unless kept.
class CTemporaryFile {
public:
    explicit CTemporaryFile(std::string path) : m_path(std::move(path)) {}
    // An empty path means the file was kept, so nothing is removed.
    ~CTemporaryFile() {
        if (!m_path.empty())
            std::remove(m_path.c_str());
    }
    CTemporaryFile(const CTemporaryFile&) = delete;
    CTemporaryFile& operator=(const CTemporaryFile&) = delete;
    const std::string& Path() const { return m_path; }
    /// The file stays: it is a result now.
    void Keep() { m_path.clear(); }

private:
    std::string m_path;
};

// Lets unique_ptr release the curl handle on every way out of ProbeStreamSize.
struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

} // namespace

HRESULT CYtdlpVideoDownload::PreOpen(const char* url) noexcept {
    return AtEngineBoundary([&] { return DoPreOpen(Utf8FromAnsi(url)); });
}

// All state is reset before any check, so a failed PreOpen leaves the object unresolved with size
// 0 and no stale error text.
HRESULT CYtdlpVideoDownload::DoPreOpen(const std::string& url) {
    m_strPageUrl = url;
    m_bResolved = false;
    m_resolution = {};
    m_nSize = 0;
    m_strErrorBox.clear();
    if (!IsWebAddress(url))
        return VD_E_BADADDRESS;
    Resolution resolution;
    if (const HRESULT hr = Resolve(url, &resolution); hr != S_OK)
        return hr;
    // A list is refused with VD_E_BADADDRESS, and its resolution is not kept.
    if (resolution.info.isPlaylist) {
        m_strErrorBox = Utf8ToWide(url + " is a list, not a single media page");
        return VD_E_BADADDRESS;
    }
    m_resolution = std::move(resolution);
    m_bResolved = true;
    return S_OK;
}

HRESULT CYtdlpVideoDownload::Open(const char* url) noexcept {
    return AtEngineBoundary([&] {
        const std::string address = Utf8FromAnsi(url);
        // Open resolves again only for an address other than the one PreOpen saw. For the same
        // address, an earlier failure is not retried: it gives VD_E_CONNECT, and a resolved page
        // with a variant outside 0-5 gives VD_E_NOSTREAM.
        if (address != m_strPageUrl)
            if (const HRESULT hr = DoPreOpen(address); hr != S_OK)
                return hr;
        m_nSize = 0;
        if (!HasVariant() || !m_bResolved)
            return m_bResolved ? VD_E_NOSTREAM : VD_E_CONNECT;
        // The caller gets a chance to stop before the probe, which may wait on the network.
        if (FireCancelled(0))
            return VD_E_CANCELLED;
        const std::int64_t size = ProbeStreamSize();
        // The size is clamped to the 32-bit range: a 3 GB stream reports 2147483647. A size of 0
        // means no stream.
        m_nSize = static_cast<std::int32_t>(std::min<std::int64_t>(size, INT32_MAX));
        return m_nSize > 0 ? S_OK : VD_E_NOSTREAM;
    });
}

std::int64_t CYtdlpVideoDownload::ProbeStreamSize() const {
    const MediaInfo& info = m_resolution.info;
    // A size from yt-dlp's description wins over any probe.
    if (info.streamSize > 0)
        return info.streamSize;
    // A plain file: the server tells its length.
    if ((info.streamProtocol == "http" || info.streamProtocol == "https") && !info.streamUrl.empty()) {
        std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
        if (curl) {
            // The request's timeout follows the stall limit in whole seconds, at least 1: 60000 ms
            // gives 60, and 500 ms gives 0, which is raised to 1.
            const long stallSeconds = std::max<long>(1, static_cast<long>(YtdlpStallLimit().count() / 1000));
            curl_easy_setopt(curl.get(), CURLOPT_URL, info.streamUrl.c_str());
            curl_easy_setopt(curl.get(), CURLOPT_PROXY, m_strProxy.c_str());
            // NOBODY asks for headers only. FAILONERROR makes an HTTP error status fail, so an
            // error page's length is never taken. NOSIGNAL keeps libcurl from using signals for
            // its timeout.
            curl_easy_setopt(curl.get(), CURLOPT_NOBODY, 1L);
            curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(curl.get(), CURLOPT_FAILONERROR, 1L);
            curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, stallSeconds);
            curl_off_t length = -1;
            if (curl_easy_perform(curl.get()) == CURLE_OK &&
                curl_easy_getinfo(curl.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
                length > 0)
                return length;
        }
    }
    // The estimate when nothing tells the size: 300 s × 16000 = 4,800,000 bytes. An unknown
    // duration of 0 gives 0, which Open reports as VD_E_NOSTREAM.
    return static_cast<std::int64_t>(info.duration * EstimatedBytesPerSecond);
}

HRESULT CYtdlpVideoDownload::Save(const char* fileName) noexcept {
    return AtEngineBoundary([&] { return DoSave(Utf8FromAnsi(fileName)); });
}

HRESULT CYtdlpVideoDownload::DoSave(const std::string& fileName) {
    if (!HasVariant() || !m_bResolved)
        return VD_E_NOSTREAM;
    // The file itself first, as the built-in engine makes it: a place that cannot be
    // written is a file error before anything is fetched.
    const int created = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (created < 0) {
        m_strErrorBox = Utf8ToWide(fileName + ": " + std::strerror(errno));
        return VD_S_FILEERROR;
    }
    ::close(created);
    // From here on, every early return removes the just-created target file, unless Keep is
    // reached after the rename.
    CTemporaryFile target(fileName);
    // The download lands beside the target, in the same folder, so the final rename stays on one
    // file system.
    CTemporaryFile download(fileName + ".ytdlp-" + UniqueSuffix());
    const char* folder = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    CTemporaryFile description(std::string(folder && *folder ? folder : "/tmp") + "/vidrake-ytdlp-" +
                               UniqueSuffix() + ".info.json");
    {
        std::FILE* json = std::fopen(description.Path().c_str(), "wb");
        if (!json) {
            m_strErrorBox = Utf8ToWide(description.Path() + ": " + std::strerror(errno));
            return VD_S_FILEERROR;
        }
        // The stored description is handed to yt-dlp through --load-info-json, so the page is not
        // resolved again. Both a short write and a failing fclose, which may flush buffered data,
        // count as failure.
        const bool written = std::fwrite(m_resolution.json.data(), 1, m_resolution.json.size(), json) ==
                             m_resolution.json.size();
        if (std::fclose(json) != 0 || !written) {
            m_strErrorBox = Utf8ToWide(description.Path() + ": cannot be written");
            return VD_S_FILEERROR;
        }
    }
    std::int32_t written = 0;
    // --no-part and --no-continue make yt-dlp write afresh straight into the temporary name, and
    // --newline puts each progress update on its own line for the template to be parsed.
    const YtdlpRunResult run =
        Run({"--load-info-json", description.Path(), "-f", "bestaudio/best", "--no-part", "--no-continue",
             "--no-mtime", "--fixup", "never", "--newline", "--progress-template", DownloadProgressTemplate(),
             "-o", OutputTemplate(download.Path())},
            written, [&](const std::string& line) {
                // Lines that do not parse are skipped without stopping the run.
                const std::optional<DownloadProgress> progress = ParseDownloadProgress(line);
                if (!progress)
                    return false;
                // The bytes so far are clamped to 32 bits. FireCancelled's answer becomes the
                // request to stop.
                written = static_cast<std::int32_t>(std::min<std::int64_t>(progress->downloaded, INT32_MAX));
                return FireCancelled(written);
            });
    if (const HRESULT hr = ResultOf(run); hr != S_OK)
        return hr;
    // The rename moves the download over the created target file. ENOENT means yt-dlp wrote
    // nothing under the temporary name, which is reported as VD_E_CONNECT; other errors are file
    // errors.
    if (std::rename(download.Path().c_str(), fileName.c_str()) != 0) {
        m_strErrorBox =
            Utf8ToWide("yt-dlp left no file for " + m_strPageUrl + " (" + std::strerror(errno) + ")");
        return errno == ENOENT ? VD_E_CONNECT : VD_S_FILEERROR;
    }
    // The target now holds the result. The temporary name no longer exists after the rename.
    target.Keep();
    return S_OK;
}

HRESULT CYtdlpVideoDownload::SaveCover(const char* fileName) noexcept {
    return AtEngineBoundary([&] { return SaveCoverTo(m_resolution.info.thumbnail, fileName); });
}

HRESULT CYtdlpVideoDownload::GetCover(VARIANT* pVal) noexcept {
    return AtEngineBoundary([&] { return ReturnCover(m_resolution.info.thumbnail, pVal); });
}

HRESULT CYtdlpVideoDownload::GetResponseURL(BSTR* pVal) noexcept {
    return AtEngineBoundary([&] { return ReturnUtf8({}, pVal); });
}

HRESULT CYtdlpVideoDownload::get_Title(BSTR* pVal) noexcept {
    return AtEngineBoundary([&] { return ReturnUtf8(m_resolution.info.title, pVal); });
}

HRESULT CYtdlpVideoDownload::get_Duration(double* pVal) noexcept {
    if (!pVal)
        return E_POINTER;
    // Whole seconds, as the built-in engine reports them.
    *pVal = static_cast<double>(static_cast<std::int64_t>(m_resolution.info.duration));
    return S_OK;
}

HRESULT CYtdlpVideoDownload::get_Size(LONG* pVal) noexcept {
    if (!pVal)
        return E_POINTER;
    *pVal = m_nSize;
    return S_OK;
}

HRESULT CYtdlpVideoDownload::get_Width(LONG* pVal) noexcept {
    if (!pVal)
        return E_POINTER;
    *pVal = 0;
    return S_OK;
}

HRESULT CYtdlpVideoDownload::get_Height(LONG* pVal) noexcept {
    // Height reports the same as Width: always 0.
    return get_Width(pVal);
}

HRESULT CYtdlpVideoDownload::get_videoFilesCount(LONG* pVal) noexcept {
    if (!pVal)
        return E_POINTER;
    *pVal = m_nSize > 0 ? 1 : 0;
    return S_OK;
}

HRESULT CYtdlpVideoDownload::get_videoFileCurrent(LONG* pVal) noexcept {
    if (!pVal)
        return E_POINTER;
    *pVal = m_nCurrent;
    return S_OK;
}

HRESULT CYtdlpVideoDownload::put_videoFileCurrent(LONG value) noexcept {
    // Any value is stored; one outside 0-5 makes HasVariant false, so Save returns VD_E_NOSTREAM,
    // and so does Open for a resolved page.
    m_nCurrent = value;
    return S_OK;
}
