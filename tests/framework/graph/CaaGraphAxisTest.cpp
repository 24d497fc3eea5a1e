#include "framework/graph/CaaGraphAxis.h"
#include "framework/graph/CaaGraphParam.h"
#include "framework/graph/CaaGraphScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(CaaGraphAxisMaths, TicksAndValuesMapOntoPixels) {
    for (int i = 0; i <= 5; ++i)
        EXPECT_EQ(CaaGraphAxis::TickPixel(2.0 * i, 0, 10, 1, 100, 500), 100 + 100 * i);
    // In factor units: the tick 2 of a range 0 to 10000 shown in thousands.
    EXPECT_EQ(CaaGraphAxis::TickPixel(2, 0, 10000, 1000, 100, 500), 200);

    struct {
        double value, min, max;
        int start, length, want;
    } cases[] = {
        {5, 0, 10, 100, 500, 350},
        {1e9, 0, 10, 100, 500, kGraphPixelLimit},
        {-1e9, 0, 10, 100, 500, -kGraphPixelLimit},
        {std::numeric_limits<double>::infinity(), 0, 10, 100, 500, kGraphPixelLimit},
        {5, 10, 0, 100, 500, 350},
        {2, 0, 10, 600, -500, 500}, // a value axis runs upward
        {7, 3, 3, 100, 500, 100},   // zero width: the start
        {7, 0, 1e300, 0, 100, 0},
        {kMissingValue, 0, 10, 100, 500, kGraphNoPixel},
        {kFailedValue, 0, 10, 100, 500, kGraphNoPixel},
        {std::nan(""), 0, 10, 100, 500, kGraphNoPixel},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CaaGraphAxis::MapToPixel(c.value, c.min, c.max, c.start, c.length), c.want) << c.value;

    EXPECT_EQ(CaaGraphAxis::SignedLengthOf(40, 40), 1);
    EXPECT_EQ(CaaGraphAxis::SignedLengthOf(400, 100), -300);
    EXPECT_DOUBLE_EQ(CaaGraphAxis::MapToValue(350, 0, 10, 100, 500), 5.0);
    EXPECT_EQ(CaaGraphAxis::RoundPixel(1e12), kGraphPixelLimit);
    EXPECT_EQ(CaaGraphAxis::RoundPixel(2.5), 3);
    EXPECT_EQ(CaaGraphAxis::RoundPixel(-2.5), -2);
}

// A pane's worth of axes: left axis over x 0-49 with its line at 49, bottom axis under it.
struct AxisPair : testing::Test {
    CaaGraphScale leftScale, bottomScale;
    CaaGraphParam params;
    CaaGraphAxis left, bottom;

    void SetUp() override {
        left.SetOrientation(CaaGraphAxis::kLeft);
        bottom.SetOrientation(CaaGraphAxis::kBottom);
        left.SetParams(&params);
        bottom.SetParams(&params);
        left.SetScale(&leftScale);
        bottom.SetScale(&bottomScale);
        bottomScale.SetVisibleRangeValues(0, 10);
    }
    void Lay() {
        left.LayoutWithExtent(RECT{0, 0, 50, 450}, 400, 0, 49, 3, 30);
        bottom.LayoutWithExtent(RECT{0, 400, 600, 450}, 49, 549, 400, 3, 20);
    }
};

TEST_F(AxisPair, ZonesOfAPoint) {
    leftScale.SetVisibleRangeValues(0, 100);
    Lay();
    struct {
        int x, y, zone;
    } cases[] = {
        {49, 200, CaaGraphAxis::kZoneNone},    // on the line
        {43, 200, CaaGraphAxis::kZoneNone},    // within twice the tick length
        {42, 200, CaaGraphAxis::kZoneFigures}, // among the figures
        {19, 200, CaaGraphAxis::kZoneFigures}, // at the extent
        {18, 200, CaaGraphAxis::kZoneCaption}, // beyond the figures
        {60, 200, CaaGraphAxis::kZoneNone},    // outside the area
    };
    for (const auto& c : cases) {
        double value = -1;
        EXPECT_EQ(left.HitTest(c.x, c.y, value), c.zone) << c.x;
        EXPECT_DOUBLE_EQ(value, 50.0) << "the value is set wherever the point is";
    }
    double value;
    EXPECT_EQ(bottom.HitTest(299, 415, value), CaaGraphAxis::kZoneFigures);
    EXPECT_DOUBLE_EQ(value, 5.0);
    EXPECT_EQ(bottom.HitTest(299, 430, value), CaaGraphAxis::kZoneCaption);
}

TEST_F(AxisPair, BottomAxisMovesToTheLeftAxisZero) {
    params.SetPlotType(1); // the bottom axis crosses at zero
    leftScale.SetVisibleRangeValues(-5, 5);
    Lay();
    EXPECT_EQ(left.CrossValue(bottom), 0.0);
    bottom.MoveToCross(left);
    EXPECT_EQ(bottom.GetLinePosition(), 200);
    EXPECT_EQ(bottom.GetArea().top, 200);
    EXPECT_EQ(bottom.GetArea().bottom, 250);

    // Zero below the visible range: the axis goes to the pixel start.
    leftScale.SetVisibleRangeValues(2, 8);
    Lay();
    EXPECT_EQ(left.CrossValue(bottom), 2.0);
    bottom.MoveToCross(left);
    EXPECT_EQ(bottom.GetLinePosition(), 400);
    leftScale.SetVisibleRangeValues(-8, -2);
    Lay();
    EXPECT_EQ(left.ZeroPixel(), 0);
    leftScale.SetVisibleRangeValues(8, -2); // descending: 0 lies inside
    Lay();
    EXPECT_EQ(left.ZeroPixel(), 80);
}

TEST_F(AxisPair, PointerSideAgainstTheCrossingValue) {
    params.SetPlotType(1);
    leftScale.SetVisibleRangeValues(-10, 10);
    Lay();
    EXPECT_TRUE(left.IsTowardMaximum(3, bottom));
    EXPECT_FALSE(left.IsTowardMaximum(-3, bottom));
    params.SetPlotType(0); // crossing at the minimum: everything is toward the maximum
    EXPECT_TRUE(left.IsTowardMaximum(-9, bottom));

    // The right axis crosses where the left axis's zero maps into its own range.
    CaaGraphScale rightScale;
    rightScale.SetVisibleRangeValues(0, 100);
    CaaGraphAxis right;
    right.SetOrientation(CaaGraphAxis::kRight);
    right.SetParams(&params);
    right.SetScale(&rightScale);
    params.SetPlotType(4);
    EXPECT_DOUBLE_EQ(right.CrossValue(left), 50.0);
}

TEST_F(AxisPair, TicksWithoutAScaleLieAtTheStart) {
    left.SetScale(nullptr);
    Lay();
    for (int i = 0; i < CaaGraphAxis::kMaxTicks; ++i)
        EXPECT_EQ(left.GetTickPosition(i), 400);
    EXPECT_EQ(left.ZeroPixel(), 400);
    EXPECT_EQ(left.CrossValue(bottom), 0.0);
}

} // namespace
