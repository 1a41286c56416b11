// The priority classes of the program's process: the mapping, all threads, refused raises.
#include "platform/process/processpriority.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Tests the mapping between priority classes and nice values in both directions, and that setting
// a class reaches every thread of the process. It also tests that a raise without privilege is
// refused and changes nothing. Tests that change priority run in a forked child through
// InChildProcess, so the test runner's own nice value stays as it is. Each ClassCase pairs a class
// with its nice value, and its label becomes the test instance's name.
struct ClassCase {
    const char* name;
    std::uint32_t priorityClass;
    int nice;
};

class PriorityClassMapping : public ::testing::TestWithParam<ClassCase> {};

TEST_P(PriorityClassMapping, EachClassHasItsNiceValueAndBack) {
    // 99 is no class's nice value, so a missing write would show.
    int nice = 99;
    ASSERT_TRUE(NiceValueOfPriorityClass(GetParam().priorityClass, &nice));
    EXPECT_EQ(nice, GetParam().nice);
    EXPECT_EQ(PriorityClassOfNiceValue(GetParam().nice), GetParam().priorityClass);
}

INSTANTIATE_TEST_SUITE_P(Classes, PriorityClassMapping,
                         ::testing::Values(ClassCase{"High", HIGH_PRIORITY_CLASS, -10},
                                           ClassCase{"AboveNormal", ABOVE_NORMAL_PRIORITY_CLASS, -5},
                                           ClassCase{"Normal", NORMAL_PRIORITY_CLASS, 0},
                                           ClassCase{"BelowNormal", BELOW_NORMAL_PRIORITY_CLASS, 5},
                                           ClassCase{"Idle", IDLE_PRIORITY_CLASS, 19}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PriorityClass, NiceValuesBetweenTheClassesBelongToTheLowerOne) {
    // -20 lies beyond High; 3 lies between Normal and BelowNormal and goes to the lower one, as 12
    // goes to Idle.
    EXPECT_EQ(PriorityClassOfNiceValue(-20), HIGH_PRIORITY_CLASS);
    EXPECT_EQ(PriorityClassOfNiceValue(3), BELOW_NORMAL_PRIORITY_CLASS);
    EXPECT_EQ(PriorityClassOfNiceValue(12), IDLE_PRIORITY_CLASS);
}

TEST(PriorityClass, ANumberThatIsNoClassIsRefused) {
    int nice = 7;
    EXPECT_FALSE(NiceValueOfPriorityClass(0x1234, &nice));
    // A refused lookup leaves its output untouched.
    EXPECT_EQ(nice, 7);
    EXPECT_FALSE(SetProcessPriorityClass(0x1234));
}

/// Runs body in a child process, whose priority may change without touching the test's;
/// true when body returned true there.
template <typename Body> bool InChildProcess(Body body) {
    const pid_t child = fork();
    // _exit ends the child without running exit handlers or the test framework's shutdown.
    if (child == 0)
        _exit(body() ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    // A crash or signal in the child counts as failure, as does a false result.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int NiceOfThread(pid_t thread) {
    errno = 0;
    // On Linux, PRIO_PROCESS with a thread id reads that one thread's nice value.
    return getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
}

TEST(PriorityClass, IdleLowersEveryThreadOfTheProcess) {
    EXPECT_TRUE(InChildProcess([] {
        std::atomic<pid_t> workerId{0};
        std::atomic<bool> done{false};
        std::thread worker([&] {
            // The worker publishes its kernel thread id, and the main thread waits for it, so the
            // worker exists before the class is set.
            workerId = static_cast<pid_t>(syscall(SYS_gettid));
            while (!done)
                std::this_thread::yield();
        });
        while (workerId == 0)
            std::this_thread::yield();
        const bool set = SetProcessPriorityClass(IDLE_PRIORITY_CLASS);
        // Both the calling thread and the worker must reach nice 19.
        const bool lowered = NiceOfThread(gettid()) == 19 && NiceOfThread(workerId) == 19;
        done = true;
        worker.join();
        return set && lowered && GetProcessPriorityClass() == IDLE_PRIORITY_CLASS;
    }));
}

TEST(PriorityClass, ARaiseWithoutThePrivilegeIsRefusedAndChangesNothing) {
    EXPECT_TRUE(InChildProcess([] {
        // An administrator may raise; an ordinary user may not, which is the case to show.
        if (getuid() == 0 && setuid(65534) != 0)
            return false;
        // Nice 5 is BelowNormal; the refused raise must leave it there.
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 5);
        const bool refused = !SetProcessPriorityClass(HIGH_PRIORITY_CLASS);
        return refused && NiceOfThread(gettid()) == 5 &&
               GetProcessPriorityClass() == BELOW_NORMAL_PRIORITY_CLASS;
    }));
}

} // namespace
