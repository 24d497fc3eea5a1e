#include "engine/document/objects/CjeChannelList.h"

#include "core/CxxSentinel.h"
#include "engine/document/channels/CjeChannelCalc.h"
#include "engine/document/channels/CjeChannelReal.h"
#include "engine/document/channels/CjeChannelText.h"
#include "engine/document/channels/CjeChannelTime.h"
#include "engine/document/channels/CjeChannelVariable.h"
#include "tests/engine/document/RealChannel.h"
#include "tests/engine/document/EngineTestSupport.h"
#include "tests/common/DocDouble.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace cje_channel_list_test {

namespace {

constexpr double m = kMissingValue;

// A graph part whose axes the test chooses.
class AxesGraph : public CjeGraphPart {
public:
    void GetAxes(CjeGraphAxes& axes) const override { axes = m_axes; }
    CjeGraphAxes m_axes;
};

class ChannelListTest : public testing::Test {
protected:
    ChannelListTest() {
        list.SetDoc(&doc);
        graph = static_cast<AxesGraph*>(&doc.GetGraph());
    }
    static CjeDocPartCreators GraphCreators() {
        CjeDocPartCreators creators = CjeDocPartCreators::StandIns();
        creators.graph = [] { return std::make_unique<AxesGraph>(); };
        return creators;
    }
    // A channel of the list with values at items 0, 1, ... and the shown range given.
    TestChannel* Add(const char16_t* name, const std::vector<double>& values, double low, double high,
                     CjeSOBKind kind = CjeSOBKind::CalcChannel) {
        auto* c = static_cast<TestChannel*>(doc.GetSys()->CreateSOB(kind));
        c->SetName(name);
        for (std::size_t i = 0; i < values.size(); ++i)
            c->m_values[static_cast<int>(i)] = values[i];
        c->SetItemCount(static_cast<int>(values.size()));
        c->m_decimals = 1;
        SetAllRanges(*c, low, high);
        c->ResetOrder();
        list.Append(c);
        return c;
    }
    static void SetAllRanges(CjeChannel& c, double low, double high) {
        c.GetScale().SetDefaultRange(CjeMinMaxReal(low, high));
        c.GetScale().SetNormalRange(CjeMinMaxReal(low, high));
        c.GetScale().SetZoomRange(CjeMinMaxReal(low, high));
        c.GetScale().SetRange(CjeMinMaxReal(low, high));
    }
    static std::pair<double, double> Pair(const CjeMinMaxReal& r) { return {r.min, r.max}; }
    static std::pair<double, double> Shown(CjeChannel* c) { return Pair(c->GetScale().GetShownRange()); }
    static std::pair<double, double> Zoom(CjeChannel* c) { return Pair(c->GetScale().GetZoomRange()); }

