// The "Control Switch" dialog: the combination that switches the second condition on and off,
// the buttons that step round their texts, the units and decimal places of each condition's
// input, and OK or Cancel with typed values.
#include "app/dialogs/CdgControl.h"

#include "core/CxxGlobal.h"
#include "engine/driver/CjeInput.h"
#include "resources/resource.h"
#include "tests/app/dialogs/DialogFixtures.h"
#include "tests/app/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Input 0 is 130 units wide and input 1 is 100; the expectations on decimal places, levels and
// amounts further down are worked out from these two ranges.
CjeInputs TwoInputs() {
    CjeInputs inputs;
    inputs.push_back(MakeInput(0, u"Temperature", u"celsius", -20, 110));
    inputs.push_back(MakeInput(1, u"Pressure", u"kPa", 15, 115));
    return inputs;
}

// Expected wording is looked up by string id, so the comparisons hold whatever the message texts
// say.
std::u16string Text(UINT id) {
    return CxxMessages().GetText(id);
}

} // namespace

TEST(ControlDialog, TheButtonsStepRoundTheirTextsAndCombineSwitchesTheSecondCondition) {
    CjeInputs inputs = TwoInputs();
    CjdControl control;
    control.m_combine = 0;
    std::vector<std::u16string> combines, tests;
    std::vector<bool> secondEnabled;
    std::u16string state[2];
    ModalScript script({
        Act([&](CDialog& d) {
            // Four readings but three presses: the readings see 0, 1, 2 and 0 again, and leaving
            // out the last press keeps the combination at 0 for the check after the dialog has
            // closed.
            for (int k = 0; k < 4; ++k) {
                combines.push_back(TextOf(d, IDC_CONTROL_COMBINE));
                // True needs all three controls of the second condition enabled, so one left
                // disabled shows up as false in the middle readings.
                secondEnabled.push_back(IsEnabled(d, IDC_CONTROL_TEST2) && IsEnabled(d, IDC_CONTROL_LEVEL2) &&
                                        IsEnabled(d, IDC_CONTROL_UNITS2));
                if (k < 3)
                    ClickButton(d, IDC_CONTROL_COMBINE);
            }
            // Here each reading is followed by a press, the last one too: the texts of 0 to 5 and
            // 0 again are read, and the seventh press leaves type 1.
            for (int k = 0; k < 7; ++k) {
                tests.push_back(TextOf(d, IDC_CONTROL_TEST1));
                ClickButton(d, IDC_CONTROL_TEST1);
            }
            state[0] = TextOf(d, IDC_CONTROL_STATE);
            ClickButton(d, IDC_CONTROL_STATE);
            state[1] = TextOf(d, IDC_CONTROL_STATE);
            ClickButton(d, IDC_CONTROL_ENABLE);
        }),
        Press(IDOK),
    });
    // The request holds plain pointers, so the control and the inputs must outlive the call to
    // Run. OK writes its result into this same control.
    ControlSwitchRequest request{&control, &inputs};
    // Fatal on purpose: the values checked below mean something only once the dialog was left by
    // OK.
    ASSERT_TRUE(CdgControl::Run(request));
    EXPECT_EQ(combines, (std::vector<std::u16string>{u"", Text(IDS_DRV_AND), Text(IDS_DRV_OR), u""}));
    EXPECT_EQ(secondEnabled, (std::vector<bool>{false, true, true, false}));
    EXPECT_EQ(tests, (std::vector<std::u16string>{Text(IDS_DRV_IS_ABOVE), Text(IDS_DRV_IS_BELOW),
                                                  Text(IDS_DRV_GOES_ABOVE), Text(IDS_DRV_GOES_BELOW),
                                                  Text(IDS_DRV_RISES_BY), Text(IDS_DRV_FALLS_BY),
                                                  Text(IDS_DRV_IS_ABOVE)}));
    EXPECT_EQ(state[0], Text(IDS_DRV_ON));
    EXPECT_EQ(state[1], Text(IDS_DRV_OFF));
    // Seven presses from 0: round once and one on; the combination round to 0 again.
    EXPECT_EQ(control.m_condition1.m_type, 1);
    EXPECT_EQ(control.m_combine, 0);
    EXPECT_FALSE(control.m_outputOn);
    EXPECT_TRUE(control.m_enabled);
}

