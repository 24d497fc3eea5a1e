#include "engine/document/channels/CjeLine.h"

#include "tests/engine/document/PythonReference.h"
#include "tests/engine/document/RealChannel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace {

// Irregular knots from 2 to 8 with the items stored out of x order, a missing y and a
// missing x, on an x axis shown from 0 to 10.
struct SplineData : testing::Test {
    SplineData() {
        x.Fill({5, 2, 3.5, 8, kMissingValue, 2.6, 6.1, 4.4, 7});
        y.Fill({1.5, -1, 2, 0.5, 3, kMissingValue, -2, 4, 1});
        x.Show(0, 10);
        y.Show(-5, 5);
    }
    RealChannel x, y;
};

} // namespace

TEST(CjeLinePrepare, TheGridHas500PointsEndingExactlyOnTheShownMaximum) {
    RealChannel x({0});
    for (const CjeMinMaxReal& shown :
         {CjeMinMaxReal(0.1, 0.7), CjeMinMaxReal(1e9, 1e9 + 0.3), CjeMinMaxReal(7, -3)}) {
        x.Show(shown.min, shown.max);
        CjeLine& grid = x.GetLine(0);
        ASSERT_TRUE(grid.BuildGrid());
        ASSERT_EQ(grid.points.size(), 500u);
        EXPECT_EQ(grid.points.front(), shown.min);
        EXPECT_EQ(grid.points.back(), shown.max);
        EXPECT_DOUBLE_EQ(grid.points[250], shown.min + 250 * (shown.max - shown.min) / 499);
    }
    // No usable axis, no grid.
    x.Show(kMissingValue, 1);
    EXPECT_FALSE(x.GetLine(0).BuildGrid());
    EXPECT_FALSE(x.GetLine(0).valid);
}

TEST(CjeLinePrepare, AFunctionCurveIsMissingOutsideTheXRangeUnlessTheWholeRangeIsAsked) {
    RealChannel x({0, 10}), y({1, 21});
    x.Show(0, 10);
    CjeLine& line = y.GetLine(1);
    line.function.lineKind = 1;
    line.function.functionKind = 0;
    line.function.xChannel = &x;
    line.function.yChannel = &y;
    line.function.a = 2;
    line.function.c = 1;
    line.function.xRange.Set(6, 2);
    // The first line drawn as plain data is valid without being a grid.
    ASSERT_TRUE(x.GetLine(0).Prepare(&x, false));

    ASSERT_TRUE(line.Prepare(&x, false));
    EXPECT_EQ(line.preparedKind, 1);
    const std::vector<double>& grid = x.GetLine(0).points;
    ASSERT_TRUE(x.GetLine(0).valid);
    ASSERT_EQ(line.points.size(), 500u);
    for (std::size_t k = 0; k < grid.size(); ++k) {
        if (grid[k] < 2 || grid[k] > 6)
            EXPECT_EQ(line.points[k], kMissingValue) << grid[k];
        else
            EXPECT_DOUBLE_EQ(line.points[k], 2 * grid[k] + 1) << grid[k];
    }
    line.function.wholeRange = true;
    ASSERT_TRUE(line.Prepare(&x, false));
    EXPECT_DOUBLE_EQ(line.points.front(), 1);
    EXPECT_DOUBLE_EQ(line.points.back(), 21);

    // Evaluating into a longer output leaves no stale value behind the x values.
    std::vector<double> out(4, 7.0);
    line.function.EvaluateValues({1, kMissingValue}, out);
    EXPECT_EQ(out, (std::vector<double>{3, kMissingValue, kMissingValue, kMissingValue}));
}

TEST_F(SplineData, TheNaturalSplineAgreesWithScipyAtEveryGridPoint) {
    UPEX_REQUIRE_PROGRAM(python, "python3");
    CjeLine& line = y.GetLine(2);
    line.function.lineKind = 4;
    ASSERT_TRUE(line.Prepare(&x, true));
    EXPECT_EQ(line.preparedKind, 4);
    const std::vector<double>& grid = x.GetLine(0).points;
    ASSERT_EQ(line.points.size(), grid.size());

    const std::string script = "import sys\n"
                               "from scipy.interpolate import CubicSpline\n"
                               "p = lambda s: [float(v) for v in s.split(',')]\n"
                               "kx, ky, g = p(sys.argv[1]), p(sys.argv[2]), p(sys.argv[3])\n"
                               "k = sorted(zip(kx, ky))\n"
                               "s = CubicSpline([a for a, _ in k], [b for _, b in k], bc_type='natural')\n"
                               "for v in g:\n"
                               "    print(repr(float(s(v))) if k[0][0] <= v <= k[-1][0] else 'nan')\n";
    std::vector<double> expected;
    ASSERT_TRUE(RunPythonNumbers(
        python, script,
        {NumbersArg({5, 2, 3.5, 8, 6.1, 4.4, 7}), NumbersArg({1.5, -1, 2, 0.5, -2, 4, 1}), NumbersArg(grid)},
        expected));
    ASSERT_EQ(expected.size(), grid.size());
    const double tolerance = 1e-12 * (4 - -2);
    int inside = 0;
    for (std::size_t k = 0; k < grid.size(); ++k) {
        if (std::isnan(expected[k])) {
            EXPECT_EQ(line.points[k], kMissingValue) << grid[k];
        } else {
            ++inside;
            EXPECT_NEAR(line.points[k], expected[k], tolerance) << grid[k];
        }
    }
    // Knots 2 to 8 on a grid over 0 to 10: the middle three fifths are drawn.
    EXPECT_NEAR(inside, 300, 2);
}

