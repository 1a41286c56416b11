// The engine's video object: one media page as yt-dlp resolves it, its default stream
// (the best audio-only stream, else the best single file) and its picture.
#pragma once

#include <cstdint>

#include "components/ytdlp/engineobject.h"

/// The members of IHttpVideoDownload over yt-dlp. Every format variant 0-5 stands for the
/// one default stream; Size is exact when yt-dlp or the server tells it, else estimated
/// from the duration. Save downloads to a temporary name beside the file and renames it;
/// a stop or a failure removes what was written. No responses list: GetResponseURL is "".
class CYtdlpVideoDownload : public CYtdlpObjectBase {
public:
    HRESULT PreOpen(const char* url) noexcept;
    HRESULT Open(const char* url) noexcept;
    HRESULT Save(const char* fileName) noexcept;
    HRESULT SaveCover(const char* fileName) noexcept;
    HRESULT GetCover(VARIANT* pVal) noexcept;
    HRESULT GetResponseURL(BSTR* pVal) noexcept;
    HRESULT get_Title(BSTR* pVal) noexcept;
    HRESULT get_Duration(double* pVal) noexcept;
    HRESULT get_Size(LONG* pVal) noexcept;
    HRESULT get_Width(LONG* pVal) noexcept;
    HRESULT get_Height(LONG* pVal) noexcept;
    HRESULT get_videoFilesCount(LONG* pVal) noexcept;
    HRESULT get_videoFileCurrent(LONG* pVal) noexcept;
    HRESULT put_videoFileCurrent(LONG value) noexcept;

private:
    HRESULT DoPreOpen(const std::string& url);
    HRESULT DoSave(const std::string& fileName);
    std::int64_t ProbeStreamSize() const;
    bool HasVariant() const { return m_nCurrent >= 0 && m_nCurrent <= 5; }

    std::string m_strPageUrl;
    bool m_bResolved = false;
    Resolution m_resolution;
    std::int32_t m_nSize = 0;
    std::int32_t m_nCurrent = 0;
};
