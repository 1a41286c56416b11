// Tests of the addresses the playlist object asks for.
#include "resolver/playlist/listaddress.h"

#include <gtest/gtest.h>

namespace {

struct UserNameCase {
    const char16_t* address;
    const char16_t* user;
};

class UserNameFromPathCases : public testing::TestWithParam<UserNameCase> {};

TEST_P(UserNameFromPathCases, TakesTheTextAfterUserUpToTheNextSeparator) {
    EXPECT_EQ(UserNameFromPath(GetParam().address), GetParam().user);
}

// The name ends at the next '/', '#', '?' or '&'. Nothing after "/user/" gives an empty name, a
// user query parameter is not a path and also gives empty, and only the first "/user/" counts.
INSTANTIATE_TEST_SUITE_P(Cases, UserNameFromPathCases,
                         testing::Values(UserNameCase{u"http://www.youtube.com/user/alice", u"alice"},
                                         UserNameCase{u"http://www.youtube.com/user/alice/videos", u"alice"},
                                         UserNameCase{u"http://www.youtube.com/user/alice#p/u", u"alice"},
                                         UserNameCase{u"http://www.youtube.com/user/alice?feature=x",
                                                      u"alice"},
                                         UserNameCase{u"http://www.youtube.com/user/alice&x=1", u"alice"},
                                         UserNameCase{u"http://www.youtube.com/user/", u""},
                                         UserNameCase{u"http://www.youtube.com/profile?user=alice", u""},
                                         UserNameCase{u"youtube.com/user/bob/user/carol", u"bob"}));

TEST(NormaliseListAddress, GivesOneFormWhateverTheSchemeAndSubDomain) {
    const WideString expected = u"http://www.youtube.com/view_play_list?p=ABC";
    EXPECT_EQ(NormaliseListAddress(u"http://www.youtube.com/view_play_list?p=ABC"), expected);
    EXPECT_EQ(NormaliseListAddress(u"https://uk.youtube.com/view_play_list?p=ABC"), expected);
    EXPECT_EQ(NormaliseListAddress(u"youtube.com/view_play_list?p=ABC"), expected);
    EXPECT_EQ(NormaliseListAddress(u"www.youtube.com/view_play_list?p=ABC"), expected);
}

// Pairs an address kind and page address with the feed base expected for it.
struct FeedCase {
    AddressKind kind;
    const char16_t* address;
    const char16_t* feed;
};

class FeedBaseAddressCases : public testing::TestWithParam<FeedCase> {};

TEST_P(FeedBaseAddressCases, ChoosesTheFeedByKind) {
    EXPECT_EQ(FeedBaseAddress(GetParam().kind, GetParam().address), GetParam().feed);
}

// A playlist uses its p value and drops the other parameters; responses use v. The user kind and
// profile videos both map to uploads. Percent escapes stay escaped, so %2F and %3F cannot add path
// segments or a query. Video, unsupported and unknown kinds give no feed.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FeedBaseAddressCases,
    testing::Values(
        FeedCase{ADDR_PLAYLIST, u"http://www.youtube.com/view_play_list?p=PL1&x=1",
                 u"http://gdata.youtube.com/feeds/api/playlists/PL1"},
        FeedCase{ADDR_RESPONSES, u"http://www.youtube.com/video_response_view_all?v=vid",
                 u"http://gdata.youtube.com/feeds/api/videos/vid/responses"},
        FeedCase{ADDR_USER, u"http://www.youtube.com/user/alice",
                 u"http://gdata.youtube.com/feeds/api/users/alice/uploads"},
        FeedCase{ADDR_PROFILE_VIDEOS, u"http://www.youtube.com/profile?user=alice&view=videos",
                 u"http://gdata.youtube.com/feeds/api/users/alice/uploads"},
        FeedCase{ADDR_PROFILE_PLAYLISTS, u"http://www.youtube.com/profile?user=alice&view=playlists",
                 u"http://gdata.youtube.com/feeds/api/users/alice/playlists"},
        FeedCase{ADDR_PROFILE_FAVORITES, u"http://www.youtube.com/profile?user=alice&view=favorites",
                 u"http://gdata.youtube.com/feeds/api/users/alice/favorites"},
        // A decoded value cannot reshape the request.
        FeedCase{ADDR_PROFILE_VIDEOS, u"http://www.youtube.com/profile?view=videos&user=a%2Fb%3Fc%20d",
                 u"http://gdata.youtube.com/feeds/api/users/a%2Fb%3Fc%20d/uploads"},
        FeedCase{ADDR_PLAYLIST, u"http://www.youtube.com/view_play_list?p=%C3%A9",
                 u"http://gdata.youtube.com/feeds/api/playlists/%C3%A9"},
        FeedCase{ADDR_VIDEO, u"http://www.youtube.com/watch?v=x", u""},
        FeedCase{ADDR_UNSUPPORTED, u"http://www.youtube.com/group/x", u""},
        FeedCase{ADDR_UNKNOWN, u"http://example.com/", u""}));