    FactoryDoubles factory;
    DocDouble seams{GraphCreators()};
    CjeDoc doc{seams.services, seams.dialogs};
    CjeChannelList list;
    AxesGraph* graph = nullptr;
};

using Range = std::pair<double, double>;

// --- hit tests ---

TEST_F(ChannelListTest, NearestChannelAtThePointThenAlongTheAxis) {
    TestChannel* x = Add(u"x", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0, 10);
    TestChannel* a = Add(u"a", std::vector<double>(11, 2.5), 0, 10);
    TestChannel* b = Add(u"b", std::vector<double>(11, 7.5), 0, 10);
    CjeOrder& order = x->GetValidOrder();
    int item = -2;
    EXPECT_EQ(list.FindNearestChannel(order, 0.5, 0.75, &item, true), b);
    EXPECT_EQ(item, 5);
    // Equal distances: the earlier channel of the list.
    EXPECT_EQ(list.FindNearestChannel(order, 0.5, 0.5, &item, true), a);
    list.Remove(a);
    list.Append(a);
    EXPECT_EQ(list.FindNearestChannel(order, 0.5, 0.5, &item, true), b);

    // Nothing at the point's position: the search runs along the shown stretch and reports
    // the item where it found the channel.
    a->m_values = {{8, 5}};
    b->m_values = {};
    EXPECT_EQ(list.FindNearestChannel(order, 0.5, 0.5, &item, true), a);
    EXPECT_EQ(item, 8);
    // Outside the shown stretch of the x axis a value does not count.
    SetAllRanges(*x, 0, 6);
    graph->m_axes.firstY = b;
    EXPECT_EQ(list.FindNearestChannel(order, 0.5, 0.5, &item, false), b);
    EXPECT_EQ(item, 3);
}

TEST_F(ChannelListTest, NearestChannelFallsBackToTheFirstYSlot) {
    TestChannel* x = Add(u"x", {0, 1, 2}, 0, 2);
    TestChannel* a = Add(u"a", {m, m, m}, 0, 10);
    TestChannel* b = Add(u"b", {m, m, m}, 0, 10);
    graph->m_axes = {{x}, b, b};
    CjeOrder& order = x->GetValidOrder();
    // Only the x channel is shown: the first y slot, shown or not.
    a->m_displayed = b->m_displayed = false;
    EXPECT_EQ(list.FindNearestChannel(order, 0.5, 0.5, nullptr, true), b);
    // A hidden first y slot gives way to the first shown channel that is no x channel.
    a->m_displayed = true;
    EXPECT_EQ(list.FindNearestChannel(order, 0.5, 0.5, nullptr, false), a);
}

TEST_F(ChannelListTest, NearestChannelAroundLooksAtThreePositionsOnly) {
    TestChannel* x = Add(u"x", {0, 1, 2, 3, 4, 5, 6}, 0, 6);
    TestChannel* a = Add(u"a", {1, m, m, m, m, m, 1}, 0, 10);
    TestChannel* b = Add(u"b", {m, 9, m, m, m, m, m}, 0, 10);
    CjeOrder& order = x->GetValidOrder();
    EXPECT_EQ(list.FindNearestChannelAround(order, 0.5, 0.1), nullptr);
    EXPECT_EQ(list.FindNearestChannelAround(order, 2.0 / 6, 0.1), b);
    EXPECT_EQ(list.FindNearestChannelAround(order, 1.0 / 6, 0.1), a);
    b->m_displayed = false;
    EXPECT_EQ(list.FindNearestChannelAround(order, 2.0 / 6, 0.1), nullptr);
}

// --- scales ---

TEST_F(ChannelListTest, ShiftAndZoomMoveEveryYAxisByTheSameFraction) {
    TestChannel* x = Add(u"x", {}, 0, 1);
    TestChannel* a = Add(u"a", {}, 0, 10);
    TestChannel* b = Add(u"b", {}, 0, 100);
    TestChannel* c = Add(u"c", {}, -1, 1);
    b->m_displayed = false;
    graph->m_axes.xChannels = {x};
    EXPECT_TRUE(list.ShiftAll(a->GetScale(), 5, 4));
    EXPECT_EQ(Shown(a), Range(1, 11));
    EXPECT_EQ(Shown(b), Range(10, 110));
    EXPECT_DOUBLE_EQ(Shown(c).first, -0.8);
    EXPECT_DOUBLE_EQ(Shown(c).second, 1.2);
    EXPECT_EQ(Shown(x), Range(0, 1));
    EXPECT_FALSE(list.ShiftAll(a->GetScale(), 3, 3));

    // About the centre 3 so that 11 lands on 7: half the span.
    EXPECT_TRUE(list.ZoomAll(a->GetScale(), 3, 7, 11));
    EXPECT_EQ(Shown(a), Range(2, 7));
    EXPECT_EQ(Shown(b), Range(20, 70));
    EXPECT_EQ(Shown(x), Range(0, 1));
}

TEST_F(ChannelListTest, ScaleToFitJoinsTheShownYChannelsInOneRange) {
    TestChannel* x = Add(u"x", {0, 1, 2, 3, 4}, 0, 100);
    TestChannel* a = Add(u"a", {0, 2, 10, 4, m}, 0, 100);
    TestChannel* b = Add(u"b", {m, 50, 150, 70, m}, 0, 1000);
    TestChannel* hidden = Add(u"h", {-500, 0, 0, 0, 0}, 0, 10);
    hidden->m_displayed = false;
    CjeGraphAxes axes{{x}, a, a};
    list.ScaleToFit(axes, false);
    // b's data (50 to 150) is 5 to 15 in a's units.
    EXPECT_EQ(Zoom(a), Range(0, 15));
    EXPECT_EQ(Zoom(b), Range(0, 150));
    EXPECT_EQ(Zoom(hidden), Range(0, 1.5));
    // The x axis spans the positions where other channels hold data and x has a value.
    EXPECT_EQ(Zoom(x), Range(0, 4));
    list.ApplyRanges(true);
    EXPECT_EQ(Shown(a), Range(0, 15));
    list.ApplyRanges(false);
    EXPECT_EQ(Shown(a), Range(0, 100));

    // No shown y channel: the reference keeps what it shows, rounded outward.
    a->m_displayed = b->m_displayed = false;
    a->GetScale().SetRange(CjeMinMaxReal(0.123, 9.876));
    list.ScaleToFit(axes, false);
    EXPECT_DOUBLE_EQ(Zoom(a).first, 0.1);
    EXPECT_DOUBLE_EQ(Zoom(a).second, 9.9);
}

TEST_F(ChannelListTest, ScaleToFitKeepsARecordingsTimeAxisWhileTheDataStayInside) {
    TestChannel* time = Add(u"t", {0, 1, 2, 3}, 0, 20, CjeSOBKind::TimeChannel);
    TestChannel* a = Add(u"a", {1, 2, 3, 4}, 0, 10);
    CjeGraphAxes axes{{time}, a, a};
    time->GetScale().SetRange(CjeMinMaxReal(0, 10));
    list.ScaleToFit(axes, true);
    EXPECT_EQ(Zoom(time), Range(0, 10));
    // Bounds count as inside.
    time->m_values[4] = 10;
    a->m_values[4] = 5;
    time->SetItemCount(5);
    a->SetItemCount(5);
    time->ResetOrder();
    list.ScaleToFit(axes, true);
    EXPECT_EQ(Zoom(time), Range(0, 10));
    time->m_values[5] = 12;
    a->m_values[5] = 5;
    time->SetItemCount(6);
    a->SetItemCount(6);
    time->ResetOrder();
    list.ScaleToFit(axes, true);
    EXPECT_EQ(Zoom(time), Range(0, 12));
    // Without the keep flag the axis always spans the data.
    time->GetScale().SetZoomRangeUnclamped(CjeMinMaxReal(0, 100));
    list.ScaleToFit(axes, false);
    EXPECT_EQ(Zoom(time), Range(0, 12));
}

TEST_F(ChannelListTest, ExtendScalesWidensOnlyForValuesOutside) {
    TestChannel* x = Add(u"x", {0, 1, 2}, 0, 10);
    TestChannel* a = Add(u"a", {1, 2, 3}, 0, 10);
    TestChannel* b = Add(u"b", {10, 20, 30}, 0, 100);
    CjeGraphAxes axes{{x}, a, a};
    EXPECT_FALSE(list.ExtendScalesToItems(axes, 0, 2));
    EXPECT_EQ(Shown(a), Range(0, 10));

    b->m_values[3] = 150;
    a->m_values[3] = 5;
    x->m_values[3] = 3;
    for (CjeChannel* c : {x, a, b})
        c->SetItemCount(4);
    EXPECT_TRUE(list.ExtendScalesToItems(axes, 3, 3));
    EXPECT_GE(Shown(b).second, 150);
    // a follows in its own units: the same fraction of its range.
    EXPECT_DOUBLE_EQ(Shown(a).second * 10, Shown(b).second);
    EXPECT_EQ(Shown(a).first, 0);

    // An x channel that is no time axis widens its own scale.
    x->m_values[4] = 40;
    for (CjeChannel* c : {x, a, b})
        c->SetItemCount(5);
    EXPECT_TRUE(list.ExtendScalesToItems(axes, 4, 4));
    EXPECT_GE(Shown(x).second, 40);
}

TEST_F(ChannelListTest, ExtendScalesWithAHiddenReferenceKeepsTheFirstWidening) {
    TestChannel* x = Add(u"x", {0, 1}, 0, 10);
    TestChannel* a = Add(u"a", {1, 1}, 0, 10);
    TestChannel* b = Add(u"b", {-30, 50}, 0, 100);
    a->m_displayed = false;
    CjeGraphAxes axes{{x}, a, a};
    EXPECT_TRUE(list.ExtendScalesToItems(axes, 0, 1));
    // b's low value widens it downward although b only becomes the reference then.
    EXPECT_LE(Shown(b).first, -30);
    EXPECT_DOUBLE_EQ(Shown(a).first * 10, Shown(b).first);
}

TEST_F(ChannelListTest, RangesFromItemsAndTheirOrder) {
    TestChannel* x = Add(u"x", {0, 5, 10}, 0, 10);
    TestChannel* y = Add(u"y", {}, 0, 10);
    TestChannel* other = Add(u"o", {}, 0, 100);
    list.SetRangesFromItems(x, y, 0, 2, 1, 4);
    EXPECT_EQ(Zoom(x), Range(0, 5));
    EXPECT_EQ(Zoom(y), Range(2, 4));
    EXPECT_EQ(Zoom(other), Range(20, 40));

    // The zoom rectangle: channels off its axes keep what they show in their zoom range.
    ASSERT_EQ(Shown(other), Range(0, 100));
    list.ZoomToItems(x, y, nullptr, 1, 6, 2, 8);
    EXPECT_EQ(Zoom(other), Range(0, 100));
    EXPECT_EQ(Zoom(y), Range(6, 8));
    EXPECT_EQ(Zoom(x), Range(5, 10));

    EventLog().clear();
    for (TestChannel* c : {x, y, other})
        c->m_logScales = true;
    list.SetLimitsFromItems3(x, y, other, 0, 1, 2, 3);
    EXPECT_EQ(EventLog(), (std::vector<std::string>{"o limits x y 0 1 2 3", "y limits x y 0 1 2 3",
                                                    "x limits x y 0 1 2 3"}));
}

// --- flags and order ---

TEST_F(ChannelListTest, SaveOrRestoreShownCopiesOneFlagIntoTheOther) {
    TestChannel* a = Add(u"a", {}, 0, 1);
    TestChannel* b = Add(u"b", {}, 0, 1);
    a->m_shown = true;
    a->m_displayed = false;
    b->m_shown = false;
    b->m_displayed = true;
    list.SaveOrRestoreShown(true);
    EXPECT_TRUE(a->m_displayed);
    EXPECT_TRUE(a->GetMonitorSlot().shown);
    EXPECT_FALSE(b->m_displayed);
    EXPECT_FALSE(b->GetMonitorSlot().shown);

    a->m_displayed = false;
    b->m_displayed = true;
    list.SaveOrRestoreShown();
    EXPECT_FALSE(a->m_shown);
    EXPECT_FALSE(a->GetMonitorSlot().shown);
    EXPECT_TRUE(b->m_shown);
    EXPECT_TRUE(b->GetMonitorSlot().shown);
}

class StateChannel : public TestChannel {
public:
    explicit StateChannel(int state) : m_itemsState(state) {}
    int GetItemsState() override { return m_itemsState; }
    int m_itemsState;
};

TEST(CjeChannelList, ReplayKindOverTheChannelsDataStates) {
    struct Case {
        std::vector<int> states;
        int kind;
    } cases[] = {{{}, 0},  {{0, 0}, 0}, {{2}, 0},    {{2, 0}, 0},
                 {{1}, 4}, {{0, 1}, 4}, {{1, 2}, 3}, {{2, 0, 1}, 3}};
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<StateChannel>> channels;
        CjeChannelList list;
        for (int state : c.states) {
            channels.push_back(std::make_unique<StateChannel>(state));
            list.Append(channels.back().get());
        }
        EXPECT_EQ(list.GetReplayKind(), c.kind) << testing::PrintToString(c.states);
        list.RemoveAll();
    }
}

