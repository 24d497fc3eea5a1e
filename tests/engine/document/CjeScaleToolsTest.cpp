/*
 * Checks how an axis scale moves, grows and rounds its ranges. A scale keeps a default, a normal
 * and a zoom range besides the one it shows, and most tests call one operation and then compare
 * the ranges with figures worked out by hand. A new scale shows 0 to 100, which is where many of
 * the expected numbers start. Where rounding or data matter, a test channel supplies the decimals
 * and the values, and it has to be filled before a data range is asked for.
 */
#include "core/CxxGlobal.h"
#include "core/CxxNumberFormat.h"
#include "engine/document/channels/CjeScale.h"
#include "framework/graph/CaaGraphScale.h"
#include "platform/system/Resources.h"
#include "tests/common/CommaSeparator.h"
#include "tests/common/TestSupport.h"
#include "tests/core/VectorArchive.h"
#include "tests/engine/document/EngineTestSupport.h"
#include "tests/engine/document/RealChannel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace cje_scale_tools_test {

namespace {

// The bounds are compared as a start and an end, not as a smaller and a larger number, so a
// descending axis is checked by passing the larger one first, as in (130, 0). A few units in the
// last place are allowed because the bounds come from divisions and products.
void ExpectRange(const CjeMinMaxReal& r, double lo, double hi, const char* what) {
    EXPECT_DOUBLE_EQ(r.min, lo) << what;
    EXPECT_DOUBLE_EQ(r.max, hi) << what;
}

std::vector<double> Ticks(const CjeScaleFigs& figs) {
    return std::vector<double>(figs.values.begin(), figs.values.begin() + figs.count);
}

// A channel holding values at items 0 to n - 1.
void Fill(TestChannel& channel, const std::vector<double>& values) {
    for (std::size_t i = 0; i < values.size(); ++i)
        channel.SetValue(static_cast<int>(i), values[i]);
    // The item count is the end of the item range, one past the last item, so with a first item of
    // 0 it equals the number of values.
    channel.SetFirstItem(0);
    channel.SetItemCount(static_cast<int>(values.size()));
}

} // namespace

TEST(CjeScaleTools, ShiftAndZoomMoveTheShownRangeOrRefuseDegenerateInput) {
    CjeScale scale;
    scale.Recompute();
    EXPECT_FALSE(scale.Shift(40, 40));
    EXPECT_FALSE(scale.Shift(kMissingValue, 10));
    // Zoom(a, b, c) scales each bound's distance from a by (b - a)/(c - a). With c = a the divisor
    // is zero, with b = a the range would collapse to a point, with b = c the factor is 1 and
    // nothing would change, and 1e300/1e-300 overflows to infinity.
    EXPECT_FALSE(scale.Zoom(50, 20, 50)) << "c at the centre";
    EXPECT_FALSE(scale.Zoom(50, 50, 20)) << "b at the centre";
    EXPECT_FALSE(scale.Zoom(50, 20, 20));
    EXPECT_FALSE(scale.Zoom(0, 1e300, 1e-300)) << "beyond the largest double";
    ExpectRange(scale.GetShownRange(), 0, 100, "nothing changed");

    EXPECT_TRUE(scale.Shift(30, 10));
    ExpectRange(scale.GetShownRange(), 20, 120, "shifted by a - b");
    // Carrying c = 120 to b = 70 about a = 20 halves the range; the centre stays.
    EXPECT_TRUE(scale.Zoom(20, 70, 120));
    // The factor is 50/100 and the point that stays is a = 20, here the lower bound: 20 + (120 -
    // 20)/2 = 70.
    ExpectRange(scale.GetShownRange(), 20, 70, "scaled by (b - a)/(c - a)");
    // A descending range zooms the same way and keeps running downwards.
    scale.SetRange(CjeMinMaxReal(100, 0));
    EXPECT_TRUE(scale.Zoom(0, 25, 50));
    ExpectRange(scale.GetShownRange(), 50, 0, "descending");

    // Points given on another axis are carried onto this one first.
    CjeScale other;
    other.SetRange(CjeMinMaxReal(0, 10));
    scale.SetRange(CjeMinMaxReal(0, 100));
    EXPECT_TRUE(scale.ShiftBetween(other, 2, 1));
    ExpectRange(scale.GetShownRange(), 10, 110, "shift between");
    EXPECT_FALSE(scale.ZoomBetween(other, 1, 3, 3));
    // The factor is (60 - 20)/(100 - 20) = 0.5: the lower bound goes from 10 to 20 - 5 = 15, the
    // upper from 110 to 20 + 45 = 65.
    EXPECT_TRUE(scale.ZoomBetween(other, 1, 5, 9));
    // 1, 5 and 9 stand at 20, 60 and 100 here: the range halves about 20.
    ExpectRange(scale.GetShownRange(), 15, 65, "zoom between");
}

