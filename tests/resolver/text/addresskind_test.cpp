// Tests of the classification of site addresses.
#include "resolver/text/addresskind.h"

#include <gtest/gtest.h>

#include "resolver/text/percentdecoding.h"

namespace {

// One row of the parameter table: an address and the kind ClassifyAddress must return for it. The
// row holds only a pointer to a string literal, which lives for the whole run.
struct KindCase {
    const char16_t* address;
    AddressKind expected;
};

class ClassifyAddressTest : public testing::TestWithParam<KindCase> {};

// The tests run in a fixed order and the first one that decides wins. For example,
// "user/x/watch?v=abc" gives ADDR_VIDEO even though it also contains "user".
TEST_P(ClassifyAddressTest, ReturnsTheFirstKindWhoseTestDecides) {
    // The failure message copies each char16_t unit into a char to print the address. That copy
    // only keeps ASCII text as written, and every address in the table is ASCII.
    EXPECT_EQ(ClassifyAddress(GetParam().address), GetParam().expected) << std::string(
        GetParam().address, GetParam().address + std::char_traits<char16_t>::length(GetParam().address));
}

// The rows cover each kind and near misses: the wrong letter case, an empty parameter value and an
// unknown view value. They also include the empty string, which must give ADDR_UNKNOWN.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClassifyAddressTest,
    testing::Values(KindCase{u"http://www.youtube.com/watch?v=abc", ADDR_VIDEO},
                    KindCase{u"youtube.com/watch?feature=related&v=abc", ADDR_VIDEO},
                    KindCase{u"http://www.YouTube.com/watch?v=abc", ADDR_UNKNOWN}, // case-sensitive keyword
                    KindCase{u"http://example.com/watch?v=abc", ADDR_UNKNOWN},
                    KindCase{u"http://www.youtube.com/video_response_view_all?v=abc", ADDR_RESPONSES},
                    KindCase{u"http://www.youtube.com/view_play_list?p=PL1", ADDR_PLAYLIST},
                    KindCase{u"http://www.youtube.com/user/someone", ADDR_USER},
                    // A "watch" address without "v" falls through to the later tests.
                    KindCase{u"http://www.youtube.com/watch?feature=user/x", ADDR_USER},
                    KindCase{u"http://www.youtube.com/watch?feature=related", ADDR_UNKNOWN},
                    // "watch" with "v" wins over everything after it.
                    KindCase{u"http://www.youtube.com/user/x/watch?v=abc", ADDR_VIDEO},
                    KindCase{u"http://www.youtube.com/view_play_list?p=", ADDR_UNKNOWN},
                    KindCase{u"http://www.youtube.com/profile?user=u&view=videos", ADDR_PROFILE_VIDEOS},
                    KindCase{u"http://www.youtube.com/profile?user=u&view=favorites", ADDR_PROFILE_FAVORITES},
                    KindCase{u"http://www.youtube.com/profile?user=u&view=playlists", ADDR_PROFILE_PLAYLISTS},
                    KindCase{u"http://www.youtube.com/profile?user=u&view=groups", ADDR_UNSUPPORTED},
                    KindCase{u"http://www.youtube.com/profile?user=u&view=friends", ADDR_UNSUPPORTED},
                    KindCase{u"http://www.youtube.com/profile?user=u&view=subscribers", ADDR_UNSUPPORTED},
                    KindCase{u"http://www.youtube.com/profile?user=u&view=subscriptions", ADDR_UNSUPPORTED},
                    KindCase{u"http://www.youtube.com/profile?user=u&view=Videos", ADDR_UNKNOWN},
                    KindCase{u"http://www.youtube.com/profile?user=u", ADDR_UNKNOWN},
                    // Once "profile" and "user" are present, the view decides: no later test runs.
                    KindCase{u"http://www.youtube.com/group/profile?user=u", ADDR_UNKNOWN},
                    // "profile" without "user" falls through.
                    KindCase{u"http://www.youtube.com/group/profile", ADDR_UNSUPPORTED},
                    KindCase{u"http://www.youtube.com/group/name", ADDR_UNSUPPORTED},
                    KindCase{u"http://www.youtube.com/groups_videos?name=n", ADDR_UNSUPPORTED},
                    KindCase{u"http://www.youtube.com/groups_members?name=n", ADDR_UNSUPPORTED},
                    KindCase{u"http://www.youtube.com/groups_members?name=", ADDR_UNKNOWN},
                    KindCase{u"http://www.youtube.com/", ADDR_UNKNOWN}, KindCase{u"", ADDR_UNKNOWN}));

// ClassifyAddress does not decode escapes itself. With "?" and "=" still written as %3F and %3D,
// it finds no "watch" query with "v" and gives ADDR_UNKNOWN. After UnescapeReserved, the same
// address reads as a video. So callers must unescape before classifying.
TEST(ClassifyAddress, AcceptsEscapedQueryOnceReservedCharactersAreUnescaped) {
    const WideString escaped = u"http://www.youtube.com/watch%3Fv%3Dabc";
    EXPECT_EQ(ClassifyAddress(escaped), ADDR_UNKNOWN);
    EXPECT_EQ(ClassifyAddress(UnescapeReserved(escaped)), ADDR_VIDEO);
}

} // namespace