// Whether a document holds data that a clearing command would lose: a value recorded or
// typed, never a number the document makes again from the items or from other channels.
TEST(CjeChannelList, OnlyRecordedOrTypedValuesAreReadings) {
    const auto fill = [](CjeChannelReal& channel, const std::vector<double>& values) {
        const int n = static_cast<int>(values.size());
        channel.GetValues().Resize(n, m);
        for (int i = 0; i < n; ++i)
            channel.SetValue(i, values[static_cast<std::size_t>(i)]);
        channel.SetFirstItem(0);
        channel.SetItemCount(n);
    };
    RealChannel missing({m, kFailedValue, m});
    RealChannel recorded({m, 2.5, m});
    RealChannel beyondTheCount({m, m, 7});
    beyondTheCount.SetItemCount(2);
    CjeChannelCalc calculated;
    fill(calculated, {1, 2, 3});
    CjeChannelTime grid;
    fill(grid, {0, 1, 2});
    CjeChannelTime stored;
    fill(stored, {0, 1.5, 2});
    stored.GetTimeBase().m_explicit = true;
    CjeChannelText blank;
    blank.GetTexts().Resize(2, CxxTString());
    blank.SetItemCount(2);
    CjeChannelText typed;
    typed.GetTexts().Resize(2, CxxTString());
    typed.SetText(1, u"boiling");
    typed.SetItemCount(2);

    const struct {
        const char* name;
        CjeChannel* channel;
        bool holds;
    } cases[] = {
        {"only sentinels", &missing, false},
        {"one recorded value", &recorded, true},
        {"a value past the count", &beyondTheCount, false},
        {"calculated from others", &calculated, false},
        {"a regular time grid", &grid, false},
        {"stored times", &stored, true},
        {"empty texts", &blank, false},
        {"a typed text", &typed, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.channel->HoldsReadings(), c.holds) << c.name;
        CjeChannelList list;
        list.Append(&missing);
        list.Append(c.channel);
        EXPECT_EQ(list.HoldsReadings(), c.holds) << c.name;
        list.RemoveAll();
    }
}

