// Running yt-dlp: its lines sorted into output, progress and messages, the stall limit and
// the stop honoured, the reason of a failure taken from its ERROR: line.
#include "components/ytdlp/ytdlprun.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <signal.h>

#include "components/ytdlp/childprocess.h"

namespace {

// Pump's wait per pass: it bounds how often onTick is called and how often the stall limit is
// checked.
constexpr std::chrono::milliseconds Tick{100};
constexpr std::chrono::seconds DefaultStallLimit{60};

// "ERROR: [generic] x: Unable to download webpage: HTTP Error 404: Not Found (caused by
// ...); please report this issue on ..." keeps what a user can act on.
std::string ReasonOfErrorLine(std::string line) {
    // Callers pass only lines that start with "ERROR: ". For "ERROR: x: HTTP Error 404 (caused by
    // y); please report this issue", the first cut leaves "x: HTTP Error 404 (caused by y)", and
    // the second leaves "x: HTTP Error 404".
    line.erase(0, std::strlen("ERROR: "));
    for (const char* tail : {"; please report this issue", " (caused by "})
        if (const std::size_t at = line.find(tail); at != std::string::npos)
            line.erase(at);
    return line;
}

} // namespace

std::chrono::milliseconds YtdlpStallLimit() {
    if (const char* text = std::getenv("VARNELO_YTDLP_STALL_SECONDS")) {
        // strtod gives 0 for text that is no number, which the check rejects, falling back to the
        // default. "0.5" becomes 500 ms.
        const double seconds = std::strtod(text, nullptr);
        if (seconds > 0)
            return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    }
    return DefaultStallLimit;
}

YtdlpRunResult RunYtdlp(const YtdlpProgram& program, const std::vector<std::string>& arguments,
                        const YtdlpRunObserver& observer) {
    YtdlpRunResult result;
    if (!program.Usable()) {
        result.outcome = YtdlpOutcome::NotStarted;
        result.reason = program.problem;
        return result;
    }
    // --ignore-config comes first so no yt-dlp configuration file can add options to the ones the
    // engine sends.
    std::vector<std::string> all{"--ignore-config"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    CChildProcess child;
    std::string failure;
    if (!child.Start(program.path, all, &failure)) {
        result.outcome = YtdlpOutcome::NotStarted;
        result.reason = "yt-dlp (" + program.path + ") cannot be started: " + failure;
        return result;
    }
    const std::chrono::milliseconds stallLimit = YtdlpStallLimit();
    auto lastSign = std::chrono::steady_clock::now();
    bool stop = false;
    std::string errorLine;
    std::string lastMessage;
    // Every line on either stream resets the stall timer, progress lines included.
    const auto onOutput = [&](const std::string& line) {
        lastSign = std::chrono::steady_clock::now();
        // rfind at position 0 is a prefix test. Progress lines go only to the observer, never into
        // output, and a true answer marks the run for stopping.
        if (line.rfind(ProgressMarker, 0) == 0) {
            if (observer.onProgress && observer.onProgress(line.substr(std::strlen(ProgressMarker))))
                stop = true;
            return;
        }
        result.output += line;
        result.output += '\n';
    };
    const auto onError = [&](const std::string& line) {
        lastSign = std::chrono::steady_clock::now();
        // Only the first ERROR line is kept as the reason. Later non-empty lines other than
        // warnings overwrite lastMessage, so the last such line wins.
        if (line.rfind("ERROR: ", 0) == 0 && errorLine.empty())
            errorLine = ReasonOfErrorLine(line);
        else if (!line.empty() && line.rfind("WARNING: ", 0) != 0)
            lastMessage = line;
    };
    while (child.Pump(Tick, onOutput, onError)) {
        // Once a progress callback has asked to stop, onTick is no longer asked. Either way, the
        // group is killed in the same pass.
        if (!stop && observer.onTick && observer.onTick())
            stop = true;
        if (stop) {
            child.KillGroup();
            result.outcome = YtdlpOutcome::Cancelled;
            return result;
        }
        // The stall is measured from the last line on either stream, or from the start if none
        // came. With the 60 s default, a silent yt-dlp is killed after just over 60 s.
        if (std::chrono::steady_clock::now() - lastSign > stallLimit) {
            child.KillGroup();
            result.outcome = YtdlpOutcome::Stalled;
            char seconds[32];
            // %g drops trailing zeros: a limit of 60000 ms prints "60", and 1500 ms prints "1.5".
            std::snprintf(seconds, sizeof seconds, "%g", static_cast<double>(stallLimit.count()) / 1000.0);
            result.reason = std::string("yt-dlp sent nothing for ") + seconds + " seconds and was stopped";
            return result;
        }
    }
    // A stop asked for during the pass that ended the loop is still reported as Cancelled,
    // whatever the exit code.
    if (stop) {
        result.outcome = YtdlpOutcome::Cancelled;
        return result;
    }
    // A signal is checked before the exit code, so a killed process is reported as Killed, never
    // as Failed.
    if (child.TermSignal() != 0) {
        result.outcome = YtdlpOutcome::Killed;
        const char* name = sigdescr_np(child.TermSignal());
        result.reason = "yt-dlp was ended by signal " + std::to_string(child.TermSignal()) + " (" +
                        (name ? name : "unknown") + ")";
        return result;
    }
    // Exit code 0 keeps Finished even if ERROR lines were seen. Otherwise the reason is the ERROR
    // text, else the last message, else the bare exit code.
    if (child.ExitCode() != 0) {
        result.outcome = YtdlpOutcome::Failed;
        result.reason = !errorLine.empty() ? errorLine
                        : !lastMessage.empty()
                            ? lastMessage
                            : "yt-dlp ended with exit code " + std::to_string(child.ExitCode());
    }
    return result;
}
