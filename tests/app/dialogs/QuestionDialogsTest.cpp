// The document's smaller questions and choices: save as, virtual logging, re-calculation,
// delete, print, adjust time origin, search and options. Each is run modally as a user
// works it, and what it hands back (or leaves alone on Cancel) is checked.
#include "app/dialogs/CdgDelete.h"
#include "app/dialogs/CdgOption.h"
#include "app/dialogs/CdgPrint.h"
#include "app/dialogs/CdgRecalculate.h"
#include "app/dialogs/CdgReplay.h"
#include "app/dialogs/CdgSave.h"
#include "app/dialogs/CdgSearch.h"
#include "app/dialogs/CdgTimeOrigin.h"

#include "resources/resource.h"
#include "tests/app/dialogs/DialogFixtures.h"
#include "tests/app/dialogs/DialogTestSupport.h"

#include "core/CxxFontSpec.h"
#include "engine/document/settings/CjeProfileUser.h"
#include "platform/system/Utf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

// A key as the keyboard gives it to the dialog.
void PressKey(CDialog& dialog, WPARAM key) {
    // The key goes straight to PreTranslateMessage and not through the message queue, so the
    // dialog's handling has finished when PressKey returns. The return value is dropped: a key the
    // dialog doesn't take is not dispatched any further.
    MSG msg{};
    msg.hwnd = dialog.m_hWnd;
    msg.message = WM_KEYDOWN;
    msg.wParam = key;
    dialog.PreTranslateMessage(&msg);
}

// Runs the Save as dialog on the options with a fixed number of items (the restrictions
// taken away none) and the script's steps before Cancel or OK.
struct SaveRun {
    // Run hands these to Load and never writes them, so one SaveRun can be run again from the same
    // starting options. What the dialog made of them is in result.
    SaveOptions options;
    std::int32_t items = 0;
    // Chooses the button that closes the dialog, and so whether a normal Run returns true.
    bool ok = false;
    SaveOptions result;

    // Gives back whether the dialog ended with OK. The result is filled either way, so after
    // Cancel it holds the dialog's working options and not something a caller would have been
    // given.
    bool Run(std::vector<ModalScript::Step> steps) {
        // The closing press goes last, so the caller's steps all act on a dialog that is still
        // open.
        steps.push_back(Press(ok ? IDOK : IDCANCEL));
        // DoModal does not return until the dialog has closed, so the script has to exist before
        // it is called.
        ModalScript script(std::move(steps));
        CdgSave dialog;
        // A local copy lets the lambda capture the number alone and not this. Its two flags are
        // ignored, which keeps the count fixed whatever restrictions are ticked.
        const std::int32_t count = items;
        dialog.Load(options, [count](bool, bool) { return count; });
        const bool answered = dialog.DoModal() == IDOK;
        result = dialog.Working();
        return answered;
    }
};

} // namespace

TEST(SaveAsDialog, TheMaximumsOfferedAndTheOneShown) {
    // A maximum is offered only when it is below the number of items: 15 items leave just 10, and
    // exactly 10 items leave nothing, because 10 would be the same as all of them.
    EXPECT_EQ(CdgSave::MaximumChoices(340), (std::vector<std::int32_t>{10, 20, 50, 100, 200}));
    EXPECT_EQ(CdgSave::MaximumChoices(15), (std::vector<std::int32_t>{10}));
    EXPECT_TRUE(CdgSave::MaximumChoices(10).empty());
    const std::vector<std::int32_t> choices = CdgSave::MaximumChoices(340);
    EXPECT_EQ(CdgSave::MaximumIndex(choices, 150), 3) << "100, the last not above 150";
    // A maximum below the smallest choice falls back to the first entry and not to -1.
    EXPECT_EQ(CdgSave::MaximumIndex(choices, 5), 0);
    EXPECT_EQ(CdgSave::MaximumAt(choices, 3, 340), 100);
    // An index past the end gives the last choice, 200, and not the 340 items there are.
    EXPECT_EQ(CdgSave::MaximumAt(choices, 99, 340), 200);
    EXPECT_EQ(CdgSave::MaximumAt({}, -1, 7), 7) << "never more than there is";
}