// A definition that answers whether it takes a rate of change; its tokens can be switched off.
class RateDefinition : public TestSOB, public CjeDefinition {
public:
    explicit RateDefinition(bool takesRate) : TestSOB({CjeSOBKind::Formula}), takesRate(takesRate) {}
    bool HasTokens() override { return tokens; }
    double ValueAt(int) override { return 0; }
    bool IsRateForm() override { return false; }
    bool StartsFromInitial() override { return false; }
    CxxTString DefinitionLabel() override { return {}; }
    CxxTString DefinitionText() override { return {}; }
    bool InColumns() override { return false; }
    const double* ColumnValues(int, int) override { return nullptr; }
    bool TakesRateOfChange() override { return takesRate; }
    bool takesRate;
    bool tokens = true;
};

TEST(CjeChannelList, RateOfChangeIsFoundInEnabledDefinitionsOfVariables) {
    RateDefinition plain(false);
    RateDefinition rate(true);
    TestSOB noFormula({CjeSOBKind::Formula});
    CjeChannelVariable first;
    CjeChannelVariable second;
    CjeChannelVariable third;
    TestChannel notVariable;
    notVariable.SetKind(CjeSOBKind::CalcChannel);
    first.AttachDefinition(&plain);
    third.AttachDefinition(&noFormula);
    CjeChannelList list;
    list.Append(&notVariable);
    list.Append(&first);
    list.Append(&second);
    list.Append(&third);
    EXPECT_FALSE(list.AnyUsesRateOfChange());
    second.AttachDefinition(&rate);
    EXPECT_TRUE(list.AnyUsesRateOfChange());
    // A definition without tokens (or switched off) takes no rate.
    rate.tokens = false;
    EXPECT_FALSE(list.AnyUsesRateOfChange());

    first.AttachDefinition(nullptr);
    second.AttachDefinition(nullptr);
    third.AttachDefinition(nullptr);
    list.RemoveAll();
}

