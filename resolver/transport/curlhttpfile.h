// What both transport back-ends share: one libcurl transfer per request, its headers, its
// body, the reason it failed, and progress repeated while it waits.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "resolver/transport/curltransfer.h"
#include "resolver/transport/httpfilebase.h"

class CCurlHttpFile : public CHttpFileBase {
public:
    ~CCurlHttpFile() override;

    /// 0 without a response or without a usable Content-Length.
    std::int32_t GetLength() override;
    WideString QueryContentType() override;
    WideString QueryContentLocation() override;
    /// TR_OK, TR_CONNECT_FAILED, or TR_CANCELLED when a progress handler cancelled while
    /// the request waited.
    TransferResult Open(const WideString& url, const WideString& headers) override;
    std::int32_t Read(void* buffer, std::int32_t count) override;
    void Close() override;
    bool BodyComplete() const override;
    std::string FailureReason() const override;

protected:
    /// `withoutProxy` is how a request goes when the proxy is empty.
    CCurlHttpFile(WideString proxy, CEventBase* event, ProxyMode withoutProxy)
        : CHttpFileBase(std::move(proxy), event), m_eWithoutProxy(withoutProxy) {}

    /// A new request for m_strUrl with the headers of the last Open and `extraHeaders`,
    /// replacing the current one; the read position starts again at 0.
    TransferResult StartRequest(const std::vector<std::string>& extraHeaders);

    std::unique_ptr<CCurlTransfer> m_pRequest;
    /// Body bytes of the current response read so far (or skipped by a resumed request).
    std::int64_t m_nPosition = 0;
    /// Why the last request could not be made, or why a response was dropped.
    std::string m_strFailure;

private:
    ProxyMode m_eWithoutProxy;
    std::vector<std::string> m_headerLines;
};
