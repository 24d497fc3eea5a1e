// The analysis dialogs and the tool windows beside the Graph: the analysis settings' spins
// and defaults, the caption dialog for the three kinds of caption, and the trial fit and
// smoothing windows on a document with a real graph part and dialog part, including every
// way such a window ends.
#include "app/dialogs/CdgAnalyse.h"
#include "app/dialogs/CdgAnalysisDialogs.h"
#include "app/dialogs/CdgCaption.h"
#include "app/dialogs/CdgGroup.h"
#include "app/dialogs/CdgSmooth.h"
#include "app/dialogs/CdgTrial.h"
#include "app/dialogs/CdgValue.h"

#include "resources/resource.h"
#include "tests/app/dialogs/DialogFixtures.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "tests/app/dialogs/DocumentFixture.h"

#include "core/CxxSentinel.h"
#include "engine/analysis/CjeCursor.h"
#include "engine/analysis/CjeGraph.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeChannelTime.h"
#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/channels/CjeScale.h"
#include "engine/document/objects/CjeCaption.h"
#include "engine/document/objects/CjeGroup.h"
#include "engine/document/objects/CjeSOBFactory.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDialog.h"
#include "engine/document/parts/CjeDocRequests.h"
#include "engine/language/CjeEval.h"
#include "engine/language/CjeLanguage.h"
#include "engine/language/CjeRule.h"
#include "platform/system/Utf.h"
#include "platform/windows/CWinApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

// --- analysis settings ------------------------------------------------------------------------

TEST(AnalysisSettingsDialog, TheSpinsStopAtTheirEnds) {
    // No window is created here: loading, stepping and reading the working copy need none. The
    // modal tests further down cover the controls.
    CdgAnalyse dialog;
    AnalysisSettings settings;
    settings.gradientItems = 498;
    settings.gradientPercent = 99.85;
    dialog.Load(settings);
    // Five steps would carry the items from 498 to 503, so they must stop at 500. The percentage
    // goes from 99.85 to 99.95 and would then pass 100; the checks accept a stop at either of
    // these two.
    for (int k = 0; k < 5; ++k) {
        dialog.StepItems(1);
        dialog.StepPercent(1);
    }
    EXPECT_EQ(dialog.Working().gradientItems, 500);
    EXPECT_LE(dialog.Working().gradientPercent, 100.0);
    EXPECT_GT(dialog.Working().gradientPercent, 99.9);
    settings.gradientItems = 3;
    settings.gradientPercent = 0.35;
    dialog.Load(settings);
    // Downwards the items stop at 1 and the percentage goes 0.35, 0.25, 0.15 and then to the end
    // of its range, which is exactly 0.1 and not the single precision tenth used for the step.
    for (int k = 0; k < 5; ++k) {
        dialog.StepItems(-1);
        dialog.StepPercent(-1);
    }
    EXPECT_EQ(dialog.Working().gradientItems, 1);
    EXPECT_EQ(dialog.Working().gradientPercent, 0.1);
    // A record from a damaged document is brought into the ranges the spins keep.
    for (double percent : {std::nan(""), std::numeric_limits<double>::infinity(), -3.0}) {
        settings.gradientItems = 100000;
        settings.gradientPercent = percent;
        dialog.Load(settings);
        EXPECT_EQ(dialog.Working().gradientItems, 500);
        // A NaN fails both this comparison and the next, so the pair also proves that it was
        // replaced by a number.
        EXPECT_GE(dialog.Working().gradientPercent, 0.1) << percent;
        EXPECT_LE(dialog.Working().gradientPercent, 100.0) << percent;
    }
}

TEST(AnalysisSettingsDialog, ThePercentageStepsByTheSinglePrecisionTenthAndShowsTenths) {
    CdgAnalyse dialog;
    AnalysisSettings settings;
    settings.gradientPercent = 1.0;
    dialog.Load(settings);
    for (int k = 0; k < 10; ++k)
        dialog.StepPercent(1);
    // The step is 0.1f widened to double, slightly more than a tenth. It has so few significant
    // bits that ten additions lose nothing, which allows an exact comparison. The sum is just
    // above 2, and the text rounds it to tenths.
    EXPECT_EQ(dialog.Working().gradientPercent, 1.0 + 10 * static_cast<double>(0.1f));
    EXPECT_NE(dialog.Working().gradientPercent, 2.0);
    EXPECT_EQ(dialog.PercentText(), u"2.0 %");
}

TEST(AnalysisSettingsDialog, WithoutATimeChannelTheTimeIsDisabledAndDefaultsRestoreTheThree) {
    AnalysisSettings settings;
    settings.gradientItems = 9;
    settings.gradientPercent = 7.5;
    settings.ratioY2OverY1 = 0;
    bool dtEnabled = true, spinEnabled = true, y1y2 = false;
    std::u16string percent;
    // Run() does not return until the dialog closes, so everything to do inside it is scripted
    // beforehand. The script reads the controls first and presses Defaults last, so the values it
    // keeps are those loaded from the record.
    ModalScript script({
        Act([&](CDialog& d) {
            dtEnabled = IsEnabled(d, IDC_ANALYSE_DT);
            spinEnabled = IsEnabled(d, IDC_ANALYSE_DT_SPIN);
            y1y2 = IsChecked(d, IDC_ANALYSE_Y1_Y2);
            percent = TextOf(d, IDC_ANALYSE_DX);
            ClickButton(d, IDC_ANALYSE_DEFAULTS);
        }),
        Press(IDOK),
    });
    ASSERT_TRUE(CdgAnalyse::Run(settings));
    EXPECT_FALSE(dtEnabled);
    EXPECT_FALSE(spinEnabled);
    EXPECT_TRUE(y1y2);
    EXPECT_EQ(percent, u"7.5 %");
    // These come from the Defaults button: the record went in with 9, 7.5 and 0. OK is what copies
    // them back to the caller's record.
    EXPECT_EQ(settings.gradientItems, 4);
    EXPECT_EQ(settings.gradientPercent, 1.0);
    EXPECT_EQ(settings.ratioY2OverY1, 1);

    // Cancel leaves the record as it was.
    ModalScript cancel({Press(IDC_ANALYSE_Y1_Y2), Press(IDCANCEL)});
    // The script picks the other ratio before it cancels, so the dialog's working copy holds a
    // change at that point. The record must still hold 1 afterwards.
    EXPECT_FALSE(CdgAnalyse::Run(settings));
    EXPECT_EQ(settings.ratioY2OverY1, 1);
}

TEST_F(DialogDocument, TheAnalysisTimeIsTheItemsOnBothSidesTimesTheInterval) {
    auto* time = dynamic_cast<CjeChannelTime*>(AddChannel(CjeSOBKind::TimeChannel, u"Time", u"s", 0, 10));
    ASSERT_NE(time, nullptr);
    // Half a second an item (five tenths).
    time->GetTimeBase().m_explicit = false;
    time->GetTimeBase().m_period = 5;
    time->GetTimeBase().m_unit = -10;
    CjeAnalysisSettings settings;
    // Giving the settings a time channel is what enables the time and its spin; the test before
    // this one runs without and finds both disabled.
    settings.timeChannel = time;
    settings.gradientHalfWidth = 4;
    settings.ratioLaterOverEarlier = false;
    std::u16string shown;
    bool enabled = false;
    ModalScript script({
        Act([&](CDialog& d) {
            shown = TextOf(d, IDC_ANALYSE_DT);
            enabled = IsEnabled(d, IDC_ANALYSE_DT_SPIN);
        }),
        Press(IDC_ANALYSE_Y2_Y1),
        Press(IDOK),
    });
    ASSERT_TRUE(CdgRunAnalysisSettings(settings));
    EXPECT_TRUE(enabled);
    // Four items on each side are eight intervals, and eight times half a second is 4.0 s.
    EXPECT_EQ(shown, u"4.0s");
    EXPECT_TRUE(settings.ratioLaterOverEarlier);
}

// --- captions ---------------------------------------------------------------------------------

namespace {

class CaptionDialog : public DialogDocument {
protected:
    // Each channel has a part in the list of channels to fix to: x is the graph's X channel, y is
    // the one to propose, and the third is not displayed and so must not be offered.
    CaptionDialog() {
        x = AddChannel(CjeSOBKind::AnalogChannel, u"Distance", u"m", 0, 10);
        y = AddChannel(CjeSOBKind::AnalogChannel, u"Speed", u"m/s", 0, 100);
        hidden = AddChannel(CjeSOBKind::AnalogChannel, u"Hidden", u"V", 0, 1);
        hidden->m_displayed = false;
    }
    // The fixture owns the captions and hands out bare pointers. They stay good when the vector
    // grows, because it moves only the unique_ptrs and not the captions.
    CjeCaption* NewCaption(CjeSOBKind kind) {
        captions.push_back(std::make_unique<CjeCaption>());
        CjeCaption* caption = captions.back().get();
        caption->SetKind(kind);
        caption->m_text = u"Boiling";
        return caption;
    }
    CaptionEditRequest Request(CjeCaption* caption) {
        CaptionEditRequest request;
        request.channels = &sys().GetChannels();
        request.defaultChannel = y;
        request.xChannel = x;
        request.caption = caption;
        return request;
    }
    CjeChannel* x = nullptr;
    CjeChannel* y = nullptr;
    CjeChannel* hidden = nullptr;
    std::vector<std::unique_ptr<CjeCaption>> captions;
};

} // namespace