TEST(CjeScaleTools, ZoomKeepsTheChannelsMinimumSpan) {
    TestChannel channel;
    channel.m_decimals = 2;
    CjeScale scale;
    scale.SetChannel(&channel);
    scale.SetRange(CjeMinMaxReal(5, 6));
    // The factor is 0.0000001, which would leave a span far below what two decimals can show. The
    // result instead reaches one unit of the last decimal, 0.01, to either side of 5.
    EXPECT_TRUE(scale.Zoom(5, 5.0000001, 6));
    ExpectRange(scale.GetShownRange(), 4.99, 5.01, "centred on the lower bound");
}

TEST(CjeScaleTools, SetNormalRangeWhileShiftedShowsTheZoomRange) {
    // As a file may hold it: a mouse shift left the axis on neither stored range.
    struct Shifted : CjeScale {
        // A derived type writes the two fields directly, so that no setter runs in between and
        // brings the shown range into step with a stored one.
        Shifted() {
            m_zoom.Set(30, 40);
            m_shown.Set(35, 45);
        }
    } scale;
    ASSERT_FALSE(scale.GetShownRange().Equals(scale.GetZoomRange()));
    ASSERT_FALSE(scale.GetShownRange().Equals(scale.GetNormalRange()));
    // The new normal range 0 to 80 is not what appears: with the axis on neither stored range, the
    // zoom range 30 to 40 wins.
    scale.SetNormalRange(CjeMinMaxReal(0, 80));
    ExpectRange(scale.GetShownRange(), 30, 40, "zoom range shown");
}

TEST(CjeScaleTools, RangesBetweenTwoAnalysisPointsPerChannelRole) {
    TestChannel items, values, other, timeChannel;
    timeChannel.SetKind(CjeSOBKind::TimeChannel);
    items.SetKind(CjeSOBKind::TimeChannel);
    Fill(items, {0, 1, 2, 3, 4, 5});
    Fill(values, {0, 10, 20, 30, 40, 50});
    Fill(other, {7, 6, 5, 4, 3, 2});
    // The 0 to 50 of this scale is the source of the mapping below: 12 and 38 on it are 24 and 76
    // on a 0 to 100 scale. The values 7 to 2 in the other channel play no part in that.
    values.GetScale().SetRange(CjeMinMaxReal(0, 50));
    struct Case {
        TestChannel* channel;
        double lo, hi;
        const char* what;
    };
    const Case cases[] = {
        {&items, 1, 4, "the item channel takes its own values at the items"},
        {&values, 12, 38, "the value channel takes the values"},
        {&other, 24, 76, "another value channel maps them from the value axis (0 to 100 here)"},
    };
    for (const Case& c : cases) {
        CjeScale scale;
        scale.SetChannel(c.channel);
        scale.SetRangeFromItems(&items, &values, 1, 12, 4, 38);
        ExpectRange(scale.GetZoomRange(), c.lo, c.hi, c.what);
        // The same two points in the opposite order must give the same limits, low first, so the
        // order of the cursors does not matter.
        scale.SetLimitsFromItems(&items, &values, 4, 38, 1, 12);
        ExpectRange(scale.GetValueLimits(), c.lo, c.hi, c.what);
        EXPECT_TRUE(scale.HasItemRange()) << c.what;
    }
    // Only the item channel records the items, made ascending.
    CjeScale own;
    own.SetChannel(&items);
    own.SetLimitsFromItems(&items, &values, 4, 38, 1, 12);
    EXPECT_EQ(own.GetItemRange().first, 1);
    EXPECT_EQ(own.GetItemRange().last, 4);

    // Another time channel on a time axis takes its own values.
    Fill(timeChannel, {0, 100, 200, 300, 400, 500});
    CjeScale second;
    second.SetChannel(&timeChannel);
    // The channel's own values at items 1 and 4 are 100 and 400. The normal range ends at 300, so
    // the clamped call stops there, while the unclamped one further down keeps 400.
    second.SetDefaultRange(CjeMinMaxReal(0, 300));
    second.SetNormalRange(CjeMinMaxReal(0, 300));
    second.SetRangeFromItems(&items, &values, 1, 12, 4, 38);
    ExpectRange(second.GetZoomRange(), 100, 300, "clamped into the normal range");
    second.SetZoomFromItemsUnclamped(&items, &values, 1, 12, 4, 38);
    ExpectRange(second.GetZoomRange(), 100, 400, "unclamped");

    // A missing value at a cursor leaves the zoom range; the limits stay wide open.
    CjeScale missing;
    missing.SetChannel(&items);
    // Item 9 lies past the six filled items, so the lookup gives no value, and one missing end is
    // enough to drop the whole request.
    missing.SetRangeFromItems(&items, &values, 1, 12, 9, 38);
    ExpectRange(missing.GetZoomRange(), 0, 100, "unchanged");
    missing.SetLimitsFromItems(&items, &values, 1, 12, 9, 38);
    EXPECT_FALSE(missing.HasItemRange());
    EXPECT_EQ(missing.GetValueLimits().max, 1.7976931348623157e308);
    EXPECT_EQ(missing.GetItemRange().first, -2147483647);
}

