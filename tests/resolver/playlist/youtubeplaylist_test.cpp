// Tests of the playlist object against the site simulator: address kinds, lists read from
// the data feed and from the pages, progress, cancellation, errors and covers.
#include "resolver/playlist/youtubeplaylist.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "resolver/objectsupport/resultcodes.h"
#include "resolver/text/addresskind.h"
#include "resolver/text/urlparam.h"
#include "tests/resolver/playlist/testplaylist.h"
#include "tests/support/sitesimulatortest.h"

namespace fs = std::filesystem;
using testsupport::SimulatorRequest;

namespace {

// A proxy address on which nothing answers, used to make Open fail with VD_E_CONNECT.
constexpr char DeadProxy[] = "127.0.0.1:1";
constexpr char16_t Watch[] = u"http://www.youtube.com/watch?v=";

std::string PlaylistAddress(const std::string& id) {
    return "http://www.youtube.com/view_play_list?p=" + id;
}

// Pads with zeros to width: Number(7, 3) gives "007"; a longer number such as Number(1234, 3)
// stays "1234" because the pad length is clamped at 0.
std::string Number(int n, int width) {
    std::string digits = std::to_string(n);
    return std::string(static_cast<std::size_t>(std::max(0, width - static_cast<int>(digits.size()))), '0') +
           digits;
}

// Generated videos are 30 + (37 n mod 600) seconds long.
double GeneratedLength(int n) {
    // For n = 20: 37 * 20 = 740, 740 mod 600 = 140, so 170 seconds.
    return 30 + (37 * n) % 600;
}

class PlayListTest : public testsupport::SiteSimulatorTest {
protected:
    // Every test's list talks to the simulator through its proxy; the counters are static, so they
    // are reset here or they would carry counts over from earlier tests.
    void SetUp() override {
        SiteSimulatorTest::SetUp();
        list.UseProxy(Simulator().ProxyAddress());
        TestVideoObject::s_nCreated = 0;
        TestVideoObject::s_nPreOpens = 0;
    }

    // Returns a copy, so a test can keep the links of one Open and compare them with those of a
    // later one.
    std::vector<WideString> Urls() { return list.m_aLinkUrls; }

    TestPlayList list;
};

// --- address kinds ------------------------------------------------------------------------

struct KindCase {
    const char* address;
    LONG kind;
};

class GetTypeCases : public testing::TestWithParam<KindCase> {};

TEST_P(GetTypeCases, ClassifiesTheAddressAfterUndoingReservedEscapes) {
    TestPlayList list;
    // Starts from a value no kind has, so the check shows that GetType wrote the result.
    LONG kind = 12345;
    EXPECT_EQ(list.GetType(GetParam().address, &kind), S_OK);
    EXPECT_EQ(kind, GetParam().kind) << GetParam().address;
}

// Upper-case escapes of ?, =, / and & are undone before classifying and lower-case ones are not;
// the host and the view value compare case-sensitively; an address without a scheme still counts;
// friends, groups and group members are known but unsupported.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, GetTypeCases,
    testing::Values(
        KindCase{"http://www.youtube.com/watch?v=vidOk000001", ADDR_VIDEO},
        KindCase{"youtube.com/watch?v=vidUmlaut01", ADDR_VIDEO},
        KindCase{"http://www.youtube.com/watch%3Fv%3DvidEntity01", ADDR_VIDEO},
        KindCase{"http://www.youtube.com/view_play_list?p=ABC", ADDR_PLAYLIST},
        KindCase{"http://www.youtube.com/view_play_list%3Fp%3DABC", ADDR_PLAYLIST},
        KindCase{"http://www.youtube.com/video_response_view_all?v=vidResp0001", ADDR_RESPONSES},
        KindCase{"http://www.youtube.com/video_response_view_all%3Fv%3DvidResp0001", ADDR_RESPONSES},
        KindCase{"http://www.youtube.com/user/MusikFreundin", ADDR_USER},
        KindCase{"http://www.youtube.com/user%2FMusikFreundin", ADDR_USER},
        KindCase{"http://www.youtube.com/profile?user=MusikFreundin&view=videos", ADDR_PROFILE_VIDEOS},
        KindCase{"http://www.youtube.com/profile%3Fuser%3DMusikFreundin%26view%3Dvideos",
                 ADDR_PROFILE_VIDEOS},
        KindCase{"http://www.youtube.com/profile?user=MusikFreundin&view=playlists", ADDR_PROFILE_PLAYLISTS},
        KindCase{"http://www.youtube.com/profile?user=MusikFreundin&view=favorites", ADDR_PROFILE_FAVORITES},
        KindCase{"http://www.youtube.com/profile?user=MusikFreundin&view=friends", ADDR_UNSUPPORTED},
        KindCase{"http://www.youtube.com/group/varnelofans", ADDR_UNSUPPORTED},
        KindCase{"http://www.youtube.com/groups_members?name=varnelofans", ADDR_UNSUPPORTED},
        KindCase{"http://www.varnelo.example/watch?v=vidOk000001", ADDR_UNKNOWN},
        KindCase{"http://www.YouTube.com/watch?v=vidOk000001", ADDR_UNKNOWN},
        KindCase{"http://www.youtube.com/profile?user=MusikFreundin&view=Videos", ADDR_UNKNOWN},
        KindCase{"http://www.youtube.com/view_play_list%3fp%3dABC", ADDR_UNKNOWN}, // lower-case escapes stay
        KindCase{"", ADDR_UNKNOWN}));

