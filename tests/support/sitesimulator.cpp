// Runs the simulated video site (tools/site-simulator) as a child process and drives its control channel.
#include "tests/support/sitesimulator.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <nlohmann/json.hpp>

// posix_spawnp gets environ so the simulator inherits this process's environment.
extern char** environ;

namespace testsupport {

namespace {

// Control requests name this host both in their absolute target and in their Host header.
constexpr const char* kControlHost = "simulator.control";
// kStartTimeout bounds the whole wait for the port line. kStopTimeout is how long SIGTERM gets
// before SIGKILL.
constexpr auto kStartTimeout = std::chrono::seconds(30);
constexpr auto kStopTimeout = std::chrono::seconds(10);

// Lowers ASCII letters only, with no locale. It is applied to header names so that map lookups
// ignore case.
std::string Lower(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return result;
}

// Letters, digits, "-_.~" and '/' are kept, so paths stay readable. Every other byte becomes '%'
// and two uppercase hex digits: space gives %20, and the UTF-8 bytes of 'é' (0xC3 0xA9) give
// %C3%A9.
std::string PercentEncode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string result;
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_' || c == '.' || c == '/' || c == '~') {
            result += static_cast<char>(c);
        } else {
            result += '%';
            result += hex[c >> 4];
            result += hex[c & 0x0F];
        }
    }
    return result;
}

// ParseReply and RequestLog store the names already lowered, so lowering the name asked for is
// enough.
std::string HeaderOf(const std::map<std::string, std::string>& headers, std::string_view name) {
    const auto found = headers.find(Lower(name));
    return found == headers.end() ? std::string() : found->second;
}

// The head ends at the first blank line. Without one, the whole text is the head and the body is
// empty.
HttpReply ParseReply(const std::string& raw) {
    HttpReply reply;
    const size_t headEnd = raw.find("\r\n\r\n");
    const std::string head = raw.substr(0, headEnd);
    reply.body = headEnd == std::string::npos ? std::string() : raw.substr(headEnd + 4);
    size_t lineEnd = head.find("\r\n");
    const std::string statusLine = head.substr(0, lineEnd);
    const size_t space = statusLine.find(' ');
    // rfind with position 0 is a prefix test.
    if (statusLine.rfind("HTTP/", 0) != 0 || space == std::string::npos) {
        throw std::runtime_error("site simulator sent no HTTP status line: \"" + statusLine + "\"");
    }
    // atoi reads the digits after the first space: "HTTP/1.0 404 Not Found" gives 404.
    reply.status = std::atoi(statusLine.c_str() + space + 1);
    // Lines without a colon are skipped. Spaces after the colon are trimmed, but trailing ones are
    // not. When a name repeats, the last value wins.
    while (lineEnd != std::string::npos) {
        const size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string line =
            head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        const size_t colon = line.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        size_t valueStart = colon + 1;
        while (valueStart < line.size() && line[valueStart] == ' ') {
            ++valueStart;
        }
        reply.headers[Lower(line.substr(0, colon))] = line.substr(valueStart);
    }
    return reply;
}

nlohmann::json ParseJson(const HttpReply& reply, const std::string& what) {
    try {
        return nlohmann::json::parse(reply.body);
    } catch (const nlohmann::json::parse_error& error) {
        throw std::runtime_error("site simulator answered " + what + " with no JSON (" + error.what() + ")");
    }
}

// The log's fields as the simulator writes them; a missing or null field reads as empty.
std::string StringField(const nlohmann::json& entry, const char* name) {
    const auto it = entry.find(name);
    return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The missing parameter lets content_length default to -1 while the other fields default to 0.
long long IntegerField(const nlohmann::json& entry, const char* name, long long missing = 0) {
    const auto it = entry.find(name);
    return it != entry.end() && it->is_number() ? it->get<long long>() : missing;
}

} // namespace

std::string HttpReply::Header(std::string_view name) const {
    return HeaderOf(headers, name);
}

std::string SimulatorRequest::Header(std::string_view name) const {
    return HeaderOf(headers, name);
}

std::string SiteSimulator::ScriptPath() {
    return VARNELO_SITE_SIMULATOR_SCRIPT;
}

std::string SiteSimulator::DefaultScenarioPath() {
    return VARNELO_SITE_SIMULATOR_SCENARIO;
}

