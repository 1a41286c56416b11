// The fallback transport back-end: a direct connection unless a proxy is named; no seeking.
#pragma once

#include <memory>

#include "resolver/transport/curltransfer.h"
#include "resolver/transport/httpfilebase.h"

class CWinHttpFile : public CHttpFileBase {
public:
    /// With an empty proxy the request goes directly to the server (the environment's
    /// proxy settings are ignored), else through the given "host:port".
    CWinHttpFile(WideString proxy, CEventBase* event) : CHttpFileBase(std::move(proxy), event) {}
    ~CWinHttpFile() override;

    std::int32_t GetLength() override;
    WideString QueryContentType() override;
    WideString QueryContentLocation() override;
    TransferResult Open(const WideString& url, const WideString& headers) override;
    std::int32_t Read(void* buffer, std::int32_t count) override;
    /// Always -1: this back-end has no random access, a download restarts from the start.
    std::int64_t Seek(std::int64_t distance, SeekOrigin origin) override;
    void Close() override;
    bool BodyComplete() const override;

private:
    std::unique_ptr<CCurlTransfer> m_pRequest;
};