// A null address is not an error, only an unknown kind, while a null place for the result is
// refused with E_POINTER.
TEST(GetType, ANullAddressIsUnknownAndANullResultIsRefused) {
    TestPlayList list;
    LONG kind = 0;
    EXPECT_EQ(list.GetType(nullptr, &kind), S_OK);
    EXPECT_EQ(kind, ADDR_UNKNOWN);
    EXPECT_EQ(list.GetType("http://www.youtube.com/user/x", nullptr), E_POINTER);
}

// --- addresses that are not lists -----------------------------------------------------------

struct RefusedCase {
    const char* address;
    HRESULT result;
};

class OpenRefuses : public PlayListTest, public testing::WithParamInterface<RefusedCase> {};

// Refused addresses make no request at all and leave an empty list. A foreign or malformed address
// gives VD_E_BADADDRESS; a YouTube address of a kind that is not a list gives VD_E_SITEERROR.
TEST_P(OpenRefuses, NonListAddressesWithoutAnyRequest) {
    EXPECT_EQ(list.Open(GetParam().address), GetParam().result);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(Simulator().RequestLog().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpenRefuses,
    testing::Values(RefusedCase{"http://www.varnelo.example/view_play_list?p=X", VD_E_BADADDRESS},
                    RefusedCase{"not an address", VD_E_BADADDRESS},
                    RefusedCase{"http://www.youtube.com/watch?v=vidOk000001", VD_E_SITEERROR},
                    RefusedCase{"http://www.youtube.com/group/varnelofans", VD_E_SITEERROR},
                    RefusedCase{"http://www.youtube.com/profile?user=U&view=friends", VD_E_SITEERROR}));

// --- the data feed --------------------------------------------------------------------------

TEST_F(PlayListTest, AHundredAndTwentyEntriesAreReadInThreeFeedPages) {
    // 120 entries come in pages of 50 asked for with start-index 1, 51 and 101, and no page of the
    // site is read, because the feed was enough.
    ASSERT_EQ(list.Open(PlaylistAddress("PL120ENTRIES").c_str()), S_OK);
    EXPECT_EQ(list.Title(), u"Hundred & Twenty Tracks");
    ASSERT_EQ(list.Count(), 120);
    for (int n = 1; n <= 120; ++n) {
        const LONG i = n - 1;
        EXPECT_EQ(list.LinkUrl(i), Watch + NarrowToWide("vP120x" + Number(n, 3)));
        EXPECT_EQ(list.LinkTitle(i), NarrowToWide("Playlist Track " + Number(n, 3)));
        EXPECT_DOUBLE_EQ(list.LinkDuration(i), GeneratedLength(n));
    }
    std::vector<std::string> targets;
    for (const SimulatorRequest& request : Requests("feed"))
        targets.push_back(request.target);
    EXPECT_EQ(targets,
              (std::vector<std::string>{"/feeds/api/playlists/PL120ENTRIES?max-results=50&start-index=1",
                                        "/feeds/api/playlists/PL120ENTRIES?max-results=50&start-index=51",
                                        "/feeds/api/playlists/PL120ENTRIES?max-results=50&start-index=101"}));
    EXPECT_TRUE(Requests("page").empty());
}

TEST_F(PlayListTest, FeedPagesReportTheirProgressRanges) {
    // Pages map their bytes onto 0-10, 10-55 and 55-99: each starts at its low end
    // (position 0) and reaches its high end with its last byte.
    ASSERT_EQ(list.Open(PlaylistAddress("PL120ENTRIES").c_str()), S_OK);
    const std::vector<std::int32_t>& events = list.events;
    ASSERT_FALSE(events.empty());
    // The events never go back. 10 and 55 each appear at least twice, once as the end of one page
    // and again as the start of the next.
    EXPECT_TRUE(std::is_sorted(events.begin(), events.end()));
    EXPECT_EQ(events.front(), 0);
    EXPECT_GE(std::count(events.begin(), events.end(), 10), 2);
    EXPECT_GE(std::count(events.begin(), events.end(), 55), 2);
    EXPECT_EQ(events.back(), 99);
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](std::int32_t v) { return v > 10 && v < 55; }));
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](std::int32_t v) { return v > 55 && v < 99; }));
}

