// The engine's playlist object: whatever yt-dlp reports as a playlist (--flat-playlist),
// with its title, entries, durations and cover.
#pragma once

#include <string>
#include <vector>

#include "components/ytdlp/engineobject.h"

/// The members of IYoutubePlayList over yt-dlp. GetType resolves the address (yt-dlp
/// cannot tell a list from its address alone): ADDR_PLAYLIST for a playlist, ADDR_VIDEO
/// for every other http or https address (the video object then reports why it cannot
/// be resolved), ADDR_UNKNOWN for anything else. Progress reports 0 while yt-dlp works.
class CYtdlpPlayList : public CYtdlpObjectBase {
public:
    HRESULT GetType(const char* url, LONG* pVal) noexcept;
    HRESULT Open(const char* url) noexcept;
    HRESULT GetTitle(BSTR* pVal) noexcept;
    HRESULT GetLinksCount(LONG* pVal) noexcept;
    HRESULT GetLinkTitle(LONG nIndex, BSTR* pVal) noexcept;
    HRESULT GetLinkURL(LONG nIndex, BSTR* pVal) noexcept;
    HRESULT GetLinkDuration(LONG nIndex, double* pVal) noexcept;
    HRESULT SaveCover(const char* fileName) noexcept;
    HRESULT GetCover(VARIANT* pVal) noexcept;

private:
    bool ValidIndex(LONG index) const {
        return index >= 0 && static_cast<std::size_t>(index) < m_info.entries.size();
    }

    MediaInfo m_info;
};
