// The video object: one video page of the site, resolved into title, duration, thumbnail
// and stream address; probes and downloads of the stream and the thumbnail.
#pragma once

#include <array>
#include <cstdint>

#include "platform/com/bstr.h"
#include "platform/com/variant.h"
#include "platform/text/text.h"
#include "resolver/transport/eventbase.h"
#include "resolver/transport/fetch.h"

/// Format suffixes appended to the stream address, indexed by the selected variant.
inline constexpr std::array<WideStringView, 6> FormatSuffixes{u"",        u"&fmt=6",  u"&fmt=18",
                                                              u"&fmt=22", u"&fmt=34", u"&fmt=35"};

/// Every method runs synchronously on the calling thread and returns a result code; none
/// throws. Narrow strings (addresses, file names) are in the thread's ANSI code page.
/// Progress goes to Fire, which does nothing here: the component class overrides it to
/// raise the Progress event.
class CHttpVideoDownload : public CEventBase {
public:
    CHttpVideoDownload() = default;
    ~CHttpVideoDownload() override = default;
    CHttpVideoDownload(const CHttpVideoDownload&) = delete;
    CHttpVideoDownload& operator=(const CHttpVideoDownload&) = delete;

    void Fire(std::int32_t value, std::int16_t* cancel) override;

    /// Resolves a video page address: the information request first, the watch page when
    /// that fails. S_OK, VD_E_BADADDRESS, VD_E_SITEERROR, VD_E_CONNECT or VD_E_CANCELLED.
    HRESULT PreOpen(const char* url) noexcept;
    /// Resolves `url` unless it is the address of the last PreOpen, then probes the stream
    /// of the selected variant for its size. S_OK, VD_E_NOSTREAM, VD_E_CONNECT or what
    /// PreOpen returned.
    HRESULT Open(const char* url) noexcept;
    /// Downloads the stream of the selected variant to `fileName`. S_OK, VD_E_CONNECT,
    /// VD_E_CANCELLED, VD_S_FILEERROR (1) or VD_E_NOSTREAM. Progress reports bytes written.
    HRESULT Save(const char* fileName) noexcept;
    /// Downloads the thumbnail to `fileName`. S_OK, VD_E_SITEERROR (no thumbnail known),
    /// VD_E_CONNECT, VD_E_CANCELLED or VD_S_FILEERROR. Progress reports percent.
    HRESULT SaveCover(const char* fileName) noexcept;
    /// The thumbnail as VT_ARRAY|VT_UI1 (lower bound 0), or VT_NULL when there is none or it
    /// cannot be fetched; S_OK (E_POINTER for a null pVal, E_OUTOFMEMORY).
    HRESULT GetCover(VARIANT* pVal) noexcept;

    /// The site's error text; after a method that returned VD_E_CONNECT, the transport's
    /// reason (for diagnostics: the front end shows no site text for that code).
    HRESULT GetErrorBox(BSTR* pVal) noexcept;
    HRESULT GetResponseURL(BSTR* pVal) noexcept;
    HRESULT get_Title(BSTR* pVal) noexcept;
    HRESULT get_Duration(double* pVal) noexcept;
    HRESULT get_Size(LONG* pVal) noexcept;
    HRESULT get_Width(LONG* pVal) noexcept;
    HRESULT get_Height(LONG* pVal) noexcept;
    /// 1 when the last probe found a stream size above 0, else 0.
    HRESULT get_videoFilesCount(LONG* pVal) noexcept;
    HRESULT get_videoFileCurrent(LONG* pVal) noexcept;
    /// Stores the selection unchecked; values outside 0-5 make Open and Save answer
    /// VD_E_NOSTREAM.
    HRESULT put_videoFileCurrent(LONG value) noexcept;
    /// The proxy ("host:port", or empty for none) of every later request: the text up to
    /// its first NUL; a null BSTR is empty.
    HRESULT SetProxy(BSTR proxyName) noexcept;

    /// The thumbnail address of the last resolution (empty after a watch-page one). Not
    /// part of the interface: the playlist object of this library reads it for its cover.
    const WideString& ThumbnailUrl() const { return m_strThumbnailUrl; }
    /// Sends the progress of every later request to `relay` instead of Fire (nullptr: to Fire
    /// again). Not part of the interface: the playlist object of this library reports the
    /// requests of the video object it resolves its cover with as its own progress.
    void RelayProgressTo(CEventBase* relay) { m_pProgressRelay = relay; }

protected:
    WideString m_strProxy;
    WideString m_strTitle;
    WideString m_strPageUrl;
    WideString m_strStreamUrl;
    WideString m_strThumbnailUrl;
    std::int32_t m_nSize = 0;
    std::int32_t m_nDuration = 0;
    WideString m_strErrorBox;
    WideString m_strResponseUrl;
    std::int32_t m_nCurrent = 0;

private:
    CEventBase* ProgressTarget() { return m_pProgressRelay ? m_pProgressRelay : this; }

    CEventBase* m_pProgressRelay = nullptr;

    HRESULT DoPreOpen(const char* url);
    HRESULT DoOpen(const char* url);
    HRESULT DoSave(const char* fileName);
    HRESULT DoSaveCover(const char* fileName);
    HRESULT DoGetCover(VARIANT* pVal);
    HRESULT ResolveFromInfo(const WideString& address);
    HRESULT ResolveFromWatchPage(const WideString& address);
    // The result code of a transfer; a connection failure leaves its reason in m_strErrorBox.
    HRESULT ResultOf(const FetchResult& fetched);
    bool HasVariant() const {
        return m_nCurrent >= 0 && m_nCurrent < static_cast<std::int32_t>(FormatSuffixes.size());
    }
    WideString VariantStreamUrl() const;
};
