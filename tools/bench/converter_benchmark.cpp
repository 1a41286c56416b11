// converter_benchmark: times one conversion by the converter's engine, polled like the
// program polls the component, and prints the seconds it took (and, with --loudness, the
// loudness measured on the way).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "components/converter/audioconverter.h"

int main(int argc, char** argv) {
    // --loudness is recognised only as the first argument. Shifting argv removes it, so the
    // positional arguments keep their indexes.
    const bool loudness = argc > 1 && std::strcmp(argv[1], "--loudness") == 0;
    if (loudness) {
        --argc;
        ++argv;
    }
    // At least INPUT and OUTPUT are needed. Exit code 2 marks a usage error and 1 a failed
    // conversion.
    if (argc < 3) {
        std::fprintf(
            stderr, "usage: converter_benchmark [--loudness] INPUT OUTPUT.mp3 [BITRATE SAMPLERATE CHANNELS]\n"
                    "  converts INPUT like the 192 Kbps preset (192000 48000 2 by default),\n"
                    "  with --loudness measuring its loudness in the same pass\n");
        return 2;
    }
    CAudioFormat format{AudioContainer::Mp3, 192000, 48000, 2};
    // The three numbers replace the default only when all of them are given. atoi turns a
    // non-number into 0.
    if (argc >= 6)
        format = {AudioContainer::Mp3, std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5])};

    // Timing starts before the converter is built and opened, so setup counts in the seconds.
    const auto start = std::chrono::steady_clock::now();
    CAudioConverter converter;
    converter.SetMeasureLoudness(loudness);
    // Each step runs only if the previous one succeeded. The first failure's reason is printed.
    ConverterResult result = converter.Open(argv[1]);
    if (result.Ok())
        result = converter.SetAudioFormat(format);
    if (result.Ok())
        result = converter.Start(argv[2]);
    if (!result.Ok()) {
        std::fprintf(stderr, "converter_benchmark: %s\n", result.reason.c_str());
        return 1;
    }
    // Start returns while the conversion goes on. The loop polls every 5 ms until TimeProcessed
    // reads -1, so the time can run up to one poll past the end.
    while (converter.TimeProcessed() != -1.0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Reaching -1 alone does not mean success; only a Completed outcome lets the time be printed.
    if (converter.LastOutcome() != ConversionOutcome::Completed) {
        std::fprintf(stderr, "converter_benchmark: %s\n", converter.LastError().c_str());
        return 1;
    }
    // When the converter reports a loudness measurement, integrated LUFS and sample peak follow
    // the seconds on the same line.
    if (const auto measured = converter.LastLoudness())
        std::printf("%.3f %.2f LUFS peak %.6f\n", seconds, measured->integratedLufs, measured->samplePeak);
    else
        std::printf("%.3f\n", seconds);
    return 0;
}
