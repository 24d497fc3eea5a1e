/*
 * Pins down the arithmetic of CjeMinMaxReal, a pair of bounds that may run upward or downward.
 * Most cases come in both directions, because widening, clamping and rounding work on the values
 * while the direction has to survive or be taken from another range. Operations that return a bool
 * are checked for that answer too.
 */
#include "engine/document/channels/CjeMinMax.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The tolerance absorbs rounding in decimal steps such as 0.01, which have no exact binary form.
void ExpectRange(const CjeMinMaxReal& r, double lo, double hi, const char* what) {
    EXPECT_NEAR(r.min, lo, 1e-12) << what;
    EXPECT_NEAR(r.max, hi, 1e-12) << what;
}

} // namespace

TEST(CjeMinMaxReal, MinimumSpanCentresOnTheLowerBoundAndKeepsTheDirection) {
    struct Case {
        double lo, hi;
        int decimals;
        double wantLo, wantHi;
    };
    // The step is one unit of the last decimal, so 10 to 10.004 at two decimals becomes 9.99 to
    // 10.01. A bound at zero stays there if the other is not zero: 0 to 0.001 becomes 0 to 0.01.
    // The range 7 to 1 is wide enough and stays, and the call still returns true.
    const Case cases[] = {
        {5, 5, 2, 4.99, 5.01},  {0, 0, 2, -0.01, 0.01},  {0, 0.001, 2, 0, 0.01}, {-0.001, 0, 2, -0.01, 0},
        {0.001, 0, 2, 0.01, 0}, {3, 3.0000001, 0, 2, 4}, {7, 1, 0, 7, 1},        {10, 10.004, 2, 9.99, 10.01},
    };
    for (const Case& c : cases) {
        CjeMinMaxReal r(c.lo, c.hi);
        EXPECT_TRUE(r.EnsureMinimumSpan(c.decimals));
        ExpectRange(r, c.wantLo, c.wantHi, "minimum span");
    }
}

TEST(CjeMinMaxReal, FollowKeepsARangeInsideTheOneAboveIt) {
    // Clamped bound by bound, then turned the way the range above runs.
    CjeMinMaxReal r(-20, 50);
    // Clamping -20 to 50 into 0 to 100 gives 0 to 50, and the descending range above turns it into
    // 50 to 0.
    r.Follow(CjeMinMaxReal(100, 0));
    ExpectRange(r, 50, 0, "clamped and turned");
    // A range that collapses to a point takes the one above whole.
    r.Set(200, 300);
    // Both bounds clamp to 100, which leaves no width.
    r.Follow(CjeMinMaxReal(0, 100));
    ExpectRange(r, 0, 100, "collapsed");
    // IncludeFollow widens a descending range on its swapped bounds.
    r.Set(10, 5);
    r.IncludeFollow(CjeMinMaxReal(0, 20));
    ExpectRange(r, 0, 20, "widened and turned");
    r.Set(10, 5);
    r.Include(CjeMinMaxReal(20, 0));
    ExpectRange(r, 20, 0, "widened, direction kept");
}

TEST(CjeMinMaxReal, ValuesTakenInLetTheMarksThroughAndZeroWidthMapsToTheStart) {
    CjeMinMaxReal r(100, 0);
    EXPECT_EQ(r.Clamp(150), 100);
    EXPECT_EQ(r.Clamp(-5), 0);
    EXPECT_EQ(r.Clamp(kMissingValue), kMissingValue);
    EXPECT_EQ(r.Clamp(kFailedValue), kFailedValue);
    EXPECT_TRUE(r.Contains(0));
    EXPECT_TRUE(IsOutsideMinMax(r, 100.5));

    CjeMinMaxReal target(10, 20);
    // 50 lies halfway through the source in either direction, so the result is 10 + 0.5 * 10 = 15.
    EXPECT_EQ(target.MapFrom(50, CjeMinMaxReal(0, 100)), 15);
    EXPECT_EQ(target.MapFrom(50, CjeMinMaxReal(100, 0)), 15);
    EXPECT_EQ(target.MapFrom(3, CjeMinMaxReal(5, 5)), 10);
    EXPECT_EQ(target.MapFrom(kFailedValue, CjeMinMaxReal(0, 1)), kFailedValue);
}

TEST(CjeMinMaxReal, DisplayFactorIsAPowerOfTenInStepsOfThree) {
    struct Case {
        double lo, hi;
        int decimals;
        double factor;
    };
    // Decimals count as well as size: 0 to 0.5 at two decimals keeps factor 1, while 0 to 0.05
    // takes 0.001.
    const Case cases[] = {
        {0, 100, 1, 1},     {0, 1e6, 1, 1000},    {0, 1e9, 1, 1e6},     {-5e6, 0, 0, 1},
        {-5e8, 0, 0, 1000}, {-5e7, 0, 0, 1},      {0, 0.01, 2, 0.001},  {0, 0.05, 2, 0.001},
        {0, 0.5, 2, 1},     {0, 0.0001, 4, 1e-6}, {1, 1.001, 3, 0.001}, {5, 5, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(CjeMinMaxReal(c.lo, c.hi).GetFactor(c.decimals), c.factor)
            << c.lo << " to " << c.hi << " with " << c.decimals;
}

TEST(CjeMinMaxReal, GrowNiceRoundsOutwardAndKeepsZeroInProportion) {
    CjeMinMaxReal r(0, 100);
    // 10 to 90 already lies inside 0 to 100, so nothing grows and the answer is false.
    EXPECT_FALSE(r.GrowNice(CjeMinMaxReal(10, 90), 1));
    EXPECT_TRUE(r.GrowNice(CjeMinMaxReal(0, 123.4), 1));
    ExpectRange(r, 0, 130, "rounded up by tens");
    // Across zero the bottom grows with the top so that zero keeps its place.
    r.Set(-10, 10);
    // 25 rounds up to 30, three times the old top, so the bottom goes from -10 to -30.
    EXPECT_TRUE(r.GrowNice(CjeMinMaxReal(0, 25), 0));
    ExpectRange(r, -30, 30, "zero in proportion");
    // A descending range grows the same and stays descending.
    r.Set(100, 0);
    EXPECT_TRUE(r.GrowNice(CjeMinMaxReal(0, 123.4), 1));
    ExpectRange(r, 130, 0, "descending");
}

TEST(CjeMinMaxReal, NormalisingForTheItemAxisAndFromZeroReportsChanges) {
    CjeMinMaxReal r(-3, 0.2);
    EXPECT_TRUE(r.NormaliseItemAxis());
    ExpectRange(r, -0.5, 1, "item axis");
    // A second call finds nothing left to change.
    EXPECT_FALSE(r.NormaliseItemAxis());
    r.Set(-2, 8);
    EXPECT_TRUE(r.NormaliseFromZero(1));
    ExpectRange(r, 0, 10, "from zero keeps the span");
    EXPECT_FALSE(r.NormaliseFromZero(1));
}

TEST(CjeMinMaxReal, ScaleByTakesNegativeFactorsAsReciprocals) {
    CjeMinMaxReal r(1, 2);
    r.ScaleBy(-1000, 1);
    ExpectRange(r, 0.001, 0.002, "divided");
    // The first argument multiplies and the second divides. 60 over the reciprocal 1/1000 is
    // 60000, which takes 0.001 to 60.
    r.ScaleBy(60, -1000);
    ExpectRange(r, 60, 120, "both");
}
