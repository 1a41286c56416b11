// Finding yt-dlp on the PATH and asking its version, once per program file.
#include "components/ytdlp/ytdlpprogram.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

#include "components/ytdlp/ytdlprun.h"

namespace {

// Appended to every problem text that AskVersion and FindYtdlp produce, so each failure also says
// how to get a usable program.
constexpr char InstallHint[] =
    "install it with \"sudo apt install yt-dlp\", or a newer release from the yt-dlp project";

// One cache entry: the file's modification time in nanoseconds, paired with what asking that file
// produced. A different time means the file changed, and it is asked again.
struct KnownProgram {
    long long modified = 0;
    YtdlpProgram program;
};

YtdlpProgram AskVersion(const std::string& path) {
    YtdlpProgram program{path, {}, {}};
    const YtdlpRunResult run = RunYtdlp(program, {"--version"}, {});
    // Only the first line of the output counts; with no newline, find gives npos and substr keeps
    // the whole output.
    std::string version = run.output.substr(0, run.output.find('\n'));
    if (run.outcome != YtdlpOutcome::Finished) {
        program.problem = "yt-dlp (" + path + ") cannot start: " + run.reason + "; " + InstallHint;
        return program;
    }
    // regex_match needs the whole line to fit. "2023.03.04" and "2023.03.04.1" pass; "2023.3.4" or
    // a line with trailing text fails.
    static const std::regex dated(R"(\d{4}\.\d{2}\.\d{2}(\.\d+)?)");
    if (!std::regex_match(version, dated)) {
        program.problem =
            "yt-dlp (" + path + ") reports no known version (\"" + version + "\"); " + InstallHint;
        return program;
    }
    program.version = version;
    // A plain string comparison orders these versions correctly, because the pattern fixes the
    // widths: "2021.09.30" < "2021.10.22" <= "2021.10.22.1". A version that is too old keeps its
    // version text but becomes unusable through problem.
    if (version < MinimumYtdlpVersion)
        program.problem = "yt-dlp " + version + " (" + path + ") is too old, " + MinimumYtdlpVersion +
                          " or newer is needed; " + InstallHint;
    return program;
}

} // namespace

std::string FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "";
    std::size_t start = 0;
    // The `<=` lets the part after the last ':' be visited too. With PATH "/usr/bin:", the loop
    // tries "/usr/bin", then skips the empty tail and stops once start passes the size. Empty
    // entries are skipped, never treated as the current folder.
    while (start <= rest.size()) {
        // min turns npos, meaning no more ':', into the end of the string.
        const std::size_t end = std::min(rest.find(':', start), rest.size());
        std::string folder = rest.substr(start, end - start);
        start = end + 1;
        if (folder.empty())
            continue;
        const std::string candidate = folder + "/" + name;
        struct stat info {};
        // Only a regular file this process may execute counts; a folder or non-executable file of
        // that name is passed over.
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

YtdlpProgram FindYtdlp() {
    const std::string path = FindOnPath("yt-dlp");
    if (path.empty())
        return {{}, {}, std::string("yt-dlp is not installed (not found on the PATH); ") + InstallHint};
    struct stat info {};
    // If stat fails here, info stays zeroed and the file is cached under a time of 0.
    stat(path.c_str(), &info);
    const long long modified =
        static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    static std::mutex guard;
    static std::map<std::string, KnownProgram> known;
    {
        // The lock is held only for the lookup and the store, so AskVersion's run of yt-dlp never
        // blocks other callers. Two threads may both ask, and the later store wins.
        std::lock_guard lock(guard);
        const auto found = known.find(path);
        if (found != known.end() && found->second.modified == modified)
            return found->second.program;
    }
    YtdlpProgram program = AskVersion(path);
    std::lock_guard lock(guard);
    // The result is stored even when it has a problem, so a broken or old program is not run again
    // until its file changes.
    known[path] = {modified, program};
    return program;
}
