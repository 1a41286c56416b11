// CYoutubePlayList::ReadFeed: reading a list from the data feed, 50 entries a page.
#include <algorithm>

#include "resolver/playlist/decimaltext.h"
#include "resolver/playlist/listaddress.h"
#include "resolver/playlist/xmltree.h"
#include "resolver/playlist/youtubeplaylist.h"
#include "resolver/text/addresskind.h"
#include "resolver/transport/fetch.h"
#include "resolver/video/resultcodes.h"

namespace {

// The progress a page ends at: the first pages step by 10 until the total is known, then
// the rest of the way is shared among the pages still to come.
std::int32_t PageProgressEnd(std::int32_t progress, std::int32_t total, std::int32_t start) {
    if (total == 0)
        return progress + 10;
    // A total below the pages already read (entries skipped, or a total that was wrong)
    // still leaves this page to come; the divisor never reaches 0.
    const std::int32_t pagesLeft = std::max<std::int32_t>(1, (total - start) / FeedPageSize + 1);
    return progress + (100 - progress) / pagesLeft;
}

struct FeedEntry {
    WideString url;
    WideString title;
    double duration = 0.0;
};

// One entry of a feed page; no address when it has no link with rel="alternate" and href.
FeedEntry ReadEntry(CXmlNode* entry, bool withDuration) {
    FeedEntry result;
    result.title = FirstTextOf(FindChild(entry, u"title", false));
    for (CXmlNode* link = FindChild(entry, u"link", false); link; link = FindChild(entry, u"link", true)) {
        const CXmlAttribute* rel = FindAttribute(link, u"rel");
        const CXmlAttribute* href = FindAttribute(link, u"href");
        if (rel && rel->m_strValue == u"alternate" && href) {
            result.url = href->m_strValue;
            break;
        }
    }
    if (withDuration) {
        CXmlNode* group = FindChildNS(entry, u"media", u"group", false);
        if (const CXmlAttribute* seconds =
                FindAttribute(FindChildNS(group, u"yt", u"duration", false), u"seconds"))
            result.duration = static_cast<double>(DecimalValue(seconds->m_strValue));
    }
    return result;
}

} // namespace

HRESULT CYoutubePlayList::ReadFeed(const WideString& address) {
    ResetLinks();
    const AddressKind kind = ClassifyAddress(address);
    if (kind == ADDR_UNKNOWN)
        return VD_E_BADADDRESS;
    if (kind == ADDR_VIDEO || kind == ADDR_UNSUPPORTED)
        return VD_E_SITEERROR;
    const WideString base = FeedBaseAddress(kind, address);
    if (base.empty())
        return VD_E_SITEERROR;

    std::int32_t progress = 0;
    std::int32_t total = 0;
    std::vector<WideString> previousPage; // addresses of the last page's entries
    for (std::int32_t start = 1;; start += FeedPageSize) {
        // Both ends are held below 100: a page after the one that reached 100 (the total
        // was passed) reports 99 throughout instead of stepping back from 100.
        const std::int32_t low = std::min<std::int32_t>(progress, 99);
        progress = PageProgressEnd(progress, total, start);
        const std::int32_t high = std::min<std::int32_t>(progress, 99);

        std::vector<std::uint8_t> body;
        const FetchResult fetched =
            FetchBytes({FeedPageAddress(base, start), m_strProxy, this, ProgressRange{low, high}}, body);
        if (fetched.code != TR_OK)
            return TransferResultToHResult(fetched.code);

        CXmlTree tree = ParseXmlTree(body.data(), body.size());
        body = {};
        CXmlNode* feed = tree.Failed() ? nullptr : FindChild(&tree.m_document, u"feed", false);
        if (!feed)
            return S_OK; // not a feed: what was gathered stands, the scraper may try

        if (m_strTitle.empty())
            m_strTitle = FirstTextOf(FindChild(feed, u"title", false));
        if (total == 0)
            total = DecimalValue(FirstTextOf(FindChildNS(feed, u"openSearch", u"totalResults", false)));

        // The entry scan starts at the feed's first child: the scans for the title and the
        // total above must not decide which entries are seen.
        std::vector<FeedEntry> entries;
        for (CXmlNode* entry = FindChild(feed, u"entry", false); entry;
             entry = FindChild(feed, u"entry", true)) {
            FeedEntry parsed = ReadEntry(entry, kind != ADDR_PROFILE_PLAYLISTS);
            if (!parsed.url.empty())
                entries.push_back(std::move(parsed));
        }
        std::vector<WideString> pageUrls;
        for (const FeedEntry& entry : entries)
            pageUrls.push_back(entry.url);
        // A service that ignores the start index answers every page alike: that page adds
        // nothing new, and the list ends instead of growing without end.
        if (entries.empty() || pageUrls == previousPage)
            return S_OK;
        for (FeedEntry& entry : entries)
            Links().Append(std::move(entry.url), std::move(entry.title), entry.duration);
        previousPage = std::move(pageUrls);

        if (total != 0 && static_cast<std::int64_t>(m_aLinkUrls.size()) == total)
            return S_OK;
    }
}