TEST(SaveAsDialog, FewItemsAreAllSavedAndNoItemsOfferOnlyTheDocument) {
    SaveRun run;
    run.items = 15;
    run.options.format = 5;
    run.options.allItems = false;
    run.options.maxItems = 10;
    run.ok = true;
    // Both flags start true, so the checks below fail if the step never runs.
    bool maximumOffered = true;
    bool listOffered = true;
    ASSERT_TRUE(run.Run({Act([&](CDialog& d) {
        maximumOffered = IsEnabled(d, IDC_SAVE_MAXIMUM);
        listOffered = IsEnabled(d, IDC_SAVE_MAXIMUM_LIST);
        // The options were loaded with allItems false. This click on the zone restriction is the
        // only thing done before OK, so the allItems found true afterwards comes from it.
        ClickButton(d, IDC_SAVE_ZONE);
    })}));
    EXPECT_FALSE(maximumOffered);
    EXPECT_FALSE(listOffered);
    EXPECT_TRUE(run.result.allItems) << "a restriction toggled turns All items on";
    EXPECT_TRUE(run.result.zoneOnly);

    // The defaults serve here: no items, and ok false so that the run ends with Cancel. Only the
    // enabled buttons matter, so Run's answer is not looked at.
    SaveRun empty;
    std::vector<bool> formats;
    empty.Run({Act([&](CDialog& d) {
        for (int id : {IDC_SAVE_DOCUMENT, IDC_SAVE_SID, IDC_SAVE_CSV, IDC_SAVE_TSV})
            formats.push_back(IsEnabled(d, id));
    })});
    EXPECT_EQ(formats, (std::vector<bool>{true, false, false, false}));
}

TEST(SaveAsDialog, ManyItemsOfferTheListAndTheDocumentTakesThemAll) {
    SaveRun run;
    run.items = 340;
    run.options.format = 5;
    run.options.allItems = false;
    // 150 is not one of the choices. The list shows 100, and OK without touching it brings back
    // 100, so merely opening and accepting the dialog lowers the stored maximum.
    run.options.maxItems = 150;
    run.options.displayedOnly = true;
    std::vector<std::u16string> offered;
    std::u16string shown;
    run.ok = true;
    ASSERT_TRUE(run.Run({Act([&](CDialog& d) {
        offered = ComboEntries(d, IDC_SAVE_MAXIMUM_LIST);
        shown = TextOf(d, IDC_SAVE_MAXIMUM_LIST);
    })}));
    EXPECT_EQ(offered, (std::vector<std::u16string>{u"10", u"20", u"50", u"100", u"200"}));
    EXPECT_EQ(shown, u"100");
    EXPECT_FALSE(run.result.allItems);
    EXPECT_EQ(run.result.maxItems, 100);

    // The program's own document holds every channel and every item.
    ASSERT_TRUE(run.Run({Act([](CDialog& d) { ClickButton(d, IDC_SAVE_DOCUMENT); })}));
    // The run started again from format 5 with displayedOnly set and allItems off, so all three
    // values checked here were changed by the click on the document format.
    EXPECT_EQ(run.result.format, 1);
    EXPECT_FALSE(run.result.displayedOnly);
    EXPECT_TRUE(run.result.allItems);

    // Cancel hands nothing back to the save part: Run writes only on OK.
    run.ok = false;
    EXPECT_FALSE(run.Run({Act([](CDialog& d) { ClickButton(d, IDC_SAVE_CSV); })}));
}

