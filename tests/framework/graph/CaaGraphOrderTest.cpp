/*
 * Tests how an order of items finds the position nearest to a value, how it answers for positions
 * beyond its count, and how value vectors work out their range. The lookups read their values
 * through a VectorScale, so each case is just a short list of numbers.
 */
#include "framework/graph/CaaGraphItemV.h"
#include "framework/graph/CaaGraphOrder.h"
#include "tests/framework/graph/GraphFixtures.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace {

constexpr double M = kMissingValue;

TEST(CaaGraphOrder, NearestPosition) {
    struct {
        std::vector<double> values;
        // 1 goes with rising values, -1 with falling ones and 0 with values in no order.
        int direction;
        double x;
        // With 5, 1, 9, 4 and x 4.2 the distances are 0.8, 3.2, 4.8 and 0.2, so position 3 wins.
        // If no value is present the last position is expected, or 0 for an empty list.
        int want;
    } cases[] = {
        {{0, 1, 2, 3}, 1, 1.5, 1}, // a tie goes to the earlier position
        {{0, 1, 2, 3}, 1, 1.6, 2},
        {{0, 1, 2, 3}, 1, 10, 3},
        {{0, 1, 2, 3}, 1, -5, 0},
        {{3, 2, 1, 0}, -1, 1.4, 2},
        {{3, 2, 1, 0}, -1, -1, 3},
        {{5, 1, 9, 4}, 0, 4.2, 3},
        {{5, 1, 9, 3}, 0, 4, 0}, // equal distances: the first
        // Missing values are never the answer while a present one exists.
        {{0, 1, M, M}, 1, 10, 1},
        {{0, 1, M, 3}, 1, 1.2, 1},
        {{M, 1, 2, 3}, 1, -5, 1},
        {{M, kFailedValue, M}, 1, 0, 2},
        {{M, M, M}, 0, 0, 2},
        {{}, 1, 0, 0},
    };
    for (const auto& c : cases) {
        VectorScale scale(c.values);
        DirectedOrder order(static_cast<int>(c.values.size()), c.direction);
        EXPECT_EQ(order.NearestPosition(c.x, scale), c.want) << "x " << c.x;
    }
}

TEST(CaaGraphOrder, PositionsOutsideTheOrderHaveNoItemAndNoValue) {
    VectorScale scale({10, 20, 30});
    CaaGraphItemOrder order;
    // One fewer than the scale's three values, so position 2 must be refused because of the count,
    // although a 30 is stored there.
    order.m_count = 2;
    EXPECT_EQ(order.ItemAtPosition(1), 1);
    EXPECT_EQ(order.ItemAtPosition(2), -1);
    EXPECT_EQ(order.PositionOfItem(-1), -1);
    EXPECT_EQ(order.ValueAt(1, scale), 20);
    EXPECT_EQ(order.ValueAt(2, scale), kMissingValue);
    EXPECT_EQ(order.ValueAt(-1, scale), kMissingValue);
    EXPECT_EQ(CaaGraphOrder().GetPositionCount(), 0);
}

TEST(CaaGraphValueVectors, RangeFollowsTheValues) {
    CaaGraphItemV items;
    items.UpdateRange();
    // With no values the range stays inverted, minimum above maximum, so it cannot pass for a real
    // one.
    EXPECT_EQ(items.m_range, CaaGraphScaleMinMax(2147483647.0, -2147483647.0));
    items.assign({4, -7, 12});
    items.UpdateRange();
    EXPECT_EQ(items.m_range, CaaGraphScaleMinMax(-7, 12));

    CaaGraphRealV reals;
    reals.UpdateRange();
    EXPECT_EQ(reals.m_range, CaaGraphScaleMinMax(DBL_MAX, -DBL_MAX));
    reals.assign({0.5, -0.25});
    reals.UpdateRange();
    EXPECT_EQ(reals.m_range, CaaGraphScaleMinMax(-0.25, 0.5));
}

} // namespace