TEST_F(ChannelListTest, InsertSortedAndSortByDisplayList) {
    TestChannel* a = Add(u"a", {}, 0, 1);
    TestChannel* b = Add(u"b", {}, 0, 1);
    TestChannel* c = Add(u"c", {}, 0, 1);
    auto members = [&] { return std::vector<CjeSOB*>(list.begin(), list.end()); };
    list.RemoveAll();
    list.Append(c);
    list.Append(a);
    list.InsertSorted(a);
    EXPECT_EQ(members(), (std::vector<CjeSOB*>{c, a}));
    list.InsertSorted(b);
    list.SortByDisplayList();
    EXPECT_EQ(members(), (std::vector<CjeSOB*>{a, b, c}));

    // Channels the display list does not hold compare equal and keep their order.
    TestChannel loose1;
    TestChannel loose2;
    list.RemoveAll();
    for (CjeChannel* channel : {static_cast<CjeChannel*>(&loose2), static_cast<CjeChannel*>(&loose1)})
        list.Append(channel);
    list.SortByDisplayList();
    EXPECT_EQ(members(), (std::vector<CjeSOB*>{&loose2, &loose1}));
    list.RemoveAll();
}

} // namespace

namespace {

TEST(CjeChannelList, JoinKindsAndTheReturnToAutomaticRanges) {
    CjeChannelReal a;
    CjeChannelReal b;
    CjeChannelList list;
    list.Append(&a);
    list.Append(&b);
    for (int line = 0; line < 3; ++line)
        a.GetLine(line).valid = true;
    a.GetLine(0).function.lineKind = 2;
    list.SetSmoothJoin();
    EXPECT_EQ(a.GetLine(1).function.lineKind, 4);
    EXPECT_EQ(b.GetLine(2).function.lineKind, 4);
    EXPECT_FALSE(a.GetLine(1).valid);
    EXPECT_FALSE(a.GetLine(2).valid);
    // The first line is the channel's fit, not a join.
    EXPECT_EQ(a.GetLine(0).function.lineKind, 2);
    EXPECT_TRUE(a.GetLine(0).valid);
    list.SetSimpleJoin();
    EXPECT_EQ(a.GetLine(2).function.lineKind, 0);

    // Zoomed in: normal view comes back with the automatic range.
    CjeScale& scale = a.GetScale();
    scale.SetDefaultRange(CjeMinMaxReal(0, 50));
    scale.SetNormalRange(CjeMinMaxReal(10, 20));
    scale.SetZoomRange(CjeMinMaxReal(12, 15));
    scale.ApplyRanges(true);
    list.ResetToAutomatic();
    EXPECT_EQ(scale.GetNormalRange().min, 0);
    EXPECT_EQ(scale.GetNormalRange().max, 50);
    EXPECT_EQ(scale.GetShownRange().min, 0);
    EXPECT_EQ(scale.GetShownRange().max, 50);
    list.RemoveAll();
}

} // namespace