// A duration between two offered ones moves up: 45000 ms is shown as 50 seconds and OK stores
// 50000. The single digits carry a leading space, which is part of the expected text.
TEST(ReplayDialog, TheDurationShownIsTheFirstNotShorter) {
    const struct {
        std::int32_t ms;
        const char16_t* shown;
        std::int32_t stored;
    } cases[] = {
        {45000, u"50 seconds", 50000},
        {5000, u" 5 seconds", 5000},
        {120000, u" 2 minutes", 120000},
        // Longer than any offered, or nonsense: the first, and OK stores it.
        {700000, u" 5 seconds", 5000},
        {-3, u" 5 seconds", 5000},
    };
    for (const auto& c : cases) {
        CdgReplay dialog;
        dialog.m_durationMs = c.ms;
        std::u16string shown;
        // The text is read in a step because the control exists only while the dialog is open.
        ModalScript script({Act([&](CDialog& d) { shown = TextOf(d, IDC_REPLAY_DURATION); }), Press(IDOK)});
        ASSERT_EQ(dialog.DoModal(), IDOK) << c.ms;
        EXPECT_EQ(shown, c.shown) << c.ms;
        EXPECT_EQ(dialog.m_durationMs, c.stored) << c.ms;
    }
}

TEST(RecalculationQuestion, IsAskedAgainUntilAnswered) {
    // The three steps span two showings of the question. The first step closes its own dialog, and
    // the other two answer the one that Run then opens, so shown must reach 2.
    int shown = 0;
    bool okWhileUnanswered = true;
    ModalScript script({
        Act([&](CDialog& d) {
            ++shown;
            okWhileUnanswered = IsEnabled(d, IDOK);
            PressKey(d, VK_RETURN); // no answer yet: the question stays
            d.EndDialog(IDCANCEL);  // closed without an answer
        }),
        Act([&](CDialog& d) {
            ++shown;
            ClickButton(d, IDC_RECALC_CLEAR);
            ClickButton(d, IDC_RECALC_DONT_ASK);
        }),
        Press(IDOK),
    });
    RecalculateChoice choice;
    // Run returns true although the first showing ended with IDCANCEL: an unanswered question is
    // put again and not reported as a refusal.
    EXPECT_TRUE(CdgRecalculate::Run(choice));
    EXPECT_EQ(shown, 2);
    EXPECT_FALSE(okWhileUnanswered);
    EXPECT_EQ(choice.recalculate, 0);
    EXPECT_EQ(choice.dontAskAgain, 1);
}

TEST(DeleteQuestion, EnterCancelsAndEachButtonGivesItsAnswer) {
    const struct {
        const char* what;
        std::function<void(CDialog&)> act;
        bool answered;
        int result;
    } cases[] = {
        {"Enter", [](CDialog& d) { PressKey(d, VK_RETURN); }, false, 0},
        {"Escape", [](CDialog& d) { PressKey(d, VK_ESCAPE); }, false, 0},
        {"Save", [](CDialog& d) { ClickButton(d, IDC_DELETE_SAVE); }, true, 2},
        {"Continue", [](CDialog& d) { ClickButton(d, IDOK); }, true, 1},
    };
    for (const auto& c : cases) {
        DeleteQuestion question;
        question.message = u"The data will be deleted.";
        question.query = u"Save it first?";
        question.saveText = u"Save";
        question.continueText = u"Continue";
        // 7 is none of the answers, so the 0 expected after Enter and Escape shows that Run writes
        // the result on a cancel too. Save gives 2 and Continue gives 1.
        question.result = 7;
        std::u16string texts;
        // The texts are read before the row acts, since the act may close the dialog. The Cancel
        // step behind it ends the run if the dialog is still open.
        ModalScript script({Act([&](CDialog& d) {
                                texts = TextOf(d, IDC_DELETE_MESSAGE) + u"|" + TextOf(d, IDC_DELETE_QUERY);
                                c.act(d);
                            }),
                            Press(IDCANCEL)});
        EXPECT_EQ(CdgDelete::Run(question), c.answered) << c.what;
        EXPECT_EQ(question.result, c.result) << c.what;
        EXPECT_EQ(texts, u"The data will be deleted.|Save it first?") << c.what;
    }
}

