// Tests of the helpers around requests: wire addresses, header lines and content lengths.
#include "resolver/transport/curltransfer.h"

#include <gtest/gtest.h>

#include "resolver/transport/httpfile.h"

namespace {

// Exercises the request helpers without a network. WireAddress escapes or refuses a narrow
// address, SplitHeaderLines turns one header block into lines, and ContentLengthValue reads a
// Content-Length header into a 32-bit count with 0 for anything unusable. The CHttpFile cases
// check how the facade behaves with no back-end, with a refused address, and with its redirect
// flag at its default.
TEST(WireAddress, EncodesSpacesAndNonAsciiBytes) {
    EXPECT_EQ(WireAddress("http://h/p?q=a b"), "http://h/p?q=a%20b");
    EXPECT_EQ(WireAddress("http://h/\xC3\xA9"), "http://h/%C3%A9");
    // Escapes that are already present and the "&" separator pass through unchanged, so an address
    // is never encoded twice.
    EXPECT_EQ(WireAddress("http://h/p?v=abc&t=x%2Fy"), "http://h/p?v=abc&t=x%2Fy");
}

TEST(WireAddress, RefusesControlCharactersAndEmptyAddresses) {
    EXPECT_FALSE(WireAddress("http://h/p\r\nX-Injected: 1"));
    // The explicit length of 10 keeps the NUL as the last byte. A constructor given only the
    // pointer would stop at the NUL and pass a harmless address.
    EXPECT_FALSE(WireAddress(std::string("http://h/\0p", 10)));
    EXPECT_FALSE(WireAddress("http://h/\x7F"));
    EXPECT_FALSE(WireAddress(""));
}

TEST(SplitHeaderLines, SplitsAtLineBreaksAndDropsEmptyLines) {
    // The trailing blank line of a CRLF-terminated block is dropped, not returned as an empty
    // entry.
    EXPECT_EQ(SplitHeaderLines(u"A: 1\r\nB: 2\r\n\r\n"), (std::vector<std::string>{"A: 1", "B: 2"}));
    EXPECT_EQ(SplitHeaderLines(u"Range: bytes=5-"), (std::vector<std::string>{"Range: bytes=5-"}));
    EXPECT_TRUE(SplitHeaderLines(u"").empty());
}

struct LengthCase {
    std::optional<std::string> header;
    std::int32_t expected;
};

class ContentLengthTest : public testing::TestWithParam<LengthCase> {};

TEST_P(ContentLengthTest, ReadsOnlyUsable32BitLengths) {
    EXPECT_EQ(ContentLengthValue(GetParam().header), GetParam().expected);
}

// Surrounding spaces are accepted, but 2147483648 (one past the largest int32), negative values,
// trailing letters, an empty value and a missing header all give 0.
INSTANTIATE_TEST_SUITE_P(Cases, ContentLengthTest,
                         testing::Values(LengthCase{"20000", 20000}, LengthCase{" 42 ", 42},
                                         LengthCase{"0", 0}, LengthCase{"2147483647", 2147483647},
                                         LengthCase{"2147483648", 0}, // beyond 32 bits: unknown
                                         LengthCase{"99999999999", 0}, LengthCase{"-1", 0},
                                         LengthCase{"12abc", 0}, LengthCase{"", 0},
                                         LengthCase{std::nullopt, 0}));

TEST(HttpFile, WithoutBackEndReportsNothing) {
    // With no back-end, GetLength and Seek report -1 and Read reports 0 bytes. A facade whose
    // back-end failed to open reports a length of 0 instead.
    CHttpFile file(u"", nullptr);
    char buffer[16];
    EXPECT_EQ(file.GetLength(), -1);
    EXPECT_EQ(file.QueryContentType(), u"");
    EXPECT_EQ(file.QueryContentLocation(), u"");
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 0);
    EXPECT_EQ(file.Seek(0, SeekOrigin::Begin), -1);
    EXPECT_FALSE(file.BodyComplete());
    file.Close();
    EXPECT_EQ(file.BackEnd(), nullptr);
}

TEST(HttpFile, AddressWithLineBreakFailsWithoutARequest) {
    CHttpFile file(u"", nullptr);
    // Port 9 on the loopback address is never contacted. The line break alone makes the open fail
    // with TR_CONNECT_FAILED.
    EXPECT_EQ(file.Open(u"http://127.0.0.1:9/\r\nHost: x", u""), TR_CONNECT_FAILED);
}

TEST(HttpFile, RedirectsAreFollowedByDefault) {
    const CHttpFile file(u"", nullptr);
    EXPECT_EQ(file.m_bFollowRedirects, 1);
}

} // namespace
