// Tests of the reserved-character unescaping and the UTF-8 percent decoder.
#include "resolver/text/percentdecoding.h"

#include <gtest/gtest.h>

namespace {

struct DecodeCase {
    const char16_t* input;
    const char16_t* expected;
};

class UnescapeReservedTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(UnescapeReservedTest, DecodesTheTableInOrder) {
    EXPECT_EQ(UnescapeReserved(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnescapeReservedTest,
    testing::Values(
        // Every row of the table.
        DecodeCase{u"%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D", u"!*'();:@&=+$,/?%#[]"},
        // "%25" is decoded after "%26": the "%26" it leaves stays.
        DecodeCase{u"%2526", u"%26"},
        // ... but "%23" comes after "%25", so the "%23" it leaves is decoded.
        DecodeCase{u"%2523", u"#"},
        // Lower-case hex digits are not escapes here.
        DecodeCase{u"%2f", u"%2f"}, DecodeCase{u"a%2Fb%2fc", u"a/b%2fc"},
        // Unreserved escapes stay as they are.
        DecodeCase{u"%20%41", u"%20%41"},
        DecodeCase{u"http://www.youtube.com/watch%3Fv%3Dabc", u"http://www.youtube.com/watch?v=abc"},
        DecodeCase{u"", u""}));

class UrlDecodeUtf8Test : public testing::TestWithParam<DecodeCase> {};

TEST_P(UrlDecodeUtf8Test, DecodesEscapesPlusAndUtf8) {
    EXPECT_EQ(UrlDecodeUtf8(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UrlDecodeUtf8Test,
    testing::Values(DecodeCase{u"x%20y+z", u"x y z"}, DecodeCase{u"%C3%A9", u"\u00e9"},
                    DecodeCase{u"%c3%a9", u"\u00e9"},           // either case of hex digits
                    DecodeCase{u"%E2%82%AC1", u"\u20ac1"},      // three-byte sequence
                    DecodeCase{u"%F0%9F%8E%B5", u"\U0001F3B5"}, // a surrogate pair
                    DecodeCase{u"%41%2", u"A\u0002"},           // short escape at the end
                    DecodeCase{u"ab%", u"ab"},                  // "%" alone at the end: byte 0 ends it
                    DecodeCase{u"ab%zzcd", u"ab"},              // no hex digit: byte 0 ends the value
                    DecodeCase{u"a%4zb", u"a\u0004b"},      // one digit is read, the unit after it skipped
                    DecodeCase{u"%FF", u"\ufffd"},          // invalid UTF-8 shows as U+FFFD
                    DecodeCase{u"caf\u00e9", u"caf\ufffd"}, // a raw unit above 0x7F is one byte: not UTF-8
                    DecodeCase{u"\u4e2d", u"-"},            // units above 0xFF lose their high byte (0x2D)
                    DecodeCase{u"", u""}));

TEST(UrlDecodeUtf8, CutsValuesAtTheDecodedLengthLimit) {
    const WideString longValue(MaxDecodedValueLength + 100, u'a');
    EXPECT_EQ(UrlDecodeUtf8(longValue), WideString(MaxDecodedValueLength, u'a'));
}

TEST(UrlDecodeUtf8, NeverCutsASurrogatePairInHalf) {
    // 16,382 single units, then a character that needs two.
    WideString input(MaxDecodedValueLength - 1, u'a');
    input += u"%F0%9F%8E%B5";
    const WideString decoded = UrlDecodeUtf8(input);
    EXPECT_EQ(decoded, WideString(MaxDecodedValueLength - 1, u'a'));
}

} // namespace
