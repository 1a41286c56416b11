// Tests of what the scraper cuts out of list pages, and of its agreement with the plain
// marker-by-marker reading on pages of every shape.
#include "resolver/playlist/channelpage.h"

#include <gtest/gtest.h>

#include <random>

#include "resolver/text/decimaltext.h"
#include "resolver/text/pagetext.h"

namespace {

constexpr char16_t Base[] = u"http://www.youtube.com";

// Three parallel arrays that the scrapers fill. The tests rely on appends made through a fresh
// Links() landing in these vectors, so entry i of urls, titles and durations always describes the
// same item.
struct Gathered {
    std::vector<WideString> urls;
    std::vector<WideString> titles;
    std::vector<double> durations;
    LinkArrays Links() { return {urls, titles, durations}; }
};

// Builds one list entry in the shape the video scraper reads: a run-time span whose id ends with
// the video id, then a title link carrying both the href and the title attribute. The scraper
// takes the title from the attribute, not from the link text.
WideString Item(const WideString& id, const WideString& title, const WideString& runTime) {
    return u"<div class=\"video\"><span id=\"video-run-time-" + id + u"\">" + runTime +
           u"</span>\n"
           u"<a id=\"video-short-title-" +
           id + u"\" href=\"/watch?v=" + id + u"\" title=\"" + title + u"\" rel=\"nofollow\">" + title +
           u"</a></div>\n";
}

// The h1 text wins even when a page title is present. An empty h1 falls back to the page title
// with its "YouTube - " prefix removed. Both paths decode entities, and a page with neither gives
// the empty string.
TEST(ListPageTitle, PrefersTheHeadingAndFallsBackToTheCleanedPageTitle) {
    EXPECT_EQ(ListPageTitle(u"<title>YouTube - other</title><H1>Rock &amp; Roll</H1>"), u"Rock & Roll");
    EXPECT_EQ(ListPageTitle(u"<title>YouTube - Songs &quot;live&quot;</title><h1></h1>"), u"Songs \"live\"");
    EXPECT_EQ(ListPageTitle(u"<p>nothing</p>"), u"");
}

// The error box gives its inner text and the item-count span gives its number. A page without them
// gives an empty string and 0.
TEST(ListPageParts, ErrorBoxAndAnnouncedCount) {
    const WideString page = u"<div id=\"error-box\" class=\"errorBox\">This list is private.</div>"
                            u"<span name=\"channel-box-item-count\">45</span>";
    EXPECT_EQ(ErrorBoxText(page), u"This list is private.");
    EXPECT_EQ(AnnouncedVideoCount(page), 45);
    EXPECT_EQ(AnnouncedVideoCount(u"<p/>"), 0);
    EXPECT_EQ(ErrorBoxText(u"<p/>"), u"");
}

struct RunTimeCase {
    const char16_t* text;
    double seconds;
};

class RunTimeCases : public testing::TestWithParam<RunTimeCase> {};

// The text passed in is everything between the run-time marker and "</span>", so it still starts
// with the id and the closing quote and bracket.
TEST_P(RunTimeCases, MinutesAndSecondsOrHoursMinutesAndSeconds) {
    EXPECT_DOUBLE_EQ(RunTimeSeconds(GetParam().text), GetParam().seconds);
}

// Worked values: 4:07 is 4*60+7=247, and 1:02:03 is 3600+120+3=3723. A bare "7" counts as seconds,
// while empty text and "live" both give 0.
INSTANTIATE_TEST_SUITE_P(Cases, RunTimeCases,
                         testing::Values(RunTimeCase{u"abc\">4:07", 247}, RunTimeCase{u"abc\">1:02:03", 3723},
                                         RunTimeCase{u"x\">0:59", 59}, RunTimeCase{u"x\">12:00", 720},
                                         RunTimeCase{u"", 0}, RunTimeCase{u"7", 7},
                                         RunTimeCase{u"x\">live", 0}));

// Three items check address building from Base, entity decoding of the title attribute, and both
// run-time forms, including the hour-long one.
TEST(ScrapeVideoItems, ReadsEveryItemWithItsRunTimeTitleAndAddress) {
    const WideString page = u"<h1>List</h1>" + Item(u"a1", u"One &amp; Two", u"4:07") +
                            Item(u"b2", u"Second", u"1:02:03") +
                            Item(u"c3", u"Third &quot;q&quot;", u"0:05") + u"<p>footer</p>";
    Gathered g;
    ScrapeVideoItems(page, Base, g.Links());
    ASSERT_EQ(g.urls.size(), 3u);
    EXPECT_EQ(g.urls[0], u"http://www.youtube.com/watch?v=a1");
    EXPECT_EQ(g.titles[0], u"One & Two");
    EXPECT_DOUBLE_EQ(g.durations[0], 247);
    EXPECT_DOUBLE_EQ(g.durations[1], 3723) << "an hour-long run time";
    EXPECT_EQ(g.titles[2], u"Third \"q\"");
    EXPECT_DOUBLE_EQ(g.durations[2], 5);
}

// The second call appends to arrays that already start with a1. It takes c3, then stops on
// reaching a1 because that address equals the first one gathered, so d4 is never read.
TEST(ScrapeVideoItems, AWrappedPageEndsAtTheListsFirstVideo) {
    Gathered g;
    ScrapeVideoItems(Item(u"a1", u"A", u"0:01") + Item(u"b2", u"B", u"0:02"), Base, g.Links());
    ASSERT_EQ(g.urls.size(), 2u);
    // The next page shows c3, then starts again at a1.
    ScrapeVideoItems(Item(u"c3", u"C", u"0:03") + Item(u"a1", u"A", u"0:01") + Item(u"d4", u"D", u"0:04"),
                     Base, g.Links());
    ASSERT_EQ(g.urls.size(), 3u);
    EXPECT_EQ(g.urls[2], u"http://www.youtube.com/watch?v=c3");
}

// The middle link has no href, which stops the scan, so c3 after it is lost and only a1 is kept. A
// page with no markers at all gives nothing.
TEST(ScrapeVideoItems, ALinkWithoutAddressEndsThePage) {
    const WideString page =
        Item(u"a1", u"A", u"0:01") +
        u"<span id=\"video-run-time-x\">0:02</span><a id=\"video-short-title-x\">no address</a>" +
        Item(u"c3", u"C", u"0:03");
    Gathered g;
    ScrapeVideoItems(page, Base, g.Links());
    EXPECT_EQ(g.urls.size(), 1u);
    Gathered none;
    ScrapeVideoItems(u"<html><body>Nothing here</body></html>", Base, none.Links());
    EXPECT_TRUE(none.urls.empty());
}

// A block's title is the link text between the first '>' and the next '<'. For P3 the '<b>'
// follows at once, so its title is empty. Every block gets duration 0, and the fourth block's P1
// matches the first address and ends the scan.
TEST(ScrapePlaylistBlocks, ReadsEachBlocksLinkAndTitle) {
    const WideString page =
        u"<div class=\"title\"><a href=\"/view_play_list?p=P1\">Road &amp; Rail</a></div>"
        u"<div class=\"title\"><a class=\"x\" href=\"/view_play_list?p=P2\">Second</a></div>"
        u"<div class=\"title\"><a href=\"/view_play_list?p=P3\"><b>Bold</b> x</a></div>"
        u"<div class=\"title\"><a href=\"/view_play_list?p=P1\">again</a></div>";
    Gathered g;
    ScrapePlaylistBlocks(page, Base, g.Links());
    ASSERT_EQ(g.urls.size(), 3u); // the fourth block wraps around to the first
    EXPECT_EQ(g.urls[0], u"http://www.youtube.com/view_play_list?p=P1");
    EXPECT_EQ(g.titles[2], u""); // a tag right after the link's start: nothing before the next "<"
    EXPECT_EQ(g.titles[0], u"Road & Rail");
    EXPECT_EQ(g.titles[1], u"Second");
    EXPECT_DOUBLE_EQ(g.durations[1], 0.0);
}

// Only the first entry for each address survives, and its title and duration stay with it. The
// comparison is case-sensitive, so "A" is kept after "a".
TEST(RemoveDuplicateLinks, KeepsTheFirstOfEachAddressWithItsTitleAndDuration) {
    Gathered g;
    const auto add = [&](const char16_t* url, const char16_t* title, double d) {
        g.Links().Append(url, title, d);
    };
    add(u"a", u"A", 1);
    add(u"b", u"B", 2);
    add(u"a", u"A again", 3);
    add(u"c", u"C", 4);
    add(u"b", u"B again", 5);
    add(u"A", u"other case", 6);
    RemoveDuplicateLinks(g.Links());
    EXPECT_EQ(g.urls, (std::vector<WideString>{u"a", u"b", u"c", u"A"}));
    EXPECT_EQ(g.titles, (std::vector<WideString>{u"A", u"B", u"C", u"other case"}));
    EXPECT_EQ(g.durations, (std::vector<double>{1, 2, 4, 6}));
}

// The marker-by-marker reading, literally: every search upper-cases and scans the whole
// remaining page, and the page is cut after each title link.
void PlainScrapeVideoItems(WideString page, Gathered& g) {
    while (true) {
        // The run time is the first span in the remaining page, so it belongs to whichever item
        // comes next after the previous cut.
        const WideString runTime = GetTextBetween(page, u"<span id=\"video-run-time-", u"</span>");
        const WideString link = GetTextBetween(page, u"<a id=\"video-short-title-", u"</a>");
        const WideString href = GetTextBetween(link, u"href=\"", u"\"");
        // No href, whether from a missing link or a link without the attribute, ends the reading.
        if (href.empty())
            return;
        const WideString url = Base + href;
        // Reaching the first gathered address again means the page has wrapped round to the start
        // of the list.
        if (!g.urls.empty() && g.urls.front() == url)
            return;
        g.urls.push_back(url);
        g.titles.push_back(DecodeEntities(GetTextBetween(link, u"title=\"", u"\"")));
        g.durations.push_back(RunTimeSeconds(runTime));
        // The cut position is the link marker's position plus the length of the text the link
        // held.
        const std::size_t at = page.find(u"<a id=\"video-short-title-");
        if (at == WideString::npos)
            return;
        // A cut at or past the end leaves an empty page, on which the next round finds no href and
        // returns.
        page = at + link.size() < page.size() ? page.substr(at + link.size()) : WideString();
    }
}

void PlainScrapePlaylistBlocks(WideString page, Gathered& g) {
    while (true) {
        // The block end marker is "</div" without its '>'.
        const WideString block = GetTextBetween(page, u"<div class=\"title\">", u"</div");
        const WideString link = GetTextBetween(block, u"<a", u"</a>");
        const WideString href = GetTextBetween(link, u"href=\"", u"\"");
        if (href.empty())
            return;
        const WideString url = Base + href;
        if (!g.urls.empty() && g.urls.front() == url)
            return;
        g.urls.push_back(url);
        // With no '>' in the link the title is empty. Otherwise the title ends at the first '<'
        // after it, or runs to the end if there is none.
        const std::size_t gt = link.find(u'>');
        WideString title = gt == WideString::npos ? WideString() : link.substr(gt + 1);
        title = title.substr(0, title.find(u'<'));
        g.titles.push_back(DecodeEntities(title));
        g.durations.push_back(0.0);
        const std::size_t at = page.find(u"<div class=\"title\">");
        if (at == WideString::npos)
            return;
        // The page is cut the same way as in the video reading, using the block's length instead
        // of the link's.
        page = at + block.size() < page.size() ? page.substr(at + block.size()) : WideString();
    }
}

// Pages assembled at random from the pieces real and broken pages are made of: markers
// in both cases, missing ends, repeated addresses, run times of every form.
WideString RandomPage(std::mt19937& random) {
    // Upper-case copies of the markers exercise case-insensitive matching. Lone quotes, brackets
    // and colons break markers halfway, and the three watch addresses repeat often enough to
    // trigger the wrap-around stop.
    static const std::vector<WideString> pieces = {
        u"<span id=\"video-run-time-",
        u"<SPAN ID=\"VIDEO-RUN-TIME-",
        u"</span>",
        u"</SPAN>",
        u"\">",
        u"4:07",
        u"1:02:03",
        u":",
        u">",
        u"<a id=\"video-short-title-",
        u"<A ID=\"video-short-title-",
        u"</a>",
        u"href=\"/watch?v=a\"",
        u"href=\"/watch?v=b\"",
        u"HREF=\"/watch?v=c\"",
        u"href=\"",
        u"\"",
        u"title=\"",
        u"T &amp; U",
        u"TITLE=\"x\"",
        u"<div class=\"title\">",
        u"<DIV CLASS=\"TITLE\">",
        u"</div>",
        u"<a",
        u"<A ",
        u"text",
        u" ",
        u"<",
        u"é",
        u"&quot;",
    };
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    // Between 0 and 120 pieces, so the empty page is among the cases.
    std::uniform_int_distribution<int> length(0, 120);
    WideString page;
    for (int i = length(random); i > 0; --i)
        page += pieces[pick(random)];
    return page;
}

TEST(ScrapeAgreement, VideoItemsMatchThePlainReadingOnRandomPages) {
    // A fixed seed makes any failing round reproducible, and each failure prints the round number
    // and the page as UTF-8.
    std::mt19937 random(20240611);
    for (int round = 0; round < 3000; ++round) {
        const WideString page = RandomPage(random);
        Gathered fast, plain;
        ScrapeVideoItems(page, Base, fast.Links());
        PlainScrapeVideoItems(page, plain);
        ASSERT_EQ(fast.urls, plain.urls) << "round " << round << ": " << WideToUtf8(page);
        ASSERT_EQ(fast.titles, plain.titles) << "round " << round << ": " << WideToUtf8(page);
        ASSERT_EQ(fast.durations, plain.durations) << "round " << round << ": " << WideToUtf8(page);
    }
}

TEST(ScrapeAgreement, PlaylistBlocksMatchThePlainReadingOnRandomPages) {
    // A different seed from the video test, so the two suites see different pages.
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        const WideString page = RandomPage(random);
        Gathered fast, plain;
        ScrapePlaylistBlocks(page, Base, fast.Links());
        PlainScrapePlaylistBlocks(page, plain);
        ASSERT_EQ(fast.urls, plain.urls) << "round " << round << ": " << WideToUtf8(page);
        ASSERT_EQ(fast.titles, plain.titles) << "round " << round << ": " << WideToUtf8(page);
    }
}

} // namespace