TEST_F(SplineData, ACurveAgainstAnotherXChannelIsDrawnAsTheSplineOrAsTheData) {
    RealChannel other({0, 1, 2, 3, 4, 5, 6, 7, 8});
    other.Show(0, 8);
    CjeLine& line = y.GetLine(1);
    line.function.lineKind = 1;
    line.function.xChannel = &x;
    line.function.yChannel = &y;

    ASSERT_TRUE(line.Prepare(&other, true));
    EXPECT_EQ(line.preparedKind, 4);
    CjeLine spline;
    spline.SetChannel(&y);
    spline.function.lineKind = 4;
    ASSERT_TRUE(spline.Prepare(&other, true));
    EXPECT_EQ(line.points, spline.points);

    ASSERT_TRUE(line.Prepare(&other, false));
    EXPECT_EQ(line.preparedKind, 0);
    EXPECT_TRUE(line.valid);

    // Kinds beyond the spline draw nothing.
    line.function.lineKind = 5;
    EXPECT_FALSE(line.Prepare(&other, true));
    EXPECT_FALSE(line.valid);
}

TEST_F(SplineData, EnsurePreparedRecomputesOnlyWhenTheKindToDrawChanged) {
    CjeLine& line = y.GetLine(1);
    line.function.lineKind = 4;
    ASSERT_TRUE(line.EnsurePrepared(&x, true));
    // A mark in the points shows whether they were computed again.
    line.points[0] = 12345;
    ASSERT_TRUE(line.EnsurePrepared(&x, true));
    EXPECT_EQ(line.points[0], 12345);
    line.function.lineKind = 3;
    line.function.xChannel = &x;
    line.function.yChannel = &y;
    line.function.xRange.Set(0, 10);
    // Against its own x channel a smoothing is no spline: it is computed afresh.
    ASSERT_TRUE(line.EnsurePrepared(&x, true));
    EXPECT_EQ(line.preparedKind, 3);
    EXPECT_NE(line.points[0], 12345);
}

TEST(CjeLinePrepare, FewerThanTwoPairsMakeNoSpline) {
    RealChannel x({1, 2, 3}), y({kMissingValue, 4, kMissingValue});
    x.Show(0, 4);
    CjeLine& line = y.GetLine(1);
    line.function.lineKind = 4;
    line.points = {1, 2};
    EXPECT_FALSE(line.Prepare(&x, true));
    EXPECT_FALSE(line.valid);
    EXPECT_TRUE(line.points.empty());

    // One knot: only a grid x exactly on it has a value.
    std::vector<double> out;
    CjeLine::EvaluateSpline({{2, 4}}, {0}, {1, 2, 3}, out);
    EXPECT_EQ(out, (std::vector<double>{kMissingValue, 4, kMissingValue}));
    // Knots sharing an x neither divide by zero nor lose the knot's value.
    std::vector<CjeLine::Pair> knots{{0, 0}, {1, 1}, {1, 3}, {2, 2}};
    std::vector<double> y2;
    CjeLine::SplineSecondDerivatives(knots, y2);
    CjeLine::EvaluateSpline(knots, y2, {0, 1, 2}, out);
    for (double v : out)
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2], 2);
}

// A recording stored in x order is read in place; the spline must be the one the collected
// pairs give, to the last bit, and a single gap must send it back to the pairs.
TEST(CjeLinePrepare, ASplineReadInPlaceIsBitForBitTheSplineOfTheCollectedPairs) {
    std::vector<double> xs(3001), ys(3001);
    double at = -4;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        at += 0.001 + 0.003 * std::fabs(std::sin(1.7 * static_cast<double>(i)));
        xs[i] = at;
        ys[i] = std::sin(0.37 * at) * 100 + std::cos(13.1 * static_cast<double>(i));
    }
    for (const bool withGap : {false, true}) {
        std::vector<double> y = ys;
        if (withGap)
            y[1500] = kMissingValue;
        RealChannel x(xs), channel(y);
        x.Show(xs.front() - 0.5, xs.back() + 0.5);
        CjeLine& line = channel.GetLine(1);
        line.function.lineKind = 4;
        ASSERT_TRUE(line.Prepare(&x, true));

        std::vector<CjeLine::Pair> knots;
        CjeLine::CollectPairs(x.GetValidOrder(), &x, &channel, knots);
        ASSERT_EQ(knots.size(), withGap ? xs.size() - 1 : xs.size());
        std::vector<double> y2, expected;
        CjeLine::SplineSecondDerivatives(knots, y2);
        CjeLine::EvaluateSpline(knots, y2, x.GetLine(0).points, expected);
        ASSERT_EQ(line.points.size(), expected.size());
        int drawn = 0;
        for (std::size_t k = 0; k < expected.size(); ++k) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(line.points[k]), std::bit_cast<std::uint64_t>(expected[k]))
                << "grid point " << k << (withGap ? " with the gap" : "");
            drawn += line.points[k] != kMissingValue;
        }
        EXPECT_GT(drawn, 400);
    }
}
