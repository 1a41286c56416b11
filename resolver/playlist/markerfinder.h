// Finding one marker in a page again and again as a scan moves forward through it.
#pragma once

#include <cstddef>
#include <functional>

#include "platform/text/text.h"

/// Finds the first occurrence of a marker at or after a position, comparing either
/// exactly or ignoring the case of the ASCII letters only (as the page text helpers'
/// upper-casing does). The last answer is remembered, so a scan that asks with rising
/// positions, as the scraper's does, reads each part of the page at most once however
/// often it asks: scraping stays linear in the size of the page.
class CMarkerFinder {
public:
    static constexpr std::size_t npos = WideStringView::npos;

    /// The page must outlive the finder.
    CMarkerFinder(WideStringView page, WideStringView marker, bool bIgnoreCase);

    /// The index of the first occurrence at or after `from`, or npos.
    std::size_t Find(std::size_t from);
    /// The same, counting only an occurrence that ends at or before `limit`.
    std::size_t FindBefore(std::size_t from, std::size_t limit);

    std::size_t MarkerLength() const { return m_marker.size(); }

private:
    // Hash and comparison that fold the ASCII letters when the case is ignored.
    struct UnitHash {
        bool bFold;
        std::size_t operator()(char16_t c) const { return std::hash<char16_t>()(bFold ? Fold(c) : c); }
    };
    struct UnitEqual {
        bool bFold;
        bool operator()(char16_t a, char16_t b) const { return bFold ? Fold(a) == Fold(b) : a == b; }
    };
    static char16_t Fold(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }
    using Searcher = std::boyer_moore_horspool_searcher<WideStringView::const_iterator, UnitHash, UnitEqual>;

    std::size_t Search(std::size_t from) const;

    WideStringView m_page;
    WideStringView m_marker;
    Searcher m_searcher;
    // The last question and its answer: no occurrence lies in [m_nAskedFrom, m_nFound).
    std::size_t m_nAskedFrom = npos;
    std::size_t m_nFound = npos;
};
