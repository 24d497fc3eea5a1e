// The "Start condition" dialog: what OK accepts and refuses, the input list that offers only
// the usable inputs but stores the index in the whole list, the reserved bytes of the record,
// and typed values that are no numbers.
#include "app/dialogs/CdgStart.h"

#include "core/CxxGlobal.h"
#include "engine/driver/CjeInput.h"
#include "resources/resource.h"
#include "tests/app/dialogs/DialogFixtures.h"
#include "tests/app/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace start_dialog_test {

namespace {

// Half past ten and fifteen seconds.
std::tm Morning() {
    std::tm t{};
    // tm counts years from 1900 and months from 0, so month 4 is May. The fields not set here stay
    // zero.
    t.tm_year = 124;
    t.tm_mon = 4;
    t.tm_mday = 14;
    t.tm_hour = 10;
    t.tm_min = 30;
    t.tm_sec = 15;
    return t;
}

// A temperature input (-20 to 110), an unused light input and a used pressure input.
CjeInputs ThreeInputs() {
    // The unused input stands in the middle on purpose: leaving it out of a list moves pressure to
    // entry 1 while its place in the inputs stays 2, so a mix-up of the two numbers shows.
    CjeInputs inputs;
    inputs.push_back(MakeInput(0, u"Temperature", u"celsius", -20, 110));
    inputs.push_back(MakeInput(1, u"Light", u"lux", 0, 1000, false));
    inputs.push_back(MakeInput(2, u"Pressure", u"kPa", 15, 115));
    return inputs;
}

StartBlock Block(std::int32_t enabled, std::int32_t mode) {
    StartBlock block;
    // Clearing the bytes, not just the fields, gives the reserved ones a known value too. A field
    // that a test doesn't set is therefore 0: input 0 (the temperature), threshold 0, no delay and
    // midnight.
    std::memset(&block, 0, sizeof block);
    block.enabled = enabled;
    block.mode = mode;
    return block;
}

// Expected texts come from the message table by their id, so a change of wording there doesn't
// break the tests.
std::u16string Text(UINT id) {
    return CxxMessages().GetText(id);
}

} // namespace

