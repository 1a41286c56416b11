// tinyproxy as a child process chained to the site simulator.
#include "tests/support/chainedproxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/support/testfiles.h"

namespace testsupport {

namespace {

// How long Start polls for tinyproxy to accept on its port before it ends the child and counts the
// try as failed.
constexpr auto StartTimeout = std::chrono::seconds(10);

sockaddr_in Loopback(unsigned short port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A port nobody listens on right now; tinyproxy takes it a moment later.
unsigned short FreePort() {
    const int sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    // Binding to port 0 makes the kernel pick an unused port, which getsockname reads back; any
    // failing step closes the socket and throws.
    if (sock < 0 || bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (sock >= 0)
            close(sock);
        throw std::runtime_error("cannot find a free port for tinyproxy");
    }
    close(sock);
    return ntohs(address.sin_port);
}

// Probes with a full TCP connect, so it is true only once something listens on the port; the
// socket is closed either way.
bool Accepts(unsigned short port) {
    const int sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(port);
    const bool connected =
        sock >= 0 && connect(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (sock >= 0)
        close(sock);
    return connected;
}

} // namespace

ChainedProxy::ChainedProxy(unsigned short upstreamPort) {
    // Another process may take the chosen port first; a second try picks another.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (Start(upstreamPort))
            return;
    }
    // Every try writes the same log file, so the message shows what the last try logged.
    throw std::runtime_error("tinyproxy did not start; its log:\n" + Log());
}

ChainedProxy::~ChainedProxy() {
    Stop();
}

bool ChainedProxy::Start(unsigned short upstreamPort) {
    // Each try picks a new port and rewrites the config, so a retry never reuses a port another
    // process took.
    m_port = FreePort();
    const std::string config = m_folder.File("tinyproxy.conf");
    const std::string text = "Port " + std::to_string(m_port) +
                             "\nListen 127.0.0.1\nTimeout 60\nMaxClients 20\nAllow 127.0.0.1\n"
                             "Upstream http 127.0.0.1:" +
                             std::to_string(upstreamPort) + "\nLogFile \"" + m_folder.File("tinyproxy.log") +
                             "\"\nLogLevel Info\n";
    if (!WriteFile(config, text))
        throw std::runtime_error("cannot write " + config);

    std::vector<std::string> arguments = {"tinyproxy", "-d", "-c", config};
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // Taken before fork, so the child can tell whether its parent died before the death signal was
    // armed.
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid < 0)
        throw std::runtime_error("cannot start tinyproxy");
    if (m_pid == 0) {
        // Never outlive the test, even when it crashes.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(127);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execvp(argv[0], argv.data());
        // Reached only when execvp fails; the child's early end is then seen by waitpid below.
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + StartTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // A child that already ended makes this try fail at once; it is reaped, so m_pid is
        // cleared.
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return false;
        }
        if (Accepts(m_port))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A child still running but not accepting by the deadline is ended before the next try.
    Stop();
    return false;
}

void ChainedProxy::Stop() {
    // No running child, so calling Stop again, or the destructor after Stop, does nothing.
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
}

std::string ChainedProxy::Address() const {
    return "127.0.0.1:" + std::to_string(m_port);
}

std::string ChainedProxy::Log() const {
    return FileContents(m_folder.File("tinyproxy.log"));
}

} // namespace testsupport
