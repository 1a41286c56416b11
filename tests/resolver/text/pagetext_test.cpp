// Tests of marker picking, entity decoding and title clean-up.
#include "resolver/text/pagetext.h"

#include <gtest/gtest.h>

namespace {

struct BetweenCase {
    const char16_t* text;
    const char16_t* start;
    const char16_t* end;
    const char16_t* expected;
};

class GetTextBetweenTest : public testing::TestWithParam<BetweenCase> {};

TEST_P(GetTextBetweenTest, PicksTheTextBetweenTheFirstMarkers) {
    EXPECT_EQ(GetTextBetween(GetParam().text, GetParam().start, GetParam().end), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GetTextBetweenTest,
    testing::Values(BetweenCase{u"<TITLE>x</TITLE>", u"<title>", u"</title>", u"x"},
                    // Markers match regardless of case, the text keeps its own.
                    BetweenCase{u"<Title>MiXeD</tItLe>", u"<title>", u"</title>", u"MiXeD"},
                    BetweenCase{u"a \"t\": \"tok\", \"x\": \"y\"", u"\"t\": \"", u"\"", u"tok"},
                    // The end marker is searched only after the start marker.
                    BetweenCase{u"</b><b>in</b>", u"<b>", u"</b>", u"in"},
                    BetweenCase{u"<b></b>", u"<b>", u"</b>", u""},
                    BetweenCase{u"no markers", u"<b>", u"</b>", u""},
                    BetweenCase{u"<b>unterminated", u"<b>", u"</b>", u""},
                    // Only ASCII letters are folded: "ä" and "Ä" stay different.
                    BetweenCase{u"[\u00e4]x[/\u00e4]", u"[\u00c4]", u"[/\u00c4]", u""},
                    BetweenCase{u"[\u00e4]x[/\u00e4]", u"[\u00e4]", u"[/\u00e4]", u"x"}));

struct TransformCase {
    const char16_t* input;
    const char16_t* expected;
};

class DecodeEntitiesTest : public testing::TestWithParam<TransformCase> {};

TEST_P(DecodeEntitiesTest, DecodesTheFiveEntitiesInOrder) {
    EXPECT_EQ(DecodeEntities(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DecodeEntitiesTest,
                         testing::Values(TransformCase{u"&amp;&quot;&#039;&lt;&gt;", u"&\"'<>"},
                                         // "&amp;" first: the "&lt;" it leaves is decoded too.
                                         TransformCase{u"&amp;lt;", u"<"},
                                         TransformCase{u"&#39;", u"&#39;"}, // only "&#039;"
                                         TransformCase{u"&nbsp;&eacute;", u"&nbsp;&eacute;"},
                                         TransformCase{u"&AMP;", u"&AMP;"},
                                         TransformCase{u"My &amp; Song", u"My & Song"}));

// A page of nothing but entities is decoded in full, also at the size of the largest page
// (the decoding must stay linear: tools/bench/text_benchmark.sh measures it).
TEST(DecodeEntitiesLargeTest, DecodesAMebibyteOfEntities) {
    constexpr std::size_t Count = 1024 * 1024 / 5;
    std::u16string ampersands, escapedLessThan;
    for (std::size_t i = 0; i < Count; ++i) {
        ampersands += u"&amp;";
        escapedLessThan += u"&amp;lt;";
    }
    EXPECT_EQ(DecodeEntities(ampersands), std::u16string(Count, u'&'));
    EXPECT_EQ(DecodeEntities(escapedLessThan), std::u16string(Count, u'<'));
}

class CleanTitleTest : public testing::TestWithParam<TransformCase> {};

TEST_P(CleanTitleTest, DropsEverythingUpToThePrefix) {
    EXPECT_EQ(CleanTitle(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CleanTitleTest,
                         testing::Values(TransformCase{u"YouTube - Song", u"Song"},
                                         TransformCase{u"Song", u"Song"},
                                         TransformCase{u"Before YouTube - After", u"After"},
                                         TransformCase{u"youtube - Song", u"youtube - Song"},
                                         TransformCase{u"YouTube - ", u""}));

} // namespace