struct ListCase {
    const char* name;
    const char* address;
    int count;
    const char* firstUrl;
    const char* firstTitle; // UTF-8
    // When false, durations must all be 0.0; when true, each must be above 0.
    bool durations;         // false: every duration is 0.0
};

class FeedKinds : public PlayListTest, public testing::WithParamInterface<ListCase> {};

TEST_P(FeedKinds, EveryListKindIsReadFromItsFeed) {
    ASSERT_EQ(list.Open(GetParam().address), S_OK);
    ASSERT_EQ(list.Count(), GetParam().count);
    // A null firstUrl skips the first-entry checks for lists whose first entry is not fixed by the
    // case.
    if (GetParam().firstUrl) {
        EXPECT_EQ(list.LinkUrl(0), Utf8ToWide(GetParam().firstUrl));
        EXPECT_EQ(list.LinkTitle(0), Utf8ToWide(GetParam().firstTitle));
    }
    const auto& d = list.m_aLinkDurations;
    if (GetParam().durations)
        EXPECT_TRUE(std::all_of(d.begin(), d.end(), [](double v) { return v > 0; }));
    else
        EXPECT_TRUE(std::all_of(d.begin(), d.end(), [](double v) { return v == 0.0; }));
    EXPECT_TRUE(Requests("page").empty());
}

// A user's playlists list links to playlists rather than videos, so its entries carry no
// durations.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FeedKinds,
    testing::Values(ListCase{"Uploads", "http://www.youtube.com/user/MusikFreundin", 30,
                             "http://www.youtube.com/watch?v=vidOk000001", "Plain Song", true},
                    ListCase{"ProfileVideos", "http://www.youtube.com/profile?user=MusikFreundin&view=videos",
                             30, "http://www.youtube.com/watch?v=vidOk000001", "Plain Song", true},
                    ListCase{"Favourites", "http://www.youtube.com/profile?user=MusikFreundin&view=favorites",
                             8, nullptr, nullptr, true},
                    ListCase{"UsersPlaylists",
                             "http://www.youtube.com/profile?user=MusikFreundin&view=playlists", 3,
                             "http://www.youtube.com/view_play_list?p=PLUMLAUTMIX1",
                             "Lieder für Übermorgen – ÄÖÜ", false},
                    ListCase{"Responses", "http://www.youtube.com/video_response_view_all?v=vidResp0001", 4,
                             "http://www.youtube.com/watch?v=vidUmlaut01", "Grüße aus Köln – Straßenmusik",
                             true}),
    [](const testing::TestParamInfo<ListCase>& info) { return info.param.name; });

TEST_F(PlayListTest, EntriesAreReadWhateverTheOrderOfTheFeedsChildren) {
    // Without a total, with the entries before the total, without a title: every entry of
    // every page is read, from the feed alone.
    struct Case {
        const char* id;
        int count;
        int feedPages;
    } cases[] = {{"PLNOTOTAL000", 8, 2}, {"PLTOTALLAST0", 8, 1}, {"PLNOTITLE000", 60, 2}};
    // The log is cleared per case so each request count covers a single Open.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Simulator().ClearLog();
        ASSERT_EQ(list.Open(PlaylistAddress(c.id).c_str()), S_OK);
        EXPECT_EQ(list.Count(), c.count);
        EXPECT_EQ(static_cast<int>(Requests("feed").size()), c.feedPages);
        EXPECT_TRUE(Requests("page").empty());
    }
}

TEST_F(PlayListTest, OddEntriesAreSkippedOrKeepNoDuration) {
    ASSERT_EQ(list.Open(PlaylistAddress("PLODDENTRY00").c_str()), S_OK);
    // Entry 1 has no media:group and keeps 0.0, while entry 2 has a duration.
    ASSERT_EQ(list.Count(), 5);           // the one without an alternate link is skipped
    EXPECT_EQ(list.LinkDuration(1), 0.0); // no media:group
    EXPECT_GT(list.LinkDuration(2), 0.0);
}

