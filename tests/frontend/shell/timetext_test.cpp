// Duration and time-stamp texts.
#include "frontend/shell/timetext.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <climits>
#include <limits>

namespace {

// seconds may be negative; text is the expected output.
struct DurationCase {
    qint32 seconds;
    const char* text;
};

class FormatDurationTest : public testing::TestWithParam<DurationCase> {};

// Hours have at least two digits but no upper cap. For example, 3725 s is 1 h, 2 min, 5 s, giving
// 01:02:05. INT_MAX 2147483647 gives 596523 h with 847 s left, that is 14:07.
TEST_P(FormatDurationTest, WritesHoursMinutesSecondsWithTwoDigitsAtLeast) {
    EXPECT_EQ(FormatDuration(GetParam().seconds).toStdString(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Durations, FormatDurationTest,
                         testing::Values(DurationCase{0, "00:00:00"}, DurationCase{59, "00:00:59"},
                                         DurationCase{60, "00:01:00"}, DurationCase{3599, "00:59:59"},
                                         DurationCase{3600, "01:00:00"}, DurationCase{3725, "01:02:05"},
                                         DurationCase{86399, "23:59:59"}, DurationCase{359999, "99:59:59"},
                                         DurationCase{360000, "100:00:00"},
                                         DurationCase{INT_MAX, "596523:14:07"},
                                         // An unknown (negative) length must not print as "0-1:...".
                                         DurationCase{-1, "00:00:00"}, DurationCase{INT_MIN, "00:00:00"}));

// whole is the qint32 expected for the double.
struct SecondsCase {
    double seconds;
    qint32 whole;
};

class WholeSecondsTest : public testing::TestWithParam<SecondsCase> {};

// Positive fractions are cut off, so 247.9 becomes 247. Negatives, -infinity and NaN give 0, and
// anything at or above INT_MAX, +infinity included, gives INT_MAX.
TEST_P(WholeSecondsTest, CutsTheFractionAndStaysWithinAQint32) {
    EXPECT_EQ(WholeSeconds(GetParam().seconds), GetParam().whole);
}

// Lengths read from site data: any number a page can spell, also beyond what a qint32 holds.
INSTANTIATE_TEST_SUITE_P(SiteLengths, WholeSecondsTest,
                         testing::Values(SecondsCase{0.0, 0}, SecondsCase{247.9, 247}, SecondsCase{-5.0, 0},
                                         SecondsCase{2147483646.5, 2147483646},
                                         SecondsCase{2147483647.0, INT_MAX}, SecondsCase{6e9, INT_MAX},
                                         SecondsCase{1e300, INT_MAX},
                                         SecondsCase{std::numeric_limits<double>::infinity(), INT_MAX},
                                         SecondsCase{-std::numeric_limits<double>::infinity(), 0},
                                         SecondsCase{std::numeric_limits<double>::quiet_NaN(), 0}));

// The QTime fields and the expected text.
struct StampCase {
    int hour, minute, second, msec;
    const char* text;
};

class TimeStampTextTest : public testing::TestWithParam<StampCase> {};

// Each field is zero-padded and joined with underscores, with milliseconds at three digits, so 78
// ms becomes 078.
TEST_P(TimeStampTextTest, WritesHourMinuteSecondAndThreeDigitMilliseconds) {
    const StampCase& c = GetParam();
    EXPECT_EQ(TimeStampText(QTime(c.hour, c.minute, c.second, c.msec)).toStdString(), c.text);
}

INSTANTIATE_TEST_SUITE_P(Stamps, TimeStampTextTest,
                         testing::Values(StampCase{9, 5, 3, 7, "09_05_03_007"},
                                         StampCase{0, 0, 0, 0, "00_00_00_000"},
                                         StampCase{23, 59, 59, 999, "23_59_59_999"},
                                         StampCase{12, 34, 56, 78, "12_34_56_078"},
                                         StampCase{10, 10, 10, 100, "10_10_10_100"}));

// Without an argument the current time is used. Only the shape is checked because the value
// changes, and the second call only feeds the failure message.
TEST(TimeStampTextNow, HasTheFixedShape) {
    static const QRegularExpression shape(QStringLiteral("^\\d\\d_\\d\\d_\\d\\d_\\d\\d\\d$"));
    EXPECT_TRUE(shape.match(TimeStampText()).hasMatch()) << TimeStampText().toStdString();
}

} // namespace
