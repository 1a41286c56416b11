// Cutting titles, counts and entries out of list pages by their markers.
#include "resolver/playlist/channelpage.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "resolver/playlist/markerfinder.h"
#include "resolver/text/decimaltext.h"
#include "resolver/text/pagetext.h"

namespace {

constexpr std::size_t npos = WideStringView::npos;

constexpr WideStringView RunTimeStart = u"<span id=\"video-run-time-";
constexpr WideStringView SpanEnd = u"</span>";
constexpr WideStringView TitleLinkStart = u"<a id=\"video-short-title-";
constexpr WideStringView LinkEnd = u"</a>";
constexpr WideStringView HrefStart = u"href=\"";
constexpr WideStringView TitleStart = u"title=\"";
constexpr WideStringView Quote = u"\"";
constexpr WideStringView BlockStart = u"<div class=\"title\">";
constexpr WideStringView BlockEnd = u"</div";
constexpr WideStringView AnchorStart = u"<a";

// A part of the page: [begin, end).
struct Span {
    std::size_t begin = npos;
    std::size_t end = npos;
    bool Found() const { return begin != npos; }
    bool Empty() const { return !Found() || begin == end; }
};

// The text between a start and an end marker, both lying within [from, limit): what the
// page text helper gives for the same markers on that part of the page.
Span Between(CMarkerFinder& start, CMarkerFinder& end, std::size_t from, std::size_t limit) {
    const std::size_t s = start.FindBefore(from, limit);
    if (s == npos)
        return {};
    const std::size_t begin = s + start.MarkerLength();
    const std::size_t e = end.FindBefore(begin, limit);
    if (e == npos)
        return {};
    return {begin, e};
}

WideStringView Text(WideStringView page, Span span) {
    return span.Found() ? page.substr(span.begin, span.end - span.begin) : WideStringView();
}

bool SameAsFirst(const LinkArrays& links, const WideString& address) {
    return links.Count() > 0 && links.urls.front() == address;
}

// The finders of the two markers inside a link: its address and its title.
struct LinkFinders {
    CMarkerFinder hrefStart, hrefEnd;
    explicit LinkFinders(WideStringView page)
        : hrefStart(page, HrefStart, true), hrefEnd(page, Quote, true) {}
};

} // namespace

WideString ListPageTitle(WideStringView page) {
    WideString title = DecodeEntities(GetTextBetween(page, u"<h1>", u"</h1>"));
    if (title.empty())
        title = CleanTitle(DecodeEntities(GetTextBetween(page, u"<title>", u"</title>")));
    return title;
}

WideString ErrorBoxText(WideStringView page) {
    return GetTextBetween(page, u"<div id=\"error-box\" class=\"errorBox\">", u"</div>");
}

std::int32_t AnnouncedVideoCount(WideStringView page) {
    return DecimalValue(GetTextBetween(page, u"<span name=\"channel-box-item-count\">", SpanEnd));
}

