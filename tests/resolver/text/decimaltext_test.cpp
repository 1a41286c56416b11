// Tests of DecimalValue: numbers as the feed and the pages write them, and what is not a number.
#include "resolver/text/decimaltext.h"

#include <gtest/gtest.h>

namespace {

// A text and the 32-bit value DecimalValue must return for it.
struct DecimalCase {
    const char16_t* text;
    std::int32_t value;
};

class DecimalValueCases : public testing::TestWithParam<DecimalCase> {};

// Reading stops at the first non-digit: "4:07" gives 4. No blank may follow the sign: "- 5" gives
// 0.
TEST_P(DecimalValueCases, ReadsLeadingDigitsAfterBlanksAndSign) {
    EXPECT_EQ(DecimalValue(GetParam().text), GetParam().value);
}

// Out-of-range text clamps to the int32 limits instead of wrapping. The lowest limit is written as
// -2147483647 - 1 because the literal 2147483648 does not fit in a 32-bit int.
INSTANTIATE_TEST_SUITE_P(Cases, DecimalValueCases,
                         testing::Values(DecimalCase{u"120", 120}, DecimalCase{u"  \t\n42", 42},
                                         DecimalCase{u"+7", 7}, DecimalCase{u"-15", -15},
                                         DecimalCase{u"07", 7}, DecimalCase{u"4:07", 4},
                                         DecimalCase{u"12abc", 12}, DecimalCase{u"abc", 0},
                                         DecimalCase{u"", 0}, DecimalCase{u"- 5", 0},
                                         DecimalCase{u"2147483647", 2147483647},
                                         DecimalCase{u"99999999999999999999", 2147483647},
                                         DecimalCase{u"-2147483648", -2147483647 - 1},
                                         DecimalCase{u"-99999999999", -2147483647 - 1}));

} // namespace
