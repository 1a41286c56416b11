// GUID text form: formatting, parsing and refusing malformed text.
#include <gtest/gtest.h>

#include "platform/com/guid.h"

namespace {

// Checks the GUID text helpers: GuidToString and GuidToWideString give the braced uppercase form,
// GuidFromString accepts either case from narrow and UTF-16 input, and malformed text yields an
// empty optional. One sample GUID, built at compile time by MakeGuid, serves every check.
constexpr GUID Sample = MakeGuid("626FEDEF-C3B4-4BFC-9B56-7105C1872808");

TEST(Guid, FormatsInBracedUpperCase) {
    EXPECT_EQ(GuidToString(Sample), "{626FEDEF-C3B4-4BFC-9B56-7105C1872808}");
    EXPECT_EQ(GuidToWideString(Sample), u"{626FEDEF-C3B4-4BFC-9B56-7105C1872808}");
}

TEST(Guid, ParsesEitherCaseAndRoundTrips) {
    EXPECT_EQ(GuidFromString("{626fedef-c3b4-4bfc-9b56-7105c1872808}"), Sample);
    EXPECT_EQ(GuidFromString(std::u16string_view(u"{626FEDEF-C3B4-4BFC-9B56-7105C1872808}")), Sample);
}

class MalformedGuid : public ::testing::TestWithParam<const char*> {};

TEST_P(MalformedGuid, IsRefused) {
    EXPECT_FALSE(GuidFromString(std::string_view(GetParam())).has_value());
}

// Refused forms, in order: no braces, one digit short, one digit extra, an underscore for a
// hyphen, a non-hex letter, and empty text.
INSTANTIATE_TEST_SUITE_P(Cases, MalformedGuid,
                         ::testing::Values("626FEDEF-C3B4-4BFC-9B56-7105C1872808",
                                           "{626FEDEF-C3B4-4BFC-9B56-7105C187280}",
                                           "{626FEDEF-C3B4-4BFC-9B56-7105C18728080}",
                                           "{626FEDEF_C3B4-4BFC-9B56-7105C1872808}",
                                           "{626FEDEG-C3B4-4BFC-9B56-7105C1872808}", ""));

} // namespace
