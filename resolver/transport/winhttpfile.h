// The fallback transport back-end: a direct connection unless a proxy is named; no seeking.
#pragma once

#include "resolver/transport/curlhttpfile.h"

class CWinHttpFile : public CCurlHttpFile {
public:
    /// With an empty proxy the request goes directly to the server (the environment's
    /// proxy settings are ignored), else through the given "host:port".
    CWinHttpFile(WideString proxy, CEventBase* event)
        : CCurlHttpFile(std::move(proxy), event, ProxyMode::Direct) {}

    /// Always -1: this back-end has no random access, a download restarts from the start.
    std::int64_t Seek(std::int64_t distance, SeekOrigin origin) override;
};
