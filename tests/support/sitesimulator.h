// Runs the simulated video site (tools/site-simulator) as a child process and drives its control channel.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace testsupport {

/// A reply to a plain HTTP request.
struct HttpReply {
    int status = 0;
    std::map<std::string, std::string> headers; ///< names in lower case
    std::string body;

    /// A header's value, "" when absent; the name is compared without regard to case.
    std::string Header(std::string_view name) const;
};

/// One request the simulator answered, as its request log reports it.
struct SimulatorRequest {
    std::string method;
    std::string url;    ///< absolute address, also for origin-form requests
    std::string host;   ///< host name without port
    std::string target; ///< path and query
    std::string
        kind; ///< info, watch, stream, thumbnail, feed, profile, page, manifest, maker, unknown_host, ...
    std::string item;   ///< video id, list id or user name the request was about
    std::string format; ///< stream variant ("none", "6", "18", "22", "34", "35"); "" for other requests
    std::map<std::string, std::string> headers; ///< request headers, names in lower case
    int status = 0;
    long long contentLength = -1; ///< -1 when the answer had no Content-Length
    long long bytesSent = 0;      ///< body bytes written
    bool completed = false; ///< the whole body was sent (false after a drop fault or a client that left)
    std::vector<long long> faults; ///< ids of the fault rules that shaped the answer

    /// A request header, "" when absent; the name is compared without regard to case.
    std::string Header(std::string_view name) const;
};

/// A generated media file as the simulator serves it, for byte-exact comparisons.
struct SimulatorMedia {
    std::string path;
    long long size = 0;
    std::string sha256;
};

/// The simulator process: started on a free port of 127.0.0.1 by the constructor, stopped (SIGTERM, then
/// waited for) by the destructor. Methods that use the control channel throw std::runtime_error when the
/// simulator cannot be reached or refuses the request; the message says which request and why.
class SiteSimulator {
public:
    /// Starts `python3 simulator.py` with the scenario file (the default scenario when empty) and waits
    /// for its "listening" line. Throws std::runtime_error when it does not start.
    explicit SiteSimulator(const std::string& scenarioFile = {});
    ~SiteSimulator();
    SiteSimulator(const SiteSimulator&) = delete;
    SiteSimulator& operator=(const SiteSimulator&) = delete;

    /// Where the simulator and its default scenario lie in the source tree.
    static std::string ScriptPath();
    static std::string DefaultScenarioPath();

    unsigned short Port() const { return m_port; }
    /// "127.0.0.1:PORT": the proxy specification the resolver's SetProxy takes.
    std::string ProxyAddress() const;
    /// "http://127.0.0.1:PORT": origin requests to this address are answered for every host of the site.
    std::string BaseUrl() const;

    /// A GET or POST on the control channel; returns whatever status the simulator answered.
    HttpReply Control(const std::string& pathAndQuery) const;
    HttpReply ControlPost(const std::string& pathAndQuery, const std::string& body) const;

    /// The request log since the last clear; waits up to two seconds for answers still being sent.
    std::vector<SimulatorRequest> RequestLog() const;
    void ClearLog() const;

    /// Adds a fault rule given as a query ("item=vidOk000001&kind=stream&drop_after=307200&count=1")
    /// and returns its id.
    long long SetFault(const std::string& query) const;
    void ClearFaults() const;

    /// Replaces the scenario with the file at `path` (kept for later resets).
    void LoadScenario(const std::string& path) const;
    /// Reloads the current scenario, clears the request log and the run-time fault rules.
    void Reset() const;

    /// The stream of one format variant ("none", "6", "18", "22", "34", "35") of a video, made if needed.
    SimulatorMedia Media(const std::string& videoId, const std::string& format = "none") const;

    /// GET `url` through the simulator as a proxy (absolute-form target, HTTP/1.0), with extra header
    /// lines such as "Range: bytes=0-99".
    HttpReply Fetch(const std::string& url, const std::vector<std::string>& headerLines = {}) const;

private:
    HttpReply Exchange(const std::string& request) const;
    HttpReply ControlChecked(const std::string& pathAndQuery) const;
    void Stop();

    pid_t m_pid = -1;
    int m_output = -1;
    unsigned short m_port = 0;
};

} // namespace testsupport