TEST_F(PlayListTest, AnAddressWithoutSchemeOrWithAnotherSubDomainReadsTheSameList) {
    ASSERT_EQ(list.Open(PlaylistAddress("PLODDENTRY00").c_str()), S_OK);
    // The first reading is kept to compare with each variant of the same address.
    const std::vector<WideString> full = Urls();
    for (const char* address :
         {"youtube.com/view_play_list?p=PLODDENTRY00", "http://uk.youtube.com/view_play_list?p=PLODDENTRY00",
          "http://www.youtube.com/view_play_list%3Fp%3DPLODDENTRY00"}) {
        SCOPED_TRACE(address);
        ASSERT_EQ(list.Open(address), S_OK);
        EXPECT_EQ(Urls(), full);
    }
}

TEST_F(PlayListTest, AFeedThatIsAnHtmlErrorPageFallsBackToThePages) {
    // The escaped address still opens a list; the one feed request gives an HTML page, so the
    // entries come from the site's pages.
    ASSERT_EQ(list.Open("http://www.youtube.com/view_play_list%3Fp%3DPLSCRAPEONLY"), S_OK);
    EXPECT_EQ(list.Title(), Utf8ToWide("Only the Pages Know – Größe & Ähnliches"));
    ASSERT_EQ(list.Count(), 5);
    EXPECT_EQ(Requests("feed").size(), 1u);
    EXPECT_FALSE(Requests("page").empty());
    // Run times ">4:07" and, an hour long, ">1:02:03".
    const auto& d = list.m_aLinkDurations;
    // 4:07 gives 4 * 60 + 7 = 247 seconds; 1:02:03 gives 3600 + 120 + 3 = 3723.
    EXPECT_NE(std::find(d.begin(), d.end(), 247.0), d.end());
    EXPECT_NE(std::find(d.begin(), d.end(), 3723.0), d.end());
    // Titles come entity-decoded.
    const auto& t = list.m_aLinkTitles;
    EXPECT_NE(std::find(t.begin(), t.end(), Utf8ToWide("Rock & Roll \"Live\" <2009> it's here")), t.end());
    for (const WideString& title : t)
        EXPECT_EQ(title.find(u"&amp;"), WideString::npos);
}

TEST_F(PlayListTest, AFeedWithADocumentTypeIsRefusedAndThePagesAreRead) {
    for (const char* doctype : {"bomb", "entities", "external", "external_file"}) {
        SCOPED_TRACE(doctype);
        // Reset clears the fault of the previous iteration before the next doctype variant is set.
        Simulator().Reset();
        Simulator().SetFault(std::string("kind=feed&item=PLODDENTRY00&doctype=") + doctype);
        ASSERT_EQ(list.Open(PlaylistAddress("PLODDENTRY00").c_str()), S_OK);
        EXPECT_EQ(Requests("feed").size(), 1u);
        EXPECT_FALSE(Requests("page").empty()); // the feed gave nothing
        // No request for the external DTD is made, and no title holds the entities' "lol" text, so
        // nothing in the doctype was loaded or expanded.
        for (const SimulatorRequest& request : Simulator().RequestLog())
            EXPECT_EQ(request.target.find("external.dtd"), std::string::npos); // nothing loaded
        for (const WideString& title : list.m_aLinkTitles)
            EXPECT_EQ(title.find(u"lol"), WideString::npos);
    }
}

TEST_F(PlayListTest, AFeedPageThatBreaksOffEndsTheListWithAConnectionError) {
    // The simulator cuts off the second feed page, the one with start-index=51, after 3000 bytes.
    Simulator().SetFault("kind=feed&item=PL120ENTRIES&path=start-index=51&drop_after=3000");
    EXPECT_EQ(list.Open(PlaylistAddress("PL120ENTRIES").c_str()), VD_E_CONNECT);
    EXPECT_EQ(list.Count(), 50); // the first page stays
}

// Totals that do not fit the entries: pages go on until one adds nothing, and the progress
// of the pages past the total still stays within 0-99.
TEST_F(PlayListTest, TotalsThatDoNotFitTheEntriesEndAtAnEmptyPage) {
    Simulator().LoadScenario(PLAYLIST_TEST_SCENARIOS "/oddfeeds.json");
    Simulator().Reset();
    struct Case {
        const char* id;
        int count;
        std::size_t feedPages;
    } cases[] = {{"PLWRONGTOTAL", 60, 3}, {"PLFEWLINKS00", 4, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Simulator().ClearLog();
        // Events are cleared per case so the order and the 99 limit are checked for each Open on
        // its own.
        list.events.clear();
        ASSERT_EQ(list.Open(PlaylistAddress(c.id).c_str()), S_OK);
        EXPECT_EQ(list.Count(), c.count);
        EXPECT_EQ(Requests("feed").size(), c.feedPages);
        EXPECT_TRUE(std::is_sorted(list.events.begin(), list.events.end()));
        EXPECT_LE(list.events.back(), 99);
    }
}

std::string JsonString(const std::string& text) {
    std::string quoted = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\', quoted += static_cast<char>(c);
        else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            quoted += escape;
        } else
            quoted += static_cast<char>(c);
    }
    return quoted + "\"";
}

