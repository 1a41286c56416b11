// Tests of the byte-position to percent mapper.
#include "resolver/transport/eventfilesizetopercent.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

// Checks that CEventFileSizeToPercent turns a byte position into a value between a minimum and a
// maximum and passes it to the target's Fire. RecordingTarget stands in for that target: it
// records every value and cancel pointer it receives and can write a cancel code back. The tables
// show the rounding, the treatment of an unknown total, totals near the int32 limit, and the fact
// that m_nTotal is read at each Fire rather than fixed at construction.
class RecordingTarget : public CEventBase {
public:
    void Fire(std::int32_t value, std::int16_t* cancel) override {
        values.push_back(value);
        cancels.push_back(cancel);
        // A non-zero cancelWith is written through the pointer the mapper passed, so the caller
        // sees it only if that is its own variable.
        if (cancelWith != 0)
            *cancel = cancelWith;
    }
    std::vector<std::int32_t> values;
    std::vector<std::int16_t*> cancels;
    std::int16_t cancelWith = 0;
};

struct MapCase {
    std::int32_t min, max, total, position, expected;
};

class PercentMappingTest : public testing::TestWithParam<MapCase> {};

TEST_P(PercentMappingTest, MapsPositionOntoTheRange) {
    const MapCase& c = GetParam();
    RecordingTarget target;
    CEventFileSizeToPercent mapper(c.min, c.max, c.total, &target);
    std::int16_t cancel = 0;
    mapper.Fire(c.position, &cancel);
    ASSERT_EQ(target.values.size(), 1u);
    EXPECT_EQ(target.values[0], c.expected);
}

// Expected values follow min + position * (max - min) / total with truncation. For example, 999 *
// 100 / 2000 = 49.95 gives 49, and 20 + 500 * 40 / 1000 = 40. A total of 0 or -1 gives min. For
// 50,000,000 bytes the product 5,000,000,000 exceeds INT32_MAX, so the mapper must compute it in a
// wider type to get 50.
INSTANTIATE_TEST_SUITE_P(Cases, PercentMappingTest,
                         testing::Values(MapCase{0, 100, 2000, 0, 0}, MapCase{0, 100, 2000, 999, 49},
                                         MapCase{0, 100, 2000, 1000, 50}, MapCase{0, 100, 2000, 2000, 100},
                                         // Unknown totals report the minimum throughout.
                                         MapCase{0, 100, 0, 5000, 0}, MapCase{10, 90, -1, 5000, 10},
                                         // Other ranges, as the playlist readers use them.
                                         MapCase{20, 60, 1000, 500, 40},
                                         // Positions past 21,474,836 bytes overflowed a 32-bit product.
                                         MapCase{0, 100, 100'000'000, 50'000'000, 50},
                                         MapCase{0, 100, 2'000'000'000, 1'999'999'999, 99},
                                         MapCase{0, 100, 2'147'483'647, 2'147'483'647, 100}));

TEST(PercentMapping, ForwardsTheSameCancelPointer) {
    RecordingTarget target;
    target.cancelWith = -1;
    CEventFileSizeToPercent mapper(0, 100, 10, &target);
    std::int16_t cancel = 0;
    mapper.Fire(5, &cancel);
    ASSERT_EQ(target.cancels.size(), 1u);
    EXPECT_EQ(target.cancels[0], &cancel);
    EXPECT_EQ(cancel, -1);
}

// The first Fire has total 0 and reports the minimum, 0. After m_nTotal becomes 20, the same
// position 10 gives 10 * 100 / 20 = 50.
TEST(PercentMapping, TotalSetAfterConstructionTakesEffect) {
    RecordingTarget target;
    CEventFileSizeToPercent mapper(0, 100, 0, &target);
    std::int16_t cancel = 0;
    mapper.Fire(10, &cancel);
    mapper.m_nTotal = 20;
    mapper.Fire(10, &cancel);
    EXPECT_EQ(target.values, (std::vector<std::int32_t>{0, 50}));
}

} // namespace
