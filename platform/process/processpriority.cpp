// Priority classes as nice values of all the process's threads.
#include "platform/process/processpriority.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

struct ClassNice {
    std::uint32_t priorityClass;
    int nice;
};

// Ordered from the highest priority to the lowest.
constexpr ClassNice kClasses[] = {
    {HIGH_PRIORITY_CLASS, -10},       {ABOVE_NORMAL_PRIORITY_CLASS, -5}, {NORMAL_PRIORITY_CLASS, 0},
    {BELOW_NORMAL_PRIORITY_CLASS, 5}, {IDLE_PRIORITY_CLASS, 19},
};

/// The thread ids of this process; just the calling thread when /proc cannot be read.
std::vector<id_t> ThreadIds() {
    std::vector<id_t> ids;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error)) {
        try {
            ids.push_back(static_cast<id_t>(std::stoul(entry.path().filename().string())));
        } catch (const std::exception&) {
        }
    }
    if (ids.empty())
        ids.push_back(static_cast<id_t>(gettid()));
    return ids;
}

} // namespace

bool NiceValueOfPriorityClass(std::uint32_t priorityClass, int* nice) {
    for (const ClassNice& entry : kClasses) {
        if (entry.priorityClass == priorityClass) {
            *nice = entry.nice;
            return true;
        }
    }
    return false;
}

std::uint32_t PriorityClassOfNiceValue(int nice) {
    for (const ClassNice& entry : kClasses) {
        if (nice <= entry.nice)
            return entry.priorityClass;
    }
    return IDLE_PRIORITY_CLASS;
}

bool SetProcessPriorityClass(std::uint32_t priorityClass) {
    int nice = 0;
    if (!NiceValueOfPriorityClass(priorityClass, &nice))
        return false;
    // A nice value belongs to a thread here, so the whole process means every thread.
    // The calling thread goes first: when it is refused, nothing has changed.
    const id_t self = static_cast<id_t>(gettid());
    if (setpriority(PRIO_PROCESS, self, nice) != 0)
        return false;
    for (const id_t thread : ThreadIds()) {
        if (thread != self)
            setpriority(PRIO_PROCESS, thread, nice);
    }
    return true;
}

std::uint32_t GetProcessPriorityClass() {
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    return errno == 0 ? PriorityClassOfNiceValue(nice) : NORMAL_PRIORITY_CLASS;
}