namespace {

TEST(CjeChannelList, JoinLinesArePreparedAgainstTheirXChannels) {
    CjeChannelReal x1;
    CjeChannelReal x2;
    CjeChannelReal y;
    for (CjeChannelReal* c : {&x1, &x2, &y}) {
        c->Truncate(4);
        for (int i = 0; i < 4; ++i)
            c->SetValue(i, c == &x2 ? 3.0 - i : i * i);
        c->SetItemCount(4);
        c->ResetOrder();
    }
    CjeChannelList list;
    list.Append(&y);
    y.GetLine(0).valid = true;
    list.SetSmoothJoin();
    list.PrepareJoinLines(&x1, &x2, true);
    EXPECT_FALSE(y.GetLine(0).valid);
    EXPECT_TRUE(y.GetLine(1).valid);
    EXPECT_EQ(y.GetLine(1).preparedKind, 4);
    EXPECT_TRUE(y.GetLine(2).valid);
    // Without an x channel a smooth join has nothing to follow.
    list.PrepareJoinLines(nullptr, &x2, true);
    EXPECT_FALSE(y.GetLine(1).valid);
    list.SetSimpleJoin();
    list.PrepareJoinLines(nullptr, nullptr, false);
    EXPECT_TRUE(y.GetLine(1).valid);
    EXPECT_EQ(y.GetLine(2).preparedKind, 0);
    list.RemoveAll();
}

} // namespace

namespace {

// The nearest search over the shown stretch written plainly, point by point, as the
// reference for the blocked search: the same channel and position for every point asked.
std::pair<CjeChannel*, int> PlainNearest(const std::vector<CjeChannel*>& channels, CjeOrder& order, double xf,
                                         double yf) {
    CjeChannel* x = order.GetChannel();
    const int first = std::max(order.GetPositionRangeStored().min, 0);
    const int last = std::min(order.GetPositionRangeStored().max, order.GetVisibleCount() - 1);
    double best = DBL_MAX;
    std::pair<CjeChannel*, int> found{nullptr, -1};
    for (CjeChannel* c : channels) {
        if (c == x || !c->m_displayed)
            continue;
        double low = m, high = m;
        c->GetDisplayedRange(low, high);
        const double span = high - low;
        for (int i = first; i <= last; ++i) {
            const double v = c->GetValue(order.ItemAtPosition(i));
            if (IsMissing(v))
                continue;
            const double cf = (span == 0 || !std::isfinite(span)) ? 0.0 : (v - low) / span;
            const double d = std::fabs(yf - cf) + std::fabs(xf - order.NormalisedValueAt(i, x));
            if (d < best) {
                best = d;
                found = {c, i};
            }
        }
    }
    return found;
}

struct RealList {
    CjeChannelReal x;
    std::vector<std::unique_ptr<CjeChannelReal>> ys;
    CjeChannelList list;
    std::vector<CjeChannel*> channels;
    ~RealList() { list.RemoveAll(); }
};

} // namespace

