/*
 * Drives the cursor of the fixture through its tool requests, mode changes and moves, then reads
 * back its toolMode, shown flag and position together with the hints the owner recorded. Modes are
 * numbers whose bits can be combined: 16 joins another tool, so 1040 is 1024 + 16. The cursor
 * keeps its mode, step spacing and fixed interval from call to call, so within a test the later
 * steps depend on the earlier ones. The last test needs no cursor and asks a bare position which
 * items it covers in a given mode.
 */
#include "tests/engine/analysis/CursorFixture.h"

#include <gtest/gtest.h>

namespace {

class CursorTest : public CursorFixture {};

TEST_F(CursorTest, MenuCommandsToggleAndCombineTools) {
    // Each request acts on the mode the row before it left, so the rows cannot be reordered: 1024
    // then 16 gives 1040, a second 1024 takes that bit out and leaves 16, and removing the last
    // bit gives 0 and hides the cursor.
    struct Step {
        int request;
        int mode;
    } steps[] = {{1024, 1024}, {16, 1040}, {1024, 16}, {32, 48}, {32, 16}, {16, 0}};
    for (const Step& s : steps) {
        Cursor().SetToolMode(s.request);
        EXPECT_EQ(Cursor().toolMode, s.mode) << "after " << s.request;
        EXPECT_EQ(Cursor().shown, s.mode != 0);
    }
    // 1 counts as Readings, so Readings switches it off.
    Cursor().SetMode(1, -1);
    Cursor().SetToolMode(1024);
    EXPECT_EQ(Cursor().toolMode, 0);
    // Gradient over a caption being placed starts the gradient; again switches it off.
    Cursor().toolMode = 6;
    Cursor().SetToolMode(2);
    EXPECT_EQ(Cursor().toolMode, 2);
    Cursor().SetToolMode(2);
    EXPECT_EQ(Cursor().toolMode, 0);
    // Mode 9 is refused and leaves the cursor hidden; so is drawing without a variable.
    EXPECT_EQ(Cursor().SetMode(9, -1), 0);
    EXPECT_EQ(Cursor().SetMode(10, -1), 0);
    EXPECT_FALSE(Cursor().shown);
}

TEST_F(CursorTest, NoToolWithoutData) {
    doc.SetItemCount(0);
    Cursor().SetToolMode(1024);
    EXPECT_FALSE(Cursor().shown);
    EXPECT_EQ(Cursor().toolMode, 0);
}

TEST_F(CursorTest, NextToolCycle) {
    // The ring runs 1024, 144, 272, 2, 528, 48, 80, 2064, 4112. A tool has the same successor with
    // or without the 16 bit, so 32 and 48 both lead to 80, and the successor carries that bit
    // itself except for 2 and 1024.
    const std::pair<int, int> cycle[] = {{1, 144},     {4, 144},     {5, 144},   {1024, 144}, {2, 528},
                                         {32, 80},     {48, 80},     {64, 2064}, {80, 2064},  {128, 272},
                                         {144, 272},   {256, 2},     {272, 2},   {512, 48},   {528, 48},
                                         {2048, 4112}, {2064, 4112}, {0, 1024},  {4096, 1024}};
    for (auto [from, to] : cycle) {
        Cursor().Hide();
        Cursor().toolMode = from;
        Cursor().NextTool();
        EXPECT_EQ(Cursor().toolMode, to) << "from " << from;
    }
}

TEST_F(CursorTest, CheckMarksAndIntervalState) {
    struct Case {
        int mode;
        bool readings, gradient;
        // The state is 1 when the mode contains 16 and 0 otherwise: 48 is 32 + 16 and gives 1,
        // while 32 alone gives 0. Fixing the interval raises 1 to 2 but cannot raise 0.
        int interval;
    } cases[] = {{1, true, false, 0},     {1024, true, false, 0},  {1040, true, false, 1},
                 {2, false, true, 0},     {16, false, false, 1},   {48, false, false, 1},
                 {80, false, false, 1},   {144, false, false, 1},  {272, false, false, 1},
                 {528, false, false, 1},  {2064, false, false, 1}, {4112, false, false, 1},
                 {4096, false, false, 0}, {32, false, false, 0}};
    for (const Case& c : cases) {
        Cursor().toolMode = c.mode;
        Cursor().intervalFixed = false;
        EXPECT_EQ(Cursor().IsToolChecked(1024), c.readings) << c.mode;
        EXPECT_EQ(Cursor().IsToolChecked(2), c.gradient) << c.mode;
        EXPECT_EQ(Cursor().GetIntervalState(), c.interval) << c.mode;
        Cursor().intervalFixed = true;
        EXPECT_EQ(Cursor().GetIntervalState(), c.interval ? 2 : 0) << c.mode;
    }
    // A logging run feeding the monitor leaves no interval to show.
    Cursor().toolMode = 48;
    Monitor().source = 1;
    EXPECT_EQ(Cursor().GetIntervalState(), 0);
}

TEST_F(CursorTest, NewToolStartsNearTheSecondTickAndAnnouncesItself) {
    Cursor().SetMode(1024, -1);
    const CjeScaleFigs& ticks = time->GetScale().GetTicks();
    ASSERT_GE(ticks.count, 3);
    // The start item is found through the x order: the tick's value gives a position in the order,
    // and the order gives the item standing there.
    EXPECT_EQ(Cursor().position.item, Order().ItemAtPosition(Order().FindPosition(ticks.values[1])));
    EXPECT_EQ(owner.hints, (std::vector<CjeHint>{CjeHint::CursorShown, CjeHint::CursorMonitorSet,
                                                 CjeHint::CursorRecalculated, CjeHint::CursorDragBegun,
                                                 CjeHint::CursorMoved, CjeHint::CursorRecalculated}));
    EXPECT_TRUE(status.shown);
    EXPECT_EQ(status.high, kItems - 1);

    // With the second tick on the last item the tool starts at the first.
    Cursor().Hide();
    // The tick is taken by value before Fill replaces the channel's data, because both the new
    // data and the expected result are built on it.
    const double tick = ticks.values[1];
    std::vector<double> bunched;
    // The items before the last get values from 0 upwards in steps of a hundredth of the tick, and
    // the last item gets the tick itself, so looking up the tick can only end at the last item.
    for (int i = 0; i < kItems - 1; ++i)
        bunched.push_back(tick * i / 100);
    bunched.push_back(tick);
    Fill(time, bunched);
    Cursor().SetMode(1024, -1);
    EXPECT_EQ(Cursor().position.item, 0);
}

TEST_F(CursorTest, MovesThatChangeNothingAreSilent) {
    Cursor().SetMode(128, 3);
    // Placing the tool sends hints of its own; they are dropped here so that the lists below hold
    // just what SetPosition sent.
    Forget();
    CjeCursorPosition same = Cursor().position;
    EXPECT_FALSE(Cursor().SetPosition(same));
    same.x += 1; // not compared in the change tool
    EXPECT_FALSE(Cursor().SetPosition(same));
    EXPECT_TRUE(owner.hints.empty());
    same.anchorItem = 5;
    EXPECT_TRUE(Cursor().SetPosition(same));
    EXPECT_EQ(owner.hints, (std::vector<CjeHint>{CjeHint::CursorMoved, CjeHint::CursorRecalculated}));
}

TEST_F(CursorTest, LockInStepsTakesTheSpacingOfTheEnds) {
    Cursor().SetMode(4096, 2);
    Cursor().SetPosition(At(8, 2));
    Cursor().SelectChannel(true, chB);
    // The spacing is the distance between the two ends when the channel is locked: 8 - 2 = 6.
    EXPECT_EQ(Cursor().stepSpacing, 6);
    EXPECT_EQ(Cursor().lockedChannel, chB);
    EXPECT_EQ(Cursor().toolMode, 4096);
    EXPECT_TRUE(Cursor().shown);

    Cursor().SetMode(128, 2);
    Cursor().SetPosition(At(9, 2));
    // The ends are now 7 apart, so a spacing that is still 6 shows that this call left the stored
    // value alone.
    Cursor().SelectChannel(false, nullptr);
    EXPECT_EQ(Cursor().stepSpacing, 6);
}

TEST_F(CursorTest, FixedIntervalKeepsTheWidth) {
    Cursor().SetMode(128, 2);
    Cursor().SetPosition(At(6, 2));
    Cursor().SetIntervalFixed(true);
    EXPECT_TRUE(Cursor().intervalFixed);
    // The width is taken from the ends at the moment of fixing: 6 - 2 = 4. Later moves must
    // preserve it, as 7 and 3 do below.
    EXPECT_EQ(Cursor().fixedInterval, 4);
    EXPECT_EQ(Monitor().xHeading, u"Fixed Interval");
    // The anchor follows the moving end a fixed width behind it.
    Cursor().NudgeRightInZone(true);
    EXPECT_EQ(Cursor().position.item, 7);
    EXPECT_EQ(Cursor().position.anchorItem, 3);
    // Readings alone cannot fix an interval.
    Cursor().SetMode(1024, 2);
    Cursor().SetIntervalFixed(true);
    EXPECT_FALSE(Cursor().intervalFixed);
}

TEST_F(CursorTest, RemovingTheLockedChannelClearsAndForgetsIt) {
    Cursor().SetMode(128, 2);
    Cursor().SelectChannel(true, chB);
    ASSERT_EQ(Cursor().lockedChannel, chB);
    chB->Delete();
    // The fixture's pointer is cleared along with the channel, so that nothing reaches the removed
    // channel through it.
    chB = nullptr;
    EXPECT_FALSE(Cursor().shown);
    EXPECT_EQ(Cursor().lockedChannel, nullptr);
    EXPECT_TRUE(Sent(CjeHint::CursorCleared));
    // With the old lock forgotten, a new tool has to choose a channel again and settles on chA.
    Cursor().SetToolMode(128);
    EXPECT_EQ(Cursor().lockedChannel, chA);
}

TEST_F(CursorTest, DataChangesReshowTheSameTool) {
    Cursor().SetMode(144, 2);
    Cursor().SetPosition(At(7, 2));
    // The change is announced through the document, not to the cursor directly, so this also
    // checks that the cursor hears the document's hints.
    doc.UpdateAllViews(nullptr, CjeHint::ChannelsChanged, nullptr);
    EXPECT_TRUE(Cursor().shown);
    EXPECT_EQ(Cursor().toolMode, 144);
    EXPECT_EQ(Cursor().position.item, 7);
    EXPECT_EQ(Cursor().position.anchorItem, 2);
    doc.UpdateAllViews(nullptr, CjeHint::AllDataDeleted, nullptr);
    EXPECT_FALSE(Cursor().shown);
}

} // namespace

