// The child process: posix_spawn with a group of its own, non-blocking pipes, poll.
#include "components/ytdlp/childprocess.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawn so the child inherits this process's environment.
extern char** environ;

namespace {

// Hands each complete line to onLine without its '\n' and any trailing '\r', and keeps the
// unfinished tail in pending. For example, "a\r\nb" calls onLine("a") and leaves "b"; with flush
// set, "b" is handed over as well.
void SplitLines(std::string& pending, const std::function<void(const std::string&)>& onLine, bool flush) {
    std::size_t start = 0;
    for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = pending.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        onLine(line);
    }
    pending.erase(0, start);
    if (flush && !pending.empty()) {
        onLine(pending);
        pending.clear();
    }
}

} // namespace

// A child still running is killed with its whole group, so no process outlives this object;
// ClosePipes is harmless after KillGroup because it checks for -1.
CChildProcess::~CChildProcess() {
    if (m_pid > 0 && !m_exited)
        KillGroup();
    ClosePipes();
}

// Standard input comes from /dev/null, while standard output and error go to two pipes. O_CLOEXEC
// keeps the read ends out of the child; dup2 onto 1 and 2 leaves those copies open there. failure
// must not be null.
bool CChildProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                          std::string* failure) {
    int out[2];
    int err[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        *failure = std::strerror(errno);
        return false;
    }
    if (pipe2(err, O_CLOEXEC) != 0) {
        *failure = std::strerror(errno);
        close(out[0]);
        close(out[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own, so that a stop reaches the program and every child it started.
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // Group 0 makes the group id equal to the child's pid, which KillGroup relies on when it
    // signals -m_pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attributes, &defaults);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // posix_spawn returns the error number instead of setting errno, and it runs program as a path
    // without a PATH search.
    const int spawned = posix_spawn(&m_pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent closes its write ends, so reads see end of file once the child and its
    // descendants close theirs.
    close(out[1]);
    close(err[1]);
    if (spawned != 0) {
        *failure = std::strerror(spawned);
        close(out[0]);
        close(err[0]);
        // Reset because posix_spawn may have written m_pid even on failure, and the other members
        // treat m_pid <= 0 as no child.
        m_pid = -1;
        return false;
    }
    m_out = out[0];
    m_err = err[0];
    // Non-blocking, so ReadInto can drain a pipe until EAGAIN without hanging.
    fcntl(m_out, F_SETFL, fcntl(m_out, F_GETFL) | O_NONBLOCK);
    fcntl(m_err, F_SETFL, fcntl(m_err, F_GETFL) | O_NONBLOCK);
    return true;
}

// Returns true while the pipe stays open. At end of file or on an error, it flushes the last
// partial line, closes fd and sets it to -1.
bool CChildProcess::ReadInto(int& fd, std::string& pending,
                             const std::function<void(const std::string&)>& onLine) {
    char buffer[8192];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0) {
            pending.append(buffer, static_cast<std::size_t>(got));
            SplitLines(pending, onLine, false);
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            return true;
        // End of the pipe (or an error, which ends it as well).
        SplitLines(pending, onLine, true);
        close(fd);
        fd = -1;
        return false;
    }
}

// Returns true while work remains, that is, while the child is unreaped or a pipe is open. wait is
// the poll timeout. Both pipes are read whatever poll reports, which is harmless because they are
// non-blocking.
bool CChildProcess::Pump(std::chrono::milliseconds wait,
                         const std::function<void(const std::string&)>& onOutput,
                         const std::function<void(const std::string&)>& onError) {
    if (m_pid <= 0)
        return false;
    pollfd fds[2];
    nfds_t count = 0;
    if (m_out >= 0)
        fds[count++] = {m_out, POLLIN, 0};
    if (m_err >= 0)
        fds[count++] = {m_err, POLLIN, 0};
    if (count == 0) {
        // Both pipes closed: the child has ended or is about to.
        Reap(false);
        if (!m_exited) {
            // Waits at most 20 ms even for a longer wait, then checks the child once more.
            usleep(static_cast<useconds_t>(std::min<long long>(wait.count(), 20) * 1000));
            Reap(false);
        }
        return !m_exited;
    }
    poll(fds, count, static_cast<int>(wait.count()));
    if (m_out >= 0)
        ReadInto(m_out, m_outPending, onOutput);
    if (m_err >= 0)
        ReadInto(m_err, m_errPending, onError);
    if (m_out < 0 && m_err < 0)
        Reap(false);
    return !(m_exited && m_out < 0 && m_err < 0);
}

void CChildProcess::KillGroup() {
    if (m_pid <= 0 || m_exited)
        return;
    // A negative pid sends SIGKILL to the whole group, and the blocking Reap that follows collects
    // the exit status.
    kill(-m_pid, SIGKILL);
    Reap(true);
    ClosePipes();
}

// Retries waitpid when it is interrupted. When the child is still running (0) or waitpid fails,
// the state stays as it was; otherwise it records the exit code, or -1 together with the
// terminating signal.
void CChildProcess::Reap(bool block) {
    if (m_pid <= 0 || m_exited)
        return;
    int status = 0;
    pid_t got;
    do {
        got = waitpid(m_pid, &status, block ? 0 : WNOHANG);
    } while (got < 0 && errno == EINTR);
    if (got != m_pid)
        return;
    m_exited = true;
    if (WIFEXITED(status)) {
        m_exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        m_exitCode = -1;
        m_termSignal = WTERMSIG(status);
    }
}

void CChildProcess::ClosePipes() {
    if (m_out >= 0)
        close(m_out);
    if (m_err >= 0)
        close(m_err);
    m_out = m_err = -1;
}
