// The yt-dlp engine: a second implementation of the video and the playlist contract that
// drives the yt-dlp program, its identifiers, and what it tells about the program it uses.
#pragma once

#include "interfaces/vidrakeinterfaces.h"

/// Type library "VidrakeYtdlp", version 1.0; also the library's AppID.
inline constexpr GUID LIBID_VidrakeYtdlp = MakeGuid("5106758B-04A1-4972-8D64-3C6B5E5DB0E0");
/// The engine's video object ("VidrakeYtdlp.VideoDownload"): IHttpVideoDownload with
/// _IHttpVideoDownloadEvents, and ISiteEngineInfo.
inline constexpr CLSID CLSID_CYtdlpVideoDownload = MakeGuid("CDF601F9-F19A-40C9-90EF-9EF5B20B20F7");
/// The engine's playlist object ("VidrakeYtdlp.PlayList"): IYoutubePlayList with
/// _IYoutubePlayListEvents, and ISiteEngineInfo.
inline constexpr CLSID CLSID_CYtdlpPlayList = MakeGuid("53764900-36EE-4B62-AA9F-F48CDABEC27A");

/// What an engine says about the outside program it runs. Answered by QueryInterface on
/// both objects of the yt-dlp engine; the built-in engine runs no program and has none.
struct ISiteEngineInfo : IUnknown {
    static constexpr IID iid = MakeGuid("6B1E01B3-7855-49D2-BAEF-33ACD359099F");
    /// Finds the program (on the PATH) and asks its version. S_OK with the program's full
    /// path and its version text; VD_E_CONNECT when it is not installed or cannot start,
    /// with *path empty or the program found and *version holding the reason. Both BSTRs
    /// are the caller's to free.
    virtual HRESULT GetEngineProgram(BSTR* path, BSTR* version) noexcept = 0;
};
inline constexpr const IID& IID_ISiteEngineInfo = ISiteEngineInfo::iid;
