// A real HTTP proxy server (tinyproxy) in front of the site simulator, for tests that prove the
// proxy setting against something other than the simulator's own proxy side.
#pragma once

#include <string>
#include <sys/types.h>

#include "tests/support/testfolder.h"

namespace testsupport {

/// tinyproxy on a free port of 127.0.0.1 that passes every request on to the upstream proxy
/// (the simulator) at 127.0.0.1:upstreamPort. Started by the constructor (throws
/// std::runtime_error when it does not come up), stopped by Stop() or the destructor; it also
/// ends when the test process dies.
class ChainedProxy {
public:
    explicit ChainedProxy(unsigned short upstreamPort);
    ~ChainedProxy();
    ChainedProxy(const ChainedProxy&) = delete;
    ChainedProxy& operator=(const ChainedProxy&) = delete;

    /// "127.0.0.1:PORT", the form SetProxy takes.
    std::string Address() const;
    unsigned short Port() const { return m_port; }
    /// Ends the proxy; its port then refuses connections.
    void Stop();
    /// What tinyproxy logged, for failure messages.
    std::string Log() const;

private:
    bool Start(unsigned short upstreamPort);

    TestFolder m_folder;
    pid_t m_pid = -1;
    unsigned short m_port = 0;
};

} // namespace testsupport
