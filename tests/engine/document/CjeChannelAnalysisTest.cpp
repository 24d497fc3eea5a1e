#include "engine/document/channels/CjeChannel.h"
#include "tests/engine/document/EngineTestSupport.h"
#include "tests/common/DocDouble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace cje_channel_analysis_test {

namespace {

constexpr double m = kMissingValue;
constexpr double f = kFailedValue;

// A channel double whose hidden rows and time spacing the test chooses.
class AnalysisChannel : public TestChannel {
public:
    bool IsRowHidden(int item) override { return m_hidden.count(item) > 0; }
    bool HasIrregularTimes() override { return m_irregular; }
    std::set<int> m_hidden;
    bool m_irregular = false;
};

class ChannelAnalysisTest : public testing::Test {
protected:
    ChannelAnalysisTest() {
        for (CjeSOBKind kind : {CjeSOBKind::ItemChannel, CjeSOBKind::TimeChannel, CjeSOBKind::CalcChannel}) {
            CjeSOBCreator previous;
            CjeRegisterSOBKind(
                kind,
                [kind] {
                    auto c = std::make_unique<AnalysisChannel>();
                    c->SetKind(kind);
                    return c;
                },
                &previous);
            m_previous.push_back({kind, previous});
        }
    }
    ~ChannelAnalysisTest() override {
        for (auto& [kind, creator] : m_previous)
            CjeRegisterSOBKind(kind, creator);
    }

    AnalysisChannel* Make(CjeSOBKind kind, const std::vector<double>& values) {
        auto* c = static_cast<AnalysisChannel*>(doc.GetSys()->CreateSOB(kind));
        Fill(*c, values);
        return c;
    }
    static void Fill(AnalysisChannel& c, const std::vector<double>& values) {
        c.m_values.clear();
        for (std::size_t i = 0; i < values.size(); ++i)
            c.m_values[static_cast<int>(i)] = values[i];
        c.SetFirstItem(0);
        c.SetItemCount(static_cast<int>(values.size()));
        c.ResetOrder();
    }
    CjeCursorPart& Cursor() { return doc.GetCursor(); }

