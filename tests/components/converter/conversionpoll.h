// The front end's poll of a running conversion, as the converter tests repeat it (faster).
#pragma once

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

/// Reads the time processed every 20 ms until its truncation toward zero is -1 (or five
/// minutes passed); returns the values read before.
template <class ReadTimeProcessed> std::vector<double> PollConversion(ReadTimeProcessed timeProcessed) {
    std::vector<double> seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    for (;;) {
        const double t = timeProcessed();
        if (std::trunc(t) == -1.0 || std::chrono::steady_clock::now() > deadline)
            return seen;
        seen.push_back(t);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
