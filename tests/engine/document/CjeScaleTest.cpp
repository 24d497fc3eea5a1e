#include "engine/document/channels/CjeScale.h"

#include "tests/core/VectorArchive.h"
#include "tests/engine/document/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

std::vector<double> Ticks(const CjeScaleFigs& figs) {
    return std::vector<double>(figs.values.begin(), figs.values.begin() + figs.count);
}

CjeScaleFigs TicksOf(double lo, double hi, double factor = 1) {
    CjeScaleFigs figs;
    CjeScale::ComputeTicks(figs, CjeMinMaxReal(lo, hi), factor);
    return figs;
}

} // namespace

TEST(CjeScale, ANewScaleShowsZeroToHundredAndItsFirstRecomputeTicksByFives) {
    CjeScale scale;
    for (const CjeMinMaxReal* r : {&scale.GetDefaultRange(), &scale.GetNormalRange(), &scale.GetZoomRange(),
                                   &scale.GetShownRange(), &scale.GetAscendingShown()}) {
        EXPECT_EQ(r->min, 0);
        EXPECT_EQ(r->max, 100);
    }
    EXPECT_EQ(scale.GetValueLimits().min, 0);
    EXPECT_EQ(scale.GetValueLimits().max, 0);
    EXPECT_EQ(scale.GetItemRange().first, 0);
    EXPECT_EQ(scale.GetFactor(), 1);
    EXPECT_EQ(scale.GetTicks().count, 0);

    scale.Recompute();
    const CjeScaleFigs& t = scale.GetTicks();
    ASSERT_EQ(t.count, 21);
    EXPECT_EQ(t.values[0], 0);
    EXPECT_EQ(t.values[1], 5);
    EXPECT_EQ(t.values[20], 100);
    EXPECT_EQ(t.firstLabel, 0);
    EXPECT_EQ(t.ticksPerLabel, 4);
    EXPECT_TRUE(t.IsLabelled(4));
    EXPECT_FALSE(t.IsLabelled(5));
}

TEST(CjeScale, TickStepsSwitchAtTheTableBoundaries) {
    struct Case {
        double hi;
        double step;
        int perLabel;
    };
    // Spans just below and at 121, 300 and 600 units of a hundredth of their decade.
    const Case cases[] = {
        {1.2, 0.05, 4}, {1.21, 0.1, 5}, {2.99, 0.1, 5}, {3.0, 0.2, 5},
        {5.99, 0.2, 5}, {6.0, 0.5, 4},  {1210, 100, 5}, {0.0121, 0.001, 5},
    };
    for (const Case& c : cases) {
        CjeScaleFigs figs = TicksOf(0, c.hi);
        ASSERT_GE(figs.count, 2) << c.hi;
        EXPECT_NEAR(figs.values[1] - figs.values[0], c.step, c.step * 1e-9) << c.hi;
        EXPECT_EQ(figs.ticksPerLabel, c.perLabel) << c.hi;
        EXPECT_LE(figs.count, 30) << c.hi;
    }
}

TEST(CjeScale, DegenerateAndReversedRangesTick) {
    EXPECT_EQ(Ticks(TicksOf(5, 5)), std::vector<double>({5}));
    EXPECT_EQ(Ticks(TicksOf(1000, 1000.05)), std::vector<double>({1000, 1000.05}));
    std::vector<double> down = Ticks(TicksOf(100, 0));
    ASSERT_EQ(down.size(), 21u);
    EXPECT_EQ(down.front(), 100);
    EXPECT_EQ(down[1], 95);
    EXPECT_EQ(down.back(), 0);
    // Ticks are in display units: the factor divides them.
    std::vector<double> thousands = Ticks(TicksOf(0, 100000, 1000));
    EXPECT_EQ(thousands.back(), 100);
    // The first labelled tick need not be the first tick.
    CjeScaleFigs off = TicksOf(3, 97);
    EXPECT_EQ(off.values[0], 5);
    EXPECT_EQ(off.firstLabel, 3);
    EXPECT_EQ(off.values[off.firstLabel], 20);
}

