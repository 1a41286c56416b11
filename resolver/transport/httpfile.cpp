// The HTTP file that callers use: first back-end, then the fallback.
#include "resolver/transport/httpfile.h"

#include "resolver/transport/winhttpfile.h"
#include "resolver/transport/wininetfile.h"

CHttpFile::~CHttpFile() {
    Close();
}

TransferResult CHttpFile::Open(const WideString& url, const WideString& headers) {
    const WideString address = url; // url may be our own m_strUrl (a reconnect)
    Close();
    m_strUrl = address;
    m_pFile = std::make_unique<CWinInetFile>(m_strProxy, m_pEvent);
    m_pFile->m_bFollowRedirects = m_bFollowRedirects;
    TransferResult result = m_pFile->Open(address, headers);
    if (result != TR_OK) {
        m_pFile->Close();
        m_pFile = std::make_unique<CWinHttpFile>(m_strProxy, m_pEvent);
        m_pFile->m_bFollowRedirects = m_bFollowRedirects;
        result = m_pFile->Open(address, headers);
    }
    return result;
}

std::int32_t CHttpFile::GetLength() {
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
    m_pFile.reset();
}

bool CHttpFile::BodyComplete() const {
    return m_pFile && m_pFile->BodyComplete();
}