// Pages hold fifty entries, so start index 51 asks for the second page when counting from 1.
TEST(FeedPageAddress, AsksForFiftyEntriesFromTheStartIndex) {
    EXPECT_EQ(FeedPageAddress(u"http://gdata.youtube.com/feeds/api/playlists/P", 51),
              u"http://gdata.youtube.com/feeds/api/playlists/P?max-results=50&start-index=51");
}

// The user comes from the path for the user kind and from the user parameter for profile videos
// and favorites. Profile playlists and playlist addresses give none.
TEST(CoverUser, ComesFromThePathOrTheUserParameterAndNeverForPlaylists) {
    EXPECT_EQ(CoverUserOf(ADDR_USER, u"http://www.youtube.com/user/alice"), u"alice");
    EXPECT_EQ(CoverUserOf(ADDR_PROFILE_VIDEOS, u"http://www.youtube.com/profile?user=bob&view=videos"),
              u"bob");
    EXPECT_EQ(CoverUserOf(ADDR_PROFILE_FAVORITES, u"http://www.youtube.com/profile?user=bob&view=favorites"),
              u"bob");
    EXPECT_EQ(CoverUserOf(ADDR_PROFILE_PLAYLISTS, u"http://www.youtube.com/profile?user=bob&view=playlists"),
              u"");
    EXPECT_EQ(CoverUserOf(ADDR_PLAYLIST, u"http://www.youtube.com/view_play_list?p=P"), u"");
    EXPECT_EQ(ProfileEntryAddress(u"bob"), u"http://gdata.youtube.com/feeds/api/users/bob");
}

// A user address is rewritten to its profile page with view=videos, while a playlist address is
// used unchanged.
TEST(ListPageAddresses, AChannelStartsAtItsProfilePage) {
    EXPECT_EQ(FirstListPageAddress(ADDR_USER, u"http://www.youtube.com/user/alice"),
              u"http://www.youtube.com/profile?user=alice&view=videos");
    EXPECT_EQ(FirstListPageAddress(ADDR_PLAYLIST, u"http://www.youtube.com/view_play_list?p=P"),
              u"http://www.youtube.com/view_play_list?p=P");
}

// Playlists advance by page number, the third argument plus one (1 gives 2, 2 gives 3). Upload,
// user and favorite lists use the fourth argument as the start offset (20, 40, 7). Responses
// always get the same address back.
TEST(ListPageAddresses, FollowingPagesCountPagesOrEntriesByKind) {
    const WideString playlist = u"http://www.youtube.com/view_play_list?p=P";
    EXPECT_EQ(NextListPageAddress(ADDR_PLAYLIST, playlist, 1, 20), playlist + u"&page=2");
    EXPECT_EQ(NextListPageAddress(ADDR_PLAYLIST, playlist, 2, 40), playlist + u"&page=3");
    const WideString uploads = u"http://www.youtube.com/profile?user=a&view=videos";
    EXPECT_EQ(NextListPageAddress(ADDR_PROFILE_VIDEOS, uploads, 1, 20), uploads + u"&start=20");
    EXPECT_EQ(NextListPageAddress(ADDR_USER, uploads, 2, 40), uploads + u"&start=40");
    EXPECT_EQ(NextListPageAddress(ADDR_PROFILE_FAVORITES, uploads, 1, 7), uploads + u"&start=7");
    const WideString responses = u"http://www.youtube.com/video_response_view_all?v=x";
    EXPECT_EQ(NextListPageAddress(ADDR_RESPONSES, responses, 1, 5), responses);
}

} // namespace
