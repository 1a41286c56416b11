// CYoutubePlayList::FindCoverUrl: the list owner's profile picture, else the thumbnail of
// the first entry that resolves as a video.
#include "interfaces/vidrakeinterfaces.h"
#include "resolver/objectsupport/resultcodes.h"
#include "resolver/playlist/listaddress.h"
#include "resolver/playlist/xmltree.h"
#include "resolver/playlist/youtubeplaylist.h"
#include "resolver/text/addresskind.h"
#include "resolver/transport/fetch.h"
#include "resolver/video/httpvideodownload.h"

namespace {

// The profile entry's picture: entry / media:thumbnail / url.
WideString ProfileThumbnail(std::vector<std::uint8_t>& body) {
    CXmlTree tree = ParseXmlTree(body.data(), body.size());
    if (tree.Failed())
        return {};
    CXmlNode* entry = FindChild(&tree.m_document, u"entry", false);
    const CXmlAttribute* url = FindAttribute(FindChildNS(entry, u"media", u"thumbnail", false), u"url");
    return url ? url->m_strValue : WideString();
}

// The public video interface does not give the thumbnail address. The object comes from
// this library, so it is a CHttpVideoDownload underneath, which tells it.
WideString ThumbnailOf(IHttpVideoDownload* video) {
    const auto* object = dynamic_cast<const CHttpVideoDownload*>(video);
    return object ? object->ThumbnailUrl() : WideString();
}

/// Reports every request of the video object the lookup resolves entries with as the list's
/// own progress, at one value: the list's handler keeps pumping and may cancel.
class CCoverProgress final : public CEventBase {
public:
    CCoverProgress(CEventBase& list, std::int32_t value) : m_list(list), m_nValue(value) {}
    void Fire(std::int32_t, std::int16_t* cancel) override { m_list.Fire(m_nValue, cancel); }

private:
    CEventBase& m_list;
    std::int32_t m_nValue;
};

/// Relays the video object's progress while it exists; a video object of another library
/// reports nothing.
class CProgressRelayScope {
public:
    CProgressRelayScope(IHttpVideoDownload* video, CEventBase* relay)
        : m_pVideo(dynamic_cast<CHttpVideoDownload*>(video)) {
        if (m_pVideo)
            m_pVideo->RelayProgressTo(relay);
    }
    ~CProgressRelayScope() {
        if (m_pVideo)
            m_pVideo->RelayProgressTo(nullptr);
    }
    CProgressRelayScope(const CProgressRelayScope&) = delete;
    CProgressRelayScope& operator=(const CProgressRelayScope&) = delete;

private:
    CHttpVideoDownload* m_pVideo;
};

/// The lookup comes after the entries: its progress stays at 99.
constexpr std::int32_t LookupProgress = 99;

} // namespace

WideString CYoutubePlayList::FindCoverUrl(const WideString& address) {
    const AddressKind kind = ClassifyAddress(address);
    WideString cover;

    bool cancelled = false;
    const WideString user = CoverUserOf(kind, address);
    if (!user.empty()) {
        std::vector<std::uint8_t> body;
        const FetchResult fetched = FetchBytes(
            {ProfileEntryAddress(user), m_strProxy, this, ProgressRange{LookupProgress, LookupProgress}},
            body);
        if (fetched.code == TR_OK)
            cover = ProfileThumbnail(body);
        cancelled = fetched.code == TR_CANCELLED;
    }

    // A handler that cancelled the lookup wants no more requests: the entries stand, the
    // cover stays unknown.
    if (cover.empty() && !cancelled && !m_aLinkUrls.empty() && kind != ADDR_PROFILE_PLAYLISTS) {
        IHttpVideoDownload* created = nullptr;
        if (SUCCEEDED(CreateVideoObject(&created)) && created) {
            ComPtr<IHttpVideoDownload> video = ComPtr<IHttpVideoDownload>::Attach(created);
            CCoverProgress progress(*this, LookupProgress);
            const CProgressRelayScope relay(video.Get(), &progress);
            // The proxy goes to the video object too: it must reach the site the same way.
            Bstr proxy(m_strProxy);
            video->SetProxy(proxy.Get());
            for (const WideString& url : m_aLinkUrls) {
                const std::string narrow = WideToNarrow(url, CP_THREAD_ACP);
                const HRESULT resolved = video->PreOpen(narrow.c_str());
                // The site cannot be reached (the other entries would only wait as long), or
                // the handler wants no more requests.
                if (resolved == VD_E_CONNECT || resolved == VD_E_CANCELLED)
                    break;
                if (resolved != S_OK)
                    continue;
                cover = ThumbnailOf(video.Get());
                break;
            }
        }
    }
    return cover;
}
