// The light-gate timing dialogs: "Parameters", whose prompt, fields and diagram follow the
// quantity and gate arrangement and whose OK refuses values a run cannot divide by, and
// "Units and precision", whose rows keep a unit the table no longer holds.
#include "app/dialogs/CdgTimerParam.h"
#include "app/dialogs/CdgTimerUnits.h"

#include "core/CxxGlobal.h"
#include "engine/acquisition/CjeTimerSetup.h"
#include "resources/resource.h"
#include "tests/app/dialogs/DialogFixtures.h"
#include "tests/app/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace timing_dialogs_test {

namespace {

// The text a message box should show, looked up by the same id that the tables below name.
std::u16string Message(UINT id) {
    return CxxMessages().GetText(id);
}

// Sets only what is measured and where. The rest, m_param among it, keeps the values of a new
// setup, and the tests start their parameters from those.
CjeTimerSetup TimingSetup(int quantity, int type) {
    CjeTimerSetup setup;
    setup.m_quantity = quantity;
    setup.m_type = type;
    return setup;
}

bool SameRect(const RECT& r, LONG left, LONG top, LONG right, LONG bottom) {
    return r.left == left && r.top == top && r.right == right && r.bottom == bottom;
}

} // namespace

TEST(TimerParamDialog, PromptFieldsAndDiagramFollowQuantityAndArrangement) {
    const UINT card = IDS_TPARAM_CHECK_CARD, distance = IDS_TPARAM_CHECK_DISTANCE,
               segments = IDS_TPARAM_CHECK_SEGMENTS, lengthMass = IDS_TPARAM_CHECK_LENGTH_MASS,
               segmentsMass = IDS_TPARAM_CHECK_SEGMENTS_MASS;
    // Rows: time, speed, velocity, acceleration, kinetic energy, momentum; columns: at A, from
    // A to B, at A then B, at A or B, sequence at A.
    const UINT prompts[6][5] = {
        {0, 0, 0, 0, 0},
        {card, distance, card, card, segments},
        {card, distance, card, card, segments},
        {segments, card, segments, segments, segments},
        {lengthMass, lengthMass, lengthMass, lengthMass, segmentsMass},
        {lengthMass, lengthMass, lengthMass, lengthMass, segmentsMass},
    };
    // Goes through all 30 pairs of quantity and arrangement, so the four rules below are checked
    // as whole tables, not at samples.
    for (int m = 0; m < 6; ++m)
        for (int a = 0; a < 5; ++a) {
            SCOPED_TRACE(testing::Message() << "mode " << m << " arrangement " << a);
            EXPECT_EQ(CdgTimerParam::PromptFor(m, a), prompts[m][a]);
            // From A to B the card length counts for acceleration alone; the other quantities need
            // the distance between the gates there. Momentum from A to B, m 5 and a 1, thus has
            // its length box disabled, and its distance and second mass enabled.
            EXPECT_EQ(CdgTimerParam::LengthEnabled(m, a), (m == 3 && a == 1) || (a != 1 && m != 0));
            EXPECT_EQ(CdgTimerParam::DistanceEnabled(m, a), m != 0 && m != 3 && a == 1);
            // Only energy and momentum use a mass, and the second one belongs to the arrangements
            // that involve gate B, 1 to 3.
            EXPECT_EQ(CdgTimerParam::MassBEnabled(m, a), (m == 4 || m == 5) && a >= 1 && a <= 3);
            // Acceleration uses a segmented card except from A to B, the other quantities only in
            // a sequence. This holds for time as well, though time has no prompt.
            EXPECT_EQ(CdgTimerParam::Segmented(m, a), m == 3 ? a != 1 : a == 4);
        }
    // One past the last quantity and one before the first: both give no prompt instead of reading
    // outside the table.
    EXPECT_EQ(CdgTimerParam::PromptFor(6, 0), 0u);
    EXPECT_EQ(CdgTimerParam::PromptFor(-1, 1), 0u);

    const struct {
        bool segmented;
        int arrangement;
        UINT bitmap;
    } pictures[] = {
        {true, 1, IDB_TIMER_DIAGRAM_SEGMENTS_AB},
        {true, 2, IDB_TIMER_DIAGRAM_SEGMENTS_TWO_GATES},
        {true, 3, IDB_TIMER_DIAGRAM_SEGMENTS_TWO_GATES},
        {true, 0, IDB_TIMER_DIAGRAM_SEGMENTS},
        {true, 4, IDB_TIMER_DIAGRAM_SEGMENTS},
        {false, 1, IDB_TIMER_DIAGRAM_CARD_AB},
        {false, 2, IDB_TIMER_DIAGRAM_CARD_TWO_GATES},
        {false, 3, IDB_TIMER_DIAGRAM_CARD_TWO_GATES},
        {false, 0, IDB_TIMER_DIAGRAM_CARD},
        {false, 4, IDB_TIMER_DIAGRAM_CARD},
    };
    // Only three kinds of picture exist for each card: from A to B, two gates for arrangements 2
    // and 3, and one gate for 0 and 4.
    for (const auto& p : pictures)
        EXPECT_EQ(CctTimerParamDiagram::BitmapFor(p.segmented, p.arrangement), p.bitmap)
            << p.segmented << " " << p.arrangement;
    // The casts give both sides the type UINT, so that EXPECT_EQ doesn't compare a signed with an
    // unsigned number.
    EXPECT_EQ(CdgTimerParam::CardPictureFor(0), static_cast<UINT>(IDB_TIMER_CARD_ONE));
    EXPECT_EQ(CdgTimerParam::CardPictureFor(1), static_cast<UINT>(IDB_TIMER_CARD_TWO));
    EXPECT_EQ(CdgTimerParam::CardPictureFor(2), static_cast<UINT>(IDB_TIMER_CARD_SEQUENCE));
}