TEST(ControlDialog, EachConditionShowsItsInputsUnitsAndDecimalPlaces) {
    CjeInputs inputs = TwoInputs();
    CjdControl control;
    control.m_combine = 1;
    // Shown with one decimal place, so 2.26 is rounded up to 2.3.
    control.m_seconds = 2.26;
    control.m_condition1.m_input = 1;
    control.m_condition1.m_level = 50.123456;
    control.m_condition2.m_input = 5; // beyond the list
    // With no input behind the index there is no range to derive decimal places from and no unit:
    // the level is expected with two places and the units text empty.
    control.m_condition2.m_level = 3.14159;
    std::u16string units1, units2, level1, level2, seconds;
    ModalScript script({
        Act([&](CDialog& d) {
            units1 = TextOf(d, IDC_CONTROL_UNITS1);
            units2 = TextOf(d, IDC_CONTROL_UNITS2);
            level1 = TextOf(d, IDC_CONTROL_LEVEL1);
            level2 = TextOf(d, IDC_CONTROL_LEVEL2);
            seconds = TextOf(d, IDC_CONTROL_SECONDS);
        }),
        Press(IDCANCEL),
    });
    ControlSwitchRequest request{&control, &inputs};
    EXPECT_FALSE(CdgControl::Run(request));
    EXPECT_EQ(units1, u"kPa");
    EXPECT_EQ(level1, u"50.1"); // a range of 100 shows one decimal place
    EXPECT_EQ(units2, u"");
    EXPECT_EQ(level2, u"3.14");
    EXPECT_EQ(seconds, u"2.3");
}

TEST(ControlDialog, OkTakesTheTypedValuesAndTextsThatAreNoNumbersAreRefused) {
    CjeInputs inputs = TwoInputs();
    CjdControl control;
    control.m_seconds = 5;
    // An empty box, a word, and a number that reads like one but lies beyond the largest double,
    // which is about 1.8e308.
    for (const char16_t* typed : {u"", u"long", u"1e400"}) {
        // A fresh recorder for each text starts the count at zero, and it answers the refusals
        // itself so that the script can go on.
        BoxRecorder boxes;
        bool stillOpen = false;
        ModalScript script({
            Act([&](CDialog& d) {
                SetText(d, IDC_CONTROL_SECONDS, typed);
                ClickButton(d, IDC_CONTROL_STATE); // a button takes the boxes first, too
            }),
            Press(IDOK),
            Act([&](CDialog&) { stillOpen = true; }),
            Press(IDCANCEL),
        });
        ControlSwitchRequest request{&control, &inputs};
        EXPECT_FALSE(CdgControl::Run(request));
        EXPECT_TRUE(stillOpen);
        // One refusal comes from the state button and one from OK.
        EXPECT_EQ(boxes.texts.size(), 2u);
        EXPECT_EQ(control.m_seconds, 5);
        EXPECT_TRUE(control.m_outputOn);
    }
    // The same control is used again; the passes above were all cancelled, so it still holds the 5
    // seconds it began with.
    ModalScript script({
        Act([&](CDialog& d) {
            SetText(d, IDC_CONTROL_SECONDS, u"12.5");
            SetText(d, IDC_CONTROL_LEVEL1, u"-3.5");
        }),
        Press(IDOK),
    });
    ControlSwitchRequest request{&control, &inputs};
    ASSERT_TRUE(CdgControl::Run(request));
    // Both typed numbers have exact binary forms, so comparing doubles for equality is sound here.
    EXPECT_EQ(control.m_seconds, 12.5);
    EXPECT_EQ(control.m_condition1.m_level, -3.5);
}

