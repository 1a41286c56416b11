// The HTTP file that callers use: tries the first back-end, falls back to the second.
#pragma once

#include <memory>

#include "resolver/transport/httpfilebase.h"

class CHttpFile : public CHttpFileBase {
public:
    /// Stores the proxy and the progress target; no request is made yet.
    CHttpFile(WideString proxy, CEventBase* event) : CHttpFileBase(std::move(proxy), event) {}
    ~CHttpFile() override;

    /// -1 without a back-end.
    std::int32_t GetLength() override;
    WideString QueryContentType() override;
    WideString QueryContentLocation() override;
    /// Makes the request through CWinInetFile; when that fails, once more through
    /// CWinHttpFile, whose result is final. The back-end is kept either way. A cancel while
    /// the first back-end waited is final too: TR_CANCELLED.
    TransferResult Open(const WideString& url, const WideString& headers) override;
    std::int32_t Read(void* buffer, std::int32_t count) override;
    std::int64_t Seek(std::int64_t distance, SeekOrigin origin) override;
    void Close() override;
    bool BodyComplete() const override;
    std::string FailureReason() const override;

    /// The back-end of the last Open (null before it and after Close).
    const CHttpFileBase* BackEnd() const { return m_pFile.get(); }

private:
    TransferResult OpenWith(std::unique_ptr<CHttpFileBase> backEnd, const WideString& url,
                            const WideString& headers);

    std::unique_ptr<CHttpFileBase> m_pFile;
};