// Pins the rectangles the numbers are drawn in for a picture of 200 by 100. The two kinds of card
// have their marks at different places, so a new bitmap needs new figures here.
TEST(TimerParamDialog, TheNumbersLandOnTheDiagramsMarks) {
    const auto segmented = CctTimerParamDiagram::LabelRects(RECT{0, 0, 200, 100}, true);
    EXPECT_TRUE(SameRect(segmented.length1, 0, 0, 24, 30));
    EXPECT_TRUE(SameRect(segmented.length2, 37, 0, 61, 30));
    EXPECT_TRUE(SameRect(segmented.distance, 122, 0, 136, 20));
    const auto plain = CctTimerParamDiagram::LabelRects(RECT{0, 0, 200, 100}, false);
    EXPECT_TRUE(SameRect(plain.length1, 0, 0, 32, 30));
    EXPECT_TRUE(SameRect(plain.distance, 106, 0, 124, 20));
    // The places move with the picture inside the button.
    const auto moved = CctTimerParamDiagram::LabelRects(RECT{10, 20, 210, 120}, true);
    // The picture now starts at 10, 20, so 37, 0, 61, 30 becomes 47, 20, 71, 50. The size of the
    // box stays the same.
    EXPECT_TRUE(SameRect(moved.length2, 47, 20, 71, 50));
    EXPECT_TRUE(SameRect(moved.distance, 132, 20, 146, 40));
}

TEST(TimerParamDialog, TimeOnlyHidesTheDiagramAndAsksForNothing) {
    const CjeTimerSetup setup = TimingSetup(kTimingTime, kTimingFromAToB);
    CjeTimerParam params = setup.m_param;
    // The flags and the prompt start at the opposite of what is expected, so a script that never
    // ran can't pass for a correct dialog.
    bool diagram = true, length = true, distance = true;
    std::u16string prompt = u"?";
    ModalScript script({
        Act([&](CDialog& d) {
            diagram = IsShown(d, IDC_TPARAM_DIAGRAM);
            length = IsEnabled(d, IDC_TPARAM_LENGTH);
            distance = IsEnabled(d, IDC_TPARAM_DISTANCE);
            prompt = TextOf(d, IDC_TPARAM_PROMPT);
        }),
        Press(IDCANCEL),
    });
    EXPECT_FALSE(CdgRunTimerParam(params, setup));
    EXPECT_FALSE(diagram);
    EXPECT_FALSE(length);
    EXPECT_FALSE(distance);
    EXPECT_EQ(prompt, u"");
}