SiteSimulator::SiteSimulator(const std::string& scenarioFile) {
    int fds[2];
    // O_CLOEXEC keeps both ends out of other children. The write end still reaches the simulator,
    // because dup2 clears close-on-exec on the new standard output.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("cannot create a pipe for the site simulator: ") +
                                 std::strerror(errno));
    }
    // Port 0 makes the simulator pick a free port, which it reports on its first output line.
    std::vector<std::string> arguments = {"python3", ScriptPath(), "--port", "0", "--exit-with-parent"};
    if (!scenarioFile.empty()) {
        arguments.push_back("--scenario");
        arguments.push_back(scenarioFile);
    }
    std::vector<char*> argv;
    for (auto& argument : arguments) {
        // argv points into the strings of arguments, so arguments must outlive the spawn call.
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    // Only standard output is redirected. The simulator's error messages still go to the test log,
    // which the exception below refers to.
    const int spawned = posix_spawnp(&m_pid, "python3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its write end so that read sees end of file once the child exits, and
    // does not wait for the deadline.
    close(fds[1]);
    m_output = fds[0];
    // posix_spawnp returns an error number instead of setting errno.
    if (spawned != 0) {
        close(m_output);
        m_pid = -1;
        // A throwing constructor means the destructor never runs, so every failure path here
        // cleans up with Stop or close itself.
        throw std::runtime_error(std::string("cannot start python3 ") + ScriptPath() + ": " +
                                 std::strerror(spawned));
    }

    // The first line of the simulator's output names its port.
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    // Reading one byte at a time consumes nothing past the first line. The time left is recomputed
    // on each pass, so all polls together stay within kStartTimeout.
    while (line.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd wait{m_output, POLLIN, 0};
        // poll returns 0 on timeout and -1 on error, and both count as failure.
        if (left.count() <= 0 || poll(&wait, 1, static_cast<int>(left.count())) <= 0) {
            Stop();
            throw std::runtime_error("site simulator " + ScriptPath() + " did not report its port in time");
        }
        char c = 0;
        const ssize_t got = read(m_output, &c, 1);
        // read returns 0 when the child closed its output, usually because it exited.
        if (got <= 0) {
            Stop();
            throw std::runtime_error(
                "site simulator " + ScriptPath() + " ended before listening (see its message" +
                " above); scenario: " + (scenarioFile.empty() ? DefaultScenarioPath() : scenarioFile));
        }
        line += c;
    }
    const std::string prefix = "listening 127.0.0.1:";
    if (line.rfind(prefix, 0) != 0) {
        Stop();
        throw std::runtime_error("site simulator printed \"" + line + "\" instead of its port");
    }
    m_port = static_cast<unsigned short>(std::atoi(line.c_str() + prefix.size()));
}

SiteSimulator::~SiteSimulator() {
    Stop();
}

// Stop can run more than once: it resets m_pid and m_output, so later calls, such as the
// destructor's, do nothing.
void SiteSimulator::Stop() {
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + kStopTimeout;
        int status = 0;
        // Polls with WNOHANG every 10 ms. After kStopTimeout it sends SIGKILL and waits without
        // WNOHANG, so the child is always reaped. A waitpid error also ends the loop.
        while (waitpid(m_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_pid = -1;
    }
    // The pipe is never read after the constructor, but it stays open until here.
    if (m_output >= 0) {
        close(m_output);
        m_output = -1;
    }
}

std::string SiteSimulator::ProxyAddress() const {
    return "127.0.0.1:" + std::to_string(m_port);
}

std::string SiteSimulator::BaseUrl() const {
    return "http://" + ProxyAddress();
}

HttpReply SiteSimulator::Exchange(const std::string& request) const {
    // Every exchange uses its own connection, since the simulator closes each one after answering.
    const int sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (sock < 0) {
        throw std::runtime_error(std::string("cannot create a socket: ") + std::strerror(errno));
    }
    // The 60-second receive timeout makes recv fail instead of blocking forever. Whatever arrived
    // before that is still parsed.
    timeval timeout{60, 0};
    setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const std::string reason = std::strerror(errno);
        close(sock);
        throw std::runtime_error("cannot connect to the site simulator at " + ProxyAddress() + ": " + reason);
    }
    size_t sent = 0;
    while (sent < request.size()) {
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE that would end
        // the test binary.
        const ssize_t n = send(sock, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            close(sock);
            throw std::runtime_error("cannot send a request to the site simulator at " + ProxyAddress());
        }
        sent += static_cast<size_t>(n);
    }
    // HTTP/1.0: the simulator closes the connection after the answer (or in the middle, for a drop fault).
    std::string raw;
    char buffer[16384];
    while (true) {
        const ssize_t n = recv(sock, buffer, sizeof buffer, 0);
        // recv returns 0 on close and -1 on error or timeout. Both end the loop, so a dropped
        // answer gives a truncated body.
        if (n <= 0) {
            break;
        }
        raw.append(buffer, static_cast<size_t>(n));
    }
    close(sock);
    if (raw.empty()) {
        throw std::runtime_error("site simulator at " + ProxyAddress() +
                                 " closed the connection without an answer");
    }
    return ParseReply(raw);
}

HttpReply SiteSimulator::Fetch(const std::string& url, const std::vector<std::string>& headerLines) const {
    const size_t hostStart = url.find("://");
    const size_t start = hostStart == std::string::npos ? 0 : hostStart + 3;
    const std::string host = url.substr(start, url.find('/', start) - start);
    // The absolute-form target makes the simulator act as a proxy for the named host.
    std::string request = "GET " + url + " HTTP/1.0\r\nHost: " + host + "\r\n";
    for (const auto& line : headerLines) {
        request += line + "\r\n";
    }
    // The last empty line ends the header block.
    return Exchange(request + "\r\n");
}

HttpReply SiteSimulator::Control(const std::string& pathAndQuery) const {
    return Exchange("GET http://" + std::string(kControlHost) + pathAndQuery +
                    " HTTP/1.0\r\nHost: " + kControlHost + "\r\n\r\n");
}

HttpReply SiteSimulator::ControlPost(const std::string& pathAndQuery, const std::string& body) const {
    // The Content-Length is the byte count of body, so the simulator knows where the body ends.
    return Exchange("POST http://" + std::string(kControlHost) + pathAndQuery +
                    " HTTP/1.0\r\nHost: " + kControlHost +
                    "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                    "\r\n\r\n" + body);
}

HttpReply SiteSimulator::ControlChecked(const std::string& pathAndQuery) const {
    HttpReply reply = Control(pathAndQuery);
    if (reply.status != 200) {
        throw std::runtime_error("site simulator refused " + pathAndQuery + " with status " +
                                 std::to_string(reply.status) + ": " + reply.body);
    }
    return reply;
}

std::vector<SimulatorRequest> SiteSimulator::RequestLog() const {
    // RequestLog keeps the log's order. A missing or mistyped field is read as empty, 0 or false,
    // not as an error.
    const nlohmann::json entries = ParseJson(ControlChecked("/log"), "/log");
    if (!entries.is_array()) {
        throw std::runtime_error("site simulator answered /log with no list: " + entries.dump());
    }
    std::vector<SimulatorRequest> result;
    for (const nlohmann::json& entry : entries) {
        SimulatorRequest request;
        request.method = StringField(entry, "method");
        request.url = StringField(entry, "url");
        request.host = StringField(entry, "host");
        request.target = StringField(entry, "target");
        request.kind = StringField(entry, "kind");
        request.item = StringField(entry, "item");
        request.format = StringField(entry, "fmt");
        // Header names are lowered to match Header(). Values that are not strings read as "".
        if (const auto headers = entry.find("headers"); headers != entry.end() && headers->is_object()) {
            for (const auto& [name, value] : headers->items()) {
                request.headers[Lower(name)] = value.is_string() ? value.get<std::string>() : std::string();
            }
        }
        request.status = static_cast<int>(IntegerField(entry, "status"));
        request.contentLength = IntegerField(entry, "content_length", -1);
        request.bytesSent = IntegerField(entry, "bytes_sent");
        const auto completed = entry.find("completed");
        // completed is true only for a JSON true; a missing field or any other type gives false.
        request.completed = completed != entry.end() && completed->is_boolean() && completed->get<bool>();
        if (const auto faults = entry.find("faults"); faults != entry.end() && faults->is_array()) {
            for (const nlohmann::json& id : *faults) {
                // Fault ids that are not numbers are kept as 0, so the count of entries still
                // matches the log.
                request.faults.push_back(id.is_number() ? id.get<long long>() : 0);
            }
        }
        result.push_back(std::move(request));
    }
    return result;
}

void SiteSimulator::ClearLog() const {
    ControlChecked("/log/clear");
}

long long SiteSimulator::SetFault(const std::string& query) const {
    const std::string path = "/faults?" + query;
    // The result is 0 when the answer carries no numeric "id".
    return IntegerField(ParseJson(ControlChecked(path), path), "id");
}

void SiteSimulator::ClearFaults() const {
    ControlChecked("/faults/clear");
}

void SiteSimulator::LoadScenario(const std::string& path) const {
    // Percent-encoding keeps spaces, '&' or '=' in the path from splitting the query, while '/'
    // passes through unchanged.
    ControlChecked("/scenario?path=" + PercentEncode(path));
}

void SiteSimulator::Reset() const {
    ControlChecked("/reset");
}

SimulatorMedia SiteSimulator::Media(const std::string& videoId, const std::string& format) const {
    // Both values are encoded so that any characters in them stay within their own query
    // parameter.
    const std::string path = "/media?video=" + PercentEncode(videoId) + "&fmt=" + PercentEncode(format);
    const nlohmann::json value = ParseJson(ControlChecked(path), path);
    return SimulatorMedia{StringField(value, "path"), IntegerField(value, "size"),
                          StringField(value, "sha256")};
}

} // namespace testsupport
