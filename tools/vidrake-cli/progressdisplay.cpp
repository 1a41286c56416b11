// The progress of vidrake-cli's transfers on a terminal or in a log.
#include "tools/vidrake-cli/progressdisplay.h"

#include <unistd.h>

#include <cstring>

namespace {

constexpr int kBarWidth = 40;

void WriteBar(std::FILE* to, const char* label, int percent) {
    char bar[kBarWidth + 1];
    std::memset(bar, ' ', kBarWidth);
    std::memset(bar, '#', static_cast<std::size_t>(percent * kBarWidth / 100));
    bar[kBarWidth] = '\0';
    std::fprintf(to, "%s [%s] %3d%%", label, bar, percent);
}

} // namespace

ProgressDisplay::ProgressDisplay(std::FILE* to, bool onTerminal) : m_to(to), m_onTerminal(onTerminal) {}

ProgressDisplay ProgressDisplay::ForStandardError() {
    return ProgressDisplay(stderr, isatty(fileno(stderr)) == 1);
}

void ProgressDisplay::Show(const char* label, int percent) {
    const int shown = percent < 0 ? 0 : percent > 100 ? 100 : percent;
    if (label == m_label && shown == m_shown)
        return;
    m_label = label;
    m_shown = shown;
    if (!m_onTerminal)
        return;
    std::fputc('\r', m_to);
    WriteBar(m_to, label, shown);
    std::fflush(m_to);
}

void ProgressDisplay::Finish(const char* result) {
    if (!m_label)
        return;
    // The terminal's bar is on its line already; elsewhere the step's line is written now.
    if (!m_onTerminal)
        WriteBar(m_to, m_label, m_shown);
    std::fprintf(m_to, " %s\n", result);
    std::fflush(m_to);
    m_label = nullptr;
    m_shown = -1;
}