TEST(TimerParamDialog, ASequenceChoosesItsSegmentsFromTheList) {
    const CjeTimerSetup setup = TimingSetup(kTimingSpeed, kTimingSequenceAtA);
    CjeTimerParam params = setup.m_param;
    // 6 is not the first entry, so showing it proves that the list opens on the record's value.
    params.m_segmentCount = 6;
    std::u16string shown;
    bool listShown = false, fixedShown = true;
    ModalScript script({
        Act([&](CDialog& d) {
            const int at = static_cast<int>(d.SendDlgItemMessage(IDC_TPARAM_SEGMENTS, CB_GETCURSEL));
            // If nothing is selected, CB_GETCURSEL gives -1, which becomes a huge index; at() then
            // throws instead of reading outside the list.
            shown = ComboEntries(d, IDC_TPARAM_SEGMENTS).at(static_cast<std::size_t>(at));
            listShown = IsShown(d, IDC_TPARAM_SEGMENTS);
            fixedShown = IsShown(d, IDC_TPARAM_SEGMENTS_FIXED);
            ChooseComboEntry(d, IDC_TPARAM_SEGMENTS, 4);
        }),
        Press(IDOK),
    });
    ASSERT_TRUE(CdgRunTimerParam(params, setup));
    EXPECT_EQ(shown, u"6");
    EXPECT_TRUE(listShown);
    EXPECT_FALSE(fixedShown);
    // The list stores the number the entry reads, 10, and not its position 4.
    EXPECT_EQ(params.m_segmentCount, 10);

    // A card of two segments shows its fixed number and leaves the record's alone.
    const CjeTimerSetup acceleration = TimingSetup(kTimingAcceleration, kTimingAtA);
    CjeTimerParam two = acceleration.m_param;
    // An odd value that differs from the 2 shown: were the fixed number written back on OK, it
    // would turn into 2.
    two.m_segmentCount = 7;
    std::u16string fixed;
    ModalScript second({
        Act([&](CDialog& d) { fixed = TextOf(d, IDC_TPARAM_SEGMENTS_FIXED); }),
        Press(IDOK),
    });
    ASSERT_TRUE(CdgRunTimerParam(two, acceleration));
    EXPECT_EQ(fixed, u"2");
    EXPECT_EQ(two.m_segmentCount, 7);
}

// Each case spoils one box and leaves the others at their good values, so the message must name
// that box. For speed at A the distance box is disabled as well as the masses, yet its text is
// still judged.
TEST(TimerParamDialog, OkRefusesEveryValueARunCannotUseWhetherOrNotItsBoxTakesInput) {
    const struct {
        const char* what;
        int box;
        const char16_t* typed;
        UINT message;
    } cases[] = {
        {"an empty length", IDC_TPARAM_LENGTH, u"", IDS_TPARAM_BAD_LENGTH},
        {"a zero length", IDC_TPARAM_LENGTH, u"0", IDS_TPARAM_BAD_LENGTH},
        {"a negative distance", IDC_TPARAM_DISTANCE, u"-3", IDS_TPARAM_BAD_DISTANCE},
        {"letters for a distance", IDC_TPARAM_DISTANCE, u"ten", IDS_TPARAM_BAD_DISTANCE},
        {"a mass beyond any double", IDC_TPARAM_MASS_A, u"1e400", IDS_TPARAM_BAD_MASS_A},
        {"a zero mass at A, its box disabled", IDC_TPARAM_MASS_A, u"0", IDS_TPARAM_BAD_MASS_A},
        {"a zero mass at B", IDC_TPARAM_MASS_B, u"0", IDS_TPARAM_BAD_MASS_B},
    };
    // Speed at A: neither mass box takes input.
    const CjeTimerSetup setup = TimingSetup(kTimingSpeed, kTimingAtA);
    for (const auto& c : cases) {
        CjeTimerParam params = setup.m_param;
        BoxRecorder boxes;
        // The refused OK leaves the dialog open, and Cancel is needed to end it. The false result
        // therefore comes from Cancel.
        ModalScript script({
            Act([&](CDialog& d) { SetText(d, c.box, c.typed); }),
            Press(IDOK),
            Press(IDCANCEL),
        });
        EXPECT_FALSE(CdgRunTimerParam(params, setup)) << c.what;
        // Exactly one box, so a bad value does not bring up a chain of further messages.
        EXPECT_EQ(boxes.texts, std::vector<std::u16string>{Message(c.message)}) << c.what;
    }
}

