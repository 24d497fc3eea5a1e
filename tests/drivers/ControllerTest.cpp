// The switched output's conditions and controller.
#include "drivers/example/CjdController.h"
#include "tests/drivers/DriverTestFace.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Feeds values to a controller and checks when its conditions hold and how its output follows.
// Control builds the block the tests start from: enabled, output on, 5 seconds, with only
// condition 1 set up. The first two tests ask the conditions directly, through Test or Evaluate.
// The later ones go through Start, Feed, Poll and Stop, with time moved by hand, because the hold
// ends only when Poll sees that enough of it has passed.
ControlBlock Control(int test, double level, int combine = 0) {
    ControlBlock block;
    InitControlBlock(&block);
    block.enabled = 1;
    block.outputOn = 1;
    block.seconds = 5.0;
    block.combine = combine;
    block.condition1.type = test;
    block.condition1.level = level;
    return block;
}

// The condition's answers to a series of values on input 0.
std::vector<bool> Answers(CjdController& c, std::initializer_list<double> values) {
    std::vector<bool> out;
    // Test updates the condition's own state, so the order of the values matters and an answer can
    // depend on the earlier ones.
    for (double v : values)
        out.push_back(CjdConditionEval::Test(c.m_condition1, v));
    return out;
}

} // namespace

TEST(Controller, ConditionTests) {
    struct Case {
        const char* what;
        int test;
        double level;
        std::initializer_list<double> values;
        std::vector<bool> holds;
    } cases[] = {
        {"rises through 20, then stays latched", 2, 20, {10, 15, 25, 30}, {false, false, true, true}},
        {"rise of 5 above the lowest value", 4, 5, {10, 8, 12, 13}, {false, false, false, true}},
        {"falls through 20", 3, 20, {30, 25, 15}, {false, false, true}},
        {"fall of 5 below the highest value", 5, 5, {10, 12, 9, 7}, {false, false, false, true}},
        {"above 20, not latched while below", 0, 20, {10, 25}, {false, true}},
        {"below 20", 1, 20, {25, 10}, {false, true}},
        {"a missing value changes nothing",
         2,
         20,
         {10, kMissingValue, kFailedValue, 25},
         {false, false, false, true}},
        {"an unknown test never holds", 9, 20, {10, 30}, {false, false}},
    };
    // A fresh controller for each case keeps a latched condition or an old reference out of the
    // next one. In the rise-of-5 case the lowest value drops from 10 to 8, so 12 is 4 above it and
    // fails, while 13 is 5 above and holds.
    for (const Case& c : cases) {
        CjdController controller;
        controller.Init(Control(c.test, c.level));
        EXPECT_EQ(Answers(controller, c.values), c.holds) << c.what;
    }

    // A missing value keeps the previous value of a crossing test.
    CjdController controller;
    controller.Init(Control(2, 20));
    CjdConditionEval::Test(controller.m_condition1, 10);
    CjdConditionEval::Test(controller.m_condition1, kMissingValue);
    EXPECT_EQ(controller.m_condition1.m_reference, 10);
}

TEST(Controller, CombiningAlwaysTestsTheSecondCondition) {
    CjdController controller;
    // Condition 1 asks for more than 50, so 10 fails it. Condition 2 rises through 5, which takes
    // two values: 3 sets its reference and 8 crosses.
    ControlBlock block = Control(0, 50, 0);
    block.condition2.type = 2;
    block.condition2.level = 5;
    controller.Init(block);
    EXPECT_FALSE(controller.Evaluate(10, 3));
    EXPECT_EQ(controller.m_condition2.m_reference, 3) << "condition 2 follows input 1 with combine 0";
    EXPECT_FALSE(controller.Evaluate(10, 8)) << "combine 0: the second is ignored";
    EXPECT_TRUE(controller.m_condition2.m_met);

    struct Case {
        int combine;
        double v0;
        bool holds;
    } cases[] = {{1, 10, false}, {1, 60, true}, {2, 10, true}, {7, 60, false}};
    for (const Case& c : cases) {
        // Changing the field directly, without another Init, keeps condition 2 met from above. So
        // 1 needs both conditions, 2 is content with condition 2 alone at value 10, and the
        // unknown 7 gives false although both hold at 60.
        controller.m_combine = c.combine;
        EXPECT_EQ(controller.Evaluate(c.v0, 8), c.holds) << c.combine << " " << c.v0;
    }
}

TEST(Controller, TheOutputIsHeldForWholeSecondsThenReArmed) {
    // Puts the previous clock back at the end of the test. The time itself is static and carries
    // over between tests, so it is moved by steps and not set.
    ManualClock clock;
    CjdController controller;
    ControlBlock block = Control(0, 50);
    block.seconds = 2.5;
    controller.Init(block);
    InputReading readings[2] = {};
    EXPECT_TRUE(controller.Start());
    EXPECT_EQ(controller.outputLevel, 0);
    controller.changed = false;

    readings[0].value = 60;
    EXPECT_TRUE(controller.Feed(readings, 2));
    EXPECT_EQ(controller.mode, CjdController::kSwitched);
    EXPECT_EQ(controller.outputLevel, -1);
    controller.changed = false;

    // One millisecond short of the 2000 the output is held, to pin the exact end of the hold.
    ManualClock::now += 1999;
    EXPECT_FALSE(controller.Poll());
    ManualClock::now += 1;
    EXPECT_TRUE(controller.Poll()) << "2.5 s holds 2000 ms";
    EXPECT_EQ(controller.mode, CjdController::kArmed);
    EXPECT_EQ(controller.outputLevel, 0);

    // A reading while switched waits, and is checked as soon as the controller re-arms.
    controller.changed = false;
    // The reading is still 60, so this switches the re-armed output again and starts a new hold
    // for the 70 to arrive in.
    controller.Feed(readings, 2);
    controller.changed = false;
    readings[0].value = 70;
    controller.Feed(readings, 2);
    EXPECT_TRUE(controller.pending);
    ManualClock::now += 2000;
    // One Poll does both steps: it ends the hold and then checks the pending 70 against 50, so the
    // mode is already switched again on return.
    EXPECT_TRUE(controller.Poll());
    EXPECT_EQ(controller.mode, CjdController::kSwitched) << "the pending value switched it again at once";

    EXPECT_TRUE(controller.Stop());
    EXPECT_EQ(controller.mode, CjdController::kIdle);
    EXPECT_EQ(controller.outputLevel, 0);

    // Switched off while the condition holds.
    block.outputOn = 0;
    controller.Init(block);
    controller.Start();
    // With outputOn at 0 the levels swap: -1 while armed and 0 while switched. The reading is
    // still 70, so the next Feed switches.
    EXPECT_EQ(controller.outputLevel, -1);
    controller.Feed(readings, 2);
    EXPECT_EQ(controller.outputLevel, 0);
}

TEST(Controller, DisabledReportsNoChange) {
    ManualClock clock;
    TestFace face;
    ControlBlock block = Control(0, 50);
    block.enabled = 0;
    face.controller.Init(block);
    InputReading readings[2] = {};
    readings[0].value = 60;
    EXPECT_FALSE(face.controller.Start());
    EXPECT_FALSE(face.controller.Feed(readings, 2));
    // Longer than the block's 5 seconds, so a hold started by mistake would end in this Poll and
    // show as a change.
    ManualClock::now += 10000;
    EXPECT_FALSE(face.controller.Poll());
    EXPECT_FALSE(face.controller.Stop());
    EXPECT_NE(face.controller.mode, CjdController::kSwitched);
    EXPECT_TRUE(face.outputs.empty());
}