// Calls Check directly, with no window. The result is the id of the message for a refusal and 0
// for an accepted block, which is why the cases hold 0 where nothing is wrong.
TEST(StartDialog, OkAcceptsAndRefusesAsTheConditionDemands) {
    const CjeInputs inputs = ThreeInputs();
    double low = 0, high = 0;
    // The limits are asked of the input instead of being written as -20 and 110, so the steps of
    // one double further down start exactly at the figures the input reports.
    inputs[0].GetValueRange(low, high);
    struct Case {
        const char* what;
        StartBlock block;
        UINT message;
    };
    std::vector<Case> cases;
    // The block is taken by value: a case keeps the fields as they stand at its call, and b can be
    // changed for the next one. Fields not touched in between carry over.
    auto add = [&](const char* what, StartBlock block, UINT message) {
        cases.push_back({what, block, message});
    };
    {
        // Input 7 and a threshold of 1e9 would each be refused in force. With enabled at 0 neither
        // counts.
        StartBlock b = Block(0, kStartAbove);
        b.input = 7;
        b.threshold = 1e9;
        add("a disabled condition with nonsense in every field", b, 0);
        b.mode = kStartDelay;
        add("a disabled delay of nothing", b, 0);
    }
    {
        StartBlock b = Block(1, kStartAbove);
        b.threshold = high;
        add("a threshold at the upper limit", b, 0);
        // nextafter gives the closest double above the limit. Accepting the limit and refusing
        // this value shows that the upper bound belongs to the range; the pair around low shows
        // the same for the lower one.
        b.threshold = std::nextafter(high, 1e9);
        add("a threshold just above it", b, IDS_START_BAD_LEVEL);
        b.threshold = low;
        add("a threshold at the lower limit", b, 0);
        b.threshold = std::nextafter(low, -1e9);
        add("a threshold just below it", b, IDS_START_BAD_LEVEL);
        // Back to a threshold inside the range, so that in the next three cases just the input can
        // be the cause of the refusal.
        b.threshold = 20;
        b.input = 1;
        add("an input that is not used", b, IDS_START_BAD_SENSOR);
        // One past the last index, 2, of the three inputs: the first number that would read
        // outside the list.
        b.input = 3;
        add("an input beyond the list", b, IDS_START_BAD_SENSOR);
        b.input = -1;
        add("no input", b, IDS_START_BAD_SENSOR);
    }
    {
        StartBlock b = Block(1, kStartDelay);
        add("after 0 hours 0 minutes", b, IDS_START_BAD_DELAY);
        b.delayMinutes = 1;
        add("after one minute", b, 0);
        // The minute set above remains, so the sum is -60 + 1 = -59 minutes. A positive minute
        // doesn't make up for a negative hour.
        b.delayHours = -1;
        add("after minus one hour and one minute", b, IDS_START_BAD_DELAY);
    }
    {
        StartBlock b = Block(1, kStartClock);
        // The same hour and minute as Morning(), whose 15 seconds are already past 10:30:00. A
        // time of day that is over is taken for the next day and is no error.
        b.clockHours = 10;
        b.clockMinutes = 30;
        add("when time is now: tomorrow", b, 0);
        b.clockMinutes = 29;
        add("when time was a minute ago: tomorrow", b, 0);
        // The hour ends at 23 and the minute at 59, so 24:00 and 10:60 lie one step outside. Both
        // give the message that a bad delay gives.
        b.clockHours = 24;
        b.clockMinutes = 0;
        add("when time is 24:00", b, IDS_START_BAD_DELAY);
        b.clockHours = 10;
        b.clockMinutes = 60;
        add("when time is 10:60", b, IDS_START_BAD_DELAY);
    }
    for (const Case& c : cases)
        EXPECT_EQ(CdgStart::Check(c.block, &inputs, Morning()), c.message) << c.what;
    // With no list at all a triggered condition has no input to refer to, and Check must answer
    // with the sensor message instead of reading through the null pointer.
    EXPECT_EQ(CdgStart::Check(Block(1, kStartAbove), nullptr, Morning()), IDS_START_BAD_SENSOR);
}

TEST(StartDialog, TheListOffersTheUsableInputsAndStoresTheChosenOnesPlace) {
    CjeInputs inputs = ThreeInputs();
    CjdStart start;
    start.m_block = Block(1, kStartRises);
    start.m_block.threshold = 20;
    // Bytes the dialog neither reads nor writes.
    const std::uint8_t reserved[4] = {0xDE, 0xAD, 0xBE, 0xEF};
    // The four bytes at offset 12 get a pattern before the run and are compared after it. A dialog
    // that rebuilt the block from its fields would lose them.
    std::memcpy(reinterpret_cast<std::uint8_t*>(&start.m_block) + 12, reserved, 4);
    std::vector<std::u16string> offered;
    std::u16string units;
    // The script is set up before Run, which returns when the dialog closes; the steps act on the
    // dialog while Run is still waiting.
    ModalScript script({
        Act([&](CDialog& d) {
            offered = ComboEntries(d, IDC_START_INPUT);
            units = TextOf(d, IDC_START_UNITS);
            // Entry 1 of the two offered is the pressure, place 2 of the inputs. The 100 typed
            // next lies within its 15 to 115.
            ChooseComboEntry(d, IDC_START_INPUT, 1);
            SetText(d, IDC_START_THRESHOLD, u"100");
        }),
        Press(IDOK),
    });
    StartConditionRequest request{&start, &inputs};
    ASSERT_TRUE(CdgStart::Run(request));
    EXPECT_EQ(offered, (std::vector<std::u16string>{u"1: Temperature", u"3: Pressure"}));
    EXPECT_EQ(units, u"celsius");
    // The place in the whole list, not the entry number 1 that was chosen.
    EXPECT_EQ(start.m_block.input, 2);
    EXPECT_EQ(start.m_block.threshold, 100);
    EXPECT_EQ(start.m_block.mode, kStartRises);
    EXPECT_EQ(std::memcmp(reinterpret_cast<std::uint8_t*>(&start.m_block) + 12, reserved, 4), 0);
}