TEST(TimerParamDialog, TypingRedrawsTheNumbersAndUntouchedBoxesKeepTheirExactValues) {
    const CjeTimerSetup setup = TimingSetup(kTimingVelocity, kTimingFromAToB);
    CjeTimerParam params = setup.m_param;
    // More digits than the dialog shows. Reading the boxes back on OK would turn 12.345678912 into
    // 12.3457, so a box that wasn't touched must leave its value alone.
    params.m_distanceAB = 12.345678912;
    params.m_massB = 0.1234567891;
    std::u16string lengthText, distanceText;
    ModalScript script({
        Act([&](CDialog& d) {
            // For velocity from A to B the length box is disabled, but a text put into it counts
            // all the same.
            SetText(d, IDC_TPARAM_LENGTH, u"2.5");
            // Read straight after the typing and before OK, so the diagram must have followed the
            // change of text by itself. The cast is to a reference and throws if another dialog is
            // open.
            const auto& diagram = dynamic_cast<CdgTimerParam&>(d).Diagram();
            lengthText = diagram.lengthText;
            distanceText = diagram.distanceText;
        }),
        Press(IDOK),
    });
    ASSERT_TRUE(CdgRunTimerParam(params, setup));
    EXPECT_EQ(lengthText, u"2.5");
    EXPECT_EQ(distanceText, u"12.3457");
    // The length typed is the one a run measures with.
    EXPECT_EQ(params.m_cardLength, 2.5);
    // One box feeds both lengths, the card's and the segment's; a change to one alone would let
    // the dialog and the run disagree.
    EXPECT_EQ(params.m_segmentLength, 2.5);
    EXPECT_EQ(params.m_distanceAB, 12.345678912);
    EXPECT_EQ(params.m_massB, 0.1234567891);
}

TEST(TimerParamDialog, DefaultsRefillEveryFieldAndRefreshTheDiagram) {
    const CjeTimerSetup setup = TimingSetup(kTimingMomentum, kTimingFromAToB);
    CjeTimerParam defaults;
    setup.FillDefaultParams(defaults);
    // Starts as a copy of the defaults and then changes the fields that are checked, so after the
    // button and OK they must be equal to the defaults again.
    CjeTimerParam params = defaults;
    params.m_cardLength = params.m_segmentLength = 42;
    params.m_distanceAB = 77;
    params.m_massA = 3;
    params.m_massB = 4;
    std::u16string before, after, prompt;
    ModalScript script({
        Act([&](CDialog& d) {
            before = dynamic_cast<CdgTimerParam&>(d).Diagram().distanceText;
            ClickButton(d, IDC_TPARAM_DEFAULTS);
            // The button refills the boxes and the diagram while the dialog is still open; nothing
            // reaches params until OK.
            after = dynamic_cast<CdgTimerParam&>(d).Diagram().distanceText;
            prompt = TextOf(d, IDC_TPARAM_PROMPT);
        }),
        Press(IDOK),
    });
    ASSERT_TRUE(CdgRunTimerParam(params, setup));
    EXPECT_EQ(before, u"77");
    EXPECT_NE(after, before);
    // The prompt depends on quantity and arrangement, not on the values, so the refill must leave
    // it as it was.
    EXPECT_EQ(prompt, Message(IDS_TPARAM_CHECK_LENGTH_MASS));
    EXPECT_EQ(params.m_cardLength, defaults.m_cardLength);
    EXPECT_EQ(params.m_distanceAB, defaults.m_distanceAB);
    EXPECT_EQ(params.m_massA, defaults.m_massA);
    EXPECT_EQ(params.m_massB, defaults.m_massB);
}

