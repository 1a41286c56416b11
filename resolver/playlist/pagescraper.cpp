// CYoutubePlayList::ScrapePages: reading a list from the site's HTML pages when the data
// feed gave nothing.
#include <algorithm>

#include "platform/sitehosts.h"
#include "resolver/playlist/channelpage.h"
#include "resolver/playlist/listaddress.h"
#include "resolver/playlist/youtubeplaylist.h"
#include "resolver/text/addresskind.h"
#include "resolver/transport/fetch.h"
#include "resolver/video/resultcodes.h"

namespace {

// Pages of about 20 videos: the rest of the way is shared among the pages still to come.
std::int32_t NextPageProgress(std::int32_t progress, std::int32_t expected, std::int32_t gathered) {
    if (expected == 0)
        return progress + 10;
    const std::int32_t pagesLeft = std::max<std::int32_t>(1, (expected - gathered) / 20 + 1);
    return progress + (100 - progress) / pagesLeft;
}

} // namespace

HRESULT CYoutubePlayList::ReadListPage(const WideString& url, std::int32_t low, std::int32_t high,
                                       WideString& text) {
    return TransferResultToHResult(FetchPage({url, m_strProxy, this, ProgressRange{low, high}}, text).code);
}

HRESULT CYoutubePlayList::ScrapePages(const WideString& address) {
    const AddressKind kind = ClassifyAddress(address);
    const WideString firstPage = FirstListPageAddress(kind, address);
    const WideStringView base = sitehosts::BaseAddress;

    std::int32_t progress = kind == ADDR_PROFILE_PLAYLISTS ? 99 : 10;
    WideString page;
    HRESULT result = ReadListPage(firstPage, 0, progress, page);
    if (result != S_OK)
        return result;
    if (page.empty()) {
        // The site sometimes answers with nothing; read again, and keep its error text if the
        // second answer has one.
        result = ReadListPage(firstPage, 0, progress, page);
        if (result != S_OK)
            return result;
        m_strErrorBox = ErrorBoxText(page);
        return VD_E_SITEERROR;
    }

    m_strTitle = ListPageTitle(page);

    if (kind == ADDR_PROFILE_PLAYLISTS) { // one page of playlist blocks
        ScrapePlaylistBlocks(page, base, Links());
        return S_OK;
    }

    const std::int32_t expected = AnnouncedVideoCount(page);
    std::int32_t pages = 0;
    while (true) {
        const std::size_t before = m_aLinkUrls.size();
        ScrapeVideoItems(page, base, Links());
        const auto gathered = static_cast<std::int32_t>(m_aLinkUrls.size());
        if (static_cast<std::size_t>(gathered) == before)
            break;
        if (expected != 0 && gathered >= expected)
            break;

        ++pages;
        progress = NextPageProgress(progress, expected, gathered);
        const std::int32_t shown = std::min<std::int32_t>(progress, 99);
        result = ReadListPage(NextListPageAddress(kind, firstPage, pages, gathered), shown, shown, page);
        if (result != S_OK)
            return result;
    }

    // Lists that announce no count, or fewer than were found, may have shown entries twice.
    if (expected == 0 || expected < static_cast<std::int32_t>(m_aLinkUrls.size()))
        RemoveDuplicateLinks(Links());
    return S_OK;
}