TEST_F(PlayListTest, AServiceThatIgnoresTheStartIndexEndsTheListAfterTheRepeatedPage) {
    // Every page answers with the first: without an end, the list would grow forever.
    const std::string first =
        Simulator()
            .Fetch("http://gdata.youtube.com/feeds/api/playlists/PL120ENTRIES?max-results=50&start-index=1")
            .body;
    ASSERT_NE(first.find("<entry>"), std::string::npos);
    // Registers the first page's body as the answer to every feed request for this list, whatever
    // its start index.
    const auto added = Simulator().ControlPost(
        "/faults", "{\"kind\": \"feed\", \"item\": \"PL120ENTRIES\", \"body\": " + JsonString(first) +
                       ", \"content_type\": \"application/atom+xml\"}");
    // A status of 200 means the simulator accepted the fault; its body is shown if not.
    ASSERT_EQ(added.status, 200) << added.body;
    Simulator().ClearLog();
    ASSERT_EQ(list.Open(PlaylistAddress("PL120ENTRIES").c_str()), S_OK);
    // The second request returns the same 50 entries and adds nothing, so the list ends at 50
    // after two feed requests.
    EXPECT_EQ(list.Count(), 50);
    EXPECT_EQ(Requests("feed").size(), 2u);
}

// --- the pages ------------------------------------------------------------------------------

TEST_F(PlayListTest, FortyFiveVideosOnThreePagesStopAtTheAnnouncedCount) {
    // The pages hold 20, 20 and 5 entries; the second and third are asked for with page=2 and
    // page=3, and no fourth is read.
    ASSERT_EQ(list.Open(PlaylistAddress("PL45SCRAPE00").c_str()), S_OK);
    ASSERT_EQ(list.Count(), 45);
    for (int n = 1; n <= 45; ++n)
        ASSERT_EQ(list.LinkUrl(n - 1), Watch + NarrowToWide("vS45x" + Number(n, 3)));
    std::vector<std::string> pages;
    for (const SimulatorRequest& request : Requests("page"))
        pages.push_back(request.target);
    EXPECT_EQ(pages, (std::vector<std::string>{"/view_play_list?p=PL45SCRAPE00",
                                               "/view_play_list?p=PL45SCRAPE00&page=2",
                                               "/view_play_list?p=PL45SCRAPE00&page=3"}));
    // First page 0-10; then fixed values: 10 + 90 / ((45 - 20) / 20 + 1) = 55, then
    // 55 + 45 / ((45 - 40) / 20 + 1) = 100, shown as 99.
    // The failed feed reported 0-10 first; the pages start again at 0.
    const auto fromZero = std::find(std::next(list.events.begin()), list.events.end(), 0);
    const std::vector<std::int32_t> e(fromZero, list.events.end());
    EXPECT_TRUE(std::is_sorted(e.begin(), e.end())) << testing::PrintToString(list.events);
    EXPECT_NE(std::find(e.begin(), e.end(), 55), e.end());
    EXPECT_EQ(e.back(), 99);
    // Nothing lies between 10 and 55: after the first page, progress jumps to the fixed value.
    EXPECT_FALSE(std::any_of(e.begin(), e.end(), [](std::int32_t v) { return v > 10 && v < 55; }));
}

TEST_F(PlayListTest, ChannelPagesAdvanceByTheEntriesGathered) {
    // The start parameter follows the number of entries gathered so far, 20 and then 40.
    ASSERT_EQ(list.Open("http://www.youtube.com/user/SeitenLeser"), S_OK);
    EXPECT_EQ(list.Count(), 45);
    std::vector<std::string> pages;
    for (const SimulatorRequest& request : Requests("page"))
        pages.push_back(request.target);
    EXPECT_EQ(pages, (std::vector<std::string>{"/profile?user=SeitenLeser&view=videos",
                                               "/profile?user=SeitenLeser&view=videos&start=20",
                                               "/profile?user=SeitenLeser&view=videos&start=40"}));
}

TEST_F(PlayListTest, AUsersPlaylistsComeFromOnePageWithoutDurations) {
    ASSERT_EQ(list.Open("http://www.youtube.com/profile?user=SeitenLeser&view=playlists"), S_OK);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.LinkUrl(0), u"http://www.youtube.com/view_play_list?p=PLUMLAUTMIX1");
    EXPECT_EQ(list.LinkTitle(0), Utf8ToWide("Lieder für Übermorgen – ÄÖÜ"));
    EXPECT_EQ(list.LinkTitle(1), u"Short & Sweet");
    EXPECT_EQ(list.LinkTitle(2), Utf8ToWide("日本の歌 <Best of> \"2009\""));
    for (LONG i = 0; i < 3; ++i)
        EXPECT_EQ(list.LinkDuration(i), 0.0);
    // A single page holds all of a user's playlists, and every duration is 0.0.
    EXPECT_EQ(Requests("page").size(), 1u);
}