// Opens on a record with a unit and a number of decimals that the lists don't hold, changes other
// rows and presses OK. What was changed must arrive, and what was not must stay, even where its
// list can't show it.
TEST(TimerUnitsDialog, RowsMapToQuantitiesByNameAndAForeignUnitSurvives) {
    CjeTimerBases bases;
    // A unit of an older table: no longer offered for time.
    bases.m_bases[kTimingTime].m_unit = CjeTimerUnit(u"min", 1, 60, 1, 10.0);
    // Decimals beyond the list stay as they were.
    bases.m_bases[kTimingAcceleration].m_decimals = 9;
    std::vector<std::u16string> time, momentum, energy;
    int timeSelected = -1;
    ModalScript script({
        Act([&](CDialog& d) {
            time = ComboEntries(d, IDC_TUNITS_TIME);
            // The foreign unit is added behind the offered ones, as entry 2 after "s" and "ms",
            // and is selected. Without it the row would have nothing to select for the record's
            // unit.
            timeSelected = static_cast<int>(d.SendDlgItemMessage(IDC_TUNITS_TIME, CB_GETCURSEL));
            momentum = ComboEntries(d, IDC_TUNITS_MOMENTUM);
            energy = ComboEntries(d, IDC_TUNITS_ENERGY);
            ChooseComboEntry(d, IDC_TUNITS_MOMENTUM, 1);
            ChooseComboEntry(d, IDC_TUNITS_ENERGY, 1);
            ChooseComboEntry(d, IDC_TUNITS_SPEED_DECIMALS, 4);
            // Figures are counted from 1, so entry 7 stores 8. Decimals are counted from 0, so
            // entry 4 above stores 4.
            ChooseComboEntry(d, IDC_TUNITS_FIGURES, 7);
        }),
        Press(IDOK),
    });
    TimerUnitsRequest request{&bases};
    ASSERT_TRUE(CdgTimerUnits::Run(request));
    EXPECT_EQ(time, (std::vector<std::u16string>{u"s", u"ms", u"min"}));
    EXPECT_EQ(timeSelected, 2);
    EXPECT_EQ(momentum, (std::vector<std::u16string>{u"kg.m/s", u"kg m s-1"}));
    EXPECT_EQ(energy, (std::vector<std::u16string>{u"J", u"mJ"}));
    EXPECT_TRUE(bases.m_bases[kTimingTime].m_unit.SameAs(CjeTimerUnit(u"min", 1, 60, 1, 10.0)));
    EXPECT_EQ(bases.m_bases[kTimingMomentum].m_unit.m_text, u"kg m s-1");
    EXPECT_EQ(bases.m_bases[kTimingKineticEnergy].m_unit.m_text, u"mJ");
    EXPECT_EQ(bases.m_bases[kTimingSpeed].m_decimals, 4);
    EXPECT_EQ(bases.m_bases[kTimingAcceleration].m_decimals, 9);
    EXPECT_EQ(bases.m_significantFigures, 8);
}

