// Tests of EqualsIgnoringAsciiCase: letters fold, nothing else does, in narrow and wide text.
#include "platform/text/asciicase.h"

#include <gtest/gtest.h>

namespace {

// One row: two ASCII strings and whether they must compare equal with letter case ignored.
struct CaseComparison {
    const char* a;
    const char* b;
    bool equal;
};

class AsciiCaseComparisons : public testing::TestWithParam<CaseComparison> {};

TEST_P(AsciiCaseComparisons, FoldOnlyAsciiLettersInNarrowAndWideText) {
    const CaseComparison& c = GetParam();
    EXPECT_EQ(EqualsIgnoringAsciiCase(std::string_view(c.a), std::string_view(c.b)), c.equal);
    // Each char becomes one char16_t of the same value, which gives the same text in UTF-16
    // because every row is plain ASCII.
    const std::u16string wideA(c.a, c.a + std::char_traits<char>::length(c.a));
    const std::u16string wideB(c.b, c.b + std::char_traits<char>::length(c.b));
    EXPECT_EQ(EqualsIgnoringAsciiCase(wideA, wideB), c.equal);
}

// "@" and "`" sit just below 'A' and 'a' and also differ by 32; two empty strings count as equal.
INSTANTIATE_TEST_SUITE_P(
    Cases, AsciiCaseComparisons,
    testing::Values(CaseComparison{"Content-Length", "content-length", true},
                    CaseComparison{"LOCATION", "Location", true}, CaseComparison{"", "", true},
                    CaseComparison{"Name", "Names", false}, CaseComparison{"Name", "Nama", false},
                    // '[' and '{' sit 32 apart like 'A' and 'a', yet are different characters.
                    CaseComparison{"[", "{", false}, CaseComparison{"@", "`", false},
                    CaseComparison{"a1-_", "A1-_", true}));

TEST(AsciiCase, LettersBeyondAsciiAreComparedExactly) {
    // These two also differ by 32 but lie beyond ASCII, so they must stay different.
    EXPECT_FALSE(EqualsIgnoringAsciiCase(u"\u00C4", u"\u00E4")); // Ä and ä
    EXPECT_TRUE(EqualsIgnoringAsciiCase(u"\u00C4x", u"\u00C4X"));
    // Narrow text is compared byte by byte, and these strings differ only in a byte above 0x7F,
    // which is never folded.
    EXPECT_FALSE(EqualsIgnoringAsciiCase(std::string_view("\xC3\x84"), std::string_view("\xC3\xA4")));
}

} // namespace