TEST(CjeScaleTools, DataRangesRoundOutwardToTheChannelsDecimals) {
    TestChannel channel;
    channel.m_decimals = 1;
    Fill(channel, {2.34, kMissingValue, -3.14, kFailedValue, 7.26});
    CjeScale& scale = channel.GetScale();
    CjeMinMaxReal r;
    // With one decimal the bounds move away from the data: -3.14 goes down to -3.2 and 7.26 up to
    // 7.3, so no value falls off the axis.
    scale.GetDataRange(r);
    ExpectRange(r, -3.2, 7.3, "rounded outward");
    scale.GetDataRange6(r);
    ExpectRange(r, -3.14, 7.26, "six places");
    scale.ShowDataRange();
    ExpectRange(scale.GetShownRange(), -3.2, 7.3, "shown");
    EXPECT_FALSE(scale.FollowData());

    // Refits when the data fill less than half the axis.
    scale.SetRange(CjeMinMaxReal(-5, 20));
    EXPECT_TRUE(scale.FollowData());
    ExpectRange(scale.GetShownRange(), -3.2, 7.3, "followed");

    // No data: the default range, ascending.
    TestChannel empty;
    empty.GetScale().SetDefaultRange(CjeMinMaxReal(10, -10));
    empty.GetScale().GetDataRange(r);
    ExpectRange(r, -10, 10, "default range");

    // Without a channel nothing moves.
    CjeScale bare;
    bare.SetRange(CjeMinMaxReal(1, 2));
    bare.ShowDataRange();
    bare.ShowDataFromZero();
    EXPECT_FALSE(bare.FollowData());
    ExpectRange(bare.GetShownRange(), 1, 2, "no channel");
}