TEST(TimerUnitsDialog, AnEquivalentUnitIsFoundAndDefaultsReplaceAForeignOne) {
    CjeTimerBase speed;
    speed.SelectQuantity(kTimingSpeed);
    // The same factors as "m/s" with another range: the first equivalent choice.
    speed.m_unit = CjeTimerUnit(u"m/s", 1, 1, 1, 55.0);
    // Only the factors decide, not the last number: 55 doesn't keep the unit from being found at
    // entry 1.
    EXPECT_EQ(CdgTimerUnits::ChoiceIndex(speed, kTimingSpeed), 1);
    // A last factor of 7 matches no speed unit on offer, and -1 tells that the unit is a foreign
    // one.
    speed.m_unit = CjeTimerUnit(u"furlong/fortnight", 1, 1, 7, 1.0);
    EXPECT_EQ(CdgTimerUnits::ChoiceIndex(speed, kTimingSpeed), -1);

    CjeTimerBases bases;
    bases.m_bases[kTimingTime].m_unit = CjeTimerUnit(u"min", 1, 60, 1, 10.0);
    bases.m_significantFigures = 6;
    std::vector<std::u16string> time;
    ModalScript script({
        Act([&](CDialog& d) {
            ClickButton(d, IDC_TUNITS_DEFAULTS);
            // Read after the click: the list is built anew, and "min", which had its place only as
            // the unit in use, is gone.
            time = ComboEntries(d, IDC_TUNITS_TIME);
        }),
        Press(IDOK),
    });
    TimerUnitsRequest request{&bases};
    ASSERT_TRUE(CdgTimerUnits::Run(request));
    EXPECT_EQ(time, (std::vector<std::u16string>{u"s", u"ms"}));
    // A newly made record serves as the measure for the defaults, so the test needn't repeat their
    // values.
    const CjeTimerBases fresh;
    EXPECT_TRUE(bases.m_bases[kTimingTime].m_unit.SameAs(fresh.m_bases[kTimingTime].m_unit));
    EXPECT_EQ(bases.m_significantFigures, fresh.m_significantFigures);
}

// Parameters for speed from A to B, acceleration on a two-segment card and kinetic energy on
// a sequence, each with its diagram and numbers; then the units.
TEST(TimingDialogsGallery, ParametersAndUnits) {
    const struct {
        int quantity, type;
        const char* name;
    } scenes[] = {
        {kTimingSpeed, kTimingFromAToB, "timing-parameters-speed-a-to-b"},
        {kTimingAcceleration, kTimingAtA, "timing-parameters-acceleration"},
        {kTimingKineticEnergy, kTimingSequenceAtA, "timing-parameters-energy-sequence"},
    };
    for (const auto& scene : scenes) {
        const CjeTimerSetup setup = TimingSetup(scene.quantity, scene.type);
        CjeTimerParam params = setup.m_param;
        params.m_cardLength = params.m_segmentLength = 2.5;
        params.m_distanceAB = 40;
        // The 8 can be seen in the sequence only. Acceleration at A shows the fixed 2 of its card.
        params.m_segmentCount = 8;
        WindowPicture picture;
        ModalScript script({
            Act([&](CDialog& d) {
                picture = TakePicture(d);
                const std::vector<std::string> faults = CheckDialogLayout(d, {}, LayoutScope::ShownControls);
                EXPECT_TRUE(faults.empty()) << scene.name << ": " << (faults.empty() ? "" : faults[0]);
            }),
            Press(IDCANCEL),
        });
        // The result is of no interest, as the script always cancels; the picture was taken while
        // the dialog was open.
        CdgRunTimerParam(params, setup);
        EXPECT_GT(picture.Colours(), 2u) << scene.name;
        SaveGalleryPicture(picture, scene.name);
    }
    // The units are shown with the values of a new record. The scripts of the scenes ended with
    // their passes of the loop, so this one is alone.
    CjeTimerBases bases;
    WindowPicture picture;
    ModalScript script({
        Act([&](CDialog& d) {
            picture = TakePicture(d);
            EXPECT_TRUE(CheckDialogLayout(d, {}, LayoutScope::ShownControls).empty());
        }),
        Press(IDCANCEL),
    });
    CdgRunTimerUnits(bases);
    EXPECT_GT(picture.Colours(), 2u);
    SaveGalleryPicture(picture, "timing-units");
}

} // namespace timing_dialogs_test