namespace {

TEST_F(CursorTest, ItemsCoveredByEachMode) {
    CjeCursorPosition p;
    p.item = 7;
    p.anchorItem = 3;
    // With the ends on 3 and 7, mode 1024 covers item 7 alone and mode 128 covers 3 to 7 with both
    // ends included. Mode 3 covers the span only once its rectangle is started, and an item of -1
    // is refused.
    struct Case {
        int mode;
        int rectStarted;
        int candidate;
        bool inRange;
    } cases[] = {
        {1024, 0, 7, true}, {1024, 0, 5, false}, {128, 0, 5, true}, {128, 0, 3, true}, {128, 0, 8, false},
        {3, 0, 5, false},   {3, 1, 5, true},     {0, 0, 7, false},  {11, 0, 7, false}, {144, 0, -1, false},
    };
    for (const Case& c : cases) {
        p.rectStarted = c.rectStarted;
        EXPECT_EQ(p.IsItemInRange(c.mode, &Order(), c.candidate), c.inRange) << c.mode << " " << c.candidate;
    }
    EXPECT_FALSE(p.IsItemInRange(128, nullptr, 5));
    int first = 0;
    int second = 0;
    EXPECT_EQ(p.GetModeItems(128, &Order(), first, second), 7);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(second, 7);
    // In mode 4 the item comes from x and not from p.item: 4.2 leads to item 4 although p.item is
    // still 7.
    p.x = 4.2;
    EXPECT_EQ(p.GetModeItems(4, &Order(), first, second), 4);
    EXPECT_EQ(p.GetModeItems(11, &Order(), first, second), -1);
    // A mode without items reports -1 in the output argument as well as in the result, so a caller
    // cannot go on with an old item.
    EXPECT_EQ(first, -1);
}

} // namespace