    FactoryDoubles factory;
    std::vector<std::pair<CjeSOBKind, CjeSOBCreator>> m_previous;
    DocDouble seams;
    CjeDoc doc{seams.services, seams.dialogs};
};

TEST_F(ChannelAnalysisTest, RatiosAndChangesBetweenTwoItems) {
    struct Case {
        double a, b, ratio, change;
    } cases[] = {
        {3, 3, 1, 0}, {0, 0, 1, 0}, {0, 5, f, 5}, {2, 0, 0, -2}, {2, 5, 2.5, 3}, {m, 4, m, m}, {4, f, m, m},
    };
    AnalysisChannel* y = Make(CjeSOBKind::CalcChannel, {});
    for (const Case& c : cases) {
        Fill(*y, {c.a, c.b});
        EXPECT_DOUBLE_EQ(y->GetRatio(0, 1), c.ratio) << c.a << " " << c.b;
        EXPECT_DOUBLE_EQ(y->GetChange(0, 1), c.change) << c.a << " " << c.b;
    }
    // An item outside the channel's items is no value.
    Fill(*y, {1, 2});
    EXPECT_EQ(y->GetChange(0, 2), m);
    EXPECT_EQ(y->GetRatio(-1, 1), m);

    // The pair and position forms go through the same items.
    AnalysisChannel* x = Make(CjeSOBKind::CalcChannel, {30, 10, 20});
    Fill(*y, {3, 1, 2});
    CjeOrder& order = x->GetValidOrder();
    EXPECT_EQ(y->GetChangeByPosition(order, 0, 2), 2);
    EXPECT_EQ(y->GetRatioByPosition(order, 0, 2), 3);
    CjeCursorPair pair{&order, 1, 0, 0, 2};
    EXPECT_EQ(y->GetChangeOfPair(pair), 2);
    EXPECT_EQ(y->GetSecondValue(pair), 3);
}

TEST_F(ChannelAnalysisTest, GradientsBetweenItemsAndPositions) {
    AnalysisChannel* x = Make(CjeSOBKind::CalcChannel, {0, 2, 2, m});
    AnalysisChannel* y = Make(CjeSOBKind::CalcChannel, {1, 5, 7, 9});
    EXPECT_EQ(y->GetGradient(0, 1, x), 2);
    EXPECT_EQ(y->GetGradient(1, 2, x), f);
    EXPECT_EQ(y->GetGradient(0, 3, x), m);
    EXPECT_EQ(y->GetGradient(0, 1, nullptr), m);
    CjeOrder& order = x->GetValidOrder();
    EXPECT_EQ(y->GetGradientByPosition(order, 0, 1), 2);
    EXPECT_EQ(y->GetGradientByPosition(order, 0, 7), m);
    CjeCursorPair pair{&order, 0, 1, 0, 9};
    EXPECT_EQ(y->GetGradientOfPair(pair), m) << "a position outside the order";
    pair.secondPosition = 1;
    EXPECT_EQ(y->GetGradientOfPair(pair), 2);
}

TEST_F(ChannelAnalysisTest, LocalGradientWindowFollowsTheSpanOrTheSnapWidth) {
    const std::vector<double> xs = {0, 0.5, 1, 1.5, 10};
    const std::vector<double> ys = {0, 0.25, 1, 2.25, 100};
    Cursor().m_gradientSpan = 1;
    Cursor().m_gradientPercent = 2; // 2% of the automatic range 0..100: a width of 2
    AnalysisChannel* y = Make(CjeSOBKind::CalcChannel, ys);

    // An item axis counts one item either side: positions 1 to 3.
    AnalysisChannel* items = Make(CjeSOBKind::ItemChannel, xs);
    EXPECT_DOUBLE_EQ(y->GetLocalGradientAtPosition(items->GetValidOrder(), 2), 2);
    // So does a regularly timed time axis; an irregular one takes the snap width.
    AnalysisChannel* time = Make(CjeSOBKind::TimeChannel, xs);
    EXPECT_DOUBLE_EQ(y->GetLocalGradientAtPosition(time->GetValidOrder(), 2), 2);
    time->m_irregular = true;
    EXPECT_DOUBLE_EQ(y->GetLocalGradientAtPosition(time->GetValidOrder(), 2), 1.5);
    // Any other x channel: x from 0 to 2, positions 0 to 3.
    AnalysisChannel* other = Make(CjeSOBKind::CalcChannel, xs);
    EXPECT_DOUBLE_EQ(y->GetLocalGradientAtPosition(other->GetValidOrder(), 2), 1.5);
    // At the ends the window is cut to the order.
    EXPECT_DOUBLE_EQ(y->GetLocalGradientAtPosition(items->GetValidOrder(), 0), 0.5);
    CjeCursorPair pair{&items->GetValidOrder(), 0, 2, 0, 2};
    EXPECT_DOUBLE_EQ(y->GetLocalGradientOfPair(pair), 2);

    // Equal x at both ends of the window, a missing x, a missing y.
    Fill(*items, {1, 1, 1});
    Fill(*y, {1, 2, 3});
    EXPECT_EQ(y->GetLocalGradientAtPosition(items->GetValidOrder(), 1), f);
    Fill(*items, {0, 1, m});
    EXPECT_EQ(y->GetLocalGradientAtPosition(items->GetValidOrder(), 2), m);
    Fill(*items, {0, 1, 2});
    Fill(*y, {m, 2, 3});
    EXPECT_EQ(y->GetLocalGradientAtPosition(items->GetValidOrder(), 1), m);
    EXPECT_EQ(y->GetLocalGradientAtPosition(items->GetValidOrder(), 3), m);
}

TEST_F(ChannelAnalysisTest, AreasAreTrapezoidsThatSkipMissingValues) {
    // Trapezoids: [0,1] 1/2 + 3/2, [1,2] 3/2 (y missing at 2), [2,4] 2 x 2/2.
    AnalysisChannel* x = Make(CjeSOBKind::CalcChannel, {0, 1, 2, 4});
    AnalysisChannel* y = Make(CjeSOBKind::CalcChannel, {1, 3, m, 2});
    CjeOrder& order = x->GetValidOrder();
    struct Case {
        int p, q;
        double area;
    } cases[] = {{0, 3, 5.5}, {3, 0, 5.5}, {2, 2, 0}, {0, 1, 2}, {1, 2, 1.5}, {0, 4, m}, {-1, 2, m}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(y->GetAreaByPosition(order, c.p, c.q), c.area) << c.p << " " << c.q;
    CjeCursorPair pair{&order, 0, 3, 0, 3};
    EXPECT_DOUBLE_EQ(y->GetAreaOfPair(pair), 5.5);

    // The order lists items without an x at its end: they add nothing rather than a
    // width of a million.
    Fill(*x, {0, m, 1});
    Fill(*y, {1, 1, 1});
    EXPECT_EQ(x->GetValidOrder().GetVisibleItems(), (std::vector<std::int32_t>{0, 2, 1}));
    EXPECT_DOUBLE_EQ(y->GetAreaByPosition(x->GetValidOrder(), 0, 2), 1);
}

TEST_F(ChannelAnalysisTest, AveragesCountOnlyRealValues) {
    AnalysisChannel* x = Make(CjeSOBKind::CalcChannel, {0, 1, 2, 3});
    AnalysisChannel* y = Make(CjeSOBKind::CalcChannel, {2, m, 4, f});
    CjeOrder& order = x->GetValidOrder();
    EXPECT_DOUBLE_EQ(y->GetAverageByPosition(order, 0, 3), 3);
    EXPECT_DOUBLE_EQ(y->GetAverageByPosition(order, 3, 0), 3);
    EXPECT_DOUBLE_EQ(y->GetAverageByPosition(order, -5, 9), 3) << "positions are clamped";
    EXPECT_DOUBLE_EQ(y->GetAverageByPosition(order, 2, 2), 4);
    EXPECT_EQ(y->GetAverageByPosition(order, 3, 3), f);
    Fill(*y, {m, m, f, m});
    EXPECT_EQ(y->GetAverageByPosition(order, 0, 3), m);
}

TEST_F(ChannelAnalysisTest, StepsTakeTheChangeOverTheLastFullStep) {
    AnalysisChannel* x = Make(CjeSOBKind::CalcChannel, {0, 1, 2, 3, 4, 5, 6, 7, 8});
    AnalysisChannel* y = Make(CjeSOBKind::CalcChannel, {0, 1, 4, 9, 16, 25, 36, 49, 64});
    CjeOrder& order = x->GetValidOrder();
    struct Case {
        int distance, p, q;
        double steps;
    } cases[] = {
        {4, 0, 8, 64 - 16}, {4, 0, 6, 16}, {2, 0, 7, 36 - 16}, {2, 8, 0, 0 - 4},
        {4, 0, 3, 0},       {4, 5, 5, 0},  {1, 2, 3, 5},       {4, 0, 9, m},
    };
    for (const Case& c : cases) {
        Cursor().m_stepsDistance = c.distance;
        EXPECT_DOUBLE_EQ(y->GetStepsByPosition(order, c.p, c.q), c.steps)
            << c.distance << ": " << c.p << " to " << c.q;
    }
    // A missing start takes the first real value as its base; a gap ends in no value.
    Cursor().m_stepsDistance = 2;
    Fill(*y, {m, 1, 2, 3, 4, m, 6, 7, 8});
    EXPECT_DOUBLE_EQ(y->GetStepsByPosition(order, 0, 4), 3 - 1);
    EXPECT_EQ(y->GetStepsByPosition(order, 0, 5), m);
    EXPECT_DOUBLE_EQ(y->GetStepsByPosition(order, 0, 7), 6 - 3);
}

TEST_F(ChannelAnalysisTest, RunningAreaPutsTheLivePointInItsPlace) {
    AnalysisChannel* x = Make(CjeSOBKind::CalcChannel, {0, 1, 2, 3});
    AnalysisChannel* y = Make(CjeSOBKind::CalcChannel, {2, 2, 2, 2});
    x->SetLive(1.5);
    y->SetLive(4);
    // [0,1] 2, [1,1.5] 1.5, [1.5,2] 1.5, [2,3] 2.
    EXPECT_DOUBLE_EQ(y->GetRunningArea(x, 4), 7);
    // Only the items below the one being computed: the live point comes last.
    EXPECT_DOUBLE_EQ(y->GetRunningArea(x, 2), 3.5);
    // Below every recorded x it comes first, and the widths count without sign.
    x->SetLive(-1);
    EXPECT_DOUBLE_EQ(y->GetRunningArea(x, 2), 3 + 2);
    EXPECT_DOUBLE_EQ(y->GetRunningArea(x, 0), 0);
    EXPECT_EQ(y->GetRunningArea(nullptr, 2), m);

    // The walk goes over the items the Table hides, in x order.
    AnalysisChannel* rows = Make(CjeSOBKind::ItemChannel, {0, 1, 2, 3});
    rows->m_hidden = {1};
    Fill(*x, {3, 1, 0, 2});
    x->SetLive(10);
    y->SetLive(2);
    EXPECT_EQ(x->GetValidOrder().GetVisibleCount(), 3);
    EXPECT_DOUBLE_EQ(y->GetRunningArea(x, 4), 20);
    // A live point without a real x adds nothing.
    x->SetLive(m);
    EXPECT_DOUBLE_EQ(y->GetRunningArea(x, 4), 6);
}

// An order whose items already stand in their places, or whose valued items do with gaps
// of items without a value (last in the order), is held without arrays; every look-up must
// answer as the arrays would, worked out here by a stable sort of the values without the
// hidden rows, also after appends that keep or break the order.
TEST_F(ChannelAnalysisTest, AnOrderHeldAsACountAnswersAsItsArraysWould) {
    const double nan = std::nan("");
    struct Case {
        const char* what;
        std::vector<double> values;
        std::set<int> hidden;
        std::vector<double> appended;
        bool implicitAfter;      // a count alone
        bool withoutArraysAfter; // a count and the gaps
    } cases[] = {
        {"empty", {}, {}, {}, true, true},
        {"one item", {4}, {}, {}, true, true},
        {"in order", {0, 1, 1, 2, 5}, {}, {}, true, true},
        {"appended in order", {0, 1, 2}, {}, {2, 3, 7}, true, true},
        {"one out of order appended", {0, 1, 2, 3}, {}, {5, 1.5, 6}, false, false},
        {"hidden row", {0, 1, 2, 3}, {2}, {}, false, false},
        {"hidden row appended", {0, 1, 2}, {3}, {4}, false, false},
        {"out of order", {2, 0, 1}, {}, {}, false, false},
        {"removed item leaves a missing value", {0, 1, m, 3}, {}, {}, false, true},
        {"gaps at the start, in runs and at the end", {m, m, 0, 1, nan, f, 1, 4, m}, {}, {}, false, true},
        {"only a gap at the end", {0, 1, 2, m, nan}, {}, {}, false, true},
        {"no item with a value", {m, nan, f}, {}, {}, false, true},
        {"one item without a value", {nan}, {}, {}, false, true},
        {"a step back between gaps", {0, m, 3, 2, m, 4}, {}, {}, false, false},
        {"gaps with a hidden row", {0, m, 1, 2, m}, {2}, {}, false, false},
        {"a hidden item of a gap", {0, m, 1}, {1}, {}, false, false},
        {"appended into gaps and after them", {0, m, 1}, {}, {m, 2, nan, f, 3, 3}, false, true},
        {"appended gaps after a recording in order", {0, 1}, {}, {m, m, 5}, false, true},
        {"appended out of order after a gap", {0, m, 2}, {}, {1}, false, false},
        {"appended to a recording without values", {m, m}, {}, {m, 5, 6}, false, true},
        {"appended hidden after a gap", {0, m, 2}, {4}, {3, 4}, false, false},
    };
    AnalysisChannel* rows = Make(CjeSOBKind::ItemChannel, {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int total = static_cast<int>(c.values.size() + c.appended.size());
        std::vector<double> all(c.values);
        all.insert(all.end(), c.appended.begin(), c.appended.end());
        Fill(*rows, std::vector<double>(static_cast<std::size_t>(total), 0));
        rows->m_hidden = c.hidden;
        AnalysisChannel* x = Make(CjeSOBKind::CalcChannel, c.values);
        CjeOrder& order = x->GetValidOrder();
        for (std::size_t k = 0; k < c.appended.size(); ++k) {
            const int item = static_cast<int>(c.values.size() + k);
            x->m_values[item] = c.appended[k];
            x->SetItemCount(item + 1);
            order.Refresh(item);
        }
        CjeOrder& valid = x->GetValidOrder();
        EXPECT_EQ(valid.IsImplicit(), c.implicitAfter);
        EXPECT_EQ(valid.HoldsNoArrays(), c.withoutArraysAfter);

        std::vector<std::int32_t> sorted(static_cast<std::size_t>(total));
        for (int i = 0; i < total; ++i)
            sorted[static_cast<std::size_t>(i)] = i;
        const auto unordered = [](double v) { return v == m || v == f || v != v; };
        std::stable_sort(sorted.begin(), sorted.end(), [&](std::int32_t a, std::int32_t b) {
            const double u = all[static_cast<std::size_t>(a)];
            const double v = all[static_cast<std::size_t>(b)];
            if (unordered(u) != unordered(v))
                return unordered(v);
            return !unordered(u) && u < v;
        });
        std::vector<std::int32_t> visible;
        for (std::int32_t item : sorted)
            if (!c.hidden.count(item))
                visible.push_back(item);

        EXPECT_EQ(valid.GetSortedItems(), sorted);
        EXPECT_EQ(valid.GetVisibleItems(), visible);
        ASSERT_EQ(valid.GetVisibleCount(), static_cast<int>(visible.size()));
        EXPECT_EQ(valid.GetSortedCount(), total);
        for (int p = -1; p <= total; ++p) {
            const bool in = p >= 0 && p < static_cast<int>(visible.size());
            EXPECT_EQ(valid.ItemAtPosition(p), in ? visible[static_cast<std::size_t>(p)] : -1) << p;
            EXPECT_EQ(valid.SortedItemAt(p), p >= 0 && p < total ? sorted[static_cast<std::size_t>(p)] : -1)
                << p;
        }
        for (int item = -1; item <= total; ++item) {
            const auto at = std::find(visible.begin(), visible.end(), item);
            EXPECT_EQ(valid.VisiblePositionOf(item),
                      at == visible.end() ? -1 : static_cast<int>(at - visible.begin()))
                << item;
        }
        const CjeOrderPositions whole = valid.GetPositionRange(nullptr, nullptr);
        EXPECT_EQ(whole.min, 0);
        EXPECT_EQ(whole.max, static_cast<int>(visible.size()) - 1);
        if (!visible.empty()) {
            // The first visible position at or after 1, by a walk over the expected order.
            int want = 0;
            const auto valueAt = [&](int p) {
                return all[static_cast<std::size_t>(visible[static_cast<std::size_t>(p)])];
            };
            while (want < static_cast<int>(visible.size()) && !unordered(valueAt(want)) && valueAt(want) < 1)
                ++want;
            EXPECT_EQ(valid.FindFirstAtOrAfter(1), want);
            int last = static_cast<int>(visible.size()) - 1;
            while (last >= 0 && (unordered(valueAt(last)) || valueAt(last) > 1))
                --last;
            EXPECT_EQ(valid.FindLastAtOrBefore(1), last);
        }
    }
}

TEST_F(ChannelAnalysisTest, RatesAgainstTheTimeChannel) {
    Cursor().m_gradientSpan = 1;
    AnalysisChannel* time = Make(CjeSOBKind::TimeChannel, {0, 1, 2, 3, 4});
    AnalysisChannel* y = Make(CjeSOBKind::CalcChannel, {0, 1, 4, 9, 16});
    EXPECT_DOUBLE_EQ(y->GetRateByItems(2), (9 - 1) / 2.0);
    EXPECT_DOUBLE_EQ(y->GetSlopePerItem(2), (9 - 1) / 2.0);
    EXPECT_DOUBLE_EQ(y->GetTimeRate(2), y->GetRateByItems(2));
    // One past the recorded items the live time and value close the window.
    time->SetLive(5);
    y->SetLive(30);
    EXPECT_DOUBLE_EQ(y->GetRateByItems(5), (30 - 16) / 1.0);
    EXPECT_EQ(y->GetSlopePerItem(5), m);
    EXPECT_EQ(y->GetRateByItems(7), m);
    // At the item computed the live point stands in, also for a recorded item.
    time->SetLive(0.5);
    y->SetLive(0.5);
    EXPECT_DOUBLE_EQ(y->GetRateByItems(0), 1);
    // The rate of the rates at items 1 (2) and 3 (6).
    EXPECT_DOUBLE_EQ(y->GetSecondRateByItems(2), (6 - 2) / 2.0);

    // Irregular times: a window of the snap width (2% of 0..100) around the item's time.
    time->m_irregular = true;
    Cursor().m_gradientPercent = 2;
    EXPECT_DOUBLE_EQ(y->GetRateByTime(2), (9 - 1) / 2.0);
    EXPECT_DOUBLE_EQ(y->GetTimeRate(2), y->GetRateByTime(2));
    time->SetLive(4);
    y->SetLive(20);
    EXPECT_DOUBLE_EQ(y->GetRateByTime(4), 20 - 9);
    EXPECT_EQ(y->GetRateByTime(5), m);
    Fill(*time, {0, 1, m, 3, 4});
    EXPECT_EQ(y->GetRateByTime(2), m);

    // No time channel in use, no rate.
    time->m_inUse = false;
    for (double rate :
         {y->GetRateByItems(2), y->GetRateByTime(2), y->GetTimeRate(2), y->GetSecondTimeRate(2)})
        EXPECT_EQ(rate, m);
}

TEST_F(ChannelAnalysisTest, FindItemRangeNarrowsToRealValuesInside) {
    AnalysisChannel* t = Make(CjeSOBKind::CalcChannel, {0, 1, m, 3, 4, 5});
    struct Case {
        double low, high;
        int lo, hi;
        bool found;
        int first, last;
    } cases[] = {
        {1, 3, 3, 3, true, 1, 3},
        {3.5, 0.5, 0, 5, true, 1, 3},
        {-10, 10, -4, 99, true, 0, 5},
        {1.5, 2.5, 3, 3, false, 0, 0},
    };
    for (const Case& c : cases) {
        int lo = c.lo, hi = c.hi;
        EXPECT_EQ(t->FindItemRange(c.low, c.high, lo, hi), c.found) << c.low << " " << c.high;
        if (c.found) {
            EXPECT_EQ(lo, c.first);
            EXPECT_EQ(hi, c.last);
        }
    }
}

// --- ranges ---

class AnalysisRangeTest : public ChannelAnalysisTest {
protected:
    CjeAnalysisRange RangeOf(const std::vector<double>& ys, void (CjeChannel::*op)(CjeAnalysisRange&),
                             int reference = 0) {
        std::vector<double> xs;
        for (std::size_t i = 0; i < ys.size(); ++i)
            xs.push_back(static_cast<double>(i));
        Fill(*x, xs);
        Fill(*y, ys);
        CjeAnalysisRange range{&x->GetValidOrder(), reference, 0, static_cast<int>(ys.size())};
        (y->*op)(range);
        return range;
    }
    AnalysisChannel* x = Make(CjeSOBKind::CalcChannel, {});
    AnalysisChannel* y = Make(CjeSOBKind::CalcChannel, {});
};

TEST_F(AnalysisRangeTest, RatioRanges) {
    struct Case {
        std::vector<double> values;
        double low, high;
    } cases[] = {
        {{2, 4}, 0.5, 2},    {{-2, 4}, -2, 1},       {{2, 4, 0}, 0, 2}, {{4, 8, 0.5}, 0.0625, 16},
        {{-2, -8}, 0.25, 4}, {{-2, 4, 0, m}, -2, 1}, {{0, m}, 0, 0},    {{}, 0, 0},
    };
    for (const Case& c : cases) {
        CjeAnalysisRange r = RangeOf(c.values, &CjeChannel::GetRatioRange);
        EXPECT_DOUBLE_EQ(r.low, c.low) << testing::PrintToString(c.values);
        EXPECT_DOUBLE_EQ(r.high, c.high) << testing::PrintToString(c.values);
    }
}

TEST_F(AnalysisRangeTest, ValueChangeAreaAndGradientRanges) {
    using Op = void (CjeChannel::*)(CjeAnalysisRange&);
    struct Case {
        const char* name;
        Op op;
        std::vector<double> values;
        int reference;
        double low, high;
    } cases[] = {
        {"value", &CjeChannel::GetValueRange, {3, m, -1, 2}, 0, -1, 3},
        {"value2", &CjeChannel::GetValueRange2, {3, m, -1, 2}, 0, -1, 3},
        {"value empty", &CjeChannel::GetValueRange, {m, f}, 0, 0, 0},
        {"change", &CjeChannel::GetChangeRange, {3, m, -1, 2}, 0, -4, 4},
        {"change2", &CjeChannel::GetChangeRange2, {3, -1}, 0, -4, 4},
        // areas from position 1 to each position: 0.5, 0, 1.5, -0.5
        {"area", &CjeChannel::GetAreaRange, {-1, 2, 1, -5}, 1, -0.5, 1.5},
        {"area positive", &CjeChannel::GetAreaRange, {1, 1, 1}, 0, 0, 2},
        {"gradient", &CjeChannel::GetGradientRange, {1, 3, 2, 7}, 0, 0, 2},
        {"gradient empty", &CjeChannel::GetGradientRange, {1}, 0, 0, 0},
        {"local gradient", &CjeChannel::GetLocalGradientRange, {0, 1, 4, 9}, 0, 1, 5},
    };
    // A snap width of 2: the local gradient spans a position either side.
    Cursor().m_gradientPercent = 2;
    for (const Case& c : cases) {
        CjeAnalysisRange r = RangeOf(c.values, c.op, c.reference);
        EXPECT_DOUBLE_EQ(r.low, c.low) << c.name;
        EXPECT_DOUBLE_EQ(r.high, c.high) << c.name;
    }
    // An empty stretch of the order.
    Fill(*y, {1, 2});
    CjeAnalysisRange empty{&x->GetValidOrder(), 0, 1, 1};
    y->GetLocalGradientRange(empty);
    EXPECT_EQ(empty.low, 0);
    EXPECT_EQ(empty.high, 0);
}

TEST_F(AnalysisRangeTest, MinMaxOverAllItemsOrTheAutomaticRange) {
    CjeAnalysisRange r = RangeOf({5, m, -2, 1}, &CjeChannel::GetMinMax);
    EXPECT_EQ(r.low, -2);
    EXPECT_EQ(r.high, 5);
    y->GetScale().SetDefaultRange(CjeMinMaxReal(40, -10));
    r = RangeOf({m}, &CjeChannel::GetMinMax);
    EXPECT_EQ(r.low, -10);
    EXPECT_EQ(r.high, 40);
}

TEST_F(AnalysisRangeTest, LobeAreasSumRunsOfConsecutiveLobes) {
    // Lobes against x = item: positive 0 to 2 (area 2), negative 4 to 6 across a missing
    // value (-0.5 - 1), positive 8 alone (0); runs sum to 2, 0.5, 0.5, -1.5, -1.5 and 0.
    CjeAnalysisRange r = RangeOf({1, 1, 1, 0, -1, m, -2, 0, 3}, &CjeChannel::GetLobeAreaRange);
    EXPECT_DOUBLE_EQ(r.low, -1.5);
    EXPECT_DOUBLE_EQ(r.high, 2);
    r = RangeOf({0, m, 0}, &CjeChannel::GetLobeAreaRange);
    EXPECT_EQ(r.low, 0);
    EXPECT_EQ(r.high, 0);

    // Lobes of two positions each, of area 2 and -1 by turns. A hundred are summed (the
    // longest run from a positive lobe to the last positive one gives 51)...
    std::vector<double> pairs;
    for (int i = 0; i < 200; ++i)
        pairs.push_back((i / 2) % 2 ? -1.0 : 2.0);
    CjeAnalysisRange lobes = RangeOf(pairs, &CjeChannel::GetLobeAreaRange, 3);
    EXPECT_DOUBLE_EQ(lobes.low, -1);
    EXPECT_DOUBLE_EQ(lobes.high, 51);
    // ... beyond that the plain area range stands in.
    pairs.push_back(2.0);
    pairs.push_back(2.0);
    lobes = RangeOf(pairs, &CjeChannel::GetLobeAreaRange, 3);
    CjeAnalysisRange areas = RangeOf(pairs, &CjeChannel::GetAreaRange, 3);
    EXPECT_EQ(lobes.low, areas.low);
    EXPECT_EQ(lobes.high, areas.high);
}

} // namespace

} // namespace cje_channel_analysis_test
