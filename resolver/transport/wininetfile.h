// The first transport back-end: the system's proxy settings by default, and real resumption
// of a download by a Range request.
#pragma once

#include "resolver/transport/curlhttpfile.h"

class CWinInetFile : public CCurlHttpFile {
public:
    /// With an empty proxy the request goes through the proxy the environment names
    /// (http_proxy, https_proxy, no_proxy), else through the given "host:port".
    CWinInetFile(WideString proxy, CEventBase* event)
        : CCurlHttpFile(std::move(proxy), event, ProxyMode::System) {}

    /// Forward only, and only within the same file: the length of the response the seek
    /// starts from identifies it. On a response of which nothing has been read yet, asks the
    /// server for the rest with a Range request and reports the position when the reply
    /// carries exactly that range of a file of that length; otherwise skips bytes of the
    /// whole body up to the position and reports the position really reached (the request
    /// is dropped when it falls short). When the whole body is that of a file of another
    /// length, nothing is skipped: 0. Never goes back: -1.
    std::int64_t Seek(std::int64_t distance, SeekOrigin origin) override;

private:
    bool RequestFrom(std::int64_t position, std::int32_t fileLength);
    std::int64_t SkipTo(std::int64_t position);
};
