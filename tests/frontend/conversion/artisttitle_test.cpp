// Artist and title from real-looking video titles: split at exactly one spaced dash outside
// brackets, or left whole.
#include "frontend/conversion/artisttitle.h"

#include <gtest/gtest.h>

namespace {

// One table row: name becomes the test's parameter name, title is passed to SplitArtistTitle, and
// artist and rest are the two parts expected whenever artist is not null.
struct SplitCase {
    const char* name;
    const char* title;  // UTF-8
    const char* artist; // nullptr: the title stays whole
    const char* rest;
};

const SplitCase kCases[] = {
    {"HyphenWithBrackets", "Daft Punk - Harder, Better (Official Video)", "Daft Punk",
     "Harder, Better (Official Video)"},
    {"EnDashAndSlash", "AC/DC \u2013 Back in Black", "AC/DC", "Back in Black"},
    {"EmDash", "Nina Simone \u2014 Feeling Good", "Nina Simone", "Feeling Good"},
    {"TwoSeparatorsStayWhole", "Intro - Part 1 - Live", nullptr, nullptr},
    {"NothingBeforeTheDash", "- Title", nullptr, nullptr},
    {"NothingBeforeTheSpacedDash", " - Title", nullptr, nullptr},
    {"NothingAfterTheDash", "Artist - ", nullptr, nullptr},
    {"DashInsideAWordStaysWhole", "Q-Dance Presents: X", nullptr, nullptr},
    {"DashWithoutSpacesStaysWhole", "Artist-Title", nullptr, nullptr},
    {"DashInBracketsDoesNotCount", "Artist - Title (Radio Edit - 2009)", "Artist",
     "Title (Radio Edit - 2009)"},
    {"OnlyDashInBracketsStaysWhole", "Song [Live - Berlin]", nullptr, nullptr},
    {"PartsAreTrimmed", "  Band   -   Song  ", "Band", "Song"},
    {"NoDashAtAll", "Plain Song", nullptr, nullptr},
    {"DoubleHyphenIsNoSeparator", "Band -- Song", nullptr, nullptr},
};

class SplitArtistTitleTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitArtistTitleTest, SplitsAtTheOneSeparatorOrLeavesTheTitleWhole) {
    const SplitCase& c = GetParam();
    const std::optional<TArtistTitle> parts = SplitArtistTitle(QString::fromUtf8(c.title));
    // A null artist means the optional must be empty. The streamed text is only evaluated when
    // EXPECT_FALSE fails, that is when parts holds a value, so the dereference there always has
    // one.
    if (!c.artist) {
        EXPECT_FALSE(parts) << parts->artist.toStdString() << " / " << parts->title.toStdString();
        return;
    }
    // ASSERT instead of EXPECT, so the dereferences below never run on an empty optional.
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->artist.toStdString(), c.artist);
    EXPECT_EQ(parts->title.toStdString(), c.rest);
}

// The lambda names each instance after its row, for example
// Titles/SplitArtistTitleTest.SplitsAtTheOneSeparatorOrLeavesTheTitleWhole/EmDash.
INSTANTIATE_TEST_SUITE_P(Titles, SplitArtistTitleTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SplitCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