// A long real channel's data range comes from the extremes its store keeps per block of 256
// items, and from the values where a block holds an infinity or lies partly outside the
// channel's items: it must equal a look at every item, and follow a value changed after it.
TEST(CjeScaleTools, LongChannelsDataRangesEqualALookAtEveryItem) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<std::pair<int, double>> values;
        int first = 0;
        int count = 2000;
    };
    // Blocks start at multiples of 256. Items 10 and 11 share the first block, so the infinity
    // must not hide the 55.5 beside it, and items 600 and 601 do the same at the low end. The
    // block holding item 1950 is cut at 1900, so its stored extremes would bring in the 500 that
    // lies outside the channel's items.
    const Case cases[] = {
        {"extremes inside whole blocks", {{300, -41.5}, {1000, 97.25}}},
        {"infinities and a NaN beside the extremes",
         {{10, inf}, {11, 55.5}, {600, -inf}, {601, -12.0}, {900, nan}}},
        {"marks only in a block", {{512, kMissingValue}, {513, kFailedValue}, {1900, 33.0}}},
        {"extremes before the first item and past the last",
         {{100, -500.0}, {1950, 500.0}, {400, 8.5}},
         260,
         1900},
        {"first item and count inside one block", {{270, 3.0}, {280, -3.0}}, 260, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> values(2000);
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = std::sin(static_cast<double>(i) * 0.01);
        for (const auto& [item, value] : c.values)
            values[static_cast<std::size_t>(item)] = value;
        RealChannel channel(values);
        channel.SetFirstItem(c.first);
        channel.SetItemCount(c.count);
        // The slow reference reads every item of the range on each call. It captures the vector by
        // reference, so it sees the later change as well.
        auto everyItem = [&] {
            double lo = inf, hi = -inf;
            for (int i = c.first; i < c.count; ++i) {
                const double v = values[static_cast<std::size_t>(i)];
                if (std::isfinite(v) && v != kMissingValue && v != kFailedValue)
                    lo = std::min(lo, v), hi = std::max(hi, v);
            }
            return std::make_pair(lo, hi);
        };
        const CjeMinMaxReal before = CjeScale::ChannelDataRange(channel);
        EXPECT_EQ(before.min, everyItem().first);
        EXPECT_EQ(before.max, everyItem().second);

        // A new least value in the middle of a block already summed up.
        values[static_cast<std::size_t>(c.first + 5)] = -1000.0;
        channel.SetValue(c.first + 5, -1000.0);
        const CjeMinMaxReal after = CjeScale::ChannelDataRange(channel);
        EXPECT_EQ(after.min, -1000.0);
        EXPECT_EQ(after.max, everyItem().second);
    }

    // Nothing usable: the default range, as for a channel without a store.
    RealChannel marks(std::vector<double>(600, kMissingValue));
    marks.GetScale().SetDefaultRange(CjeMinMaxReal(5, -5));
    const CjeMinMaxReal none = CjeScale::ChannelDataRange(marks);
    EXPECT_EQ(none.min, -5.0);
    EXPECT_EQ(none.max, 5.0);
}

TEST(CjeScaleTools, DataFromZeroKeepsTheLargerSide) {
    struct Case {
        double a, b, lo, hi;
    };
    // With data on both sides of zero the side reaching further is kept and the other is cut off:
    // -10 to 4 shows -10 to 0. A tie goes to the positive side. The far bound is rounded outward
    // to one decimal, 8.04 to 8.1 and -8.01 to -8.1.
    const Case cases[] = {
        {2.01, 8.04, 0, 8.1}, {-10, 4, -10, 0}, {-4, 10, 0, 10}, {-4, 4, 0, 4}, {-8.01, -2, -8.1, 0},
    };
    for (const Case& c : cases) {
        TestChannel channel;
        channel.m_decimals = 1;
        Fill(channel, {c.a, c.b});
        channel.GetScale().ShowDataFromZero();
        ExpectRange(channel.GetScale().GetShownRange(), c.lo, c.hi, "from zero");
    }
}

TEST(CjeScaleTools, GrowingToTheDataRoundsNicelyAndKeepsDirection) {
    TestChannel channel;
    channel.m_decimals = 1;
    Fill(channel, {5, 123.4});
    CjeScale& scale = channel.GetScale();
    scale.SetRange(CjeMinMaxReal(100, 0));
    // Only the upper value, 100, is exceeded by the data's 123.4. It goes up to the next multiple
    // of ten, 130, and stays in min because the axis descends. The 5 is already inside, so the 0
    // end does not move.
    scale.GrowToData();
    ExpectRange(scale.GetShownRange(), 130, 0, "shown grows, still descending");
    ExpectRange(scale.GetNormalRange(), 130, 0, "normal grows");
    scale.SetDefaultRange(CjeMinMaxReal(0, 10));
    scale.ShowDefaultRange();
    ExpectRange(scale.GetShownRange(), 0, 10, "default shown");
}

