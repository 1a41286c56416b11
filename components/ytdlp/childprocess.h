// A program run as a child process in a process group of its own, its standard output
// and error read without blocking, so that the caller can keep firing events and stop it
// at any moment.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

class CChildProcess {
public:
    CChildProcess() = default;
    /// Kills the group and reaps the child when it is still running.
    ~CChildProcess();
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    /// Starts program (a path) with arguments, no shell, standard input from /dev/null.
    /// False with the system's reason in *failure when it cannot be started.
    bool Start(const std::string& program, const std::vector<std::string>& arguments, std::string* failure);

    /// Waits up to `wait` for output or the end of the child and hands every complete
    /// line of standard output to onOutput and of standard error to onError (without the
    /// line end). True while the child runs or its pipes still hold data.
    bool Pump(std::chrono::milliseconds wait, const std::function<void(const std::string&)>& onOutput,
              const std::function<void(const std::string&)>& onError);

    /// Sends SIGKILL to the whole group and reaps the child.
    void KillGroup();

    /// After Pump returned false: the exit code, or -1 when a signal ended the child.
    int ExitCode() const { return m_exitCode; }
    /// After Pump returned false: the signal that ended the child, 0 when it exited.
    int TermSignal() const { return m_termSignal; }
    pid_t Pid() const { return m_pid; }

private:
    bool ReadInto(int& fd, std::string& pending, const std::function<void(const std::string&)>& onLine);
    void Reap(bool block);
    void ClosePipes();

    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
    bool m_exited = false;
    int m_exitCode = 0;
    int m_termSignal = 0;
    std::string m_outPending;
    std::string m_errPending;
};