TEST(ChannelListNearest, TheBlockedSearchFindsThePointThePlainSearchFinds) {
    constexpr int kItems = 3000;
    for (const bool xInItemOrder : {true, false}) {
        std::mt19937 random(xInItemOrder ? 5 : 6);
        std::normal_distribution<double> noise(0.0, 1.0);
        RealList r;
        r.x.Truncate(kItems);
        for (int i = 0; i < kItems; ++i)
            r.x.SetValue(i, xInItemOrder ? 0.01 * i : 0.01 * ((i * 7919) % kItems));
        r.x.SetValue(17, m); // an item without x
        r.x.SetItemCount(kItems);
        r.x.GetScale().SetRange(CjeMinMaxReal(0, 0.01 * kItems));
        r.list.Append(&r.x);
        r.channels.push_back(&r.x);
        for (int c = 0; c < 6; ++c) {
            auto y = std::make_unique<CjeChannelReal>();
            // A short store: the items beyond it have no value.
            y->Truncate(c == 4 ? kItems / 2 : kItems);
            for (int i = 0; i < kItems; ++i)
                y->SetValue(i, 10 * std::sin(0.003 * i * (c + 1)) + noise(random));
            if (c == 1) {
                // The same values as the first channel: every distance ties, the earlier wins.
                for (int i = 0; i < kItems; ++i)
                    y->SetValue(i, r.ys[0]->GetValue(i));
            }
            y->SetValue(100 + c, m);
            y->SetValue(200 + c, kFailedValue);
            y->SetValue(300 + c, std::nan(""));
            y->SetValue(400 + c, std::numeric_limits<double>::infinity());
            y->SetValue(500 + c, 1e300);
            y->SetItemCount(kItems);
            // One channel on a range without width: every value maps to the start.
            y->GetScale().SetRange(c == 3 ? CjeMinMaxReal(2, 2) : CjeMinMaxReal(-20, 20));
            r.list.Append(y.get());
            r.channels.push_back(y.get());
            r.ys.push_back(std::move(y));
        }
        r.x.ResetOrder();
        CjeOrder& order = r.x.GetValidOrder();
        const double points[][2] = {{0.5, 5.0}, {0.5, 0.5}, {0.1, 0.75},  {0.9, -3},    {0.0, 0.0},
                                    {1.0, 1.0}, {-2, 0.5},  {0.33, 0.49}, {0.7, 1e-310}};
        for (const auto& point : points) {
            for (const bool hideFirst : {false, true}) {
                r.ys[0]->m_displayed = !hideFirst;
                const auto expected = PlainNearest(r.channels, order, point[0], point[1]);
                int item = -5;
                EXPECT_EQ(r.list.FindNearestChannel(order, point[0], point[1], &item, false), expected.first)
                    << point[0] << ", " << point[1] << (xInItemOrder ? "" : " (x out of item order)");
                EXPECT_EQ(item, order.ItemAtPosition(expected.second)) << point[0] << ", " << point[1];
            }
        }
    }
}

namespace {

// The position FindPosition stands for, read plainly: the first real value not short of x,
// or the one before it when that lies no farther.
int PlainPosition(CjeOrder& order, double x) {
    const int count = order.GetVisibleCount();
    if (count == 0)
        return 0;
    CjeChannel* owner = order.GetChannel();
    int i = 0;
    double v = 0;
    for (; i < count; ++i) {
        v = order.ValueAt(i, owner);
        if (!IsMissing(v) && (order.IsAscending() ? x <= v : x >= v))
            break;
    }
    if (i == count)
        return count - 1;
    if (i > 0) {
        const double u = order.ValueAt(i - 1, owner);
        if (!IsMissing(u) && std::fabs(u - x) <= std::fabs(v - x))
            return i - 1;
    }
    return i;
}

} // namespace