// OK takes only numbers the interface can use: a duration the interface's millisecond
// clock can count, and, while the switch is on, levels inside their inputs' ranges
// (amounts within the range's width). Each refusal names the range and keeps the dialog
// open; a switch that is off keeps levels that suit no input, but not numbers past all digits.
TEST(ControlDialog, OkRefusesNumbersOutsideTheirRanges) {
    // Nineteen nines: what the box keeps of five thousand typed.
    const std::u16string nines(19, u'9');
    // The bound is in whole seconds: 4294967 s are 4294967000 ms, just under 2^32 = 4294967296,
    // while one second more is past it.
    const std::u16string duration = u"Please enter a number between 0 and 4294967.";
    const std::u16string level = u"Trigger level out of range.";
    // A null refusal means that OK must accept the row; otherwise it points at one of the two
    // texts above, which must therefore outlive the table. The test number is the condition type:
    // 0 and 1 compare a level with -20 to 110, while 4 and 5 take an amount from 0 to 130, the
    // width of that range.
    const struct {
        const char* name;
        bool enabled;
        int test;
        std::u16string seconds;
        std::u16string level1;
        const std::u16string* refusal;
    } cases[] = {
        {"the longest duration", true, 0, u"4294967", u"100", nullptr},
        {"a duration past the clock", true, 0, u"4294968", u"100", &duration},
        {"nines for the duration", false, 0, nines, u"100", &duration},
        {"a negative duration", false, 0, u"-1", u"100", &duration},
        {"the input's highest level", true, 0, u"5", u"110", nullptr},
        {"a level above the input's range", true, 0, u"5", u"110.5", &level},
        {"a level below it", true, 1, u"5", u"-20.5", &level},
        {"an amount as wide as the range", true, 4, u"5", u"130", nullptr},
        {"an amount wider than the range", true, 5, u"5", u"131", &level},
        {"a negative amount", true, 4, u"5", u"-1", &level},
        {"an unused level outside the range", false, 0, u"5", u"500", nullptr},
        {"nines for an unused level", false, 0, u"5", nines, &level},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CjeInputs inputs = TwoInputs();
        CjdControl control;
        // Being off lifts the range check for levels but not the one for the duration, so the rows
        // with a bad duration are refused with the switch off as well.
        control.m_enabled = c.enabled;
        control.m_seconds = 5;
        control.m_condition1.m_type = c.test;
        BoxRecorder boxes;
        bool stillOpen = false;
        ModalScript script({
            Act([&](CDialog& d) {
                SetText(d, IDC_CONTROL_SECONDS, c.seconds.c_str());
                SetText(d, IDC_CONTROL_LEVEL1, c.level1.c_str());
            }),
            Press(IDOK),
            Act([&](CDialog&) { stillOpen = true; }),
            Press(IDCANCEL),
        });
        ControlSwitchRequest request{&control, &inputs};
        EXPECT_EQ(CdgControl::Run(request), c.refusal == nullptr);
        EXPECT_EQ(stillOpen, c.refusal != nullptr);
        if (c.refusal) {
            // Comparing the whole list also proves that exactly one box came up.
            EXPECT_EQ(boxes.texts, std::vector<std::u16string>{*c.refusal});
            // The typed duration must not reach the control: it keeps the 5 set before the dialog
            // ran.
            EXPECT_EQ(control.m_seconds, 5);
        } else {
            EXPECT_TRUE(boxes.texts.empty());
        }
    }
}

// One condition alone, and two joined by AND.
TEST(ControlGallery, CombineNoneAndAnd) {
    CjeInputs inputs = TwoInputs();
    for (const int combine : {0, 1}) {
        CjdControl control;
        control.m_enabled = true;
        control.m_combine = combine;
        control.m_condition1.m_level = 30;
        control.m_condition2.m_input = 1;
        control.m_condition2.m_type = 3;
        control.m_condition2.m_level = 101.3;
        WindowPicture picture;
        ModalScript script({
            Act([&](CDialog& d) {
                // Taken inside the step because the window exists only while the dialog runs; the
                // picture itself is kept for the checks after Run.
                picture = TakePicture(d);
                // No pair of controls is excused from the overlap check, and hidden controls are
                // left out of it.
                EXPECT_TRUE(CheckDialogLayout(d, {}, LayoutScope::ShownControls).empty());
            }),
            Press(IDCANCEL),
        });
        ControlSwitchRequest request{&control, &inputs};
        CdgControl::Run(request);
        // A window that painted nothing leaves just the fill colour of TakePicture, and an empty
        // picture has no colours at all, so more than two shows that something was drawn.
        EXPECT_GT(picture.Colours(), 2u);
        SaveGalleryPicture(picture, combine ? "control-switch-and" : "control-switch-one-condition");
    }
}