TEST_F(CaptionDialog, EachKindShowsItsOwnControls) {
    // The loop below collects hidden controls in the order of this array and compares the result
    // as a vector. The lists in the cases must therefore keep the same order, or equal sets would
    // compare as different.
    const int all[] = {IDC_CAPTION_DELETE_ALL, IDC_CAPTION_DELETE_ALL_GRAPH, IDC_CAPTION_POINTER,
                       IDC_CAPTION_FIX_X,      IDC_CAPTION_FIX_CHANNEL,      IDC_CAPTION_CHANNEL,
                       IDC_CAPTION_DELETE};
    const struct {
        CjeSOBKind kind;
        const char16_t* ok;
        std::vector<int> hidden;
    } cases[] = {
        {CjeSOBKind::GraphCaption, u"Place", {IDC_CAPTION_DELETE_ALL}},
        {CjeSOBKind::ChartCaption,
         u"Place",
         {IDC_CAPTION_DELETE_ALL_GRAPH, IDC_CAPTION_FIX_X, IDC_CAPTION_FIX_CHANNEL, IDC_CAPTION_CHANNEL}},
        {CjeSOBKind::ModelCaption,
         u"OK",
         {IDC_CAPTION_DELETE_ALL_GRAPH, IDC_CAPTION_POINTER, IDC_CAPTION_FIX_X, IDC_CAPTION_FIX_CHANNEL,
          IDC_CAPTION_CHANNEL}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StoredSOBKind(c.kind));
        CaptionEditRequest request = Request(NewCaption(c.kind));
        std::u16string ok;
        std::vector<int> hiddenIds;
        std::vector<std::string> faults;
        ModalScript script({
            Act([&](CDialog& d) {
                ok = TextOf(d, IDOK);
                for (int id : all)
                    if (!IsShown(d, id)) {
                        hiddenIds.push_back(id);
                        // A hidden control takes no input either.
                        EXPECT_FALSE(IsEnabled(d, id)) << id;
                    }
                // Only shown controls are checked for layout, since each kind hides a different
                // set.
                faults = CheckDialogLayout(d, {}, LayoutScope::ShownControls);
            }),
            Press(IDCANCEL),
        });
        EXPECT_FALSE(CdgCaption::Run(request));
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(hiddenIds, c.hidden);
        EXPECT_TRUE(faults.empty()) << (faults.empty() ? "" : faults[0]);
    }
}

TEST_F(CaptionDialog, TheListOffersShownChannelsButTheXAndProposesTheLeftY) {
    CaptionEditRequest request = Request(NewCaption(CjeSOBKind::GraphCaption));
    std::vector<std::u16string> entries;
    // CB_GETCURSEL answers -1 when nothing is selected, so -2 tells apart a script step that never
    // ran.
    int selected = -2;
    ModalScript script({
        Act([&](CDialog& d) {
            entries = ComboEntries(d, IDC_CAPTION_CHANNEL);
            selected = static_cast<int>(d.GetDlgItem(IDC_CAPTION_CHANNEL)->SendMessage(CB_GETCURSEL));
        }),
        Press(IDCANCEL),
    });
    CdgCaption::Run(request);
    // Of the three channels Distance is the X channel and Hidden is not displayed, which leaves
    // Speed alone in the list and selected.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_NE(entries[0].find(u"Speed"), std::u16string::npos);
    EXPECT_EQ(selected, 0);

    // Only the X channel shown: nothing to fix to.
    y->m_displayed = false;
    bool fixEnabled = true, listEnabled = true;
    ModalScript empty({
        Act([&](CDialog& d) {
            fixEnabled = IsEnabled(d, IDC_CAPTION_FIX_CHANNEL);
            listEnabled = IsEnabled(d, IDC_CAPTION_CHANNEL);
        }),
        Press(IDCANCEL),
    });
    CdgCaption::Run(request);
    EXPECT_FALSE(fixEnabled);
    EXPECT_FALSE(listEnabled);
}

