// Covers: libcurl for the transfer, libwebp to decode, libjpeg to encode.
#include "components/ytdlp/coverpicture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <curl/curl.h>
#include <jpeglib.h>
#include <webp/decode.h>

#include "components/ytdlp/ytdlprun.h"

namespace {

/// A cover larger than this is no picture a tag should carry.
constexpr std::size_t MaxCoverBytes = 16u << 20;
// Quality handed to jpeg_set_quality when a WebP cover is re-encoded, on libjpeg's 0 to 100 scale.
constexpr int JpegQuality = 90;

// State that Collect and Progress share through curl's user pointers: the caller's vector and
// callback, which must outlive curl_easy_perform, and two flags that tell FetchCoverPicture why a
// transfer stopped.
struct Transfer {
    std::vector<std::uint8_t>* bytes;
    const std::function<bool(std::int32_t)>* onPercent;
    bool cancelled = false;
    bool tooLarge = false;
};

// curl's write callback: returning fewer bytes than it was given makes curl end the transfer with
// an error. Example: with 16 MiB minus 100 bytes already held, a 16 KiB chunk is refused whole and
// tooLarge is set.
std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    if (transfer->bytes->size() + length > MaxCoverBytes) {
        transfer->tooLarge = true;
        return 0;
    }
    transfer->bytes->insert(transfer->bytes->end(), data, data + length);
    return length;
}

// curl's transfer-info callback. total is 0 while the length is unknown, so percent stays 0; with
// now 512 and total 2048 it is 25. A nonzero return stops the transfer, and cancelled tells that
// apart from a failure.
int Progress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<Transfer*>(user);
    // The first check asks whether the std::function holds a target at all, so an empty callback
    // never cancels.
    const std::int32_t percent = total > 0 ? static_cast<std::int32_t>(now * 100 / total) : 0;
    if (*transfer->onPercent && (*transfer->onPercent)(percent)) {
        transfer->cancelled = true;
        return 1;
    }
    return 0;
}

// Lets unique_ptr call curl_easy_cleanup on every return path of FetchCoverPicture.
struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

// A WebP file is a RIFF container: "RIFF" at offset 0, a 4-byte size, then "WEBP" at offset 8.
// Fewer than 12 bytes cannot hold that header.
bool IsWebp(const std::vector<std::uint8_t>& bytes) {
    return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
           std::memcmp(bytes.data() + 8, "WEBP", 4) == 0;
}

// Holds the decoded pixels so that MakeCoverPlayable's early return frees them too.
struct WebpPixels {
    std::uint8_t* data = nullptr;
    ~WebpPixels() { WebPFree(data); }
};

} // namespace

CoverFetch FetchCoverPicture(const std::string& url, const std::string& proxy,
                             const std::function<bool(std::int32_t percent)>& onPercent,
                             std::vector<std::uint8_t>* bytes, std::string* failure) {
    // Starts empty so that Collect's 16 MiB check counts only this transfer's bytes.
    bytes->clear();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        *failure = "the transfer library cannot be started";
        return CoverFetch::Failed;
    }
    Transfer transfer{bytes, &onPercent};
    char error[CURL_ERROR_SIZE] = {};
    // The stall limit in milliseconds, as whole seconds of at least 1. For example, 30000 ms gives
    // 30, while 500 ms gives 0 and is raised to 1, since 0 would not set a limit.
    const long stallSeconds = std::max<long>(1, static_cast<long>(YtdlpStallLimit().count() / 1000));
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_PROXY, proxy.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_MAXREDIRS, 10L);
    // An HTTP status of 400 or above fails the transfer, so an error page is never kept as a
    // picture.
    curl_easy_setopt(curl.get(), CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, stallSeconds);
    // Together with LOW_SPEED_TIME: less than 1 byte per second for stallSeconds ends the
    // transfer. This is the stall limit the header speaks of.
    curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_TIME, stallSeconds);
    curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &transfer);
    // Without progress turned on, curl never calls Progress, and cancelling could not work.
    curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, &transfer);
    const CURLcode code = curl_easy_perform(curl.get());
    // A cancelled transfer also ends with an error code, so this check must come before the code
    // check for it to read as Cancelled.
    if (transfer.cancelled)
        return CoverFetch::Cancelled;
    if (code != CURLE_OK) {
        // Drops a partial picture so that a failure hands back no bytes.
        bytes->clear();
        *failure = transfer.tooLarge
                       ? "the picture " + url + " is larger than 16 MiB"
                       : "the picture " + url +
                             " cannot be fetched: " + (error[0] ? error : curl_easy_strerror(code));
        return CoverFetch::Failed;
    }
    return CoverFetch::Ok;
}

bool MakeCoverPlayable(std::vector<std::uint8_t>* bytes) {
    // Any picture that is not WebP, an empty vector included, passes through as it is.
    if (!IsWebp(*bytes))
        return true;
    int width = 0;
    int height = 0;
    WebpPixels pixels;
    // Decodes to packed RGB, 3 bytes per pixel with no alpha, which matches input_components and
    // in_color_space below.
    pixels.data = WebPDecodeRGB(bytes->data(), bytes->size(), &width, &height);
    if (!pixels.data || width <= 0 || height <= 0)
        return false;

    jpeg_compress_struct compressor{};
    jpeg_error_mgr errors{};
    compressor.err = jpeg_std_error(&errors);
    // libjpeg's default error handler ends the process; a decoded RGB buffer of the right
    // size gives it nothing to complain about, so the defaults are kept.
    jpeg_create_compress(&compressor);
    unsigned char* output = nullptr;
    unsigned long outputSize = 0;
    // libjpeg allocates and grows the output buffer itself. It is copied out and released with
    // std::free after compression.
    jpeg_mem_dest(&compressor, &output, &outputSize);
    compressor.image_width = static_cast<JDIMENSION>(width);
    compressor.image_height = static_cast<JDIMENSION>(height);
    compressor.input_components = 3;
    compressor.in_color_space = JCS_RGB;
    // jpeg_set_defaults depends on in_color_space, so it has to come after it. jpeg_set_quality
    // has to come after the defaults, or the defaults would overwrite it.
    jpeg_set_defaults(&compressor);
    jpeg_set_quality(&compressor, JpegQuality, TRUE);
    jpeg_start_compress(&compressor, TRUE);
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    while (compressor.next_scanline < compressor.image_height) {
        // For example, width 640 gives a stride of 1920, so scanline 2 starts at byte 3840 of the
        // decoded buffer.
        JSAMPROW row = pixels.data + compressor.next_scanline * stride;
        jpeg_write_scanlines(&compressor, &row, 1);
    }
    jpeg_finish_compress(&compressor);
    jpeg_destroy_compress(&compressor);
    // The WebP bytes are replaced only once compression is complete. Every earlier false return
    // leaves them as they were.
    bytes->assign(output, output + outputSize);
    std::free(output);
    return true;
}
