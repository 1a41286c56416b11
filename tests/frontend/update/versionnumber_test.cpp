// Splitting version texts and deciding which version is newer.
#include "frontend/update/versionnumber.h"

#include <gtest/gtest.h>

namespace {

// The text and the four signed 32-bit numbers SplitVersion must return, in order.
struct SplitCase {
    const char* name;
    QString text;
    std::array<std::int32_t, 4> parts;
};

class SplitVersionTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitVersionTest, GivesFourNumbers) {
    // Array equality compares all four elements, so parts in the wrong order fail too.
    EXPECT_EQ(SplitVersion(GetParam().text), GetParam().parts);
}

// Leading zeros are read as decimal ("03.002.1.0063" gives 3, 2, 1, 63), and a minus sign is
// allowed on any part. "Largest" spans the full int32 range; its last value is written -2147483647
// - 1 because 2147483648 does not fit an int before it is negated.
INSTANTIATE_TEST_SUITE_P(
    Versions, SplitVersionTest,
    testing::Values(SplitCase{"Plain", QStringLiteral("3.2.1.63"), {3, 2, 1, 63}},
                    SplitCase{"Zeros", QStringLiteral("0.0.0.0"), {0, 0, 0, 0}},
                    SplitCase{"LeadingZeros", QStringLiteral("03.002.1.0063"), {3, 2, 1, 63}},
                    SplitCase{"NegativePart", QStringLiteral("-1.2.-3.4"), {-1, 2, -3, 4}},
                    SplitCase{"Largest",
                              QStringLiteral("2147483647.0.0.-2147483648"),
                              {2147483647, 0, 0, -2147483647 - 1}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

// A text that SplitVersion must refuse, with the case name for the test's suffix.
struct BadCase {
    const char* name;
    QString text;
};

class SplitVersionErrorTest : public testing::TestWithParam<BadCase> {};

// If SplitVersion returns, FAIL records the failure and leaves the test. Only TVersionError is
// caught here; any other exception escapes and fails the test. The message must contain the
// refused text.
TEST_P(SplitVersionErrorTest, IsRefusedWithTheText) {
    try {
        SplitVersion(GetParam().text);
        FAIL() << "accepted " << GetParam().text.toStdString();
    } catch (const TVersionError& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().text.toStdString()), std::string::npos)
            << error.what();
    }
}

// Refused: three or five parts, a letter, an empty part, empty text, a space, a leading plus, a
// minus with no digits, one past the int32 maximum, and a digit outside ASCII.
INSTANTIATE_TEST_SUITE_P(NotVersions, SplitVersionErrorTest,
                         testing::Values(BadCase{"ThreeParts", QStringLiteral("3.2.1")},
                                         BadCase{"FiveParts", QStringLiteral("1.2.3.4.5")},
                                         BadCase{"Letter", QStringLiteral("3.2.1.6a")},
                                         BadCase{"EmptyPart", QStringLiteral("3..1.6")},
                                         BadCase{"Empty", QString()},
                                         BadCase{"Blank", QStringLiteral("3.2.1. 6")},
                                         BadCase{"PlusSign", QStringLiteral("+3.2.1.6")},
                                         BadCase{"LoneMinus", QStringLiteral("-.2.1.6")},
                                         BadCase{"TooLarge", QStringLiteral("2147483648.0.0.0")},
                                         BadCase{"ArabicDigits", QStringLiteral("3.2.1.\u0666")}),
                         [](const testing::TestParamInfo<BadCase>& info) {
                             // Parameter names must be unique and may hold only letters, digits
                             // and underscores, so every case name keeps to these.
                             return std::string(info.param.name);
                         });

// newer is the result expected from IsNewerVersion(newVersion, current).
struct CompareCase {
    const char* name;
    QString newVersion;
    QString current;
    bool newer;
};

class IsNewerVersionTest : public testing::TestWithParam<CompareCase> {};

// Parts are compared left to right as numbers, and the first part that differs decides.
TEST_P(IsNewerVersionTest, ComparesPartByPartAsNumbers) {
    EXPECT_EQ(IsNewerVersion(GetParam().newVersion, GetParam().current), GetParam().newer);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, IsNewerVersionTest,
    testing::Values(
        CompareCase{"Equal", QStringLiteral("3.2.1.63"), QStringLiteral("3.2.1.63"), false},
        CompareCase{"ThirdPartHigher", QStringLiteral("3.2.2.0"), QStringLiteral("3.2.1.63"), true},
        CompareCase{"NumbersNotText", QStringLiteral("3.10.0.0"), QStringLiteral("3.9.9.9"), true},
        CompareCase{"Older", QStringLiteral("3.9.9.9"), QStringLiteral("3.10.0.0"), false},
        CompareCase{"LastPartDecides", QStringLiteral("1.0.0.2"), QStringLiteral("1.0.0.1"), true},
        CompareCase{"FirstPartDecides", QStringLiteral("2.0.0.0"), QStringLiteral("1.99.99.99"), true},
        CompareCase{"NoManifestVersion", QStringLiteral("0.0.0.0"), QStringLiteral("2.4.1.50"), false},
        CompareCase{"SignedParts", QStringLiteral("1.0.0.0"), QStringLiteral("1.0.0.-1"), true}),
    [](const testing::TestParamInfo<CompareCase>& info) { return std::string(info.param.name); });

// A bad text on either side throws TVersionError instead of returning false.
TEST(IsNewerVersion, RefusesABadTextOnEitherSide) {
    EXPECT_THROW(IsNewerVersion(QStringLiteral("3.2.1"), QStringLiteral("3.2.1.0")), TVersionError);
    EXPECT_THROW(IsNewerVersion(QStringLiteral("3.2.1.0"), QStringLiteral("3.2.1.x")), TVersionError);
}

} // namespace
