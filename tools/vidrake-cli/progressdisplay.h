// The progress of vidrake-cli's transfers: a bar redrawn in place on a terminal, one line per
// finished step anywhere else (a pipe or a log file would collect every redrawn bar).
#pragma once

#include <cstdio>

class ProgressDisplay {
public:
    /// Draws on to; onTerminal chooses the redrawn bar over the finished-step lines.
    ProgressDisplay(std::FILE* to, bool onTerminal);

    /// The display for stderr: the bar when stderr is a terminal.
    static ProgressDisplay ForStandardError();

    /// The step label has reached percent (cut to 0..100); a terminal sees the bar redrawn
    /// when the shown value changes.
    void Show(const char* label, int percent);
    /// The step that was shown last has ended with result: the bar's line is closed, or the
    /// step's one line is written. Nothing when no step was shown since the last Finish.
    void Finish(const char* result);

private:
    std::FILE* m_to;
    bool m_onTerminal;
    const char* m_label = nullptr;
    int m_shown = -1;
};