TEST(PrintChoice, OffersTheOpenWindowsAndNamesItsMode) {
    for (const bool preview : {true, false}) {
        PrintViewChoice choice;
        choice.preview = preview;
        // Starts at Graph, so the Chart found at the end can only come from the button clicked.
        choice.kind = WindowKind::Graph;
        // The third value enables the window's button, which is why Table is expected disabled.
        // The fourth, given only for Model, is false and hides that button altogether, even though
        // its third value is true.
        choice.windows = {{IDC_PRINT_GRAPH, WindowKind::Graph, true},
                          {IDC_PRINT_TABLE, WindowKind::Table, false},
                          {IDC_PRINT_CHART, WindowKind::Chart, true},
                          {IDC_PRINT_MODEL, WindowKind::Model, true, false}};
        std::u16string caption, ok;
        std::vector<bool> offered;
        bool modelShown = true;
        ModalScript script({
            Act([&](CDialog& d) {
                caption = d.GetWindowText();
                ok = TextOf(d, IDOK);
                for (int id : {IDC_PRINT_GRAPH, IDC_PRINT_TABLE, IDC_PRINT_CHART})
                    offered.push_back(IsEnabled(d, id));
                modelShown = IsShown(d, IDC_PRINT_MODEL);
                ClickButton(d, IDC_PRINT_CHART);
            }),
            Press(IDOK),
        });
        ASSERT_TRUE(CdgPrint::Run(choice));
        EXPECT_EQ(caption, preview ? u"Print Preview" : u"Print");
        EXPECT_EQ(ok, preview ? u"Preview" : u"Print");
        EXPECT_EQ(offered, (std::vector<bool>{true, false, true}));
        EXPECT_FALSE(modelShown);
        EXPECT_EQ(choice.kind, WindowKind::Chart);
    }
    // On Cancel the kind stays Table, whatever was clicked before.
    PrintViewChoice choice;
    choice.kind = WindowKind::Table;
    choice.windows = {{IDC_PRINT_GRAPH, WindowKind::Graph, false},
                      {IDC_PRINT_TABLE, WindowKind::Table, true}};
    ModalScript script({Act([](CDialog& d) { ClickButton(d, IDC_PRINT_GRAPH); }), Press(IDCANCEL)});
    EXPECT_FALSE(CdgPrint::Run(choice));
    EXPECT_EQ(choice.kind, WindowKind::Table);
}

TEST(TimeOriginDialog, AMissingOriginShowsEmptyAndTypedTextsAreReadSafely) {
    // -999999 marks an origin that isn't set, so it gives an empty text and not a number.
    EXPECT_EQ(CdgTimeOrigin::OriginText(-999999, 2), u"");
    // The typed text on OK, and what the request then holds. A text that is no number (an
    // empty box too), or an origin past the digits a time keeps, keeps the dialog open with
    // a message, and the Cancel after it leaves the request as it was.
    // Nineteen nines: what the box keeps of five thousand typed.
    const std::u16string nines(19, u'9');
    // The origin column is what the request holds after Run; it is 7, the starting value, in each
    // refused row. 1e400 is beyond what a double can hold and counts as no number, while -1e19 is
    // read as a number and then fails the range check.
    const struct {
        std::u16string typed;
        bool accepted;
        double origin;
        const char16_t* message;
    } cases[] = {
        {u"12.5", true, 12.5, nullptr},
        {u"-3", true, -3, nullptr},
        {u"999999999999999", true, 999999999999999, nullptr},
        {u"", false, 7, u"Please enter a number."},
        {u"abc", false, 7, u"Please enter a number."},
        {u"1e400", false, 7, u"Please enter a number."},
        {nines, false, 7, u"Time is out of range"},
        {u"-1e19", false, 7, u"Time is out of range"},
    };
    for (const auto& c : cases) {
        // Made afresh for each row, so its texts hold only the messages of that row.
        BoxRecorder boxes;
        TimeOriginRequest request;
        request.origin = 7;
        request.unit = 1;
        request.decimals = 2;
        ModalScript script({
            Act([&](CDialog& d) {
                SetText(d, IDC_ORIGIN_VALUE, c.typed.c_str());
                ClickButton(d, IDOK);
            }),
            Press(IDCANCEL),
        });
        const std::string shown = Utf16ToUtf8(c.typed.substr(0, 20));
        EXPECT_EQ(CdgTimeOrigin::Run(request), c.accepted) << shown;
        // An exact comparison is right here: 12.5, -3 and 999999999999999 are all represented
        // exactly in a double, the last being below 2^53.
        EXPECT_EQ(request.origin, c.origin) << shown;
        if (c.message)
            EXPECT_EQ(boxes.texts, std::vector<std::u16string>{c.message}) << shown;
        else
            EXPECT_TRUE(boxes.texts.empty()) << shown;
    }
}