namespace {

bool AllDigits(WideStringView text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// An hour-long run time ends in ">H:MM:SS". Read by the minutes-and-last-two-characters
// rule it would give 1:02:03 as 63 seconds, so it gets hours, minutes and seconds. Only
// the end of the run time is looked at, which keeps a scrape linear.
std::optional<double> HoursMinutesSeconds(WideStringView runTime) {
    constexpr std::size_t Longest = 12; // ">" + up to 5 hour digits + ":MM:SS"
    const WideStringView tail = runTime.substr(runTime.size() > Longest ? runTime.size() - Longest : 0);
    const std::size_t open = tail.rfind(u'>');
    if (open == WideStringView::npos)
        return std::nullopt;
    const WideStringView clock = tail.substr(open + 1);
    if (clock.size() < 7 || clock[clock.size() - 3] != u':' || clock[clock.size() - 6] != u':')
        return std::nullopt;
    const WideStringView hours = clock.substr(0, clock.size() - 6);
    const WideStringView minutes = clock.substr(clock.size() - 5, 2);
    const WideStringView seconds = clock.substr(clock.size() - 2);
    if (!AllDigits(hours) || !AllDigits(minutes) || !AllDigits(seconds))
        return std::nullopt;
    return static_cast<double>(DecimalValue(hours)) * 3600.0 +
           static_cast<double>(DecimalValue(minutes)) * 60.0 + static_cast<double>(DecimalValue(seconds));
}

} // namespace

double RunTimeSeconds(WideStringView runTime) {
    if (const auto hourLong = HoursMinutesSeconds(runTime))
        return *hourLong;
    const WideString minutes = GetTextBetween(runTime, u">", u":");
    const WideStringView seconds = runTime.size() > 2 ? runTime.substr(runTime.size() - 2) : runTime;
    return static_cast<double>(DecimalValue(minutes)) * 60.0 + static_cast<double>(DecimalValue(seconds));
}

void ScrapeVideoItems(WideStringView page, WideStringView baseAddress, const LinkArrays& links) {
    const std::size_t end = page.size();
    CMarkerFinder runTimeStart(page, RunTimeStart, true), runTimeEnd(page, SpanEnd, true);
    CMarkerFinder linkStart(page, TitleLinkStart, true), linkEnd(page, LinkEnd, true);
    CMarkerFinder nextLink(page, TitleLinkStart, false);
    LinkFinders href(page);
    CMarkerFinder titleStart(page, TitleStart, true), titleEnd(page, Quote, true);

    CMarkerFinder minutesStart(page, u">", true), minutesEnd(page, u":", true);

    std::size_t rest = 0; // where the remaining page starts
    while (true) {
        // RunTimeSeconds, with finders: run times that overlap are not read twice.
        const Span runTime = Between(runTimeStart, runTimeEnd, rest, end);
        double seconds = 0.0;
        if (runTime.Found()) {
            seconds = HoursMinutesSeconds(Text(page, runTime)).value_or(-1.0);
        }
        if (runTime.Found() && seconds < 0) {
            const Span minutes = Between(minutesStart, minutesEnd, runTime.begin, runTime.end);
            const std::size_t length = runTime.end - runTime.begin;
            const WideStringView lastTwo =
                page.substr(length > 2 ? runTime.end - 2 : runTime.begin, length > 2 ? 2 : length);
            seconds = static_cast<double>(DecimalValue(Text(page, minutes))) * 60.0 +
                      static_cast<double>(DecimalValue(lastTwo));
        }

        const Span link = Between(linkStart, linkEnd, rest, end);
        if (!link.Found())
            return;
        const Span address = Between(href.hrefStart, href.hrefEnd, link.begin, link.end);
        if (address.Empty())
            return;
        WideString url = WideString(baseAddress) + WideString(Text(page, address));
        if (SameAsFirst(links, url))
            return;
        const Span title = Between(titleStart, titleEnd, link.begin, link.end);
        links.Append(std::move(url), DecodeEntities(WideString(Text(page, title))), seconds);

        // The scan goes on from the exactly written marker, cut by the link's length.
        const std::size_t at = nextLink.Find(rest);
        if (at == npos)
            return;
        rest = at + (link.end - link.begin);
    }
}

void ScrapePlaylistBlocks(WideStringView page, WideStringView baseAddress, const LinkArrays& links) {
    const std::size_t end = page.size();
    CMarkerFinder blockStart(page, BlockStart, true), blockEnd(page, BlockEnd, true);
    CMarkerFinder anchorStart(page, AnchorStart, true), anchorEnd(page, LinkEnd, true);
    CMarkerFinder nextBlock(page, BlockStart, false);
    LinkFinders href(page);
    CMarkerFinder titleStart(page, u">", true), titleEnd(page, u"<", true);

    std::size_t rest = 0;
    while (true) {
        const Span block = Between(blockStart, blockEnd, rest, end);
        Span link;
        if (block.Found())
            link = Between(anchorStart, anchorEnd, block.begin, block.end);
        Span address;
        if (link.Found())
            address = Between(href.hrefStart, href.hrefEnd, link.begin, link.end);
        if (address.Empty())
            return;
        WideString url = WideString(baseAddress) + WideString(Text(page, address));
        if (SameAsFirst(links, url))
            return;
        // The link's text: after the first ">" up to the next "<", which a plain
        // "<a ...>Title</a>" does not have inside the link: then to the link's end.
        Span title;
        const std::size_t gt = titleStart.FindBefore(link.begin, link.end);
        if (gt != npos) {
            const std::size_t lt = titleEnd.FindBefore(gt + 1, link.end);
            title = {gt + 1, lt == npos ? link.end : lt};
        }
        links.Append(std::move(url), DecodeEntities(WideString(Text(page, title))), 0.0);

        const std::size_t at = nextBlock.Find(rest);
        if (at == npos)
            return;
        rest = at + (block.end - block.begin);
    }
}

void RemoveDuplicateLinks(const LinkArrays& links) {
    std::unordered_set<WideString> seen;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < links.Count(); ++i) {
        if (!seen.insert(links.urls[i]).second)
            continue;
        if (kept != i) {
            links.urls[kept] = std::move(links.urls[i]);
            links.titles[kept] = std::move(links.titles[i]);
            links.durations[kept] = links.durations[i];
        }
        ++kept;
    }
    links.urls.resize(kept);
    links.titles.resize(kept);
    links.durations.resize(kept);
}
