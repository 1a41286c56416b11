// Races between processes made repeatable: forked children meet at a barrier before every
// round, so that their calls start together many times over.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct ProcessRoundResults {
    /// Whether every child was forked and ended with exit code 0.
    bool childrenEnded = false;
    /// What step returned, by process and round.
    std::vector<std::vector<std::int64_t>> results;
};

/// Forks `processes` children that run `rounds` rounds each; in every round all of them wait
/// at one barrier, then call step(process, round). The parent waits for them all.
ProcessRoundResults RunProcessesInRounds(int processes, int rounds,
                                         const std::function<std::int64_t(int process, int round)>& step);
