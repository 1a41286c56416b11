// One run of yt-dlp: arguments in, its output and the outcome out, with progress lines
// and a chance to stop it handed to the caller while it runs.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "components/ytdlp/ytdlpprogram.h"

/// How a run ended.
enum class YtdlpOutcome {
    Finished,   ///< exit code 0
    Failed,     ///< another exit code; the reason holds its ERROR: text or last message
    NotStarted, ///< the program is missing, too old or could not be started
    Killed,     ///< ended by a signal the engine did not send
    Stalled,    ///< no output for the stall limit: the engine ended it
    Cancelled,  ///< the caller asked to stop: the engine ended it
};

struct YtdlpRunResult {
    YtdlpOutcome outcome = YtdlpOutcome::Finished;
    std::string output; ///< standard output (without the progress lines)
    std::string reason; ///< why it failed, in yt-dlp's words where it gave any
};

/// What the caller does while the run goes on: each progress line (the text after the
/// engine's marker) and regular ticks; either returns true to stop the run.
struct YtdlpRunObserver {
    std::function<bool(const std::string& progress)> onProgress;
    std::function<bool()> onTick;
};

/// The marker that starts every progress line the engine asks yt-dlp for.
inline constexpr char ProgressMarker[] = "vidrake-progress ";

/// The stall limit: 60 s, or VARNELO_YTDLP_STALL_SECONDS when that is set (tests).
std::chrono::milliseconds YtdlpStallLimit();

/// Runs program with arguments (after "--ignore-config"); the observer is called on this
/// thread at least every 100 ms. A stop, a stall or the end of this call ends the
/// program's whole process group.
YtdlpRunResult RunYtdlp(const YtdlpProgram& program, const std::vector<std::string>& arguments,
                        const YtdlpRunObserver& observer);