// Goes through a triggered mode, the delay and the time of day, and looks in each at which fields
// take input. It then presses OK on a delay of nothing and again after correcting it.
TEST(StartDialog, TheModeButtonsEnableTheirFieldsAndARefusalKeepsTheDialogOpen) {
    CjeInputs inputs = ThreeInputs();
    CjdStart start;
    start.m_block = Block(1, kStartBelow);
    BoxRecorder boxes;
    bool triggeredFields = false, delayFields = false, clockFields = false;
    ModalScript script({
        Act([&](CDialog& d) {
            // State on opening, before a click: the mode in the record, kStartBelow, has already
            // decided which fields are enabled.
            triggeredFields = IsEnabled(d, IDC_START_INPUT) && IsEnabled(d, IDC_START_THRESHOLD) &&
                              !IsEnabled(d, IDC_START_AFTER_HOURS) && !IsEnabled(d, IDC_START_AT_HOURS);
            ClickButton(d, IDC_START_AFTER);
            delayFields = !IsEnabled(d, IDC_START_INPUT) && IsEnabled(d, IDC_START_AFTER_MINUTES) &&
                          !IsEnabled(d, IDC_START_AT_MINUTES) && IsChecked(d, IDC_START_AFTER) &&
                          !IsChecked(d, IDC_START_BELOW);
            ClickButton(d, IDC_START_AT);
            clockFields = !IsEnabled(d, IDC_START_AFTER_HOURS) && IsEnabled(d, IDC_START_AT_HOURS);
            // Returns to the delay with 0 hours and 0 minutes, which the first OK must refuse. The
            // step after it can type the 5 minutes only because the dialog is still there.
            ClickButton(d, IDC_START_AFTER);
            SetText(d, IDC_START_AFTER_HOURS, u"0");
            SetText(d, IDC_START_AFTER_MINUTES, u"0");
        }),
        Press(IDOK),
        Act([&](CDialog& d) { SetText(d, IDC_START_AFTER_MINUTES, u"5"); }),
        Press(IDOK),
    });
    StartConditionRequest request{&start, &inputs};
    ASSERT_TRUE(CdgStart::Run(request));
    EXPECT_TRUE(triggeredFields);
    EXPECT_TRUE(delayFields);
    EXPECT_TRUE(clockFields);
    // One text for two presses of OK: the first was refused, the second went through in silence.
    EXPECT_EQ(boxes.texts, (std::vector<std::u16string>{Text(IDS_START_BAD_DELAY)}));
    EXPECT_EQ(start.m_block.mode, kStartDelay);
    EXPECT_EQ(start.m_block.delayMinutes, 5);
}

TEST(StartDialog, TheClockOfTheDialogDecidesWhetherATimeOfDayIsAccepted) {
    CjeInputs inputs = ThreeInputs();
    CjdStart start;
    start.m_block = Block(1, kStartClock);
    start.m_block.clockHours = 10;
    start.m_block.clockMinutes = 30;
    BoxRecorder boxes;
    ModalScript script({Press(IDOK)});
    // The dialog takes its time from this function, so the result doesn't depend on when the test
    // runs. 10:30 is then compared with 10:30:15, as in the case of Check above.
    CdgStart dialog([] { return Morning(); });
    StartConditionRequest request{&start, &inputs};
    EXPECT_TRUE(dialog.RunOn(request));
    EXPECT_TRUE(boxes.texts.empty());
}