TEST_F(CaptionDialog, EveryEndButCancelAppliesTheEditsFirst) {
    // Both ways of deleting end with a true result just as OK does, and the typed text and the
    // pointer are already in the caption by then. The request's two flags tell the caller which
    // deletion was asked for.
    const struct {
        int button;
        bool result;
        std::uint8_t deleted, deletedAll;
    } cases[] = {
        {IDOK, true, 0, 0},
        {IDC_CAPTION_DELETE, true, 1, 0},
        {IDC_CAPTION_DELETE_ALL_GRAPH, true, 0, 1},
        {IDCANCEL, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // Every case needs a fresh caption, because the edits of the case before would otherwise
        // still be in it and hide a failure to apply them.
        CjeCaption* caption = NewCaption(CjeSOBKind::GraphCaption);
        CaptionEditRequest request = Request(caption);
        ModalScript script({
            Act([&](CDialog& d) {
                SetText(d, IDC_CAPTION_TEXT, u"Melting\r\npoint");
                ClickButton(d, IDC_CAPTION_POINTER);
            }),
            Press(c.button),
        });
        EXPECT_EQ(CdgCaption::Run(request), c.result);
        EXPECT_EQ(request.deleteRequested, c.deleted);
        EXPECT_EQ(request.deleteAllRequested, c.deletedAll);
        // Comparing with the result covers both directions: the text must have changed when the
        // dialog returned true and must not have changed after Cancel.
        EXPECT_EQ(caption->m_text == u"Melting\r\npoint", c.result);
        EXPECT_EQ(caption->HasPointer(), c.result);
    }
}

TEST_F(CaptionDialog, FixingToAChannelKeepsTheCaptionWhereItIsDrawn) {
    CjeCaption* caption = NewCaption(CjeSOBKind::GraphCaption);
    caption->m_anchor = {0.25, 0.5};
    caption->m_box = {0.3, 0.75};
    CaptionEditRequest request = Request(caption);
    ModalScript script({
        Act([](CDialog& d) {
            ClickButton(d, IDC_CAPTION_FIX_X);
            ClickButton(d, IDC_CAPTION_FIX_CHANNEL);
        }),
        Press(IDOK),
    });
    ASSERT_TRUE(CdgCaption::Run(request));
    EXPECT_EQ(caption->GetXChannel(), x);
    EXPECT_EQ(caption->GetYChannel(), y);
    // On the channels' scales now: 0.25 of 0..10 and 0.5 of 0..100, the same place.
    EXPECT_DOUBLE_EQ(caption->m_anchor.x, 2.5);
    EXPECT_DOUBLE_EQ(caption->m_anchor.y, 50);
    CjeCaptionPoint anchor, box, size;
    // GetPosition() gives the place in fractions of the graph again, whatever scale the caption is
    // stored on, so the numbers set at the start come back.
    caption->GetPosition(anchor, box, size, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(anchor.x, 0.25);
    EXPECT_DOUBLE_EQ(box.y, 0.75);
}

// --- the trial fit and the smoothing ----------------------------------------------------------

namespace {

CjeDocPartCreators GraphAndDialogParts() {
    CjeDocPartCreators parts = CjeDocPartCreators::StandIns();
    parts.graph = [] { return std::make_unique<CjeGraph>(); };
    parts.dialog = [] { return std::make_unique<CjeDialog>(); };
    return parts;
}

// The trial fit's glyph test for the tests: the font has the subscript zero, or not.
bool HasSubscriptZero(std::u16string_view text) {
    return text.find(u'\u2080') != std::u16string_view::npos;
}
// Refuses the subscript zero and accepts the subscript letter, which drives the tip to its second
// choice.
bool HasOnlySubscriptO(std::u16string_view text) {
    return text.find(u'\u2092') != std::u16string_view::npos;
}

// A document whose data lie exactly on straight lines, so every fitted coefficient and stored
// value can be worked out by hand. Windows opened through part() belong to the dialog part, while
// those from CdgTrial::Open() or CdgSmooth::Open() belong to the test that holds the pointer.
class ToolWindows : public DialogDocument {
protected:
    ToolWindows() : DialogDocument(GraphAndDialogParts()) {
        x = AddChannel(CjeSOBKind::AnalogChannel, u"Distance", u"m", 0, 10);
        y = AddChannel(CjeSOBKind::AnalogChannel, u"Speed", u"m/s", 0, 30);
        z = AddChannel(CjeSOBKind::AnalogChannel, u"Force", u"N", 0, 30);
        // y = 2x + 1 and z = 3x over x = 1..9.
        EXPECT_TRUE(doc.SetItemCount(9));
        if (CjeChannel* items = sys().GetItemChannel())
            items->SetItemCount(9);
        for (int i = 0; i < 9; ++i) {
            // Items count from 0 and x from 1, which matters when a test reads a stored value:
            // item 3 has x = 4, y = 9 and z = 12.
            const double xi = i + 1;
            for (CjeChannel* c : {x, y, z})
                c->AddItemAlways(i);
            x->SetValue(i, xi);
            y->SetValue(i, 2 * xi + 1);
            z->SetValue(i, 3 * xi);
        }
        // z is marked; y counts as marked by standing on the graph's left axis.
        z->m_marked = true;
        CjeGraphParam& params = graph().GetParams();
        params.left[0] = y;
        params.right[0] = z;
        params.x[0] = x;
        // The dialog part opens its tool windows through these hooks. Setting them to the real
        // functions makes part().OpenTrial() and its companions return real windows that the tests
        // can cast.
        seams.dialogs.trialFit = &CdgOpenTrial;
        seams.dialogs.smoothing = &CdgOpenSmooth;
        seams.dialogs.groupEditor = &CdgOpenGroup;
        seams.dialogs.valueSetter = [](CjeDialog& part, CjeSOB* object, bool whole, void* view, int style,
                                       double) { return CdgOpenValue(part, object, whole, view, style); };
    }
    CjeGraph& graph() { return dynamic_cast<CjeGraph&>(doc.GetGraph()); }
    CjeDialog& part() { return dynamic_cast<CjeDialog&>(doc.GetDialog()); }
    // Without an object the window picks a channel by its own rule; with one it opens on that
    // object. Tests about the choice leave it out, the others name y.
    ToolWindowRequest Request(CjeSOB* object = nullptr) {
        ToolWindowRequest request;
        request.owner = &part();
        request.channels = &sys().GetValues();
        request.object = object;
        request.graph = &doc.GetGraph();
        return request;
    }
    // Looks the window up anew at each call and gives null once the part has dropped it. Tests
    // call it again after each deletion instead of keeping a pointer that may have gone stale.
    CdgTrial* Trial() { return dynamic_cast<CdgTrial*>(part().m_trialWindow.get()); }
    CdgSmooth* Smooth() { return dynamic_cast<CdgSmooth*>(part().m_smoothWindow.get()); }
    // Deleted as the program deletes: the lists and the graph let go first, then the tools.
    static void Delete(CjeSOB* object) { object->Delete(); }

    CjeChannel* x = nullptr;
    CjeChannel* y = nullptr;
    CjeChannel* z = nullptr;
};

// Variables can be made new while it lives, as once the program's language is in.
struct NewVariables {
    CjeSOBCreator previous;
    NewVariables() {
        // Storing a curve creates a variable, so a test that expects a new channel needs this
        // registration. The creator found before is kept and put back by the destructor, because
        // the registration would otherwise last into the tests that follow.
        CjeRegisterSOBKind(
            CjeSOBKind::Variable, [] { return std::make_unique<CjeChannelVariable>(); }, &previous);
    }
    ~NewVariables() { CjeRegisterSOBKind(CjeSOBKind::Variable, previous); }
};

} // namespace

TEST_F(ToolWindows, TheTrialFitOpensOnAMarkedChannelOrNotAtAll) {
    CdgTrial* trial = dynamic_cast<CdgTrial*>(part().OpenTrial());
    ASSERT_NE(trial, nullptr);
    EXPECT_TRUE(trial->IsWindowVisible());
    // The curve types show their typeset formulas; the resource holding them is loaded.
    for (int id : {IDC_TRIAL_LINEAR, IDC_TRIAL_POWER, IDC_TRIAL_EXPONENTIAL, IDC_TRIAL_SINE})
        EXPECT_NE(trial->GetDlgItem(id)->SendMessage(BM_GETIMAGE, IMAGE_BITMAP, 0), 0) << id;
    // z carries the mark, yet y on the left axis is the one chosen. Its points lie on 2x + 1,
    // hence a = 2 and c = 1.
    EXPECT_EQ(trial->GetState(), y);
    EXPECT_EQ(trial->Function().xChannel, x);
    EXPECT_NEAR(trial->Function().a, 2, 1e-9);
    EXPECT_NEAR(trial->Function().c, 1, 1e-9);
    EXPECT_EQ(TextOf(*trial, IDC_TRIAL_CHANNEL), y->GetSymbol());
    part().CloseTrial();
    EXPECT_EQ(part().m_trialWindow, nullptr);

    // Neither marked nor on a Y axis of the graph: nothing to fit.
    y->m_marked = z->m_marked = false;
    // z keeps its place in right[0] here, and the window still does not open: standing on the
    // right axis alone does not count.
    graph().GetParams().left[0] = nullptr;
    EXPECT_EQ(CdgTrial::Open(Request()), nullptr);
    EXPECT_EQ(part().OpenTrial(), nullptr);
    EXPECT_FALSE(part().CanTrial());
}

TEST_F(ToolWindows, ThePowerLawStartsFromCZeroAndTheLineHasNoB) {
    std::unique_ptr<CdgTrial> trial = CdgTrial::Open(Request(y));
    ASSERT_NE(trial, nullptr);
    // The linear type: b is no coefficient, its field is read-only and its spin off.
    EXPECT_TRUE(IsChecked(*trial, IDC_TRIAL_LINEAR));
    EXPECT_TRUE(trial->GetDlgItem(IDC_TRIAL_B)->GetStyle() & ES_READONLY);
    EXPECT_FALSE(IsEnabled(*trial, IDC_TRIAL_B_SPIN));

    // A value other than zero is typed first, so the zero found after the switch to the power law
    // must come from the switch itself.
    SetText(*trial, IDC_TRIAL_C, u"5");
    ClickButton(*trial, IDC_TRIAL_POWER);
    EXPECT_EQ(trial->Function().functionKind, 4);
    EXPECT_EQ(trial->Function().c, 0);
    EXPECT_EQ(TextOf(*trial, IDC_TRIAL_C), u"0");
    EXPECT_FALSE(trial->GetDlgItem(IDC_TRIAL_B)->GetStyle() & ES_READONLY);
    EXPECT_TRUE(IsEnabled(*trial, IDC_TRIAL_B_SPIN));
    // Refitted with c = 0: y = a x^b passes near the points 2x + 1.
    EXPECT_GT(trial->Function().a, 2);
    EXPECT_LT(trial->Function().b, 1);
    trial.reset();
}

TEST_F(ToolWindows, TheASpinStepsFromZeroByTheTypesStep) {
    const struct {
        int radio;
        double up, down;
    } cases[] = {{IDC_TRIAL_LINEAR, 0.1, -0.1}, {IDC_TRIAL_POWER, 0.001, -0.001}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radio);
        std::unique_ptr<CdgTrial> trial = CdgTrial::Open(Request(y));
        ASSERT_NE(trial, nullptr);
        ClickButton(*trial, c.radio);
        for (const auto& [step, expected] : {std::pair{1, c.up}, std::pair{-1, c.down}}) {
            SetText(*trial, IDC_TRIAL_A, u"0");
            // Reads the typed zero into the function before the spin steps it, so both directions
            // start from 0 and not from the fitted value or the step before.
            ASSERT_TRUE(trial->UpdateData(TRUE));
            trial->Spin(IDC_TRIAL_A_SPIN, step);
            EXPECT_DOUBLE_EQ(trial->Function().a, expected);
        }
        // A spin plots: the curve is shown now.
        EXPECT_TRUE(trial->CurveShown());
        EXPECT_EQ(y->GetLine(1).function.a, trial->Function().a);
    }
}

TEST_F(ToolWindows, TypedCoefficientsThatAreNoNumbersAreRefusedAndDrawNothing) {
    // Letters typed for a coefficient are answered as every number box of the program
    // answers them; the box keeps what was typed for the user to mend, the coefficient
    // keeps its value and no curve is drawn with it.
    std::unique_ptr<CdgTrial> trial = CdgTrial::Open(Request(y));
    ASSERT_NE(trial, nullptr);
    const double a = trial->Function().a;
    // Four different ways to be no number: letters, a value beyond the range of a double, the word
    // for NaN, and a number with something left over behind it.
    for (const char16_t* typed : {u"abc", u"1e400", u"nan", u"2x"}) {
        // A new recorder for every text, so that exactly one message is expected each time and
        // none is carried over.
        BoxRecorder boxes;
        SetText(*trial, IDC_TRIAL_A, typed);
        ClickButton(*trial, IDC_TRIAL_PLOT);
        EXPECT_EQ(boxes.texts, std::vector<std::u16string>{u"Please enter a number."}) << Utf16ToUtf8(typed);
        EXPECT_EQ(trial->Function().a, a) << Utf16ToUtf8(typed);
        EXPECT_EQ(TextOf(*trial, IDC_TRIAL_A), typed);
        EXPECT_FALSE(trial->CurveShown()) << "Plot drew a curve for " << Utf16ToUtf8(typed);
    }
    BoxRecorder boxes;
    // An empty box is not an error but reads as zero, and spaces around a number are ignored. The
    // recorder must stay empty through both.
    SetText(*trial, IDC_TRIAL_A, u"");
    ClickButton(*trial, IDC_TRIAL_PLOT);
    EXPECT_EQ(trial->Function().a, 0);
    SetText(*trial, IDC_TRIAL_A, u" 2.5 ");
    ClickButton(*trial, IDC_TRIAL_PLOT);
    EXPECT_EQ(trial->Function().a, 2.5);
    EXPECT_TRUE(trial->CurveShown());
    EXPECT_EQ(y->GetLine(1).function.a, 2.5);
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(ToolWindows, CoefficientsNearTheLargestNumberDrawWhatTheyCanAndSpinNoFurther) {
    // y = a x + c with a near the largest double: the curve is drawn where its values are
    // numbers (a steep rise from c at the left of the x axis), and left out where they pass
    // the largest double. A spin that would carry a past it keeps a as it was.
    std::unique_ptr<CdgTrial> trial = CdgTrial::Open(Request(y));
    ASSERT_NE(trial, nullptr);
    BoxRecorder boxes;
    // The largest double is about 1.797e308, so a * x passes it once x is above about 1.03, early
    // on an axis that runs to 10.
    SetText(*trial, IDC_TRIAL_A, u"1.75e308");
    SetText(*trial, IDC_TRIAL_C, u"1");
    SetText(*trial, IDC_TRIAL_X0, u"0");
    ClickButton(*trial, IDC_TRIAL_PLOT);
    EXPECT_TRUE(boxes.texts.empty());
    ASSERT_TRUE(trial->CurveShown());
    // Points of the curve, against the x axis's grid from 0 to 10 in 499 steps.
    auto expectCurve = [&](double a) {
        const std::vector<double>& ys = y->GetLine(1).points;
        ASSERT_EQ(ys.size(), static_cast<std::size_t>(kCjeGridPoints));
        int drawn = 0;
        for (int k = 0; k < kCjeGridPoints; ++k) {
            // The last point takes the axis end itself, since adding up rounded steps need not
            // land exactly on 10.
            const double xk = k == kCjeGridPoints - 1 ? 10.0 : k * (10.0 / (kCjeGridPoints - 1));
            // Worked out in long double so that it can be compared with the largest double. A
            // result past it, whether a larger number or infinity, takes the first branch.
            const long double exact = static_cast<long double>(a) * xk + 1;
            const double got = ys[static_cast<std::size_t>(k)];
            if (exact > std::numeric_limits<double>::max()) {
                EXPECT_EQ(got, kMissingValue) << "at x = " << xk;
            } else {
                ++drawn;
                // The values reach about 1e308, where neighbouring doubles lie enormously far
                // apart, so the ratio is compared and not the difference.
                EXPECT_NEAR(got / static_cast<double>(exact), 1.0, 1e-12) << "at x = " << xk;
            }
        }
        // The rise is drawn up to x of about 1, and left out beyond.
        EXPECT_GT(drawn, 1);
        EXPECT_LT(drawn, kCjeGridPoints);
    };
    expectCurve(1.75e308);

    // One step at this size is 0.1e308, as the step down further below shows. Upwards it would
    // give 1.85e308, past the largest double, so nothing may change.
    trial->Spin(IDC_TRIAL_A_SPIN, 1);
    EXPECT_EQ(trial->Function().a, 1.75e308) << "the spin carried a to " << trial->Function().a;
    EXPECT_EQ(trial->Function().aText, u"1.75e308") << "the box keeps what was typed";
    // Writes the coefficients to the boxes and reads them back. The round trip must neither bring
    // up the message about numbers nor alter a.
    trial->UpdateData(FALSE);
    ASSERT_TRUE(trial->UpdateData(TRUE));
    EXPECT_TRUE(boxes.texts.empty()) << "the box was left with a text that is no number";
    EXPECT_EQ(trial->Function().a, 1.75e308);
    expectCurve(1.75e308);

    // Down from there, and up again below the largest, the spin works as ever.
    trial->Spin(IDC_TRIAL_A_SPIN, -1);
    EXPECT_DOUBLE_EQ(trial->Function().a, 1.65e308);
    expectCurve(trial->Function().a);
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(ToolWindows, StoreWithoutExtrapolateLeavesMissingValuesOutsideTheFit) {
    NewVariables variables;
    // The fit covers 2..6 of the x axis: items outside it are left without a value.
    x->GetScale().SetNormalRange(CjeMinMaxReal(2, 6));
    std::unique_ptr<CdgTrial> trial = CdgTrial::Open(Request(y));
    ASSERT_NE(trial, nullptr);
    const int before = sys().GetChannels().Count();
    ClickButton(*trial, IDC_TRIAL_STORE);
    ASSERT_EQ(sys().GetChannels().Count(), before + 1);
    // A stored channel is added at the end of the list, so the count taken before the click is its
    // index.
    CjeChannel* stored = sys().GetChannels().ChannelAt(before);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(trial->Function().thirdChannel, stored);
    // Items 0 and 8 have x = 1 and x = 9, both outside 2 to 6. Item 3 has x = 4 and gets 2 * 4 + 1
    // = 9.
    EXPECT_EQ(stored->GetValue(0), kMissingValue);
    EXPECT_EQ(stored->GetValue(8), kMissingValue);
    EXPECT_NEAR(stored->GetValue(3), 9, 1e-6);
    // The new channel stands on the graph beside the fitted one.
    EXPECT_TRUE(graph().GetParams().ShowsChannel(stored));

    // With Extrapolate every item has its value.
    ClickButton(*trial, IDC_TRIAL_EXTRAPOLATE);
    ClickButton(*trial, IDC_TRIAL_STORE);
    CjeChannel* whole = sys().GetChannels().ChannelAt(before + 1);
    ASSERT_NE(whole, nullptr);
    // The same line carried beyond the fitted range: 2 * 1 + 1 = 3 at the first item and 2 * 9 + 1
    // = 19 at the last.
    EXPECT_NEAR(whole->GetValue(0), 3, 1e-6);
    EXPECT_NEAR(whole->GetValue(8), 19, 1e-6);
}

TEST_F(ToolWindows, StoreKeepsTheCurveTheUserSetWhenTheGraphMakesTheWindowChooseAgain) {
    // Putting the stored channel on the graph changes the graph's channels; a view that lays
    // its axes out again says so, and this window then chooses its channel again (fitting
    // afresh, as choosing does). What is stored is still the curve the user set: y = 80 - x.
    struct AxesAgain : CjeDocOwner {
        // Plays the part of such a view: when it hears that the axis channels were set, it sends
        // the second notice at once, while the store that caused the first is still running. It
        // uses this pointer, which is therefore filled in before the document gets its owner.
        CjeDoc* doc = nullptr;
        void UpdateAllViews(const CjeHintNote& note) override { UpdateViews(note); }
        void UpdateViews(const CjeHintNote& note) override {
            if (note.hint == CjeHint::AxisChannelsSet)
                doc->UpdateAllViews(nullptr, CjeHint::AxisChannelChanged, nullptr);
        }
        bool SaveCopyAs() override { return false; }
        bool SaveAs() override { return false; }
        bool SaveSelectionAs() override { return false; }
    } views;
    views.doc = &doc;
    doc.SetOwner(&views);
    NewVariables variables;
    // Opened as the program opens it, so that the document's changes reach the window.
    CdgTrial* trial = dynamic_cast<CdgTrial*>(part().OpenTrial());
    ASSERT_NE(trial, nullptr);
    // Far from the fitted 2 and 1, so a fit made afresh during the store would show in every item:
    // the first value must be 79, where the fitted line has 3.
    SetText(*trial, IDC_TRIAL_A, u"-1");
    SetText(*trial, IDC_TRIAL_C, u"80");
    ClickButton(*trial, IDC_TRIAL_EXTRAPOLATE);
    const int before = sys().GetChannels().Count();
    ClickButton(*trial, IDC_TRIAL_STORE);
    ASSERT_EQ(sys().GetChannels().Count(), before + 1);
    CjeChannel* stored = sys().GetChannels().ChannelAt(before);
    ASSERT_NE(stored, nullptr);
    for (int item = 0; item < 9; ++item)
        EXPECT_DOUBLE_EQ(stored->GetValue(item), 80 - x->GetValue(item)) << "item " << item;
    EXPECT_EQ(trial->Function().a, -1);
    EXPECT_EQ(trial->Function().c, 80);
    EXPECT_EQ(TextOf(*trial, IDC_TRIAL_A), u"-1");
    // The owner is a local object that ends before the document does. The windows are closed while
    // it is still there, and then the document lets go of it.
    part().CloseWindows();
    doc.SetOwner(nullptr);
}

TEST_F(ToolWindows, StoreWhenNoChannelCanBeMadeChangesNothing) {
    CjeSOBCreator previous;
    // With no creator registered a variable cannot be made, so Store fails in both tools. The
    // previous creator is put back after the loop.
    CjeRegisterSOBKind(CjeSOBKind::Variable, nullptr, &previous);
    for (int tool = 0; tool < 2; ++tool) {
        SCOPED_TRACE(tool);
        const int before = sys().GetChannels().Count();
        if (tool == 0) {
            std::unique_ptr<CdgTrial> trial = CdgTrial::Open(Request(y));
            ASSERT_NE(trial, nullptr);
            ClickButton(*trial, IDC_TRIAL_STORE);
            EXPECT_EQ(trial->Function().thirdChannel, nullptr);
        } else {
            std::unique_ptr<CdgSmooth> smooth = CdgSmooth::Open(Request(y));
            ASSERT_NE(smooth, nullptr);
            ClickButton(*smooth, IDC_SMOOTH_STORE);
        }
        EXPECT_EQ(sys().GetChannels().Count(), before);
    }
    CjeRegisterSOBKind(CjeSOBKind::Variable, previous);
}

TEST_F(ToolWindows, DeletingTheFittedChannelMovesToAnotherOrEndsTheWindow) {
    ASSERT_NE(part().OpenTrial(), nullptr);
    EXPECT_EQ(Trial()->GetState(), y);
    Delete(y);
    // It is the part's window that moves on to z, the marked channel, and it is looked up again in
    // case the deletion had ended it.
    ASSERT_NE(Trial(), nullptr);
    EXPECT_EQ(Trial()->GetState(), z);
    EXPECT_EQ(TextOf(*Trial(), IDC_TRIAL_CHANNEL), z->GetSymbol());
    Delete(z);
    // Nothing left to fit: the window hides now and goes from its own message.
    ASSERT_NE(Trial(), nullptr);
    EXPECT_FALSE(Trial()->IsWindowVisible());
    // The window is deleted from a message of its own, not inside the notice of the deletion.
    // Until messages are pumped the part still holds it, hidden.
    AfxPumpWaitingMessages();
    EXPECT_EQ(part().m_trialWindow, nullptr);
}

TEST_F(ToolWindows, EveryWayAToolWindowEndsDeletesItOnce) {
    // Its Close button, Escape, a closing notification: each from the window itself, and
    // then the owner's own close.
    const struct {
        const char* how;
        std::function<void(CjeDialog&, CdgToolWindow&)> end;
    } ways[] = {
        {"close button",
         [](CjeDialog&, CdgToolWindow& w) {
             // One function serves both tools: whichever close button the window has tells which
             // of the two it is.
             ClickButton(w, w.GetDlgItem(IDC_TRIAL_CLOSE) ? IDC_TRIAL_CLOSE : IDC_SMOOTH_CLOSE);
         }},
        {"escape", [](CjeDialog&,
                      CdgToolWindow& w) { w.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); }},
        {"notification",
         [](CjeDialog& part, CdgToolWindow&) {
             // The notice goes to the dialog part and not to one window, so it reaches both tools
             // at once.
             CjeHintNote note;
             note.hint = CjeHint::AllDataDeleted;
             part.OnUpdate(note);
         }},
        {"owner", [](CjeDialog& part, CdgToolWindow&) { part.CloseAll(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        ASSERT_NE(part().OpenTrial(), nullptr);
        ASSERT_NE(part().OpenSmooth(), nullptr);
        way.end(part(), *Trial());
        // The notification and the owner's close may have ended both windows with the first call,
        // so the smoothing window is looked up before it is used.
        if (Smooth())
            way.end(part(), *Smooth());
        AfxPumpWaitingMessages();
        EXPECT_EQ(part().m_trialWindow, nullptr);
        EXPECT_EQ(part().m_smoothWindow, nullptr);
        // The part kept the channels for the next opening.
        EXPECT_EQ(part().m_trialChannel, y);
        EXPECT_NE(part().m_smoothChannel, nullptr);
    }
}

TEST_F(ToolWindows, TheMarkedChannelAndTheChannelsOfAnotherMenuAreNotOurs) {
    std::unique_ptr<CdgTrial> trial = CdgTrial::Open(Request(y));
    std::unique_ptr<CdgSmooth> smooth = CdgSmooth::Open(Request(y));
    ASSERT_NE(trial, nullptr);
    ASSERT_NE(smooth, nullptr);
    // A picker command that no menu of theirs tracked (another window's menu) changes nothing.
    for (CWnd* window : {static_cast<CWnd*>(trial.get()), static_cast<CWnd*>(smooth.get())})
        window->SendMessage(WM_COMMAND, MAKEWPARAM(57001, 0), 0);
    EXPECT_EQ(trial->GetState(), y);
    EXPECT_EQ(smooth->GetState(), y);
}

TEST_F(ToolWindows, TheSmoothingOpensOnAShownChannelAndFollowsDeletions) {
    for (CjeSOB* object : sys().GetValues())
        if (auto* c = dynamic_cast<CjeChannel*>(object))
            c->m_displayed = false;
    // The smoothing goes by which channels are displayed, not by marks or axes: z is still marked
    // and y still on the left axis, but with everything hidden there is nothing to open on.
    EXPECT_EQ(CdgSmooth::Open(Request()), nullptr);
    EXPECT_EQ(part().OpenSmooth(), nullptr);

    // Only these two are shown again. x stays hidden, so after both are deleted there is no
    // channel left to move to and the window ends.
    y->m_displayed = z->m_displayed = true;
    ASSERT_NE(part().OpenSmooth(), nullptr);
    EXPECT_EQ(Smooth()->Current(), y);
    Delete(y);
    ASSERT_NE(Smooth(), nullptr);
    EXPECT_EQ(Smooth()->Current(), z);
    Delete(z);
    AfxPumpWaitingMessages();
    EXPECT_EQ(part().m_smoothWindow, nullptr);
}

TEST_F(ToolWindows, PlotTwiceKeepsTheFunctionAndAnotherChannelStartsAgain) {
    std::unique_ptr<CdgSmooth> smooth = CdgSmooth::Open(Request(y));
    ASSERT_NE(smooth, nullptr);
    ClickButton(*smooth, IDC_SMOOTH_PLOT);
    // A copy, because the second press writes to the same line and a reference would compare it
    // with itself.
    const CjeFunction first = y->GetLine(1).function;
    ClickButton(*smooth, IDC_SMOOTH_PLOT);
    EXPECT_EQ(smooth->PlotCount(), 2);
    EXPECT_EQ(y->GetLine(1).function.lineKind, 3);
    EXPECT_EQ(y->GetLine(1).function.yChannel, first.yChannel);
    EXPECT_EQ(y->GetLine(1).function.xChannel, x);
    EXPECT_EQ(y->GetLine(2).function.lineKind, 3);
    // Choosing another channel sets the count of passes back to zero, so the next Plot would begin
    // with one pass over that channel's values.
    smooth->UseChannel(z);
    EXPECT_EQ(smooth->PlotCount(), 0);
    EXPECT_EQ(smooth->Current(), z);
    ClickButton(*smooth, IDC_SMOOTH_CLEAR);
    EXPECT_NE(z->GetLine(1).function.lineKind, 3);
}

// Each press of Plot smooths once more; the line shows every pass over the values as they
// are at that press, also when a value changed between presses.
TEST_F(ToolWindows, EachPlotShowsOneMorePassOverTheValuesOfThatPress) {
    std::unique_ptr<CdgSmooth> smooth = CdgSmooth::Open(Request(y));
    ASSERT_NE(smooth, nullptr);
    // x = 1..9 a step apart: the window takes the points within 2.5 of each x.
    std::vector<double> values{3, 5, 7, 9, 11, 13, 15, 17, 19};
    // Works out the expected curve independently: every pass replaces a value by the mean of
    // itself and up to two neighbours on each side, fewer at the ends. For the first pass item 0
    // gives (3 + 5 + 7) / 3 = 5 and item 1 gives (3 + 5 + 7 + 9) / 4 = 6.
    const auto passes = [](std::vector<double> v, int count) {
        for (int pass = 0; pass < count; ++pass) {
            // The means go into a second vector, so each is taken from the values of the pass
            // before and not from neighbours already smoothed.
            std::vector<double> next(v.size());
            for (std::size_t i = 0; i < v.size(); ++i) {
                const std::size_t from = i < 2 ? 0 : i - 2;
                const std::size_t to = std::min(i + 2, v.size() - 1);
                double sum = 0;
                for (std::size_t j = from; j <= to; ++j)
                    sum += v[j];
                next[i] = sum / static_cast<double>(to - from + 1);
            }
            v = next;
        }
        return v;
    };
    for (int press = 1; press <= 4; ++press) {
        // Changing a value between presses shows where the passes start. The third press must
        // equal three passes over the new values; one more pass over the curve of the second press
        // would differ.
        if (press == 3) {
            y->SetValue(4, 40);
            values[4] = 40;
        }
        ClickButton(*smooth, IDC_SMOOTH_PLOT);
        const std::vector<double>& shown = y->GetLine(1).points;
        const std::vector<double> expected = passes(values, press);
        ASSERT_GE(shown.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(shown[i], expected[i], 1e-12) << "press " << press << " item " << i;
    }
}

TEST(TrialFitTip, StandsBesideTheWindowLevelWithItsRadioButton) {
    const RECT window{100, 50, 400, 300};
    const int top = 120;
    // The window spans 100 to 400 and the tip is 200 wide. To the right it ends at 600, which fits
    // a screen of 1280 or exactly 600 but not 550. To the left it begins at 100 - 200 = -100.
    const struct {
        int screenWidth;
        POINT proposed;
        const int* radio;
        POINT expected;
    } cases[] = {
        {1280, {200, 80}, &top, {400, 120}},   // right of the window
        {550, {200, 80}, &top, {-100, 120}},   // would leave the screen: left of it
        {600, {200, 80}, &top, {400, 120}},    // just fits
        {1280, {50, 80}, &top, {-100, 120}},   // proposed left of the window: left of it
        {1280, {200, 80}, nullptr, {400, 80}}, // no radio button: the proposed height
    };
    for (const auto& c : cases) {
        const POINT at = TrialTipPosition(window, 200, c.screenWidth, c.proposed, c.radio);
        EXPECT_EQ(at.x, c.expected.x) << c.screenWidth << " " << c.proposed.x;
        EXPECT_EQ(at.y, c.expected.y) << c.screenWidth << " " << c.proposed.x;
    }
}

TEST(TrialFitTip, TheTextsNameEachCurveAndTheSubscriptTheFontHas) {
    // A position of 0 means that the text begins with these words, not merely that it contains
    // them.
    EXPECT_EQ(CdgTrial::TipText(IDC_TRIAL_LINEAR).find(u"Linear fit"), 0u);
    const CxxTString power = CdgTrial::TipText(IDC_TRIAL_POWER);
    EXPECT_EQ(power.find(u"Power Law fit"), 0u);
    EXPECT_NE(power.find(u"inverse square law"), CxxTString::npos);
    EXPECT_NE(power.find(u"click on the formula."), CxxTString::npos);
    EXPECT_NE(CdgTrial::TipText(IDC_TRIAL_EXPONENTIAL).find(u"b < 0 indicates decay"), CxxTString::npos);
    EXPECT_TRUE(CdgTrial::TipText(IDC_TRIAL_FIT).empty());
    // The subscript zero is preferred, then the subscript letter, then a plain 0. Passing a test
    // of its own for each case makes the outcome independent of the fonts on the machine; without
    // any test the plain form is used.
    const struct {
        CdgTrial::GlyphTest test;
        const char16_t* phase;
    } cases[] = {
        {&HasSubscriptZero, u"adjusting x\u2080."},
        {&HasOnlySubscriptO, u"adjusting x\u2092."},
        {nullptr, u"adjusting x0."},
    };
    for (const auto& c : cases) {
        const CxxTString sine = CdgTrial::TipText(IDC_TRIAL_SINE, c.test);
        EXPECT_NE(sine.find(c.phase), CxxTString::npos) << Utf16ToUtf8(sine);
    }
    // The window's own tip asks the status font.
    const std::u16string_view zero = u"x\u2080", letter = u"x\u2092";
    const char16_t* phase = StatusFontSupportsScriptGlyphs(zero)     ? u"adjusting x\u2080."
                            : StatusFontSupportsScriptGlyphs(letter) ? u"adjusting x\u2092."
                                                                     : u"adjusting x0.";
    EXPECT_NE(CdgTrial::TipText(IDC_TRIAL_SINE).find(phase), CxxTString::npos);
}

// --- the gallery ------------------------------------------------------------------------------

namespace {

// The picture of the innermost modal dialog as it first shows, its layout checked; then Cancel.
void ShootModal(const std::string& name, const std::function<void()>& run) {
    ModalScript script({
        Act([name](CDialog& d) {
            const std::vector<std::string> faults = CheckDialogLayout(d, {}, LayoutScope::ShownControls);
            EXPECT_TRUE(faults.empty()) << name << ": " << (faults.empty() ? "" : faults[0]);
            const WindowPicture picture = TakePicture(d);
            // More than two colours means that something was really drawn and not just a blank
            // area with a border.
            EXPECT_GT(picture.Colours(), 2u) << name;
            SaveGalleryPicture(picture, name);
        }),
        Act([](CDialog& d) { d.EndDialog(IDCANCEL); }),
    });
    run();
    // If the call opened no dialog, or closed it early, the script would have steps left over and
    // no picture would exist; this reports it.
    EXPECT_TRUE(script.Finished()) << name;
}

void ShootWindow(const std::string& name, CWnd& window) {
    const std::vector<std::string> faults = CheckDialogLayout(window, {}, LayoutScope::ShownControls);
    EXPECT_TRUE(faults.empty()) << name << ": " << (faults.empty() ? "" : faults[0]);
    const WindowPicture picture = TakePicture(window);
    EXPECT_GT(picture.Colours(), 2u) << name;
    SaveGalleryPicture(picture, name);
}

// Two pictures side by side on white, the second level with `top` of the first.
WindowPicture Beside(const WindowPicture& left, const WindowPicture& right, int top) {
    WindowPicture both;
    both.width = left.width + right.width;
    // The second picture may reach below the first: one of height 100 placed at 250 beside one of
    // height 300 needs 350 rows. `top` must not be negative, since it goes straight into the index
    // of the row.
    both.height = std::max(left.height, top + right.height);
    both.pixels.assign(static_cast<std::size_t>(both.width) * both.height, 0xFFFFFFu);
    for (int y = 0; y < left.height; ++y)
        for (int x = 0; x < left.width; ++x)
            both.pixels[static_cast<std::size_t>(y) * both.width + x] = left.At(x, y);
    for (int y = 0; y < right.height; ++y)
        for (int x = 0; x < right.width; ++x)
            both.pixels[static_cast<std::size_t>(y + top) * both.width + left.width + x] = right.At(x, y);
    return both;
}

// Gives the picture tests a suite name of their own over the same document.
class AnalysisGallery : public ToolWindows {};

} // namespace

TEST_F(AnalysisGallery, SettingsAndCaptions) {
    AnalysisSettings settings;
    ShootModal("analysis-settings-untimed", [&] { CdgAnalyse::Run(settings); });
    CjeAnalysisSettings timed;
    auto* time = dynamic_cast<CjeChannelTime*>(AddChannel(CjeSOBKind::TimeChannel, u"Time", u"s", 0, 10));
    ASSERT_NE(time, nullptr);
    // The same half second an item as in the test of the analysis time, so the picture shows the
    // time and its spin enabled.
    time->GetTimeBase().m_explicit = false;
    time->GetTimeBase().m_period = 5;
    time->GetTimeBase().m_unit = -10;
    timed.timeChannel = time;
    ShootModal("analysis-settings", [&] { CdgRunAnalysisSettings(timed); });

    for (const auto& [kind, name] : {std::pair{CjeSOBKind::GraphCaption, "caption-graph"},
                                     std::pair{CjeSOBKind::ModelCaption, "caption-model"}}) {
        CjeCaption caption;
        caption.SetKind(kind);
        caption.m_text = u"Water boils here";
        CaptionEditRequest request;
        request.channels = &sys().GetChannels();
        request.defaultChannel = y;
        request.xChannel = x;
        request.caption = &caption;
        ShootModal(name, [&] { CdgCaption::Run(request); });
    }
}

TEST_F(AnalysisGallery, TrialFitWithItsTipAndSmooth) {
    std::unique_ptr<CdgTrial> trial = CdgTrial::Open(Request(y));
    ASSERT_NE(trial, nullptr);
    ClickButton(*trial, IDC_TRIAL_POWER);
    ShootWindow("trial-fit", *trial);
    // Asks for the tip directly, with no mouse over the button, so it does not depend on the
    // pointer or on a delay.
    ASSERT_TRUE(trial->ShowTip(IDC_TRIAL_POWER));
    AfxPumpWaitingMessages();
    EXPECT_EQ(trial->TipControl(), IDC_TRIAL_POWER);
    RECT window{}, tip{}, radio{};
    trial->GetWindowRect(&window);
    trial->Tip().GetWindowRect(&tip);
    trial->GetDlgItem(IDC_TRIAL_POWER)->GetWindowRect(&radio);
    // Beside the window, level with the button it explains.
    EXPECT_TRUE(tip.left == window.right || tip.right == window.left) << tip.left << " " << window.right;
    EXPECT_EQ(tip.top, radio.top);
    const WindowPicture tipPicture = TakePicture(trial->Tip());
    EXPECT_GT(tipPicture.Colours(), 1u);
    // Both rectangles are in screen coordinates, so the difference is the button's height within
    // the picture of the window, and the tip appears in the picture at the level it has on the
    // screen.
    SaveGalleryPicture(Beside(TakePicture(*trial), tipPicture, radio.top - window.top), "trial-fit-tip");
    trial.reset();

    std::unique_ptr<CdgSmooth> smooth = CdgSmooth::Open(Request(y));
    ASSERT_NE(smooth, nullptr);
    ShootWindow("smooth", *smooth);
}

// --- the group editor -------------------------------------------------------------------------

namespace {

// A group named Motion with three variables, made before each test. A failed creation cannot stop
// a constructor the way an ASSERT stops a test, so it is skipped over here and shows up later, as
// a null group or a wrong number of rows.
class GroupEditor : public ToolWindows {
protected:
    GroupEditor() {
        group = dynamic_cast<CjeGroup*>(AddObject(CjeSOBKind::Group));
        if (group) {
            group->SetName(u"Motion");
            for (const char16_t* name : {u"Mass", u"Speed", u"Energy"}) {
                auto* member = dynamic_cast<CjeChannel*>(sys().CreateSOB(CjeSOBKind::Variable));
                if (!member)
                    continue;
                member->SetName(name);
                members.push_back(member);
                group->AddMember(member);
            }
        }
        // Setting up the group may mark the document as modified. Clearing the flag lets a test
        // see whether its own steps do so.
        doc.m_modified = false;
    }
    ToolWindowRequest GroupRequest() {
        ToolWindowRequest request;
        request.owner = &part();
        request.system = &sys();
        request.object = group;
        return request;
    }
    // A member and not a local, because it must already be constructed when the constructor's body
    // creates the variables and must last as long as the test may need new ones.
    NewVariables variables;
    CjeGroup* group = nullptr;
    std::vector<CjeChannel*> members;
};

} // namespace

TEST_F(GroupEditor, ShowsTheMembersAndAddsNothingWithoutASelection) {
    ASSERT_NE(group, nullptr);
    std::unique_ptr<CdgGroup> editor = CdgGroup::Open(GroupRequest());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(TextOf(*editor, IDC_GROUP_NAME), u"Motion");
    // Each row is a pair of the member's symbol and its name, in the order in which the members
    // were added.
    const auto rows = editor->Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].first, members[1]->GetSymbol());
    EXPECT_EQ(rows[1].second, u"Speed");
    // The Model window has no selection: nothing changes and the document hears nothing.
    ClickButton(*editor, IDC_GROUP_ADD);
    EXPECT_EQ(group->GetMembers().Count(), 3);
    EXPECT_FALSE(doc.m_modified);
    // A typed name is the group's at once.
    SetText(*editor, IDC_GROUP_NAME, u"Moving parts");
    EXPECT_EQ(group->GetName(), u"Moving parts");
    EXPECT_TRUE(doc.m_modified);
    ClickButton(*editor, IDC_GROUP_CLEAR);
    EXPECT_EQ(group->GetMembers().Count(), 0);
    EXPECT_TRUE(editor->Rows().empty());
}

TEST_F(GroupEditor, ARuleMemberShowsTheRulesTextWhereAChannelShowsItsName) {
    // Rules belong to the program's language, so its classes are registered before one can be
    // created.
    RegisterEngineLanguageClasses();
    ASSERT_NE(group, nullptr);
    auto* rule = dynamic_cast<CjeRule*>(sys().CreateSOB(CjeSOBKind::Rule));
    ASSERT_NE(rule, nullptr);
    group->AddMember(rule);
    std::unique_ptr<CdgGroup> editor = CdgGroup::Open(GroupRequest());
    ASSERT_NE(editor, nullptr);
    const auto rows = editor->Rows();
    ASSERT_EQ(rows.size(), 4u);
    CxxTString text;
    rule->GetDescription(text);
    EXPECT_EQ(rows[3].second, text);
    // rfind() with position 0 looks only at the start, so this checks that the rule's text begins
    // with the word for "if". The row of a channel is unaffected and keeps its name.
    EXPECT_EQ(rows[3].second.rfind(CjeEvalWordTexts().ifWord, 0), 0u) << Utf16ToUtf8(rows[3].second);
    EXPECT_EQ(rows[0].second, u"Mass");
}

TEST_F(GroupEditor, TheGroupDeletedElsewhereOrByItsOwnButtonEndsTheWindow) {
    for (const CjeHint hint :
         {CjeHint::ObjectDeleted, CjeHint::TimeChannelWithdrawn, CjeHint::ObjectRemoved}) {
        SCOPED_TRACE(HintNumber(hint));
        // The window is handed to the dialog part, which is then the one to hear the document's
        // notices and to delete it. Only a notice is sent in this loop and the group itself lives
        // on, so the next round can open on it again.
        part().m_groupWindow = CdgGroup::Open(GroupRequest());
        ASSERT_NE(part().m_groupWindow, nullptr);
        doc.UpdateAllViews(nullptr, hint, static_cast<CjeSOB*>(group));
        AfxPumpWaitingMessages();
        EXPECT_EQ(part().m_groupWindow, nullptr);
    }
    // "Delete" deletes the group from inside the window's own handler; the window goes
    // after the handler has returned.
    part().m_groupWindow = CdgGroup::Open(GroupRequest());
    // This pointer is good only until messages are pumped further down, because the part deletes
    // the window then.
    auto* editor = dynamic_cast<CdgGroup*>(part().m_groupWindow.get());
    ASSERT_NE(editor, nullptr);
    ClickButton(*editor, IDC_GROUP_DELETE);
    // Gone with the group's own deletion, the window still waits for its message.
    EXPECT_EQ(editor->Group(), nullptr);
    EXPECT_FALSE(editor->IsWindowVisible());
    // The members outlive their group and must no longer point to it.
    for (CjeChannel* member : members)
        EXPECT_EQ(member->GetGroup(), nullptr);
    AfxPumpWaitingMessages();
    EXPECT_EQ(part().m_groupWindow, nullptr);
}

TEST_F(GroupEditor, Gallery) {
    std::unique_ptr<CdgGroup> editor = CdgGroup::Open(GroupRequest());
    ASSERT_NE(editor, nullptr);
    ShootWindow("group-editor", *editor);
}

// --- the value setter -------------------------------------------------------------------------

namespace {

class ValueSetter : public ToolWindows {
protected:
    // A variable from 0 to the upper end, with no decimals when it is a switch.
    CjeChannel* Variable(double low, double high, int decimals, double value) {
        auto* v = dynamic_cast<CjeChannel*>(sys().CreateSOB(CjeSOBKind::Variable));
        // An ASSERT can only be used in a function that returns nothing, so a failure is reported
        // here and passed on as null, which the tests check.
        EXPECT_NE(v, nullptr);
        if (!v)
            return nullptr;
        v->m_decimals = decimals;
        // Both the default and the normal range are set, so the control meets the same ends
        // whichever of them it goes by.
        v->GetScale().SetDefaultRange(CjeMinMaxReal(low, high));
        v->GetScale().SetNormalRange(CjeMinMaxReal(low, high));
        v->SetLiveValue(value);
        return v;
    }
    ValuePopupRequest ValueRequest(CjeSOB* object, std::uint8_t isSwitch, std::uint8_t style) {
        ValuePopupRequest request;
        request.owner = &part();
        request.object = object;
        request.isSwitch = isSwitch;
        request.style = style;
        return request;
    }
    NewVariables variables;
};

} // namespace

TEST(ValueSetterPlace, AWindowNearTheEdgesStaysInsideTheParent) {
    const RECT client{0, 0, 400, 300};
    // A window that sticks out is moved and not cut: one from 380 to 420 in a parent 400 wide is
    // shifted to 360. The last one is 490 wide and lining up its right edge would put the left one
    // at -90, so it starts at 0 and overhangs on the right.
    const struct {
        RECT window, expected;
    } cases[] = {
        {{100, 100, 140, 180}, {100, 100, 140, 180}},
        {{380, 100, 420, 180}, {360, 100, 400, 180}},
        {{100, 250, 140, 330}, {100, 220, 140, 300}},
        {{390, 290, 430, 370}, {360, 220, 400, 300}},
        {{-30, -10, 10, 70}, {0, 0, 40, 80}},
        // Wider than the parent: its left edge wins.
        {{10, 10, 500, 50}, {0, 10, 490, 50}},
    };
    for (const auto& c : cases) {
        const RECT at = ValueSetterInside(c.window, client);
        EXPECT_EQ(at.left, c.expected.left) << c.window.left << "," << c.window.top;
        EXPECT_EQ(at.top, c.expected.top) << c.window.left << "," << c.window.top;
        EXPECT_EQ(at.right - at.left, c.window.right - c.window.left);
        EXPECT_EQ(at.bottom - at.top, c.window.bottom - c.window.top);
    }
}

TEST_F(ValueSetter, EachKindOfValueShowsItsOwnControl) {
    CjeChannel* level = Variable(0, 50, 1, 40);
    CjeChannel* toggle = Variable(0, 1, 0, 0);
    CjeChannel* stepped = Variable(0, 10, 0, 3);
    ASSERT_TRUE(level && toggle && stepped);
    // A stepped variable is set by steps only.
    stepped->SetKind(CjeSOBKind::SteppedVariable);
    const struct {
        CjeChannel* object;
        std::uint8_t isSwitch, style;
        int shown;
    } cases[] = {
        {level, 0, 1, IDC_VALUE_SLIDER},  {level, 0, 0, IDC_VALUE_SPIN},   {toggle, 1, 1, IDC_VALUE_CHECK},
        {toggle, 1, 0, IDC_VALUE_BUTTON}, {stepped, 0, 1, IDC_VALUE_SPIN}, {stepped, 0, 0, IDC_VALUE_SPIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.shown) + " style " + std::to_string(c.style));
        std::unique_ptr<CdgValue> setter = CdgValue::Open(ValueRequest(c.object, c.isSwitch, c.style));
        ASSERT_NE(setter, nullptr);
        EXPECT_EQ(setter->ShownControl(), c.shown);
        for (int id : {IDC_VALUE_SLIDER, IDC_VALUE_SPIN, IDC_VALUE_BUTTON, IDC_VALUE_CHECK})
            EXPECT_EQ(IsShown(*setter, id), id == c.shown) << id;
    }
    // The slider's top is the upper end: a value at 40 of 0..50 stands a fifth down.
    std::unique_ptr<CdgValue> slider = CdgValue::Open(ValueRequest(level, 0, 1));
    ASSERT_NE(slider, nullptr);
    // Positions run from 0 at the top to 100 at the bottom, so the value counts from the upper
    // end: (50 - 40) / 50 of 100 is 20.
    EXPECT_EQ(slider->GetDlgItem(IDC_VALUE_SLIDER)->SendMessage(TBM_GETPOS), 20);
    // Nothing to set: no window.
    EXPECT_EQ(CdgValue::Open(ValueRequest(x, 0, 1)), nullptr);
    EXPECT_EQ(CdgValue::Open(ValueRequest(nullptr, 0, 1)), nullptr);
}

TEST_F(ValueSetter, TheCheckBoxAndItsRightClickFlipTheValue) {
    CjeChannel* toggle = Variable(0, 1, 0, 0);
    ASSERT_NE(toggle, nullptr);
    std::unique_ptr<CdgValue> setter = CdgValue::Open(ValueRequest(toggle, 1, 1));
    ASSERT_NE(setter, nullptr);
    EXPECT_FALSE(IsChecked(*setter, IDC_VALUE_CHECK));
    ClickButton(*setter, IDC_VALUE_CHECK);
    EXPECT_EQ(toggle->GetLiveValue(), 1);
    EXPECT_TRUE(IsChecked(*setter, IDC_VALUE_CHECK));
    // The right click reaches the setter as a context menu message and flips the value back from 1
    // to 0, without the box itself being pressed. The box must follow the value.
    setter->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(setter->m_hWnd), 0);
    EXPECT_EQ(toggle->GetLiveValue(), 0);
    EXPECT_FALSE(IsChecked(*setter, IDC_VALUE_CHECK));
}

TEST_F(ValueSetter, RangesFromADocumentThatMakeNoSenseShowAndStepWithoutAFault) {
    // The widths of these ranges are negative, zero, infinite and NaN, so the share of the range
    // that a slider position is worked out from has no usable result in any of them.
    const struct {
        double low, high;
    } ranges[] = {{10, 0}, {5, 5}, {0, std::numeric_limits<double>::infinity()}, {std::nan(""), 1}};
    for (const auto& r : ranges) {
        SCOPED_TRACE(std::to_string(r.low) + ".." + std::to_string(r.high));
        CjeChannel* odd = Variable(r.low, r.high, 1, 3);
        ASSERT_NE(odd, nullptr);
        for (std::uint8_t style : {0, 1}) {
            std::unique_ptr<CdgValue> setter = CdgValue::Open(ValueRequest(odd, 0, style));
            ASSERT_NE(setter, nullptr);
            CWnd* slider = setter->GetDlgItem(IDC_VALUE_SLIDER);
            const LRESULT position = slider->SendMessage(TBM_GETPOS);
            EXPECT_GE(position, 0);
            EXPECT_LE(position, 100);
            // Moves the slider first and then sends the message it would send its parent, so the
            // position is 50 both in the control and in the message.
            slider->SendMessage(TBM_SETPOS, TRUE, 50);
            setter->SendMessage(WM_VSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 50),
                                reinterpret_cast<LPARAM>(slider->m_hWnd));
            // Built by hand as the up-down control would send it, with its handle, id and code. No
            // value is checked afterwards: what counts is that each range gets through both kinds
            // of input.
            NMUPDOWN notice{};
            notice.hdr.hwndFrom = setter->GetDlgItem(IDC_VALUE_SPIN)->m_hWnd;
            notice.hdr.idFrom = IDC_VALUE_SPIN;
            notice.hdr.code = UDN_DELTAPOS;
            notice.iDelta = -1;
            setter->SendMessage(WM_NOTIFY, IDC_VALUE_SPIN, reinterpret_cast<LPARAM>(&notice));
        }
    }
}

TEST_F(ValueSetter, ItHidesWhenLeftAndGoesAtTheNextWordOrWithItsObject) {
    CjeChannel* level = Variable(0, 50, 1, 10);
    ASSERT_NE(level, nullptr);
    ASSERT_NE(part().OpenValueSetter(level, 10, nullptr, 1), nullptr) << "no setter through the dialog part";
    auto* setter = dynamic_cast<CdgValue*>(part().m_valueWindow.get());
    ASSERT_NE(setter, nullptr);
    // Losing activation only hides the window, and the part still holds it. The next notice from
    // the document, here an idle tick, is what starts its end, and the pumped messages complete
    // it.
    setter->SendMessage(WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_FALSE(setter->IsWindowVisible());
    ASSERT_NE(part().m_valueWindow, nullptr);
    doc.UpdateAllViews(nullptr, CjeHint::IdleTick, nullptr);
    AfxPumpWaitingMessages();
    EXPECT_EQ(part().m_valueWindow, nullptr);

    ASSERT_NE(part().OpenValueSetter(level, 10, nullptr, 1), nullptr);
    // The second setter stays active and ends for a different reason: its object is deleted.
    level->Delete();
    AfxPumpWaitingMessages();
    EXPECT_EQ(part().m_valueWindow, nullptr);
}

TEST_F(ValueSetter, ADataChannelsColourFillsTheWindow) {
    CjeChannel* level = Variable(0, 50, 1, 10);
    ASSERT_NE(level, nullptr);
    level->m_colour = 0x020000FF; // red
    std::unique_ptr<CdgValue> setter = CdgValue::Open(ValueRequest(level, 0, 0));
    ASSERT_NE(setter, nullptr);
    const WindowPicture picture = TakePicture(*setter);
    RECT client{};
    // The channel's colour has red in its lowest byte, while the picture gives red in its highest,
    // so a value ending in FF is read back as 0xFF0000.
    setter->GetClientRect(&client);
    // The corner beside the spin, where no control lies.
    EXPECT_EQ(picture.AtClient(client.right - 2, client.bottom - 2), 0xFF0000u);
}

TEST_F(ValueSetter, Gallery) {
    CjeChannel* level = Variable(0, 50, 1, 35);
    CjeChannel* toggle = Variable(0, 1, 0, 1);
    ASSERT_TRUE(level && toggle);
    // Over a parent window, as over the Model view.
    CDialog parent;
    // The group editor's template merely provides a window of some size to stand in as the parent;
    // no group editor is opened.
    ASSERT_TRUE(parent.Create(IDD_GROUP, nullptr));
    parent.ShowWindow(SW_SHOW);
    const POINT at{20, 20};
    const struct {
        CjeChannel* object;
        std::uint8_t isSwitch, style;
        const char* name;
    } cases[] = {{level, 0, 1, "value-slider"},
                 {level, 0, 0, "value-spin"},
                 {toggle, 1, 1, "value-check-box"},
                 {toggle, 1, 0, "value-push-button"}};
    for (const auto& c : cases) {
        ValuePopupRequest request = ValueRequest(c.object, c.isSwitch, c.style);
        request.parent = &parent;
        // The request keeps only a pointer to the position, so the point is declared outside the
        // loop and outlives every setter.
        request.position = &at;
        std::unique_ptr<CdgValue> setter = CdgValue::Open(request);
        ASSERT_NE(setter, nullptr) << c.name;
        // The parent is photographed and not the setter, so the picture shows the setter in its
        // place. Each setter ends with its round of the loop, before the parent window is
        // destroyed.
        const WindowPicture picture = TakePicture(parent);
        EXPECT_GT(picture.Colours(), 2u) << c.name;
        SaveGalleryPicture(picture, c.name);
    }
    parent.DestroyWindow();
}