TEST_F(PlayListTest, ResponsesAreReadFromOnePage) {
    ASSERT_EQ(list.Open("http://www.youtube.com/video_response_view_all?v=vidRespScr1"), S_OK);
    EXPECT_EQ(list.Count(), 3);
    // The second reading of the same page adds nothing and ends the list.
    EXPECT_EQ(Requests("page").size(), 2u);
}

TEST_F(PlayListTest, APageThatWrapsAroundEndsTheList) {
    ASSERT_EQ(list.Open(PlaylistAddress("PLWRAPAROUND").c_str()), S_OK);
    ASSERT_EQ(list.Count(), 25);
    // The 25th and last entry is vWrap025; what comes after it on the wrapping page is not added.
    EXPECT_EQ(list.LinkUrl(24), Watch + NarrowToWide("vWrap025"));
}

TEST_F(PlayListTest, DuplicatesAreRemovedOnlyWithoutAMatchingAnnouncedCount) {
    // Without an announced count that the entries match, the 21 remaining links are all different.
    ASSERT_EQ(list.Open(PlaylistAddress("PLDUPLICATES").c_str()), S_OK);
    EXPECT_EQ(list.Count(), 21);
    std::vector<WideString> urls = Urls();
    std::sort(urls.begin(), urls.end());
    EXPECT_EQ(std::adjacent_find(urls.begin(), urls.end()), urls.end());

    ASSERT_EQ(list.Open(PlaylistAddress("PLDUPCOUNTED").c_str()), S_OK);
    // Here the duplicate is kept: the 22nd entry repeats the 3rd.
    EXPECT_EQ(list.Count(), 22);
    EXPECT_EQ(list.LinkUrl(21), list.LinkUrl(2));
}

TEST_F(PlayListTest, AnEmptyFirstPageIsASiteErrorWithTheTextOfTheSecondReading) {
    // An empty first page makes Open fail with VD_E_SITEERROR and leave no entries; the page is
    // read twice and the error box holds the second reading's text.
    EXPECT_EQ(list.Open(PlaylistAddress("PLREMOVED000").c_str()), VD_E_SITEERROR);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.ErrorBox(), u"This playlist has been removed by its owner.");
    EXPECT_EQ(Requests("page").size(), 2u);
}

TEST_F(PlayListTest, AListWithoutEntriesIsNoError) {
    EXPECT_EQ(list.Open(PlaylistAddress("PLEMPTYLIST0").c_str()), S_OK);
    EXPECT_EQ(list.Count(), 0);
    VARIANT cover;
    // An empty list has no cover, which GetCover reports as VT_NULL with S_OK rather than as an
    // error.
    EXPECT_EQ(list.GetCover(&cover), S_OK);
    EXPECT_EQ(cover.vt, VT_NULL);
}

// --- cancellation, failures, a second Open -------------------------------------------------

TEST_F(PlayListTest, ACancelAtAProgressEventStopsWithTheEarlierEntries) {
    list.cancelWhen = [](std::int32_t value, int) { return value > 10; }; // during the second feed page
    EXPECT_EQ(list.Open(PlaylistAddress("PL120ENTRIES").c_str()), VD_E_CANCELLED);
    // The cancel comes at the first event above 10, during the second feed page, so only the first
    // page's 50 entries stay and no third request is made.
    EXPECT_EQ(list.Count(), 50);
    EXPECT_EQ(list.LinkTitle(49), u"Playlist Track 050");
    EXPECT_EQ(Requests("feed").size(), 2u);
}

TEST_F(PlayListTest, ACancelWhileScrapingKeepsThePagesRead) {
    // 55 is the fixed value that follows the first page, so cancelling there leaves only that
    // page's 20 entries.
    list.cancelWhen = [](std::int32_t value, int) { return value == 55; };
    EXPECT_EQ(list.Open(PlaylistAddress("PL45SCRAPE00").c_str()), VD_E_CANCELLED);
    EXPECT_EQ(list.Count(), 20);
}

