// Times the playlist object: Open of a list read from the data feed or scraped from the
// pages through a proxy (wall time, entries, peak memory), and the scraper's cutting of
// list pages of growing size, which must stay linear in the size of the page.
// tools/bench/playlist_benchmark.sh runs it against the site simulator.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "resolver/playlist/channelpage.h"
#include "resolver/playlist/youtubeplaylist.h"
#include "resolver/text/pagetext.h"

namespace {

long PeakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int OpenList(const char* proxy, const char* address, int runs) {
    runs = std::max(runs, 1);
    CYoutubePlayList list;
    Bstr proxyName(NarrowToWide(proxy));
    list.SetProxy(proxyName.Get());
    const long before = PeakResidentKilobytes();
    double best = 1e9, total = 0;
    LONG count = 0;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const HRESULT opened = list.Open(address);
        const double seconds = Since(start);
        if (opened != S_OK) {
            std::fprintf(stderr, "Open of %s failed: 0x%08X\n", address, static_cast<unsigned>(opened));
            return 1;
        }
        best = std::min(best, seconds);
        total += seconds;
        list.GetLinksCount(&count);
    }
    std::printf(
        "open %s: %d entries, best %.3f s, mean %.3f s over %d runs, peak RSS %ld KB (%ld KB before)\n",
        address, count, best, total / runs, runs, PeakResidentKilobytes(), before);
    return 0;
}

// A list page of about `bytes` UTF-16 units: realistic items, or a hostile page whose run
// times all lack their "</span>" (one comes at the very end), so each run time spans the
// rest of the page.
std::u16string MakePage(std::size_t bytes, bool hostile) {
    std::u16string page = u"<html><head><title>YouTube - Bench</title></head><body><h1>Bench</h1>";
    for (int n = 0; page.size() < bytes; ++n) {
        const std::string digits = std::to_string(n);
        std::u16string id = u"v";
        id.append(digits.begin(), digits.end());
        if (hostile) {
            page += u"<span id=\"video-run-time-" + id + u"\">4:07 <a id=\"video-short-title-" + id +
                    u"\" href=\"/watch?v=" + id + u"\" title=\"T\">T</a>\n";
        } else {
            page += u"<div class=\"video-entry\"><div class=\"video-thumb\"><a href=\"/watch?v=" + id +
                    u"\"><img src=\"http://i.ytimg.com/vi/" + id +
                    u"/default.jpg\" alt=\"\"></a></div>\n"
                    u"<span id=\"video-run-time-" +
                    id + u"\">4:07</span>\n<a id=\"video-short-title-" + id + u"\" href=\"/watch?v=" + id +
                    u"\" title=\"Track &amp; " + id + u"\">Track " + id + u"</a></div>\n";
        }
    }
    return page + u"</span></body></html>";
}

// The marker-by-marker reading for comparison: every search upper-cases and scans the
// whole remaining page, and the page is copied after each title link.
std::size_t PlainScrape(std::u16string page) {
    std::size_t entries = 0;
    while (true) {
        const WideString runTime = GetTextBetween(page, u"<span id=\"video-run-time-", u"</span>");
        const WideString link = GetTextBetween(page, u"<a id=\"video-short-title-", u"</a>");
        if (GetTextBetween(link, u"href=\"", u"\"").empty())
            return entries;
        ++entries;
        const std::size_t at = page.find(u"<a id=\"video-short-title-");
        if (at == WideString::npos || at + link.size() >= page.size())
            return entries;
        page = page.substr(at + link.size());
    }
}

int ScrapeScaling() {
    std::printf("scraping list pages (ScrapeVideoItems; best of 5):\n");
    for (const bool hostile : {false, true}) {
        for (std::size_t kib : {128, 256, 512, 1024}) {
            const std::u16string page = MakePage(kib * 1024, hostile);
            double best = 1e9;
            std::size_t entries = 0;
            for (int run = 0; run < 5; ++run) {
                std::vector<WideString> urls, titles;
                std::vector<double> durations;
                const auto start = std::chrono::steady_clock::now();
                ScrapeVideoItems(page, u"http://www.youtube.com", {urls, titles, durations});
                best = std::min(best, Since(start));
                entries = urls.size();
            }
            std::printf(
                "  %-9s %5zu Ki-character page: %6zu entries, %8.3f ms, %6.2f ms per 100 Ki characters",
                hostile ? "hostile" : "realistic", kib, entries, best * 1e3, best * 1e3 * 100 / kib);
            if (kib <= 512) { // the plain reading for comparison (quadratic: larger pages take minutes)
                const auto start = std::chrono::steady_clock::now();
                const std::size_t plainEntries = PlainScrape(page);
                std::printf("; plain reading %zu entries, %.1f ms", plainEntries, Since(start) * 1e3);
            }
            std::printf("\n");
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "open") == 0)
        return OpenList(argc > 3 ? argv[3] : "", argv[2], argc > 4 ? std::atoi(argv[4]) : 3);
    if (argc >= 2 && std::strcmp(argv[1], "scrape") == 0)
        return ScrapeScaling();
    std::fprintf(stderr, "usage: %s open LIST-ADDRESS PROXY [RUNS]\n       %s scrape\n", argv[0], argv[0]);
    return 2;
}
