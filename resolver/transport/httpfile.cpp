// The HTTP file that callers use: first back-end, then the fallback.
#include "resolver/transport/httpfile.h"

#include "resolver/transport/winhttpfile.h"
#include "resolver/transport/wininetfile.h"

CHttpFile::~CHttpFile() {
    Close();
}

// Only TR_CONNECT_FAILED from the first back-end leads to the second; TR_OK and TR_CANCELLED are
// returned at once.
TransferResult CHttpFile::Open(const WideString& url, const WideString& headers) {
    const WideString address = url; // url may be our own m_strUrl (a reconnect)
    Close();
    m_strUrl = address;
    m_bCancelled = false;
    TransferResult result = OpenWith(std::make_unique<CWinInetFile>(m_strProxy, m_pEvent), address, headers);
    if (result == TR_CONNECT_FAILED) {
        // Ends the first back-end's request before the second starts; OpenWith then replaces and
        // destroys that back-end.
        m_pFile->Close();
        result = OpenWith(std::make_unique<CWinHttpFile>(m_strProxy, m_pEvent), address, headers);
    }
    return result;
}

TransferResult CHttpFile::OpenWith(std::unique_ptr<CHttpFileBase> backEnd, const WideString& url,
                                   const WideString& headers) {
    // Any previous back-end is destroyed here, and the redirect setting is copied before Open so
    // the new back-end's request sees it.
    m_pFile = std::move(backEnd);
    m_pFile->m_bFollowRedirects = m_bFollowRedirects;
    // Progress repeated while the back-end waits continues from the values reported here.
    m_pFile->m_pProgressFile = this;
    return m_pFile->Open(url, headers);
}

std::int32_t CHttpFile::GetLength() {
    // -1 means there is no back-end, unlike a back-end's 0 for an unknown length.
    return m_pFile ? m_pFile->GetLength() : -1;
}

WideString CHttpFile::QueryContentType() {
    return m_pFile ? m_pFile->QueryContentType() : WideString();
}

WideString CHttpFile::QueryContentLocation() {
    return m_pFile ? m_pFile->QueryContentLocation() : WideString();
}

std::int32_t CHttpFile::Read(void* buffer, std::int32_t count) {
    return m_pFile ? m_pFile->Read(buffer, count) : 0;
}

std::int64_t CHttpFile::Seek(std::int64_t distance, SeekOrigin origin) {
    return m_pFile ? m_pFile->Seek(distance, origin) : -1;
}

void CHttpFile::Close() {
    // Destroying the back-end ends its request; a second Close finds nothing to reset.
    m_pFile.reset();
}

bool CHttpFile::BodyComplete() const {
    // False without a back-end, so a closed or unopened file never reports a complete body.
    return m_pFile && m_pFile->BodyComplete();
}

std::string CHttpFile::FailureReason() const {
    return m_pFile ? m_pFile->FailureReason() : std::string();
}