// The searches rule blocks out by extremes kept beside the stores; whichever way a store
// changes after they were kept, the next search must see the change. The first channel
// holds lures far above the curves, near enough to the points asked to make the search pass
// over blocks it would judge by extremes gone stale; the changes bring the third channel's
// spikes (or the x values) to where only a fresh judgement finds them.
TEST(ChannelListNearest, KeptBlockExtremesFollowEveryChange) {
    constexpr int kItems = 2000;
    struct Change {
        const char* name;
        void (*apply)(CjeChannelReal& x, CjeChannelReal& y);
    };
    const Change changes[] = {
        {"set value", [](CjeChannelReal&, CjeChannelReal& y) { y.SetValue(1300, 180); }},
        {"write through the store", [](CjeChannelReal&, CjeChannelReal& y) { y.GetValues()[1300] = 180; }},
        {"delete first", [](CjeChannelReal&, CjeChannelReal& y) { y.DeleteFirst(700); }},
        {"delete item", [](CjeChannelReal&, CjeChannelReal& y) { y.DeleteItem(3); }},
        {"compact", [](CjeChannelReal&, CjeChannelReal& y) { y.Compact(); }},
        {"clear and refill",
         [](CjeChannelReal&, CjeChannelReal& y) {
             y.ClearItems();
             y.Truncate(kItems);
             for (int i = 0; i < kItems; ++i)
                 y.SetValue(i, i == 900 ? 180 : -15);
         }},
        {"store grown",
         [](CjeChannelReal&, CjeChannelReal& y) {
             y.Truncate(kItems);
             y.SetValue(1200, 180);
         }},
        {"x moved",
         [](CjeChannelReal& x, CjeChannelReal&) {
             for (int i = 1000; i < kItems; ++i)
                 x.SetValue(i, 0.01 * i + 5);
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        RealList r;
        r.x.Truncate(kItems);
        for (int i = 0; i < kItems; ++i)
            r.x.SetValue(i, 0.01 * i);
        r.x.SetItemCount(kItems);
        r.x.GetScale().SetRange(CjeMinMaxReal(0, 0.01 * kItems));
        r.list.Append(&r.x);
        r.channels.push_back(&r.x);
        for (int c = 0; c < 3; ++c) {
            auto y = std::make_unique<CjeChannelReal>();
            // The store that grows starts short: its items beyond have no value yet.
            y->Truncate(c == 2 && std::string(change.name) == "store grown" ? kItems / 2 : kItems);
            for (int i = 0; i < kItems; ++i)
                y->SetValue(i, 10 * std::sin(0.004 * i * (c + 1)));
            y->SetItemCount(kItems);
            y->GetScale().SetRange(CjeMinMaxReal(-20, 20));
            r.list.Append(y.get());
            r.channels.push_back(y.get());
            r.ys.push_back(std::move(y));
        }
        for (const int item : {650, 1010})
            r.ys[0]->SetValue(item, 175);
        for (const int item : {1024, 1600, 1800})
            r.ys[2]->SetValue(item, 180);
        const double points[][2] = {{0.45, 5.0}, {0.65, 5.0}, {0.5115, 5.0}, {0.85, 5.0},
                                    {0.6, 5.0},  {0.5, 0.5},  {0.95, -1},    {0.1, 0.2}};
        const auto check = [&](const char* when) {
            SCOPED_TRACE(when);
            r.x.ResetOrder();
            CjeOrder& order = r.x.GetValidOrder();
            for (const auto& point : points) {
                const auto expected = PlainNearest(r.channels, order, point[0], point[1]);
                int item = -5;
                EXPECT_EQ(r.list.FindNearestChannel(order, point[0], point[1], &item, false), expected.first)
                    << point[0] << ", " << point[1];
                EXPECT_EQ(item, order.ItemAtPosition(expected.second)) << point[0] << ", " << point[1];
            }
            for (const double x : {-1.0, 0.0, 4.005, 7.0, 12.0, 17.0, 19.99, 25.0, std::nan("")})
                EXPECT_EQ(order.FindPosition(x), PlainPosition(order, x)) << x;
        };
        check("before");
        change.apply(r.x, *r.ys[2]);
        check("after");
    }
}

} // namespace cje_channel_list_test
