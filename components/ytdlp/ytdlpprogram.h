// Which yt-dlp the engine runs: the first one on the PATH, and its version.
#pragma once

#include <string>

/// The program found, or the reason none can be used.
struct YtdlpProgram {
    std::string path;    ///< full path; empty when none is on the PATH
    std::string version; ///< what "--version" printed, e.g. "2023.03.04"
    std::string problem; ///< empty when the program can be used; otherwise why not
    bool Usable() const { return problem.empty(); }
};

/// The oldest version whose options the engine relies on (--progress-template, --load-info-json).
inline constexpr char MinimumYtdlpVersion[] = "2021.10.22";

/// Looks for "yt-dlp" on the PATH and asks its version. The answer is kept per program
/// file (path and modification time) for the life of the library.
YtdlpProgram FindYtdlp();

/// The full path of the first executable file named `name` on the PATH, "" when none.
std::string FindOnPath(const std::string& name);