TEST(CjeScale, RangesWhoseWidthOverflowsStillTickAndLabel) {
    // -1e308 to 1e308 is 2e308 wide, beyond a double: ticked as -5e307 to 5e307 (ticks of
    // 5e306, labels every fourth), doubled.
    std::vector<double> whole;
    for (int k = -10; k <= 10; ++k)
        whole.push_back(k * 1e307);
    const CjeScaleFigs up = TicksOf(-1e308, 1e308);
    ASSERT_EQ(up.count, 21);
    for (int i = 0; i < up.count; ++i)
        EXPECT_DOUBLE_EQ(up.values[static_cast<std::size_t>(i)], whole[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(up.ticksPerLabel, 4);
    EXPECT_TRUE(up.IsLabelled(10)) << "zero carries its number";
    EXPECT_TRUE(up.IsLabelled(2));

    // Up to 1e308 from zero: ticks of 5e306, every fourth labelled, the last at the top.
    const CjeScaleFigs fromZero = TicksOf(0, 1e308);
    ASSERT_EQ(fromZero.count, 21);
    EXPECT_EQ(fromZero.values[0], 0);
    EXPECT_DOUBLE_EQ(fromZero.values[20], 1e308);
    EXPECT_DOUBLE_EQ(fromZero.values[4], 2e307);
    EXPECT_TRUE(fromZero.IsLabelled(4));

    // Reversed, and near the limits: ticks inside the range, some of them labelled.
    for (const auto& [lo, hi] : {std::pair{0.0, 1e308}, std::pair{1e308, -1e308},
                                 std::pair{-1.7e308, 1.5e308}, std::pair{0.0, 1.7e308}}) {
        SCOPED_TRACE(lo);
        const CjeScaleFigs figs = TicksOf(lo, hi);
        ASSERT_GE(figs.count, 2);
        EXPECT_LT(figs.firstLabel, figs.count);
        for (int i = 0; i < figs.count; ++i) {
            const double v = figs.values[static_cast<std::size_t>(i)];
            EXPECT_TRUE(std::isfinite(v));
            EXPECT_LE(std::fabs(v), std::max(std::fabs(lo), std::fabs(hi)));
        }
    }
}

TEST(CjeScale, FactorCaptions) {
    struct Case {
        double factor;
        const char16_t* text;
    };
    const Case cases[] = {{1, u""}, {1000, u"x1000"}, {0.001, u"x0.001"}, {1e6, u"x10^6"}, {1e-6, u"x10^-6"}};
    for (const Case& c : cases) {
        CxxTString text = u"old";
        CjeScale::FormatFactorText(text, c.factor);
        EXPECT_EQ(text, CxxTString(c.text)) << c.factor;
    }
}

TEST(CjeScale, NumbersForAxesAndReadOuts) {
    CxxTString text;
    CjeScale::FormatNumber(text, 0.5);
    EXPECT_EQ(text, u"0.5");
    CjeScale::FormatNumber(text, 1234.5678);
    EXPECT_EQ(text, u"1234.57");
}

TEST(CjeScale, RecomputeTakesTheFactorFromTheDefaultRangeAndTheChannelsDecimals) {
    TestChannel channel;
    channel.m_decimals = 1;
    CjeScale scale;
    scale.SetChannel(&channel);
    scale.SetDefaultRange(CjeMinMaxReal(0, 1e6));
    EXPECT_EQ(scale.GetFactor(), 1000);
    // The normal range already lay inside, so the axis still shows 0 to 100: 0.1 thousands.
    EXPECT_EQ(scale.GetTicks().values[scale.GetTicks().count - 1], 0.1);
    scale.SetRange(CjeMinMaxReal(0, 1e6));
    EXPECT_EQ(scale.GetTicks().values[scale.GetTicks().count - 1], 1000);
    // Without a channel the decimals count as 0, which leaves the field wider.
    scale.SetChannel(nullptr);
    scale.Recompute();
    EXPECT_EQ(scale.GetFactor(), 1);
}

TEST(CjeScale, EveryRecomputeTellsTheChannel) {
    struct Counting : TestChannel {
        void RefreshShownRange() override { ++refreshes; }
        int refreshes = 0;
    } channel;
    CjeScale scale;
    scale.SetChannel(&channel);
    scale.SetRange(CjeMinMaxReal(100, 0));
    scale.ApplyRanges(true);
    scale.ScaleRanges(2, 1);
    EXPECT_EQ(channel.refreshes, 3);
}

TEST(CjeScale, RangeSettersKeepTheLowerRangesFollowing) {
    CjeScale scale;
    // The default range narrows: normal and zoom follow, and the shown range with them.
    scale.SetDefaultRange(CjeMinMaxReal(0, 50));
    EXPECT_EQ(scale.GetNormalRange().max, 50);
    EXPECT_EQ(scale.GetZoomRange().max, 50);
    EXPECT_EQ(scale.GetShownRange().max, 50);

    // A zoom inside the normal range; the shown range stays on the normal view.
    scale.SetZoomRange(CjeMinMaxReal(10, 20));
    EXPECT_EQ(scale.GetShownRange().max, 50);
    // A shift in the normal view moves the normal range, and the zoom range follows it.
    scale.SetRange(CjeMinMaxReal(5, 15));
    EXPECT_TRUE(scale.GetNormalRange().Equals(CjeMinMaxReal(5, 15)));
    EXPECT_TRUE(scale.GetZoomRange().Equals(CjeMinMaxReal(10, 15)));
    // In the zoom view a new normal range leaves the (clamped) zoom range on show.
    scale.ApplyRanges(true);
    scale.SetNormalRange(CjeMinMaxReal(0, 40));
    EXPECT_TRUE(scale.GetShownRange().Equals(CjeMinMaxReal(10, 15)));

    // While the zoom range is shown, SetRange moves it and widens the normal range.
    scale.SetRange(CjeMinMaxReal(60, 30));
    EXPECT_TRUE(scale.GetZoomRange().Equals(CjeMinMaxReal(60, 30)));
    EXPECT_TRUE(scale.GetNormalRange().Equals(CjeMinMaxReal(60, 0)));
    EXPECT_TRUE(scale.GetAscendingShown().Equals(CjeMinMaxReal(30, 60)));
    scale.ApplyRanges(false);
    EXPECT_TRUE(scale.GetShownRange().Equals(CjeMinMaxReal(60, 0)));

    // The unclamped zoom may leave the normal range but runs its way.
    scale.SetZoomRangeUnclamped(CjeMinMaxReal(-50, 200));
    EXPECT_TRUE(scale.GetZoomRange().Equals(CjeMinMaxReal(200, -50)));
    EXPECT_TRUE(scale.GetShownRange().Equals(CjeMinMaxReal(60, 0)));
}

TEST(CjeScale, ShownWideningGrowsTheStoredRangesInTheirOwnDirections) {
    CjeScale scale;
    scale.SetDefaultRange(CjeMinMaxReal(100, 0));
    ASSERT_TRUE(scale.GetShownRange().Equals(CjeMinMaxReal(100, 0)));
    // All ranges are equal, so this counts as the zoom view; the normal range grows.
    scale.SetShownWidening(CjeMinMaxReal(-10, 150));
    EXPECT_TRUE(scale.GetDefaultRange().Equals(CjeMinMaxReal(150, -10)));
    EXPECT_TRUE(scale.GetNormalRange().Equals(CjeMinMaxReal(150, -10)));
    EXPECT_TRUE(scale.GetShownRange().Equals(CjeMinMaxReal(150, -10)));
    // In the zoom view the zoom range takes the bounds and the normal range only grows.
    scale.SetZoomRange(CjeMinMaxReal(100, 50));
    scale.ApplyRanges(true);
    ASSERT_TRUE(scale.GetShownRange().Equals(scale.GetZoomRange()));
    scale.SetShownWidening(CjeMinMaxReal(40, 120));
    EXPECT_TRUE(scale.GetZoomRange().Equals(CjeMinMaxReal(120, 40)));
    EXPECT_TRUE(scale.GetNormalRange().Equals(CjeMinMaxReal(150, -10)));
}

TEST(CjeScale, CopiesAndRescales) {
    CjeScale a, b;
    a.SetDefaultRange(CjeMinMaxReal(0, 2));
    b.CopyRanges(a);
    EXPECT_TRUE(b.GetShownRange().Equals(CjeMinMaxReal(0, 2)));
    b.ScaleRanges(1000, 1);
    EXPECT_TRUE(b.GetDefaultRange().Equals(CjeMinMaxReal(0, 2000)));
    EXPECT_EQ(b.GetTicks().values[b.GetTicks().count - 1], 2000);
    TestChannel channel;
    b.SetChannel(&channel);
    b = a;
    EXPECT_EQ(b.GetChannel(), &channel);
    EXPECT_TRUE(b.GetShownRange().Equals(CjeMinMaxReal(0, 2)));
}

TEST(CjeScale, ArchiveRoundTripsAndLoadingRecomputesNothing) {
    TestChannel channel;
    CjeScale scale;
    scale.SetChannel(&channel);
    scale.SetDefaultRange(CjeMinMaxReal(-5, 5e6));
    scale.SetRange(CjeMinMaxReal(10, 20));
    VectorArchive out(true);
    ArchiveRegisterObject(out, &channel);
    scale.Serialize(out);

    VectorArchive in(out.bytes);
    ArchiveRegisterObject(in, &channel);
    CjeScale read;
    read.Serialize(in);
    EXPECT_EQ(in.pos, in.bytes.size());
    EXPECT_EQ(read.GetChannel(), &channel);
    EXPECT_EQ(read.GetFactor(), scale.GetFactor());
    EXPECT_TRUE(read.GetShownRange().Equals(CjeMinMaxReal(10, 20)));
    EXPECT_EQ(Ticks(read.GetTicks()), Ticks(scale.GetTicks()));

    VectorArchive again(true);
    ArchiveRegisterObject(again, &channel);
    read.Serialize(again);
    EXPECT_EQ(again.bytes, out.bytes);
}

TEST(CjeScale, ATickCountBeyondTheListIsRefused) {
    for (int count : {-1, 32, 1 << 30}) {
        VectorArchive out(true);
        CjeScaleFigs figs;
        figs.count = count;
        // Written by hand: the writer itself never produces such a count.
        out.SerializeClass(CjeScaleFigs::Creator());
        out.WriteInt32(count);
        out.WriteInt32(0);
        out.WriteInt32(1);
        VectorArchive in(out.bytes);
        CjeScaleFigs read;
        try {
            read.Serialize(in);
            ADD_FAILURE() << count;
        } catch (const ArchiveRaised& e) {
            EXPECT_EQ(e.code, CxxArchive::kErrorFormat);
        }
    }
}
