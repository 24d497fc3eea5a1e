/*
 * Checks what the monitor shows for the cursor tools, on a small document with a real cursor and
 * monitor. A typical test fills the channels, places a tool by its mode number with an anchor and
 * a moving end, and then reads the channel's slot, which holds the result by that time. Values and
 * cursor settings therefore have to be in place before the tool is moved. Other tests look at
 * headings, units, the slot list and slot ranges, and the last one calls the common range
 * calculation directly with a record it fills itself.
 */
#include "tests/engine/analysis/CursorFixture.h"

#include "engine/document/channels/CjeChannel.h"

#include <gtest/gtest.h>

namespace {

// Both are expected values in EXPECT_EQ or EXPECT_DOUBLE_EQ below, so they have to be ordinary
// numbers; a NaN would not equal itself.
constexpr double m = kMissingValue;
constexpr double f = kFailedValue;

class MonitorTest : public CursorFixture {
protected:
    // The tool shown with its anchor at one item and the moving end at another.
    void Place(int mode, int anchor, int item) {
        Cursor().SetMode(mode, anchor);
        // At starts from the cursor's current position, so the mode and anchor are set first and
        // the copy is taken afterwards.
        Cursor().SetPosition(At(item, anchor));
    }
};

TEST_F(MonitorTest, ReadOutsThroughTheChannels) {
    struct Case {
        const char* what;
        std::vector<double> x, y;
        int mode, anchor, item;
        double expected;
        bool laterOverEarlier = true;
    };
    const std::vector<double> seconds{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // By hand: the rate is (20 - 2) / (10 - 2) = 2.25, the average leaves out the missing item 3
    // and takes 2 and 6 to 4, and the gradient over positions 0 to 5 of the squares is 25 / 5 = 5.
    // Equal ends give a ratio of 1 even when both are 0, while 4 over 0 is a failed value, as is a
    // rate between two items at the same x.
    const Case cases[] = {
        {"change", seconds, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 128, 2, 7, 5},
        {"change from a missing anchor", seconds, {0, 1, m, 3, 4, 5, 6, 7, 8, 9, 10}, 128, 2, 7, m},
        {"ratio of equal ends", seconds, {0, 4, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 32, 1, 4, 1},
        {"ratio of two zeros", seconds, {0, 0, 2, 3, 0, 5, 6, 7, 8, 9, 10}, 32, 1, 4, 1},
        {"ratio over a zero", seconds, {0, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 32, 1, 4, f},
        {"ratio y2/y1", seconds, {0, 2, 2, 3, 5, 5, 6, 7, 8, 9, 10}, 32, 1, 4, 2.5},
        {"ratio y1/y2", seconds, {0, 2, 2, 3, 5, 5, 6, 7, 8, 9, 10}, 32, 1, 4, 0.4, false},
        {"rate", seconds, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 20}, 256, 2, 10, 2.25},
        {"rate at equal x",
         {0, 1, 2, 2, 4, 5, 6, 7, 8, 9, 10},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         256,
         2,
         3,
         f},
        {"area", seconds, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 64, 2, 5, 3},
        {"area ends swapped", seconds, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 64, 5, 2, 3},
        {"area of one position", seconds, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 64, 4, 4, 0},
        {"average skips a gap", seconds, {0, 1, 2, m, 6, 5, 6, 7, 8, 9, 10}, 512, 2, 4, 4},
        {"average of one position", seconds, {0, 1, 2, 3, 6, 5, 6, 7, 8, 9, 10}, 512, 4, 4, 6},
        // Half-width 4 at position 1 is cut to positions 0 and 5.
        {"gradient near the start", seconds, {0, 1, 4, 9, 16, 25, 36, 49, 64, 81, 100}, 2, 1, 1, 5},
    };
    // The rows share one document, so x, y and the ratio direction are written again for each;
    // otherwise the repeated x of one row would stay for the next.
    for (const Case& c : cases) {
        Fill(time, c.x);
        Fill(chA, c.y);
        Cursor().ratioLaterOverEarlier = c.laterOverEarlier;
        Place(c.mode, c.anchor, c.item);
        EXPECT_DOUBLE_EQ(Reading(chA), c.expected) << c.what;
        // The other channel computes its own read-out beside it.
        EXPECT_NE(Reading(chB), m) << c.what;
    }
}

TEST_F(MonitorTest, SlotsNameTheirChannelForTheToolAndMarkItForRedrawing) {
    Place(144, 2, 7);
    CxxTString name, second;
    chA->GetMonitorSlot().GetName(name);
    chA->GetMonitorSlot().GetUnits(second);
    EXPECT_NE(name.find(u"A interval"), CxxTString::npos);
    EXPECT_NE(name.find(u"volts"), CxxTString::npos);
    EXPECT_NE(second.find(u"A change"), CxxTString::npos);
    EXPECT_NE(second.find(u"volts"), CxxTString::npos);
    CjeMonitorSlot loose;
    EXPECT_TRUE(loose.GetName(name).IsEmpty());
    EXPECT_TRUE(loose.GetUnits(second).IsEmpty());

    // Every new read-out reaches the displays of its channel.
    for (CjeChannel* c : {static_cast<CjeChannel*>(chA), static_cast<CjeChannel*>(chB)})
        c->m_changed = false;
    // Both flags were cleared just before, so they show the effect of this move from item 7 to 8
    // alone.
    Cursor().SetPosition(At(8, 2));
    EXPECT_TRUE(chA->m_changed);
    EXPECT_TRUE(chB->m_changed);
    chB->m_changed = false;
    chB->GetMonitorSlot().ResetValue();
    EXPECT_TRUE(chB->m_changed);
}

TEST_F(MonitorTest, MissingAnchorValueIsNoDataForThatChannelOnly) {
    // Item 2 is the anchor, so B has nothing to subtract from, while A still gives 70 - 20 = 50.
    chB->m_values[2] = m;
    Place(128, 2, 7);
    EXPECT_EQ(Text(chB), "no data");
    EXPECT_DOUBLE_EQ(Reading(chA), 50);
    EXPECT_EQ(Text(chA), Number("50.00"));
}

TEST_F(MonitorTest, StepsTakeTheLastFullStepOnlyWhileLocked) {
    const int n = 20;
    doc.SetItemCount(n);
    std::vector<double> x, y;
    for (int i = 0; i < n; ++i) {
        x.push_back(i);
        y.push_back(i * i);
    }
    Fill(time, x);
    Fill(chA, y);
    Fill(chB, y);
    time->GetScale().SetRange(CjeMinMaxReal(0, n - 1));
    Cursor().lock = true;
    Cursor().stepSpacing = 4;
    // From anchor 10 in steps of 4 the full steps end at 14 and 18, and 19 lies in an unfinished
    // one. The reading is the change over the last full step, 324 - 196 = 128.
    Place(4096, 10, 19);
    EXPECT_DOUBLE_EQ(Reading(chA), 18 * 18 - 14 * 14);
    // Item 12 is short of the first full step at 14. The expected 100 is the value at the anchor,
    // 10 * 10, and not the change 144 - 100 = 44.
    Place(4096, 10, 12);
    EXPECT_DOUBLE_EQ(Reading(chA), 100);
    Cursor().lock = false;
    Place(4096, 10, 19);
    EXPECT_DOUBLE_EQ(Reading(chA), 19 * 19 - 100);
}

TEST_F(MonitorTest, RatiosAreRawAndDifferenceWritesOnlyItsTarget) {
    Fill(chB, {1000, 2000, 4000, 1, 1, 1, 1, 1, 1, 1, 1});
    Place(32, 0, 2);
    EXPECT_DOUBLE_EQ(Reading(chB), 4);
    EXPECT_EQ(Text(chB), Number("4.00"));
    EXPECT_FALSE(Monitor().IsScaledReading());

    Cursor().SetMode(2048, 3);
    const double before = Reading(chA);
    // At fills in values of A, and the lines below override them. The target gets value -
    // anchorValue, 61 - 1 = 60, while A keeps its old reading.
    CjeCursorPosition at = At(6, 3);
    at.secondChannel = chB;
    at.anchorValue = 1;
    at.value = 61;
    Cursor().SetPosition(at);
    EXPECT_DOUBLE_EQ(Reading(chB), 60);
    EXPECT_EQ(Reading(chA), before);
}

TEST_F(MonitorTest, HeadingsUnitsAndLabels) {
    Place(48, 2, 6);
    EXPECT_EQ(Monitor().title, u"Ratio");
    EXPECT_EQ(Monitor().yHeading, u"Y cursor");
    EXPECT_EQ(Monitor().xHeading, u"Interval");
    Cursor().SetIntervalFixed(true);
    EXPECT_EQ(Monitor().xHeading, u"Fixed Interval");
    Cursor().SetIntervalFixed(false);

    Place(128, 2, 6);
    EXPECT_EQ(Monitor().xHeading, u"Time");
    // With another channel on the x axis the heading no longer says Time. The tool is placed again
    // after the swap so that the heading is worked out afresh.
    Params().x[0] = chB;
    Place(128, 2, 6);
    EXPECT_EQ(Monitor().xHeading, u"X cursor");
    Params().x[0] = time;

    CxxTString units;
    // A gradient divides by the time unit and an area multiplies by it, both in the singular. A
    // ratio has no units, and the time channel keeps its own.
    Place(2, 2, 2);
    Monitor().GetChannelUnits(units, chA);
    EXPECT_EQ(units, u"volt/second");
    Place(64, 2, 6);
    Monitor().GetChannelUnits(units, chA);
    EXPECT_EQ(units, u"volt.second");
    Monitor().GetChannelUnits(units, time);
    EXPECT_EQ(units, u"seconds");
    Place(32, 2, 6);
    Monitor().GetChannelUnits(units, chA);
    EXPECT_EQ(units, u"");

    CxxTString prefix, label;
    Place(144, 2, 6);
    Monitor().FormatSlotTexts(prefix, label);
    EXPECT_EQ(prefix, u"interval");
    EXPECT_EQ(label, u"change");
    Cursor().Hide();
    Monitor().FormatSlotTexts(prefix, label);
    EXPECT_EQ(prefix, u"");
    EXPECT_EQ(label, u"");
    EXPECT_EQ(Monitor().title, u"Readings");
    EXPECT_EQ(Monitor().yHeading, u"Y reading");
}

// The result is in lower case, and metres stays as it is, so a final s is not simply cut off.
TEST_F(MonitorTest, SingularUnits) {
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"seconds", u"second"}, {u"Milliseconds", u"millisecond"},
        {u"VOLTS", u"volt"},     {u"newtons", u"newton"},
        {u"metres", u"metres"},  {u"volt", u"volt"}};
    for (auto [plural, singular] : cases)
        EXPECT_EQ(CjeSingularUnits(plural), CxxTString(singular));
}

TEST_F(MonitorTest, NewDocumentMonitorAndSlots) {
    ASSERT_TRUE(doc.InitNewDocument());
    CjeMonitor& monitor = Monitor();
    EXPECT_EQ(monitor.source, 0);
    EXPECT_EQ(monitor.period, 99000);
    EXPECT_EQ(monitor.title, u"Readings");
    EXPECT_EQ(monitor.yHeading, u"Y reading");
    EXPECT_EQ(monitor.xHeading, u"Time");
    std::vector<CjeMonitorSlot*> expected;
    CjeChannelList& list = doc.GetSys()->GetChannels();
    for (int i = 0; i < list.Count(); ++i)
        if (list.ChannelAt(i)->m_displayed)
            expected.push_back(&list.ChannelAt(i)->GetMonitorSlot());
    EXPECT_EQ(monitor.slots, expected);
    // Two empty lists would be equal too, so the comparison above proves something only if there
    // is a slot.
    EXPECT_FALSE(expected.empty());
}

TEST_F(MonitorTest, HidingThroughTheMonitorKeepsTheSlot) {
    Monitor().ResetRate();
    const std::size_t count = Monitor().slots.size();
    Forget();
    Monitor().ToggleSlotShown(&chB->GetMonitorSlot());
    EXPECT_FALSE(chB->m_shown);
    EXPECT_TRUE(Sent(CjeHint::ObjectHidden));
    Monitor().ToggleSlotShown(&chB->GetMonitorSlot());
    EXPECT_TRUE(chB->m_shown);
    EXPECT_TRUE(Sent(CjeHint::ObjectShown));
    EXPECT_EQ(Monitor().slots.size(), count);
    EXPECT_TRUE(doc.m_modified);
}

TEST_F(MonitorTest, RemovedChannelLeavesTheOtherSlotsInOrder) {
    Monitor().ResetRate();
    // The fixture plots A, so A's slot serves as the y slot. Once A is deleted the monitor has to
    // fall back on its own slot instead of keeping a pointer into A.
    ASSERT_EQ(Monitor().ySlot, &chA->GetMonitorSlot());
    std::vector<CjeMonitorSlot*> rest;
    for (CjeMonitorSlot* s : Monitor().slots)
        if (s != &chA->GetMonitorSlot())
            rest.push_back(s);
    Monitor().OnUpdate({CjeHint::ObjectDeleted, nullptr, static_cast<CjeSOB*>(chA)});
    EXPECT_EQ(Monitor().ySlot, &Monitor().GetOwnY());
    EXPECT_EQ(Monitor().slots, rest);
}

TEST_F(MonitorTest, CursorRangesByTool) {
    struct Case {
        // The modes that contain 16, which are 16, 48, 144 and 1040, have a symmetric x range. An
        // interval on a scale of 0 to 10 can run from -10 to 10, and a change on 0 to 100 from
        // -100 to 100.
        int mode;
        char slots; // 's' shown, 'y' symmetric, 'c' cleared, 'k' common
        bool xSymmetric;
    } cases[] = {{1024, 's', false}, {1040, 's', true}, {128, 'y', false}, {144, 'y', true},
                 {16, 'c', true},    {32, 'k', false},  {48, 'k', true},   {4096, 'y', false}};
    for (const Case& c : cases) {
        Place(c.mode, 2, 6);
        const CjeMonitorSlot& slot = chB->GetMonitorSlot();
        switch (c.slots) {
        case 's':
            EXPECT_EQ(slot.rangeHigh, 100) << c.mode;
            break;
        case 'y':
            EXPECT_EQ(slot.rangeLow, -100) << c.mode;
            EXPECT_EQ(slot.rangeHigh, 100) << c.mode;
            break;
        case 'c':
            EXPECT_EQ(slot.rangeLow, m) << c.mode;
            break;
        default:
            EXPECT_EQ(slot.rangeLow, chA->GetMonitorSlot().rangeLow) << c.mode;
            break;
        }
        const CjeMonitorSlot& x = *Monitor().xSlot;
        EXPECT_EQ(x.rangeLow, c.xSymmetric ? -10 : 0) << c.mode;
    }
}

TEST_F(MonitorTest, CommonRanges) {
    // Runs one calculation on fresh data and returns its low and high end. The channels are filled
    // before the record is made, because Fill resets the order the record points to.
    auto common = [&](int kind, const std::vector<double>& a, const std::vector<double>& b) {
        doc.SetItemCount(static_cast<int>(std::max(a.size(), b.size())));
        std::vector<double> x;
        for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i)
            x.push_back(static_cast<double>(i));
        Fill(time, x);
        Fill(chA, a);
        Fill(chB, b);
        // Only the two channels take part, not the time channel's own values.
        time->m_displayed = false;
        Monitor().ResetRate();
        CjeAnalysisRecord record;
        record.kind = kind;
        record.order = &Order();
        record.anchorPosition = 0;
        record.endValid = Order().GetVisibleCount();
        Monitor().GetCommonRange(record);
        return std::make_pair(record.result, record.result2);
    };
    // For 2, 4, 8 the extremes are 2 / 8 and 8 / 2. With -2 and 4 the lowest ratio is 4 / -2 = -2
    // and the highest is a value over itself, 1.
    EXPECT_EQ(common(5, {2, 4, 8}, {2, 4, 8}), std::make_pair(0.25, 4.0));
    EXPECT_EQ(common(5, {-2, 4}, {-2, 4}), std::make_pair(-2.0, 1.0));
    EXPECT_EQ(common(5, {2, 0, 8}, {2, 4, 8}).first, 0.0);
    // The rate range reaches 0; the gradient range does not.
    EXPECT_EQ(common(7, {10, 12, 14}, {10, 12, 14}), std::make_pair(0.0, 2.0));
    EXPECT_EQ(common(4, {10, 12, 14}, {10, 12, 14}), std::make_pair(2.0, 2.0));

    // 100 lobes of alternating sign sum to at most one lobe; a 101st switches to the areas
    // from the anchor, which only grow.
    auto lobes = [](int count) {
        // A lobe is two equal values, so the area from item to item runs 1, 0, -1, 0 and so on,
        // with 0 across a change of sign. Between two items it adds up to -1, 0 or 1, but counted
        // from the first item it is 0 or 1, the range expected for 101 lobes.
        std::vector<double> y;
        for (int i = 0; i < count; ++i) {
            y.push_back(i % 2 ? -1 : 1);
            y.push_back(i % 2 ? -1 : 1);
        }
        return y;
    };
    const auto hundred = common(6, lobes(100), lobes(100));
    EXPECT_EQ(hundred, std::make_pair(-1.0, 1.0));
    const auto more = common(6, lobes(101), lobes(101));
    EXPECT_EQ(more, std::make_pair(0.0, 1.0));
}

} // namespace
