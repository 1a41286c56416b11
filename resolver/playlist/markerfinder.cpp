// Remembering marker searches so that a forward scan of a page never reads it twice.
#include "resolver/playlist/markerfinder.h"

#include <algorithm>

CMarkerFinder::CMarkerFinder(WideStringView page, WideStringView marker, bool bIgnoreCase)
    : m_page(page), m_marker(marker),
      m_searcher(marker.begin(), marker.end(), UnitHash{bIgnoreCase}, UnitEqual{bIgnoreCase}) {}

std::size_t CMarkerFinder::Search(std::size_t from) const {
    if (m_marker.empty())
        return from <= m_page.size() ? from : npos;
    if (from >= m_page.size() || m_page.size() - from < m_marker.size())
        return npos;
    const auto begin = m_page.begin() + static_cast<std::ptrdiff_t>(from);
    const auto hit = std::search(begin, m_page.end(), m_searcher);
    return hit == m_page.end() ? npos : static_cast<std::size_t>(hit - m_page.begin());
}

std::size_t CMarkerFinder::Find(std::size_t from) {
    // Answered from memory when nothing between `from` and the remembered hit was skipped.
    const bool known = m_nAskedFrom != npos && from >= m_nAskedFrom && (m_nFound == npos || from <= m_nFound);
    if (!known) {
        m_nAskedFrom = from;
        m_nFound = Search(from);
    }
    return m_nFound;
}

std::size_t CMarkerFinder::FindBefore(std::size_t from, std::size_t limit) {
    const std::size_t at = Find(from);
    if (at == npos || at + m_marker.size() > limit)
        return npos;
    return at;
}
