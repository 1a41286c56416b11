// Times the video object's Save of one stream through a proxy and prints wall time, size
// and peak memory; tools/bench/save_benchmark.sh runs it next to curl against the site simulator.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/resource.h>

#include "resolver/objectsupport/resultcodes.h"
#include "resolver/video/httpvideodownload.h"

namespace {

// ru_maxrss is the process's peak and never falls, so the later reading shows only how far Save
// raised the peak above what came before. Linux reports it in kilobytes.
long PeakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

// Exits with 2 on too few arguments, and with 1 when Open or Save fails or the written size
// differs from the size Open announced.
int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s PROXY PAGE-ADDRESS TARGET-FILE [VARIANT]\n", argv[0]);
        return 2;
    }
    CHttpVideoDownload video;
    const std::u16string proxy = NarrowToWide(argv[1]);
    Bstr proxyName(proxy);
    video.SetProxy(proxyName.Get());
    // atoi turns a non-numeric variant into 0.
    if (argc > 4)
        video.put_videoFileCurrent(std::atoi(argv[4]));

    if (const HRESULT opened = video.Open(argv[2]); opened != S_OK) {
        std::fprintf(stderr, "Open of %s failed: 0x%08X\n", argv[2], static_cast<unsigned>(opened));
        return 1;
    }
    LONG size = 0;
    video.get_Size(&size);
    // Taken after Open, so that any rise in the peak belongs to Save.
    const long rssBefore = PeakResidentKilobytes();

    const auto start = std::chrono::steady_clock::now();
    const HRESULT saved = video.Save(argv[3]);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (saved != S_OK) {
        std::fprintf(stderr, "Save to %s failed: 0x%08X\n", argv[3], static_cast<unsigned>(saved));
        return 1;
    }
    const auto written = std::filesystem::file_size(argv[3]);
    std::printf("save: %.3f s, %llu bytes (announced %d), %.1f MB/s, peak RSS %ld KB (%ld KB before Save)\n",
                seconds, static_cast<unsigned long long>(written), size, written / seconds / 1e6,
                PeakResidentKilobytes(), rssBefore);
    return written == static_cast<unsigned long long>(size) ? 0 : 1;
}