TEST(StartDialog, TypedTextsThatAreNoNumbersLeaveTheRecordAsItWas) {
    CjeInputs inputs = ThreeInputs();
    CjdStart start;
    start.m_block = Block(1, kStartAbove);
    start.m_block.threshold = 25;
    const StartBlock before = start.m_block;
    // An empty text, a word, a number beyond the range of a double (about 1.8e308) and one with
    // two commas.
    for (const char16_t* typed : {u"", u"warm", u"1e400", u"12,5,3"}) {
        // A new recorder for each text, so the count of 1 below stands for this text's refusal
        // alone.
        BoxRecorder boxes;
        bool stillOpen = false;
        // The third step is reached with a dialog only if OK was refused. Cancel then ends it,
        // since otherwise Run would not return.
        ModalScript script({
            Act([&](CDialog& d) { SetText(d, IDC_START_THRESHOLD, typed); }),
            Press(IDOK),
            Act([&](CDialog&) { stillOpen = true; }),
            Press(IDCANCEL),
        });
        StartConditionRequest request{&start, &inputs};
        EXPECT_FALSE(CdgStart::Run(request));
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(std::memcmp(&start.m_block, &before, sizeof before), 0);
    }
    // A condition that is not in force refuses a text that is no number all the same, and
    // keeps the dialog open with what was typed; a number is then taken.
    BoxRecorder boxes;
    std::u16string shown;
    ModalScript script({
        Act([&](CDialog& d) {
            // The record is still enabled here, as the refused runs left it, so this click
            // switches the condition off.
            ClickButton(d, IDC_START_ENABLE);
            SetText(d, IDC_START_THRESHOLD, u"warm");
            SetText(d, IDC_START_AFTER_HOURS, u"2");
        }),
        Press(IDOK),
        Act([&](CDialog& d) {
            shown = TextOf(d, IDC_START_THRESHOLD);
            SetText(d, IDC_START_THRESHOLD, u"31.5");
        }),
        Press(IDOK),
    });
    StartConditionRequest request{&start, &inputs};
    EXPECT_TRUE(CdgStart::Run(request));
    // The message speaks of the number, not of the level: reading the text fails before the
    // condition itself is judged.
    EXPECT_EQ(boxes.texts, std::vector<std::u16string>{u"Please enter a number."});
    EXPECT_EQ(shown, u"warm");
    EXPECT_EQ(start.m_block.enabled, 0);
    EXPECT_EQ(start.m_block.threshold, 31.5);
    // The hours were typed before the refusal and not again, so the 2 shows that a refusal keeps
    // the other fields as well. They are stored although the condition is off.
    EXPECT_EQ(start.m_block.delayHours, 2);
}

// A triggered start on the temperature, and a start at a time of day.
TEST(StartGallery, TriggeredAndDelayed) {
    CjeInputs inputs = ThreeInputs();
    for (const bool delayed : {false, true}) {
        CjdStart start;
        start.m_block = Block(1, delayed ? kStartClock : kStartRises);
        // Both passes fill the threshold and the clock, so the fields of the mode not chosen have
        // values in the picture too.
        start.m_block.threshold = 37.5;
        start.m_block.clockHours = 14;
        start.m_block.clockMinutes = 45;
        WindowPicture picture;
        ModalScript script({
            Act([&](CDialog& d) {
                picture = TakePicture(d);
                EXPECT_TRUE(CheckDialogLayout(d, {}, LayoutScope::ShownControls).empty());
            }),
            Press(IDCANCEL),
        });
        StartConditionRequest request{&start, &inputs};
        CdgStart::Run(request);
        // A window that was not painted would hardly have more than two colours, so this catches
        // an empty picture before it is saved.
        EXPECT_GT(picture.Colours(), 2u);
        SaveGalleryPicture(picture, delayed ? "start-condition-delayed" : "start-condition-triggered");
    }
}

} // namespace start_dialog_test
