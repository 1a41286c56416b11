// The first transport back-end: the system's proxy settings by default, and real resumption
// of a download by a Range request.
#pragma once

#include <memory>

#include "resolver/transport/curltransfer.h"
#include "resolver/transport/httpfilebase.h"

class CWinInetFile : public CHttpFileBase {
public:
    /// With an empty proxy the request goes through the proxy the environment names
    /// (http_proxy, https_proxy, no_proxy), else through the given "host:port".
    CWinInetFile(WideString proxy, CEventBase* event) : CHttpFileBase(std::move(proxy), event) {}
    ~CWinInetFile() override;

    std::int32_t GetLength() override;
    WideString QueryContentType() override;
    WideString QueryContentLocation() override;
    TransferResult Open(const WideString& url, const WideString& headers) override;
    std::int32_t Read(void* buffer, std::int32_t count) override;
    /// Forward only. On a response of which nothing has been read yet, asks the server for
    /// the rest with a Range request and reports the position when the reply carries exactly
    /// that range; otherwise skips bytes up to the position and reports the position really
    /// reached (the request is dropped when it falls short). Never goes back: -1.
    std::int64_t Seek(std::int64_t distance, SeekOrigin origin) override;
    void Close() override;
    bool BodyComplete() const override;

private:
    bool StartRequest(const std::vector<std::string>& extraHeaders);
    bool RequestFrom(std::int64_t position);
    std::int64_t SkipTo(std::int64_t position);

    std::unique_ptr<CCurlTransfer> m_pRequest;
    std::vector<std::string> m_headerLines;
    std::int64_t m_nPosition = 0;
};
