// The "Timespan" dialog: the maximum-sample choices, stepping through the offered timespans
// round both ends, the run that writes back only on OK, and no dialog at all when the
// interface offers no timespan.
#include "app/dialogs/CdgTimespan.h"

#include "resources/resource.h"
#include "tests/app/dialogs/DialogFixtures.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "tests/common/TestSupport.h"

#include "core/CxxFileSpec.h"
#include "platform/system/Utf.h"

#include <gtest/gtest.h>

namespace {

CjdTimespan Span(std::int32_t unit, std::int32_t period, std::int32_t items) {
    CjdTimespan t;
    // The length is the number of intervals, one less than the samples, times the period. With
    // unit -100 the period counts hundredths of a second: 100 intervals of 1 give one second, 100
    // of 60 give a minute. With -10 it counts tenths, so 100 intervals of 1 give ten seconds.
    t.SetByItemPeriod(unit, period, items);
    return t;
}

// One second, ten seconds and a minute, each of 101 samples.
CjdTimespanList ThreeSpans() {
    CjdTimespanList list;
    list.push_back(Span(-100, 1, 101));
    list.push_back(Span(-10, 1, 101));
    list.push_back(Span(-100, 60, 101));
    return list;
}

} // namespace

// The factors apply to the intervals and one sample is added: 101 samples have 100 intervals, and
// factor 20 gives 2001. A single sample has no interval, so each factor gives 1 again. For 2401
// samples the factor 2 would give 4801, which is too many, and zero samples give no choice.
TEST(TimespanDialog, MaximumSamplesAreMultiplesOfTheIntervalsUpTo2401) {
    const struct {
        std::int32_t items, period;
        std::vector<std::int32_t> choices;
    } cases[] = {
        {101, 1, {101, 201, 401, 501, 1001, 2001}},
        {1, 5, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {2401, 1, {2401}},
        // A period of a thousand million overflows at the factor 4: the list stops there.
        {101, 1000000000, {101, 201}},
        {0, 1, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CdgTimespan::MaxSampleChoices(c.items, c.period), c.choices) << c.items << " " << c.period;
}

TEST(TimespanDialog, StepsRoundBothEndsAndTakeTheEntry) {
    const CjdTimespanList list = ThreeSpans();
    CjdTimespan edited = list[1];
    // The second member tells whether a timespan that isn't in the list is moved to an entry of
    // it: 0 leaves it alone. Here it makes no difference, as the edited one is list[1].
    TimespanRequest request{&edited, 0};
    CdgTimespan dialog;
    ASSERT_TRUE(dialog.Load(request, list));
    EXPECT_EQ(dialog.Index(), 1);
    dialog.Step(1);
    EXPECT_EQ(dialog.Index(), 2);
    // From the last entry, 2, a step up goes to 0; the step of -1 below goes from 0 back to 2.
    dialog.Step(1);
    EXPECT_EQ(dialog.Index(), 0);
    // Compared with the dialog's own list, not the one passed in, because Load gives the entries
    // the no-limit settings of the edited timespan.
    EXPECT_TRUE(dialog.Working().Equals(dialog.List()[0]));
    dialog.Step(-1);
    EXPECT_EQ(dialog.Index(), 2);
    EXPECT_TRUE(dialog.Working().Equals(dialog.List()[2]));
    dialog.Step(0);
    EXPECT_EQ(dialog.Index(), 2);
}

TEST(TimespanDialog, AnUnlistedTimespanKeepsItsValuesUnlessSnapped) {
    const CjdTimespanList list = ThreeSpans();
    // 32 intervals of 7 seconds, 224 seconds against the minute of the longest entry.
    CjdTimespan own = Span(1, 7, 33); // longer than any offered
    own.m_block.noLimit = 1;
    // 65 samples are twice the 32 intervals plus one, so this maximum is one of the choices for 33
    // samples.
    own.m_block.noLimitItems = 65;
    {
        TimespanRequest request{&own, 0};
        CdgTimespan dialog;
        ASSERT_TRUE(dialog.Load(request, list));
        // -1 stands for a timespan that is not in the list; the working copy then keeps the
        // caller's values.
        EXPECT_EQ(dialog.Index(), -1);
        EXPECT_TRUE(dialog.Working().Equals(own));
        // Every entry takes the edited no-limit settings, as far as its samples allow.
        for (const CjdTimespan& entry : dialog.List())
            EXPECT_EQ(entry.m_block.noLimit, 1);
        // A step down from -1 lands on the last entry, not on -2. The position outside the list
        // acts as a place before the first entry.
        dialog.Step(-1);
        EXPECT_EQ(dialog.Index(), 2);
    }
    {
        // With 1 the dialog starts on an entry although none matches: here the first one, even if
        // the edited timespan is longer than all three. The no-limit setting still comes from the
        // edited one.
        TimespanRequest request{&own, 1};
        CdgTimespan dialog;
        ASSERT_TRUE(dialog.Load(request, list));
        EXPECT_EQ(dialog.Index(), 0);
        EXPECT_EQ(dialog.Working().m_block.itemPeriod, list[0].m_block.itemPeriod);
        EXPECT_EQ(dialog.Working().m_block.noLimit, 1);
    }
    TimespanRequest request{&own, 1};
    CdgTimespan dialog;
    // An empty list leaves nothing to show or to move to, and Load says so with false even when
    // asked to snap.
    EXPECT_FALSE(dialog.Load(request, CjdTimespanList()));
}

// Makes the same choice twice, first ended with Cancel and then with OK, so the difference in the
// record comes from the button alone.
TEST(TimespanDialog, NoTimeLimitOffersTheChoicesAndOkWritesTheChosenOneBack) {
    CjdTimespan edited = ThreeSpans()[0];
    const CjdTimespan before = edited;
    std::vector<std::u16string> offered;
    bool rowsSwapped = false;
    {
        // This script lives in a block of its own, so that it is gone before the second one is set
        // up.
        ModalScript script({
            Act([&](CDialog& d) {
                ClickButton(d, IDC_SPAN_NO_LIMIT);
                offered = ComboEntries(d, IDC_SPAN_MAX_ITEMS);
                rowsSwapped = IsShown(d, IDC_SPAN_MAX_ITEMS) && !IsShown(d, IDC_SPAN_ITEMS);
                // Entry 4, counted from 0, in 101, 201, 401, 501, 1001 is the 1001 expected after
                // OK.
                ChooseComboEntry(d, IDC_SPAN_MAX_ITEMS, 4);
            }),
            Press(IDCANCEL),
        });
        TimespanRequest request{&edited, 0};
        EXPECT_FALSE(CdgTimespan::RunOn(request, ThreeSpans()));
    }
    EXPECT_TRUE(edited.Equals(before));
    EXPECT_EQ(offered, (std::vector<std::u16string>{u"101", u"201", u"401", u"501", u"1001", u"2001"}));
    EXPECT_TRUE(rowsSwapped);

    ModalScript script({
        Act([&](CDialog& d) {
            ClickButton(d, IDC_SPAN_NO_LIMIT);
            ChooseComboEntry(d, IDC_SPAN_MAX_ITEMS, 4);
        }),
        Press(IDOK),
    });
    TimespanRequest request{&edited, 0};
    ASSERT_TRUE(CdgTimespan::RunOn(request, ThreeSpans()));
    EXPECT_EQ(edited.m_block.noLimit, 1);
    EXPECT_EQ(edited.m_block.noLimitItems, 1001);
    EXPECT_EQ(edited.m_block.itemPeriod, before.m_block.itemPeriod);
}

TEST(TimespanDialog, AnInterfaceWithoutTimespansShowsNothingAndChangesNothing) {
    // Nor does the program's own table stand in: its data folder is an empty one here.
    TempDir empty;
    // The data folder is a setting of the whole program, not of this test. The old one is kept
    // here and put back on the last line for the tests that follow.
    const CxxTString dataFolder = CxxFileSpec::GetProgramDataFolder();
    CxxFileSpec::SetProgramDataFolder(Utf8ToUtf16(empty.path() + "/"));
    BoxRecorder boxes;
    FakeFace box;
    box.inputs = {RecordOf(MakeInput(0, u"Voltage", u"V", -10, 10))};
    ASSERT_TRUE(box.Connect());
    CjdTimespan edited = ThreeSpans()[1];
    const CjdTimespan before = edited;
    bool shown = false;
    // No dialog is expected. Should one open, this step notes it and closes it with OK, so the
    // test fails on its checks instead of waiting for a user.
    ModalScript script({Act([&](CDialog& d) {
        shown = true;
        d.EndDialog(IDOK);
    })});
    TimespanRequest request{&edited, 1, &box.face};
    EXPECT_FALSE(CdgTimespan::Run(request));
    EXPECT_FALSE(shown);
    EXPECT_TRUE(edited.Equals(before));
    // The interface was really asked, and just once; the refusal does not come from skipping the
    // question.
    EXPECT_EQ(box.Count(DriverCommand::kListTimespans), 1);
    EXPECT_EQ(boxes.texts.size(), 1u); // the face says that it has no timespans to offer
    CxxFileSpec::SetProgramDataFolder(dataFolder);
}

// Run asks the connected interface for the list, where RunOn is handed one. The edited timespan is
// the first the interface offers, so the dialog must open on it.
TEST(TimespanDialog, TheInterfacesTimespansAreTheOnesOffered) {
    FakeFace box;
    for (const CjdTimespan& t : ThreeSpans())
        box.timespans.push_back(t.m_block);
    box.inputs = {RecordOf(MakeInput(0, u"Voltage", u"V", -10, 10))};
    ASSERT_TRUE(box.Connect());
    CjdTimespan edited = ThreeSpans()[0];
    std::u16string length;
    ModalScript script({
        Act([&](CDialog& d) { length = TextOf(d, IDC_SPAN_LENGTH) + TextOf(d, IDC_SPAN_LENGTH_UNIT); }),
        Press(IDOK),
    });
    TimespanRequest request{&edited, 0, &box.face};
    ASSERT_TRUE(CdgTimespan::Run(request));
    // The number and its unit stand in two controls and are joined as they are, so both blanks
    // come from their texts.
    EXPECT_EQ(length, u"1  second");
}

// The dialog with a time limit (the number of samples) and without one (the maximum).
TEST(TimespanGallery, WithAndWithoutTimeLimit) {
    for (const bool noLimit : {false, true}) {
        CjdTimespan edited = ThreeSpans()[1];
        WindowPicture picture;
        ModalScript script({
            Act([&](CDialog& d) {
                if (noLimit)
                    ClickButton(d, IDC_SPAN_NO_LIMIT);
                picture = TakePicture(d);
                // The pairs name controls that replace each other when the time limit is switched,
                // so a shared place is no fault for them.
                const std::vector<std::string> faults = CheckDialogLayout(
                    d,
                    {{IDC_SPAN_ITEMS_LABEL, IDC_SPAN_MAX_ITEMS_LABEL}, {IDC_SPAN_ITEMS, IDC_SPAN_MAX_ITEMS}},
                    LayoutScope::ShownControls);
                // The first fault is read only if there is one; faults[0] of an empty list would
                // be out of bounds.
                EXPECT_TRUE(faults.empty()) << (faults.empty() ? "" : faults[0]);
            }),
            Press(IDCANCEL),
        });
        TimespanRequest request{&edited, 0};
        CdgTimespan::RunOn(request, ThreeSpans());
        EXPECT_GT(picture.Colours(), 2u);
        SaveGalleryPicture(picture, noLimit ? "timespan-no-time-limit" : "timespan-time-limit");
    }
}
