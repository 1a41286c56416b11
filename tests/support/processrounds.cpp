// Forked children released together by a process-shared barrier, their results in shared memory.
#include "tests/support/processrounds.h"

#include <csignal>
#include <new>

#include <pthread.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

ProcessRoundResults RunProcessesInRounds(int processes, int rounds,
                                         const std::function<std::int64_t(int process, int round)>& step) {
    struct Shared {
        pthread_barrier_t barrier;
    };
    // The results, processes × rounds, follow the barrier.
    const std::size_t count = static_cast<std::size_t>(processes) * static_cast<std::size_t>(rounds);
    const std::size_t bytes = sizeof(Shared) + count * sizeof(std::int64_t);
    // Shared anonymous memory stays mapped in each forked child, so the barrier works across
    // processes and the parent sees what children write.
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ProcessRoundResults outcome;
    if (memory == MAP_FAILED)
        return outcome;
    auto* shared = new (memory) Shared{};
    // Zeroed first, so a round a child never reached reads as 0.
    auto* results = new (static_cast<char*>(memory) + sizeof(Shared)) std::int64_t[count]{};
    pthread_barrierattr_t attributes;
    pthread_barrierattr_init(&attributes);
    pthread_barrierattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
    // The barrier counts the children only, since the parent never waits at it; each round begins
    // once all of them have arrived.
    pthread_barrier_init(&shared->barrier, &attributes, static_cast<unsigned>(processes));
    pthread_barrierattr_destroy(&attributes);

    outcome.childrenEnded = true;
    std::vector<pid_t> children;
    for (int process = 0; process < processes; ++process) {
        const pid_t child = fork();
        if (child < 0) {
            // The others would wait at the barrier for ever.
            for (const pid_t started : children)
                kill(started, SIGKILL);
            outcome.childrenEnded = false;
            break;
        }
        if (child == 0) {
            for (int round = 0; round < rounds; ++round) {
                pthread_barrier_wait(&shared->barrier);
                // Each child writes only its own slots; with 3 rounds, process 1 in round 2 writes
                // slot 5.
                results[process * rounds + round] = step(process, round);
            }
            // _exit leaves without running atexit handlers or flushing the stdio buffers copied
            // from the parent.
            _exit(0);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        // A child that crashed, was killed or exited nonzero clears childrenEnded, yet its results
        // are still copied.
        if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            outcome.childrenEnded = false;
    }
    outcome.results.assign(static_cast<std::size_t>(processes),
                           std::vector<std::int64_t>(static_cast<std::size_t>(rounds)));
    for (int process = 0; process < processes; ++process) {
        for (int round = 0; round < rounds; ++round)
            outcome.results[process][round] = results[process * rounds + round];
    }
    // Destroyed only after every child was reaped, when none can still wait at the barrier.
    pthread_barrier_destroy(&shared->barrier);
    munmap(memory, bytes);
    return outcome;
}