TEST(CjeScaleTools, ExtendToValueGrowsByWholeSpans) {
    CjeScale scale;
    // The arguments after the value are the lowest and the highest bound allowed, with the missing
    // mark for no limit. False means that the ranges stay as they were, whether the value is
    // already inside or is no usable number.
    EXPECT_FALSE(scale.ExtendToValue(50, kMissingValue, kMissingValue)) << "inside";
    EXPECT_FALSE(scale.ExtendToValue(kFailedValue, kMissingValue, kMissingValue));
    EXPECT_FALSE(scale.ExtendToValue(NAN, kMissingValue, kMissingValue));

    EXPECT_TRUE(scale.ExtendToValue(250, kMissingValue, kMissingValue));
    ExpectRange(scale.GetShownRange(), 0, 300, "two spans up");
    ExpectRange(scale.GetNormalRange(), 0, 300, "normal view: the normal top follows");
    ExpectRange(scale.GetDefaultRange(), 0, 300, "default rises");
    EXPECT_EQ(Ticks(scale.GetTicks()).back(), 300);

    CjeScale capped;
    EXPECT_TRUE(capped.ExtendToValue(250, kMissingValue, 280));
    ExpectRange(capped.GetShownRange(), 0, 280, "highest below the new top replaces it");
    // The span is now 280, so one step down would end at -280; the lowest bound of -170 lies above
    // that and still takes in -150.
    EXPECT_TRUE(capped.ExtendToValue(-150, -170, kMissingValue));
    ExpectRange(capped.GetShownRange(), -170, 280, "lowest above the new bottom");

    // A descending axis grows at its upper value and stays descending.
    CjeScale down;
    down.SetDefaultRange(CjeMinMaxReal(100, 0));
    EXPECT_TRUE(down.ExtendToValue(-30, kMissingValue, kMissingValue));
    ExpectRange(down.GetShownRange(), 100, -100, "descending");

    // In the zoom view the zoom range takes the top and the normal range only rises to it.
    CjeScale zoomed;
    zoomed.SetZoomRange(CjeMinMaxReal(0, 50));
    zoomed.ApplyRanges(true);
    // The growth counts in the zoom's span of 50, not in the normal range's 100: the top goes 50,
    // 100, 150.
    EXPECT_TRUE(zoomed.ExtendToValue(120, kMissingValue, kMissingValue));
    ExpectRange(zoomed.GetZoomRange(), 0, 150, "zoom");
    ExpectRange(zoomed.GetNormalRange(), 0, 150, "normal rose");

    // A far value is reached at once; a zero span cannot reach anything.
    CjeScale far;
    // Adding 100 again and again would take about 1e298 rounds, and long before that the sum would
    // stop changing in a double, so the top cannot be found by stepping.
    EXPECT_TRUE(far.ExtendToValue(1e300, kMissingValue, kMissingValue));
    EXPECT_DOUBLE_EQ(far.GetShownRange().max, 1e300);
    CjeScale flat;
    flat.SetRange(CjeMinMaxReal(5, 5));
    EXPECT_FALSE(flat.ExtendToValue(6, kMissingValue, kMissingValue));
    ExpectRange(flat.GetShownRange(), 5, 5, "unchanged");
}

TEST(CjeScaleTools, ProposedExtensionsByNiceStepsOrSpans) {
    TestChannel channel;
    channel.m_decimals = 1;
    CjeScale& scale = channel.GetScale();
    CjeMinMaxReal r;
    EXPECT_FALSE(scale.ProposeExtension(r, 40, kMissingValue, kMissingValue, true));
    ExpectRange(r, 0, 100, "the ascending shown range");
    // The last argument picks the step: true goes on by nice steps, here tens, and reaches 250
    // exactly, while false adds whole spans of 100 and overshoots to 300.
    EXPECT_TRUE(scale.ProposeExtension(r, 250, kMissingValue, kMissingValue, true));
    ExpectRange(r, 0, 250, "nice steps of ten");
    EXPECT_TRUE(scale.ProposeExtension(r, 250, kMissingValue, kMissingValue, false));
    ExpectRange(r, 0, 300, "whole spans");
    EXPECT_TRUE(scale.ProposeExtension(r, -31, kMissingValue, kMissingValue, true));
    ExpectRange(r, -40, 100, "down");
    EXPECT_TRUE(scale.ProposeExtension(r, 250, kMissingValue, 220, true));
    ExpectRange(r, 0, 220, "highest");
    // The proposal leaves the scale alone, and a far value costs no long walk.
    ExpectRange(scale.GetShownRange(), 0, 100, "not stored");
    // About 1e11 steps of ten lie in between, too many for a loop. The overshoot may be one step;
    // the extra 0.5 leaves room for rounding.
    EXPECT_TRUE(scale.ProposeExtension(r, 1e12, kMissingValue, kMissingValue, true));
    EXPECT_GE(r.max, 1e12);
    EXPECT_LT(r.max, 1e12 + 10.5);
}