TEST(TimeOriginDialog, AnUnknownUnitShowsNoneAndComesBackUnchanged) {
    TimeOriginRequest request;
    request.origin = -999999;
    request.unit = 42;
    // Both start at values the dialog should not give, so they show that the step has read the
    // controls.
    int selected = 0;
    std::u16string text = u"?";
    ModalScript script({
        Act([&](CDialog& d) {
            // CB_GETCURSEL gives CB_ERR, which is -1, when no entry is selected.
            selected = static_cast<int>(d.SendDlgItemMessage(IDC_ORIGIN_UNIT, CB_GETCURSEL));
            text = TextOf(d, IDC_ORIGIN_VALUE);
            // The box opened empty, and OK refuses an empty box, so a number has to be typed
            // before the dialog can close with OK.
            SetText(d, IDC_ORIGIN_VALUE, u"4");
        }),
        Press(IDOK),
    });
    ASSERT_TRUE(CdgTimeOrigin::Run(request));
    EXPECT_EQ(selected, -1);
    EXPECT_EQ(text, u"");
    // With nothing selected, the unit must come back as 42 and not as the -1 of the list or as its
    // first entry.
    EXPECT_EQ(request.unit, 42);
    EXPECT_EQ(request.origin, 4);
}

TEST(SearchDialog, TheTextComesBackOnlyOnOk) {
    CxxTString text = u"old";
    {
        // Run takes the text by reference, so "new" must stay in the dialog's box when it is
        // cancelled. The block ends this script before the next one is made.
        ModalScript script({Act([](CDialog& d) { SetText(d, IDC_SEARCH_TEXT, u"new"); }), Press(IDCANCEL)});
        EXPECT_FALSE(CdgSearch::Run(text));
    }
    EXPECT_EQ(text, u"old");
    ModalScript script({Act([](CDialog& d) { SetText(d, IDC_SEARCH_TEXT, u"new"); }), Press(IDOK)});
    EXPECT_TRUE(CdgSearch::Run(text));
    EXPECT_EQ(text, u"new");
}

// ScopeIndexOf turns a stored count into a place in the table and ScopeSamplesAt turns that back
// into a count. A value between two entries moves up, as 150 does to 201, and zero or less gives
// 101. Above 10001 the result is 1001 and not the largest entry.
TEST(OptionsDialog, TheScopeCountIsBroughtIntoTheTable) {
    const struct {
        std::int32_t stored, shown;
    } cases[] = {{150, 201},     {101, 101},    {0, 101},          {-5, 101},
                 {10001, 10001}, {10002, 1001}, {2000000000, 1001}};
    for (const auto& c : cases) {
        std::int32_t shown = 0;
        ASSERT_TRUE(CdgOption::ScopeSamplesAt(CdgOption::ScopeIndexOf(c.stored), shown)) << c.stored;
        EXPECT_EQ(shown, c.shown) << c.stored;
    }
    // A refused index leaves the output alone, so a caller keeps the 9 it passed in.
    std::int32_t samples = 9;
    EXPECT_FALSE(CdgOption::ScopeSamplesAt(-1, samples));
    EXPECT_FALSE(CdgOption::ScopeSamplesAt(19, samples));
    EXPECT_EQ(samples, 9);
}

