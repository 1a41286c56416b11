// Tests of replacing every occurrence of a piece of text.
#include "resolver/text/replaceall.h"

#include <gtest/gtest.h>

namespace {

// Checks ReplaceAll on UTF-16 strings through a table of cases. Each ReplaceCase gives the input
// text, the piece to find, its replacement and the expected result, and the one parameterized test
// compares ReplaceAll's return value with that result.
struct ReplaceCase {
    const char16_t* text;
    const char16_t* from;
    const char16_t* to;
    const char16_t* expected;
};

class ReplaceAllTest : public testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceAllTest, ReplacesEveryOccurrenceFromLeftToRight) {
    EXPECT_EQ(ReplaceAll(GetParam().text, GetParam().from, GetParam().to), GetParam().expected);
}

// Worked case: in "aaaaa" the matches of "aa" start at 0 and 2, and the search goes on after each
// one, so the fifth "a" stays and the result is "bba". The last cases cover no match, empty input,
// and an empty replacement that deletes the match.
INSTANTIATE_TEST_SUITE_P(Cases, ReplaceAllTest,
                         testing::Values(ReplaceCase{u"a&amp;b&amp;", u"&amp;", u"&", u"a&b&"},
                                         // What a replacement leaves is not searched again.
                                         ReplaceCase{u"&amp;amp;", u"&amp;", u"&", u"&amp;"},
                                         ReplaceCase{u"%2525", u"%25", u"%", u"%25"},
                                         // Occurrences do not overlap.
                                         ReplaceCase{u"aaaaa", u"aa", u"b", u"bba"},
                                         ReplaceCase{u"xyx", u"x", u"long", u"longylong"},
                                         ReplaceCase{u"no match", u"&lt;", u"<", u"no match"},
                                         ReplaceCase{u"", u"&lt;", u"<", u""},
                                         ReplaceCase{u"&lt;", u"&lt;", u"", u""}));

} // namespace
