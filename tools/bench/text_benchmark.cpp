// Times the page text helpers on one mebibyte of input: entity decoding of text made of
// nothing but entities against plain text of the same size, the title of a video page
// built from such text, and the reserved-escape decoding of an address made of escapes.
// All must stay linear in the size of the input. tools/bench/text_benchmark.sh runs it; the one argument is
// the number of runs of which the best counts (5).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "resolver/text/pagetext.h"
#include "resolver/text/percentdecoding.h"

namespace {

constexpr std::size_t InputUnits = 1024 * 1024;
int g_runs = 5;

std::u16string Repeated(std::u16string_view piece) {
    std::u16string text;
    text.reserve(InputUnits + piece.size());
    while (text.size() + piece.size() <= InputUnits)
        text += piece;
    return text;
}

// Best of g_runs, in milliseconds; the result's size keeps the call from being dropped.
template <class Work> double BestMilliseconds(Work&& work, std::size_t& resultSize) {
    double best = 1e30;
    for (int run = 0; run < g_runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        resultSize = work().size();
        best = std::min(
            best,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void Report(const char* what, std::size_t inputUnits, double milliseconds, std::size_t resultSize) {
    std::printf("%-44s %8zu units in, %8zu out: %10.2f ms\n", what, inputUnits, resultSize, milliseconds);
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1)
        g_runs = std::max(1, std::atoi(argv[1]));
    const std::u16string entities = Repeated(u"&amp;");
    const std::u16string plain = Repeated(u"plain");
    const std::u16string mixed = Repeated(u"a &lt;b&gt; &quot;c&quot; &#039;d&#039; &amp;amp; ");
    const std::u16string page = u"<html><head><title>YouTube - " + entities + u"</title></head></html>";
    const std::u16string escapes = u"http://www.youtube.com/watch?v=" + Repeated(u"%25");

    std::size_t size = 0;
    double ms = BestMilliseconds([&] { return DecodeEntities(entities); }, size);
    Report("DecodeEntities, 1 MiB of \"&amp;\"", entities.size(), ms, size);
    ms = BestMilliseconds([&] { return DecodeEntities(plain); }, size);
    Report("DecodeEntities, 1 MiB of plain text", plain.size(), ms, size);
    ms = BestMilliseconds([&] { return DecodeEntities(mixed); }, size);
    Report("DecodeEntities, 1 MiB of all five entities", mixed.size(), ms, size);
    ms = BestMilliseconds(
        [&] { return CleanTitle(DecodeEntities(GetTextBetween(page, u"<title>", u"</title>"))); }, size);
    Report("video page title of 1 MiB of \"&amp;\"", page.size(), ms, size);
    ms = BestMilliseconds([&] { return UnescapeReserved(escapes); }, size);
    Report("UnescapeReserved, 1 MiB of \"%25\"", escapes.size(), ms, size);
    return 0;
}
