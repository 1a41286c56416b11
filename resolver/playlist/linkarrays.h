// The three parallel arrays a list is gathered into: entry addresses, titles and durations.
#pragma once

#include <utility>
#include <vector>

#include "platform/text/text.h"

/// A view of a playlist object's three arrays that keeps them the same length.
struct LinkArrays {
    std::vector<WideString>& urls;
    std::vector<WideString>& titles;
    std::vector<double>& durations;

    void Append(WideString url, WideString title, double duration) const {
        urls.push_back(std::move(url));
        titles.push_back(std::move(title));
        durations.push_back(duration);
    }
    std::size_t Count() const { return urls.size(); }
};