TEST(CjeScaleTools, NextNiceValues) {
    struct Case {
        double x, span;
        bool up;
        int decimals;
        double expected;
    };
    // The step depends on the span: 10 for a span of 100, 5 for 45 and 2 for 30, so -12 goes to
    // -10 or to -14. The result lies beyond x even when x is on a step, and 9.7 without decimals
    // goes to 20 rather than 10. A span of zero falls back to one unit of the last decimal, 0.01
    // for two.
    const Case cases[] = {
        {100, 100, true, 1, 110}, {100, 100, false, 1, 90}, {0.35, 0.5, true, 2, 0.4},
        {-12, 30, true, 0, -10},  {-12, 30, false, 0, -14}, {9.7, 100, true, 0, 20},
        {0, 0, true, 2, 0.01},    {3, 45, true, 1, 5},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(NextNiceValue(c.x, c.span, c.up, c.decimals), c.expected, 1e-12)
            << c.x << " span " << c.span << (c.up ? " up" : " down");
}

// The engine's nice units go down to thousandths below 2; the graph library stops at tenths.
TEST(CjeScaleTools, NiceRoundingDiffersFromTheGraphLibraryBelowTwo) {
    struct Case {
        double x;
        bool up;
        double engine;
        double graph;
    };
    const Case cases[] = {
        {0.35, true, 0.4, 0.4},   {0.035, true, 0.04, 0.1},     {0.0035, true, 0.004, 0.1},
        {0.035, false, 0.03, 0},  {35, true, 40, 40},           {350, true, 400, 400},
        {-0.035, true, -0.03, 0}, {-0.035, false, -0.04, -0.1}, {1.5, true, 1.5, 1.5},
    };
    for (const Case& c : cases) {
        double engine = c.up ? CjeRoundUpNice(c.x, 1000) : CjeRoundDownNice(c.x, 1000);
        // The graph library rounds its argument in place, while the engine's functions return the
        // result, so it is handed a copy of x.
        double graph = c.x;
        if (c.up)
            RoundUpNice(graph, 1000);
        else
            RoundDownNice(graph, 1000);
        EXPECT_NEAR(engine, c.engine, 1e-12) << c.x << (c.up ? " up" : " down");
        EXPECT_NEAR(graph, c.graph, 1e-12) << c.x << (c.up ? " up" : " down") << " (graph library)";
    }
}

TEST(CjeScaleTools, DisplayFactorsFollowTheDefaultRangeAndDecimals) {
    struct Case {
        double hi;
        int decimals;
        double factor;
        const char16_t* caption;
        double lastTick, step;
        int perLabel;
    };
    // Ticks are given in units of the factor: 2e6 with factor 1000 ends at 2000, and steps of 100
    // with five ticks per label put a label at every 500. The same range without decimals keeps
    // factor 1 and an empty caption, so the decimals take part in the choice as well as the size.
    const Case cases[] = {
        {2e6, 1, 1000, u"x1000", 2000, 100, 5},
        {2e6, 0, 1, u"", 2e6, 1e5, 5},
        {5e9, 1, 1e6, u"x10^6", 5000, 200, 5},
        {0.005, 2, 0.001, u"x0.001", 5, 0.2, 5},
    };
    for (const Case& c : cases) {
        TestChannel channel;
        channel.m_decimals = c.decimals;
        CjeScale& scale = channel.GetScale();
        scale.SetDefaultRange(CjeMinMaxReal(0, c.hi));
        scale.SetRange(CjeMinMaxReal(0, c.hi));
        EXPECT_EQ(scale.GetFactor(), c.factor) << c.hi;
        CxxTString caption;
        scale.GetFactorText(caption);
        EXPECT_EQ(caption, CxxTString(c.caption)) << c.hi;
        std::vector<double> ticks = Ticks(scale.GetTicks());
        ASSERT_GE(ticks.size(), 2u);
        EXPECT_EQ(ticks.front(), 0) << c.hi;
        EXPECT_NEAR(ticks.back(), c.lastTick, c.lastTick * 1e-12) << c.hi;
        EXPECT_NEAR(ticks[1], c.step, c.step * 1e-12) << c.hi;
        EXPECT_EQ(scale.GetTicks().ticksPerLabel, c.perLabel) << c.hi;
    }
}

TEST(CjeScaleTools, AxisNumbersTakeTheShownSeparatorNotTheProcessLocale) {
    CxxTString text;
    {
        LocaleGuard german("de_DE.UTF-8");
        ASSERT_TRUE(german.ok());
        // Six significant digits are kept and no thousands separator is put in, so 1234.5678 gives
        // 1234.57.
        CjeScale::FormatNumber(text, 1234.5678);
        EXPECT_EQ(text, u"1234.57");
        CjeScale::FormatNumber(text, 0.5);
        EXPECT_EQ(text, u"0.5");
        // The shown separator is a setting apart from the locale. It is switched for the rest of
        // this block, and the dot is back once the block ends.
        CommaSeparator comma;
        CjeScale::FormatNumber(text, 1234.5678);
        EXPECT_EQ(text, u"1234,57");
        CjeScale::FormatNumber(text, -0.25);
        EXPECT_EQ(text, u"-0,25");
    }
    CjeScale::FormatNumber(text, 1234.5678);
    EXPECT_EQ(text, u"1234.57");
}

TEST(CjeScaleTools, DamagedLabelSpacingInAnArchiveIsRepaired) {
    struct Case {
        int first, perLabel, count;
        int expectFirst, expectPerLabel;
    };
    // A spacing below 1 becomes 1. The first label is brought into the ticks that exist: 40 with
    // three ticks becomes 2, the last index, and -4 becomes 0. Without ticks there is no last
    // index, so 5 falls back to 0.
    const Case cases[] = {
        {0, 0, 3, 0, 1}, {0, -5, 3, 0, 1}, {40, 2, 3, 2, 2}, {-4, 2, 3, 0, 2}, {5, 1, 0, 0, 1}};
    for (const Case& c : cases) {
        VectorArchive out(true);
        out.SerializeClass(CjeScaleFigs::Creator());
        out.WriteInt32(c.count);
        out.WriteInt32(c.first);
        out.WriteInt32(c.perLabel);
        for (int i = 0; i < c.count; ++i)
            out.WriteDouble(i);
        VectorArchive in(out.bytes);
        CjeScaleFigs read;
        read.Serialize(in);
        EXPECT_EQ(read.firstLabel, c.expectFirst) << c.first << "/" << c.perLabel;
        EXPECT_EQ(read.ticksPerLabel, c.expectPerLabel) << c.first << "/" << c.perLabel;
        EXPECT_EQ(read.count, c.count);
    }
}

TEST(CjeScaleTools, ARangeFromAnotherAxisIsCarriedOverAndShown) {
    TestChannel a, b;
    a.m_decimals = 2;
    b.m_decimals = 2;
    a.GetScale().SetRange(CjeMinMaxReal(0, 10));
    CjeScale& scale = b.GetScale();
    // 2 and 4.0000004 of 10 become 20 and 40.000004 of 100. Both channels show two decimals, so
    // the surviving 0.000004 proves that the rounding does not go by the channel's decimals.
    scale.SetShownFromScale(&a, CjeMinMaxReal(2, 4.0000004));
    ExpectRange(scale.GetShownRange(), 20, 40.000004, "mapped onto 0 to 100, six places");
    // Its own channel's range is taken as it stands, widening the stored ranges.
    scale.SetShownFromScale(&b, CjeMinMaxReal(-50, 150));
    ExpectRange(scale.GetShownRange(), -50, 150, "own");
    ExpectRange(scale.GetDefaultRange(), -50, 150, "default widened");
    // Without a channel to carry from, nothing moves.
    scale.SetShownFromScale(nullptr, CjeMinMaxReal(1, 2));
    ExpectRange(scale.GetShownRange(), -50, 150, "no source");
}

} // namespace cje_scale_tools_test