TEST_F(PlayListTest, AnUnreachableSiteIsAConnectionError) {
    // Replaces the simulator's proxy for this test only.
    list.UseProxy(DeadProxy);
    EXPECT_EQ(list.Open(PlaylistAddress("PL120ENTRIES").c_str()), VD_E_CONNECT);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(PlayListTest, ASecondOpenForgetsTheFirst) {
    ASSERT_EQ(list.Open("http://www.youtube.com/user/MusikFreundin"), S_OK);
    ASSERT_EQ(list.Count(), 30);
    ASSERT_FALSE(list.m_strCoverUrl.empty());
    // The failed Open clears the entries, the title and the cover from the first one.
    ASSERT_EQ(list.Open(PlaylistAddress("PLREMOVED000").c_str()), VD_E_SITEERROR);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Title(), u"");
    EXPECT_TRUE(list.m_strCoverUrl.empty());
    ASSERT_EQ(list.Open(PlaylistAddress("PLODDENTRY00").c_str()), S_OK);
    EXPECT_EQ(list.Count(), 5);
    EXPECT_EQ(list.ErrorBox(), u"");                                      // the error text went with the list
    EXPECT_EQ(list.m_strProxy, NarrowToWide(Simulator().ProxyAddress())); // the proxy stays
}

TEST_F(PlayListTest, GettersRefuseIndexesOutsideTheList) {
    ASSERT_EQ(list.Open(PlaylistAddress("PLODDENTRY00").c_str()), S_OK);
    // -1, the count itself (5) and a far index are all outside the list.
    for (LONG index : {-1, 5, 1000}) {
        // A non-null marker is placed in text first, so the check shows the getter cleared it
        // instead of leaving it untouched.
        BSTR text = reinterpret_cast<BSTR>(1);
        EXPECT_EQ(list.GetLinkURL(index, &text), E_INVALIDARG);
        EXPECT_EQ(Bstr::Attach(text).Length(), 0u);
        EXPECT_EQ(list.GetLinkTitle(index, &text), E_INVALIDARG);
        SysFreeString(text);
        double d = -1;
        EXPECT_EQ(list.GetLinkDuration(index, &d), E_INVALIDARG);
        // The duration getter also resets its output to 0.0 on a bad index.
        EXPECT_EQ(d, 0.0);
    }
    EXPECT_EQ(list.GetLinksCount(nullptr), E_POINTER);
}

// --- covers ---------------------------------------------------------------------------------

std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Returns an empty string when the cover is not a byte array, such as VT_NULL. Otherwise it checks
// that the array starts at index 0, copies its cElements bytes between SafeArrayAccessData and
// SafeArrayUnaccessData, and frees the variant.
std::string CoverBytes(TestPlayList& list) {
    VARIANT cover;
    EXPECT_EQ(list.GetCover(&cover), S_OK);
    if (cover.vt != (VT_ARRAY | VT_UI1))
        return {};
    LONG low = -1;
    SafeArrayGetLBound(cover.parray, 1, &low);
    EXPECT_EQ(low, 0);
    void* data = nullptr;
    SafeArrayAccessData(cover.parray, &data);
    std::string bytes(static_cast<const char*>(data), cover.parray->rgsabound[0].cElements);
    SafeArrayUnaccessData(cover.parray);
    VariantClear(&cover);
    return bytes;
}