TEST(OptionsDialog, ADamagedProfileComesBackInRange) {
    CjeProfileUser profile;
    // These three values are out of place, and the script does nothing but press OK. The corrected
    // values therefore come from loading and storing alone: 150 becomes 201, and the label goes
    // from -4 to 1.
    profile.m_scopeMaxItems = 150;
    profile.m_toolbarSize = 99;
    profile.m_label = -4;
    OptionsRequest request{&profile, false, true};
    ModalScript script({Press(IDOK)});
    ASSERT_TRUE(CdgOption::Run(request));
    EXPECT_EQ(profile.m_scopeMaxItems, 201);
    EXPECT_EQ(profile.m_toolbarSize, CjeProfileUser::kDefaultToolbarSize);
    EXPECT_EQ(profile.m_label, 1);
}

TEST(OptionsDialog, ResetAllThenCancelLeavesTheProfile) {
    CjeProfileUser profile;
    profile.m_label = 2;
    profile.m_toolbarSize = 4;
    profile.m_scopeMaxItems = 5001;
    profile.m_timespan.m_block.noLimit = 1;
    // A copy taken before Run, because the request points at the profile itself and the dialog
    // could change it there.
    const CjeProfileUser before = profile;
    OptionsRequest request{&profile, false, true};
    // Reset all acts on what the dialog holds. The profile is compared field by field afterwards
    // to show that nothing reached it without OK.
    ModalScript script({Act([](CDialog& d) { ClickButton(d, IDC_OPTIONS_RESET_ALL); }), Press(IDCANCEL)});
    EXPECT_FALSE(CdgOption::Run(request));
    EXPECT_EQ(profile.m_label, before.m_label);
    EXPECT_EQ(profile.m_toolbarSize, before.m_toolbarSize);
    EXPECT_EQ(profile.m_scopeMaxItems, before.m_scopeMaxItems);
    EXPECT_EQ(profile.m_timespan.m_block.noLimit, 1);
}

TEST(OptionsDialog, ALoggerInStateOneKeepsTheTimeLimitAndAFontChangesOnlyWhenConfirmed) {
    CjeProfileUser profile;
    profile.m_timespan.m_block.noLimit = 1;
    // Held by value, so it keeps the old size even if the profile's font is changed later.
    const CxxFontSpec graphFont = profile.m_fonts.GetFont(CjeProfileFonts::kGraph);
    // The last value is false here, unlike in the two tests before, and the time limit box is then
    // hidden.
    OptionsRequest request{&profile, false, false};
    bool limitShown = true;
    int asked = 0;
    ModalScript script({
        Act([&](CDialog& d) {
            limitShown = IsShown(d, IDC_OPTIONS_NO_TIME_LIMIT);
            // Together with the OK that follows, this would store the reset settings; noLimit must
            // still be 1 afterwards, as the reset may not touch a setting the user isn't shown.
            ClickButton(d, IDC_OPTIONS_RESET_ALL);
            ClickButton(d, IDC_OPTIONS_CHANGE); // refused
        }),
        Press(IDOK),
    });
    // The font chooser is passed in as a function. This one enlarges the font it is given and then
    // returns false, so the altered size must be thrown away even though the options dialog ends
    // with OK.
    ASSERT_TRUE(CdgOption::Run(request, [&](CxxFontSpec& font, CWnd*) {
        ++asked;
        font.m_size += 40;
        return false;
    }));
    EXPECT_FALSE(limitShown);
    // Shows that the chooser really was called; without this, an unchanged font would prove
    // nothing.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(profile.m_timespan.m_block.noLimit, 1) << "not the user's while a logger holds it";
    EXPECT_EQ(profile.m_fonts.GetFont(CjeProfileFonts::kGraph).m_size, graphFont.m_size);

    // The same request again, with a chooser that returns true. No font is picked before Change is
    // clicked, so the one edited is the graph font, and its size is 330 after OK.
    ModalScript confirmed({Act([](CDialog& d) { ClickButton(d, IDC_OPTIONS_CHANGE); }), Press(IDOK)});
    ASSERT_TRUE(CdgOption::Run(request, [](CxxFontSpec& font, CWnd*) {
        font.m_size = 330;
        return true;
    }));
    EXPECT_EQ(profile.m_fonts.GetFont(CjeProfileFonts::kGraph).m_size, 330);
}