TEST_F(PlayListTest, TheCoverOfAChannelIsItsProfilePicture) {
    ASSERT_EQ(list.Open("http://www.youtube.com/user/MusikFreundin"), S_OK);
    // A channel's cover address is built from the user name, so no video object is made and one
    // profile request is logged.
    EXPECT_EQ(list.m_strCoverUrl, u"http://i.ytimg.com/i/MusikFreundin/1.jpg");
    EXPECT_EQ(TestVideoObject::s_nCreated, 0);
    EXPECT_EQ(Requests("profile").size(), 1u);

    const std::string bytes = CoverBytes(list);
    ASSERT_GT(bytes.size(), 100u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xD8"); // a JPEG

    // The process id in the name keeps test runs that share a temporary folder from writing the
    // same file.
    const fs::path file = fs::temp_directory_path() / ("playlist-cover-" + std::to_string(getpid()) + ".jpg");
    list.events.clear();
    ASSERT_EQ(list.SaveCover(file.string().c_str()), S_OK);
    EXPECT_EQ(FileBytes(file), bytes);
    fs::remove(file);
    ASSERT_FALSE(list.events.empty());
    EXPECT_EQ(list.events.front(), 0);
    // Saving the cover reports progress from 0 to a final 100.
    EXPECT_EQ(list.events.back(), 100);
}

TEST_F(PlayListTest, WithoutAProfileTheCoverIsTheFirstResolvingVideosThumbnail) {
    ASSERT_EQ(list.Open(PlaylistAddress("PLODDENTRY00").c_str()), S_OK);
    ASSERT_GT(list.Count(), 0);
    // Exactly one video object is made: the first entry resolves with a thumbnail, so no other
    // entry is tried.
    EXPECT_EQ(TestVideoObject::s_nCreated, 1);
    EXPECT_EQ(list.m_strCoverUrl.find(u"http://i.ytimg.com/vi/"), 0u) << WideToUtf8(list.m_strCoverUrl);
    // The cover address contains the first entry's v parameter, so the thumbnail belongs to that
    // entry.
    EXPECT_NE(list.m_strCoverUrl.find(GetUrlParam(list.LinkUrl(0), u"v")), WideString::npos);
    EXPECT_EQ(CoverBytes(list).substr(0, 2), "\xFF\xD8");
}

TEST_F(PlayListTest, NoCoverWhenNoEntryResolvesWithAPicture) {
    ASSERT_EQ(list.Open(PlaylistAddress("PLNOCOVER000").c_str()), S_OK);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_TRUE(list.m_strCoverUrl.empty());
    VARIANT cover;
    EXPECT_EQ(list.GetCover(&cover), S_OK);
    EXPECT_EQ(cover.vt, VT_NULL);
    // Without a cover address, SaveCover fails with VD_E_SITEERROR and creates no file.
    EXPECT_EQ(list.SaveCover("/tmp/never-written.jpg"), VD_E_SITEERROR);
    EXPECT_FALSE(fs::exists("/tmp/never-written.jpg"));
}

TEST_F(PlayListTest, AUsersPlaylistsHaveNoCoverAndNoVideoIsResolvedForOne) {
    ASSERT_EQ(list.Open("http://www.youtube.com/profile?user=MusikFreundin&view=playlists"), S_OK);
    EXPECT_TRUE(list.m_strCoverUrl.empty());
    EXPECT_EQ(TestVideoObject::s_nCreated, 0);
    EXPECT_TRUE(Requests("profile").empty());
}

TEST_F(PlayListTest, AVideoObjectThatCannotBeCreatedLeavesNoCover) {
    // The replacement reports that the class is not registered, which the list must survive: Open
    // still succeeds with all entries, only without a cover.
    list.createVideo = [](IHttpVideoDownload** pp) {
        *pp = nullptr;
        return REGDB_E_CLASSNOTREG;
    };
    ASSERT_EQ(list.Open(PlaylistAddress("PLODDENTRY00").c_str()), S_OK);
    EXPECT_EQ(list.Count(), 5);
    EXPECT_TRUE(list.m_strCoverUrl.empty());
}

TEST_F(PlayListTest, ACancelDuringTheProfileLookupEndsTheCoverSearch) {
    // A channel of 30 is read in one feed page (0-10); only the profile lookup reports 99.
    list.cancelWhen = [](std::int32_t value, int) { return value == 99; };
    // Cancelling at 99 during the profile lookup does not fail Open; the entries stay, and the
    // cover search ends with neither a cover nor a video resolved.
    ASSERT_EQ(list.Open("http://www.youtube.com/user/MusikFreundin"), S_OK);
    EXPECT_EQ(list.Count(), 30);
    EXPECT_TRUE(list.m_strCoverUrl.empty());
    EXPECT_EQ(TestVideoObject::s_nCreated, 0); // no video is resolved after the cancel
}

TEST_F(PlayListTest, TheCoverLookupsVideoRequestsReportProgressAndACancelEndsThemAtOnce) {
    // The entries' information requests stall; only the lookup resolves an entry as a video.
    Simulator().SetFault("kind=info&stall=20&stall_after=-1");
    // The feed also ends at 99: only what comes while the lookup resolves a video counts.
    list.cancelWhen = [](std::int32_t value, int) { return value == 99 && TestVideoObject::s_nPreOpens > 0; };
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(list.Open(PlaylistAddress("PLODDENTRY00").c_str()), S_OK);
    // The stalled information request must be given up once the cancel comes, so the whole Open
    // takes under 5 seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(list.Count(), 5);
    EXPECT_EQ(list.events.back(), 99);
    EXPECT_TRUE(list.m_strCoverUrl.empty());
    EXPECT_EQ(TestVideoObject::s_nPreOpens, 1); // no further entry is tried after the cancel
    // No watch page is requested, so the lookup does not go on to another way of resolving the
    // video.
    EXPECT_TRUE(Requests("watch").empty());
}

TEST_F(PlayListTest, AProfileWithoutPictureFallsBackToTheVideos) {
    // The profile answers with an error, so the cover comes from resolving a video: one object is
    // made and the cover address is set.
    ASSERT_EQ(list.Open("http://www.youtube.com/user/SeitenLeser"),
              S_OK); // its profile entry is an HTML error
    EXPECT_EQ(TestVideoObject::s_nCreated, 1);
    EXPECT_FALSE(list.m_strCoverUrl.empty());
}

} // namespace
