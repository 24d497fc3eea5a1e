// The rule editor: the run of its pages by their end codes (on scripted pages, without
// windows), what OK carries into the rule and the system and what Cancel leaves alone, and
// the condition and action keypads run as a user works them.
#include "app/dialogs/CdgRulePages.h"
#include "app/dialogs/CdgRuleWizard.h"

#include "resources/resource.h"
#include "tests/app/dialogs/DialogFixtures.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "tests/app/dialogs/DocumentFixture.h"

#include "core/CxxArchiveMem.h"
#include "engine/document/channels/CjeChannelVariable.h"
#include "platform/system/Utf.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/language/CjeDescText.h"
#include "engine/language/CjeEval.h"
#include "engine/language/CjeLanguage.h"
#include "engine/language/CjeRule.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

// Records the hints the document sends out, so that a test can tell whether OK announced a change
// and Cancel stayed silent. Requests to save are turned down with false.
class RuleHints : public CjeDocOwner {
public:
    // Both ways of telling views end in the same list, so a count does not depend on which of the
    // two the document used.
    void UpdateAllViews(const CjeHintNote& note) override { UpdateViews(note); }
    void UpdateViews(const CjeHintNote& note) override { hints.push_back(note.hint); }
    bool SaveCopyAs() override { return false; }
    bool SaveAs() override { return false; }
    bool SaveSelectionAs() override { return false; }
    // Each comparison adds 1 or 0, so the result is the number of times this one hint came. Other
    // hints in the list do not disturb it.
    int Count(CjeHint hint) const {
        int n = 0;
        for (CjeHint h : hints)
            n += h == hint;
        return n;
    }
    // Grows for the whole life of the fixture. A test that counts in two phases either clears it
    // in between or expects the running total.
    std::vector<CjeHint> hints;
};

// Pages that end with the codes given, in turn, noting the pages asked for; an action may
// act on the editor as the page would before it ends.
class ScriptedRulePages : public CdgRulePageRunner {
public:
    // One scripted page: the end code it returns and, optionally, what it does to the editor
    // before that. Without an act the page just ends.
    struct End {
        int code;
        std::function<void(CdgRuleWizard&)> act = nullptr;
    };
    // Taken from the front, one for each page run. A test may assign a new list for a second run.
    std::deque<End> ends;
    // Notes each page asked for, including one asked for after the script has run out.
    std::vector<int> shown;

    int RunPage(CdgRuleWizard& editor, int page) override {
        shown.push_back(page);
        // A run that asks for more pages than were scripted is cancelled here. This keeps an
        // editor that goes on switching from looping for ever, and front() is undefined on an
        // empty deque.
        if (ends.empty())
            return kRuleCancel;
        // Copied before the pop, because a reference to the front element would dangle once it is
        // removed and the act still has to run.
        End end = ends.front();
        ends.pop_front();
        if (end.act)
            end.act(editor);
        return end.code;
    }
};

// A switch to the other formula page as the arrows make it.
ScriptedRulePages::End OtherSide() {
    // The side is flipped first and the page then follows from the new side. From the condition,
    // true becomes false and the action page is next; a second switch leads back. The loop in the
    // editor reads both fields after the switch code.
    return {kRuleSwitch, [](CdgRuleWizard& e) {
                e.m_conditionSide = !e.m_conditionSide;
                e.m_page = e.m_conditionSide ? kRulePageCondition : kRulePageAction;
            }};
}

} // namespace

// A document holding one variable and one rule, with its hints and its modified flag reset, so
// that whatever a test sees afterwards comes from the editor.
class RuleEditor : public DialogDocument {
protected:
    RuleEditor() {
        RegisterEngineLanguageClasses();
        // The rule's "If" and "make", as the program loads them at start-up.
        CjeEval::LoadKeywords();
        // Set before the variable is created. The tests of phrases further down need
        // DescTextsOf(level) to return something.
        seams.services.variableTexts = [] { return CjeDescTextV::Make(); };
        // The owner is in place before the objects are made, so hints from their creation land in
        // its list and are dropped below.
        doc.SetOwner(&owner);
        // The cast gives null when nothing was created or the kind is another one. A constructor
        // cannot use the fatal assertions, so the tests check the rule themselves before they use
        // it.
        level = dynamic_cast<CjeChannelVariable*>(sys().CreateSOB(CjeSOBKind::Variable));
        if (level) {
            level->SetName(u"Level");
            // Name and symbol differ on purpose for the typing tests: either may be typed, while
            // the condition's text shows the symbol "h".
            level->SetSymbol(u"h");
        }
        rule = dynamic_cast<CjeRule*>(sys().CreateSOB(CjeSOBKind::Rule));
        // Creating and naming the objects may already have sent hints or marked the document.
        // Without this reset the tests for "nobody is told" and "not modified" would start from a
        // false state.
        owner.hints.clear();
        doc.m_modified = false;
    }
    // The owner is a member of this class and is destroyed before the base class with the
    // document, so the document has to let go of it first.
    ~RuleEditor() override { doc.SetOwner(nullptr); }

    // The rule as it would be stored, in memory. Comparing two such results shows a change in
    // anything the rule serializes, without naming its fields one by one.
    std::vector<std::uint8_t> RuleBytes() {
        CxxArchiveMem out;
        // Set before Serialize, which serves both directions and takes the direction from this
        // flag.
        out.m_storing = true;
        // Document and rule are registered in the same order on each call, so two results for an
        // unchanged rule can be compared byte by byte.
        ArchiveRegisterObject(out, &doc);
        ArchiveRegisterObject(out, rule);
        rule->Serialize(out);
        // Copied out, because the archive and its buffer end with this function.
        return std::vector<std::uint8_t>(out.GetData(), out.GetData() + out.GetSize());
    }
    // Borrows the fixture's rule. The page is the remembered one with which the editor is asked to
    // open, and Run may write to the request, so tests keep it in a variable when they look at it
    // afterwards.
    CjeRuleEditRequest Request(int page = 0) {
        CjeRuleEditRequest r;
        r.rule = rule;
        r.page = page;
        return r;
    }

    RuleHints owner;
    ScriptedRulePages pages;
    // Not owned here; the document's system made both objects. Either pointer is null if its
    // creation failed.
    CjeChannelVariable* level = nullptr;
    CjeRule* rule = nullptr;
};

// --- the run of the pages ---

TEST_F(RuleEditor, ARememberedActionPageOpensTheCondition) {
    ASSERT_NE(rule, nullptr);
    // One end is enough: the list of shown pages then proves both that the condition came first
    // and that Cancel ended the run at once.
    pages.ends = {{kRuleCancel}};
    CdgRuleWizard editor(&pages);
    CjeRuleEditRequest request = Request(2);
    editor.Run(request);
    EXPECT_EQ(pages.shown, (std::vector<int>{kRulePageCondition}));
}

TEST_F(RuleEditor, OkWithoutAChangeWritesNothingAndTellsNobody) {
    ASSERT_NE(rule, nullptr);
    const auto before = RuleBytes();
    // Two switches lead through the other side and back, so OK falls on the side where the run
    // began. Moving between pages must not count as an edit.
    pages.ends = {OtherSide(), OtherSide(), {kRuleOk}};
    CdgRuleWizard editor(&pages);
    CjeRuleEditRequest request = Request(1);
    EXPECT_TRUE(editor.Run(request));
    EXPECT_EQ(RuleBytes(), before);
    EXPECT_TRUE(owner.hints.empty());
    EXPECT_FALSE(doc.m_modified);
}

TEST_F(RuleEditor, NamesAloneSetTheSystemsModeAndShowLinksAloneIsAChange) {
    ASSERT_NE(rule, nullptr);
    const bool names = sys().m_useNames;
    {
        // Written as the opposite of the present mode, so the test holds whichever mode a new
        // system starts with. The rule itself is untouched, yet OK must still send one
        // RuleChanged.
        pages.ends = {{kRuleOk, [&](CdgRuleWizard& e) { e.SetDisplayMode(!names); }}};
        CdgRuleWizard editor(&pages);
        CjeRuleEditRequest request = Request(1);
        EXPECT_TRUE(editor.Run(request));
        EXPECT_EQ(sys().m_useNames, !names);
        EXPECT_EQ(owner.Count(CjeHint::RuleChanged), 1);
        EXPECT_FALSE(rule->m_showLinks);
    }
    // Starts the second count at zero; otherwise the hint of the first half would be counted
    // again.
    owner.hints.clear();
    // Only the working rule is altered, and no changed flag is set with it. OK must notice the
    // difference in this field by itself and carry it into the real rule.
    pages.ends = {{kRuleOk, [](CdgRuleWizard& e) { e.Working()->m_showLinks = true; }}};
    CdgRuleWizard editor(&pages);
    CjeRuleEditRequest request = Request(1);
    EXPECT_TRUE(editor.Run(request));
    EXPECT_TRUE(rule->m_showLinks);
    EXPECT_EQ(owner.Count(CjeHint::RuleChanged), 1);
}

TEST_F(RuleEditor, CancelAfterManySwitchesLeavesTheRuleAndThePage) {
    ASSERT_NE(rule, nullptr);
    const auto before = RuleBytes();
    // Three switches leave the editor on the side opposite to the one it began on, so a page
    // written back by mistake would show in request.page. The last page also edits the working
    // rule and sets its flag, so Cancel has something to discard.
    pages.ends = {OtherSide(), OtherSide(), OtherSide(), {kRuleCancel, [](CdgRuleWizard& e) {
                                                              e.Working()->m_becomes = true;
                                                              e.m_conditionChanged = true;
                                                          }}};
    CdgRuleWizard editor(&pages);
    CjeRuleEditRequest request = Request(1);
    EXPECT_FALSE(editor.Run(request));
    EXPECT_EQ(request.page, 1);
    EXPECT_EQ(RuleBytes(), before);
    EXPECT_TRUE(owner.hints.empty());
}

TEST_F(RuleEditor, ThroughTheRuleCancelLeavesTheDocumentUnmodifiedAndOkRemembersThePage) {
    ASSERT_NE(rule, nullptr);
    // The rule's own Edit reaches the editor through this seam. A fresh editor is built for each
    // call, while the scripted pages are shared and refilled between the calls.
    seams.dialogs.rule = [&](CjeRuleEditRequest& r) {
        CdgRuleWizard editor(&pages);
        return editor.Run(r);
    };
    pages.ends = {OtherSide(), {kRuleCancel}};
    // Edit returns true after Cancel as well, so its result does not tell whether anything was
    // accepted. The modified flag and the hint do.
    EXPECT_TRUE(rule->Edit());
    EXPECT_FALSE(doc.m_modified);
    EXPECT_EQ(owner.Count(CjeHint::RuleEditorEdited), 0);
    pages.ends = {OtherSide(), {kRuleOk}};
    // This script changes nothing in the rule, but OK through Edit still marks the document and
    // sends the hint. Run alone, as tested above, does neither.
    EXPECT_TRUE(rule->Edit());
    EXPECT_TRUE(doc.m_modified);
    EXPECT_EQ(owner.Count(CjeHint::RuleEditorEdited), 1);
    // One switch from the condition, which a new document remembers, ends on the action, and that
    // page is kept for the next time.
    EXPECT_EQ(doc.m_ruleEditorChoice, kRulePageAction);
}

// --- the keypads ---

class RulePages : public RuleEditor {
protected:
    // Runs the page of the side on a loaded editor with the script; its end code.
    int RunSide(CdgRuleFormula::Side side, std::vector<ModalScript::Step> steps) {
        // Loaded once for each test. Later calls go on with the same working rule, so edits of one
        // page run are still there in the next, even after Cancel.
        if (!loaded) {
            EXPECT_TRUE(editor.Load(Request(side == CdgRuleFormula::Side::Action ? 1 : 1)));
            loaded = true;
        }
        // Set here because the request names the same page for both sides; the side of the run
        // comes from the argument alone.
        editor.m_conditionSide = side == CdgRuleFormula::Side::Condition;
        // Must exist before RunPage, which is modal: the steps are carried out while that call is
        // waiting, and it returns only when one of them ends the page.
        ModalScript script(std::move(steps));
        CdgRuleFormula page(&editor, side);
        const int end = page.RunPage();
        // A page that closed too early would leave steps undone, and the test's captured values
        // would then be stale.
        EXPECT_TRUE(script.Finished());
        return end;
    }
    // The marked part of the sentence as start and one past the end. The positions are fetched
    // through pointers because the message's return value packs them into 16 bits each.
    static std::pair<int, int> Selection(CWnd& d) {
        DWORD start = 0;
        DWORD end = 0;
        d.SendDlgItemMessage(IDC_MAP_SENTENCE, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                             reinterpret_cast<LPARAM>(&end));
        return {static_cast<int>(start), static_cast<int>(end)};
    }
    // Holds a pointer to the scripted pages of the base class, which are built earlier and
    // destroyed later. The tests here run real pages themselves and do not call Run.
    CdgRuleWizard editor{&pages};
    // A test that loads the editor itself sets this, so that a later RunSide would not load again
    // over its work.
    bool loaded = false;
};

TEST_F(RulePages, EachPageMarksItsLineAndBothArrowsLeadToTheOtherSide) {
    ASSERT_NE(rule, nullptr);
    std::pair<int, int> condition, action;
    std::u16string text;
    EXPECT_EQ(RunSide(CdgRuleFormula::Side::Condition, {Act([&](CDialog& d) {
                                                            condition = Selection(d);
                                                            text = TextOf(d, IDC_MAP_SENTENCE);
                                                        }),
                                                        Press(IDC_RULE_LEFT)}),
              kRuleSwitch);
    // The page itself picks the next one and the end code only says "switch". With two formula
    // pages, left from the condition and right from the action both reach the other.
    EXPECT_EQ(editor.m_page, kRulePageAction);
    EXPECT_EQ(RunSide(CdgRuleFormula::Side::Action,
                      {Act([&](CDialog& d) { action = Selection(d); }), Press(IDC_RULE_RIGHT)}),
              kRuleSwitch);
    EXPECT_EQ(editor.m_page, kRulePageCondition);
    // The "If" line with its line break, then the "make" line to the end.
    ASSERT_NE(text.find(u"\r\n"), std::u16string::npos);
    EXPECT_EQ(condition.first, 0);
    EXPECT_GT(condition.second, 2);
    // The end is exclusive, so equality means the two marks meet without gap or overlap and the
    // line break belongs to the condition's part.
    EXPECT_EQ(action.first, condition.second);
    EXPECT_GT(action.second, action.first);
}

// A new document remembers the condition page and the formula pages show no tabs: "Sentence"
// is the way to the sentence page from either half, and the side is kept for "Formula".
TEST_F(RulePages, SentenceLeadsFromEitherFormulaPageToTheDescription) {
    ASSERT_NE(rule, nullptr);
    for (const auto side : {CdgRuleFormula::Side::Condition, CdgRuleFormula::Side::Action}) {
        // RunSide sets only the side. Without this line the second round would begin with the
        // description page left by the first, and the check below would pass even if the key did
        // nothing.
        editor.m_page = side == CdgRuleFormula::Side::Condition ? kRulePageCondition : kRulePageAction;
        EXPECT_EQ(RunSide(side, {Press(IDC_RULE_SENTENCE)}), kRuleSwitch);
        EXPECT_EQ(editor.m_page, kRulePageDescription);
        EXPECT_EQ(editor.m_conditionSide, side == CdgRuleFormula::Side::Condition);
    }
}

TEST_F(RulePages, TheConditionKeypadOffersOnlyWhatMayFollow) {
    ASSERT_NE(rule, nullptr);
    struct Keys {
        bool equal, andKey, operand;
    };
    std::vector<Keys> seen;
    // Takes the state of three keys at one moment. After "h >" the expected state is equal on, AND
    // off, operand on; after the digit 5, AND must be on.
    auto look = [&](CDialog& d) {
        seen.push_back(
            {IsEnabled(d, IDC_RULE_EQUAL), IsEnabled(d, IDC_RULE_AND), IsEnabled(d, IDC_RULE_ABS)});
    };
    // Collects the texts of message boxes while the page runs. The early OK below must give
    // exactly one, and the final OK none.
    BoxRecorder boxes;
    const int end = RunSide(CdgRuleFormula::Side::Condition, {Act([&](CDialog& d) {
                                                                  auto& page =
                                                                      static_cast<CdgRuleFormula&>(d);
                                                                  page.PickObject(level);
                                                                  ClickButton(d, IDC_RULE_GREATER);
                                                                  look(d);
                                                                  // Unfinished: the page stays with its
                                                                  // message.
                                                                  ClickButton(d, IDOK);
                                                                  page.PressDigit(u"5");
                                                                  look(d);
                                                                  // Pressed twice, so the flag goes on and off again
                                                                  // and ends as it began.
                                                                  ClickButton(d, IDC_RULE_BECOMES);
                                                                  ClickButton(d, IDC_RULE_BECOMES);
                                                              }),
                                                              Press(IDOK)});
    EXPECT_EQ(end, kRuleOk);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].equal) << "\">\" may become \">=\"";
    EXPECT_FALSE(seen[0].andKey);
    EXPECT_TRUE(seen[0].operand);
    EXPECT_TRUE(seen[1].andKey) << "\"AND\" follows an operand";
    EXPECT_EQ(boxes.texts, (std::vector<std::u16string>{u"Invalid formula"}));
    EXPECT_FALSE(editor.Working()->m_becomes);
    EXPECT_TRUE(editor.m_conditionChanged) << "Becomes toggled back is still an edit";
}

// What is typed on the condition's page goes into the condition as on the formula page: a
// symbol or name of the list, the comparisons and digits; a name that nothing has is refused
// aloud. Enter is OK, also after a key of the pad was clicked.
TEST_F(RulePages, TypedSymbolsAndComparisonsReachTheConditionAndEnterIsOk) {
    ASSERT_NE(rule, nullptr);
    const struct {
        const char16_t* keys;
        const char16_t* condition;
        std::vector<std::u16string> boxes;
    } cases[] = {
        {u"h>5", u"h is greater than 5", {}},
        {u"Level<2", u"h is less than 2", {}},
        {u"h>=10", u"h is greater than or equal to 10", {}},
        // Nothing is called so: the user is told, and ">" cannot begin a condition.
        {u"x>5",
         u"5",
         {u"No channel or constant in the list is called \"x\".\n\nType the symbol of one of them, or "
          u"click it in the list."}},
    };
    // The rows share one loaded editor. In "Level<2" the name finds the variable and the text
    // shows its symbol; in "h>=10" the "=" widens the ">" before it and the two digits join to 10.
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.keys));
        BoxRecorder boxes;
        std::u16string condition;
        RunSide(CdgRuleFormula::Side::Condition,
                {Act([&](CDialog& d) {
                     // The working condition outlives the Cancel of the row before, so each row
                     // has to empty it first.
                     ClickButton(d, IDC_MAP_CLEAR);
                     TypeOnPage(d, c.keys, IDOK);
                     CxxTString text;
                     // Read while the page is still open, straight from the working rule that the
                     // page edits.
                     editor.Working()->m_condition.GetEval()->GetConditionText(text, false);
                     condition = text;
                 }),
                 Press(IDCANCEL)});
        EXPECT_EQ(condition, c.condition) << Utf16ToUtf8(condition);
        EXPECT_EQ(boxes.texts, c.boxes);
    }

    std::u16string condition;
    const int end = RunSide(CdgRuleFormula::Side::Condition, {Act([&](CDialog& d) {
                                ClickButton(d, IDC_MAP_CLEAR);
                                static_cast<CdgRuleFormula&>(d).PickObject(level);
                                ClickButton(d, IDC_RULE_GREATER);
                                ClickButton(d, IDC_MAP_KEY_5);
                                // The key clicked last has the focus.
                                TypeOnPage(d, u"\r", IDC_MAP_KEY_5);
                                CxxTString text;
                                editor.Working()->m_condition.GetEval()->GetConditionText(text, false);
                                condition = text;
                            })});
    EXPECT_EQ(end, kRuleOk);
    EXPECT_EQ(condition, u"h is greater than 5") << Utf16ToUtf8(condition);
}

TEST_F(RulePages, TheFirstVariableOfANewActionIsItsTargetAndDeleteLetsGoOfIt) {
    ASSERT_NE(rule, nullptr);
    CjeSOB* target = nullptr;
    bool tokens = false;
    // A value that is neither null nor a real object and is never dereferenced. The later check
    // for null can then pass only if the step really ran.
    CjeSOB* afterDeletes = reinterpret_cast<CjeSOB*>(1);
    std::u16string asin;
    RunSide(CdgRuleFormula::Side::Action, {Act([&](CDialog& d) {
                                               auto& page = static_cast<CdgRuleFormula&>(d);
                                               // The same variable is picked twice with different
                                               // effect: the first pick becomes the target, the
                                               // second a token of the formula. The two deletes
                                               // undo them in reverse, the token first and the
                                               // target last.
                                               page.PickObject(level);
                                               target = page.Holder()->GetTarget();
                                               page.PickObject(level);
                                               tokens = page.Eval()->HasTokens();
                                               ClickButton(d, IDC_MAP_KEY_DELETE);
                                               ClickButton(d, IDC_MAP_KEY_DELETE);
                                               afterDeletes = page.Holder()->GetTarget();
                                               asin = TextOf(d, IDC_MAP_KEY_ASIN);
                                           }),
                                           Press(IDCANCEL)});
    EXPECT_EQ(target, level);
    EXPECT_TRUE(tokens) << "the second pick goes into the formula";
    EXPECT_EQ(afterDeletes, nullptr);
    // The caption must arrive with the superscript minus and the superscript one intact, which a
    // narrow code page could lose.
    EXPECT_EQ(asin, u"sin\u207B\u00B9");
    // The flag belongs to the editor and stays set after the page was cancelled.
    EXPECT_TRUE(editor.m_actionChanged);
}

TEST_F(RulePages, RuleEditorGallery) {
    ASSERT_NE(rule, nullptr);
    for (auto side : {CdgRuleFormula::Side::Condition, CdgRuleFormula::Side::Action}) {
        // Serves as the picture's name and as the label in failure messages, so a fault tells
        // which side it came from.
        const std::string name = side == CdgRuleFormula::Side::Condition ? "rule-condition" : "rule-action";
        RunSide(side, {Act([&](CDialog& d) {
                           auto& page = static_cast<CdgRuleFormula&>(d);
                           page.PickObject(level);
                           // The same pick means different things: in the condition it is an
                           // operand, so a comparison follows, while in the action it is the
                           // target and the formula still has to begin.
                           if (side == CdgRuleFormula::Side::Condition)
                               ClickButton(d, IDC_RULE_GREATER);
                           else
                               ClickButton(d, IDC_MAP_KEY_PLUS);
                           page.PressDigit(u"2");
                           const std::vector<std::string> faults =
                               CheckDialogLayout(d, {}, LayoutScope::ShownControls);
                           EXPECT_TRUE(faults.empty()) << name << ": " << (faults.empty() ? "" : faults[0]);
                           const WindowPicture picture = TakePicture(d);
                           // A window that was not painted would show hardly more than one or two
                           // colours, so this keeps a blank picture from passing.
                           EXPECT_GT(picture.Colours(), 2u) << name;
                           SaveGalleryPicture(picture, name);
                       }),
                       Press(IDCANCEL)});
    }
}

// --- the sentence ---

TEST_F(RulePages, TheSentenceCursorCrossesTheHalvesAndOnlyTheConditionClearsBecomes) {
    ASSERT_NE(rule, nullptr);
    ASSERT_TRUE(editor.Load(Request(0)));
    loaded = true;
    // Set after Load, which fills the working rule.
    editor.Working()->m_becomes = true;
    std::vector<int> parts;
    bool becomesAfterAction = false;
    ModalScript script({Act([&](CDialog& d) {
                            auto& page = static_cast<CdgRuleDescribe&>(d);
                            parts.push_back(page.Part());
                            // The condition is empty, so its start is also its end and one step
                            // right crosses into the action.
                            ClickButton(d, IDC_RULE_RIGHT);
                            parts.push_back(page.Part());
                            page.TypeText(u"5");
                            becomesAfterAction = editor.Working()->m_becomes;
                            // Two steps are needed: the first goes back over the typed 5 to the
                            // action's start, the second crosses into the condition.
                            ClickButton(d, IDC_RULE_LEFT);
                            ClickButton(d, IDC_RULE_LEFT);
                            parts.push_back(page.Part());
                            page.PickObject(level);
                        }),
                        Press(IDCANCEL)});
    CdgRuleDescribe page(&editor);
    EXPECT_EQ(page.RunPage(), kRuleCancel);
    EXPECT_TRUE(script.Finished());
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0], 0) << "the cursor starts in the condition";
    EXPECT_EQ(parts[1], 1) << "\">\" at the condition's end goes on to the action";
    EXPECT_EQ(parts[2], 0) << "\"<\" at the action's start comes back";
    EXPECT_TRUE(becomesAfterAction) << "the action's words leave Becomes";
    EXPECT_FALSE(editor.Working()->m_becomes) << "the condition's words clear it";
}

TEST_F(RulePages, AClickInTheRuleMovesItsCursorToEitherHalfAndKeepsThePage) {
    ASSERT_NE(rule, nullptr);
    // Put into the rule before Load, so that the loaded sentence has a target to click on.
    rule->m_action.SetTarget(level);
    ASSERT_TRUE(editor.Load(Request(0)));
    loaded = true;
    struct Seen {
        int part;
        int start;
    };
    std::vector<Seen> seen;
    std::size_t make = std::u16string::npos;
    int pageAfter = -1;
    ModalScript script({Act([&](CDialog& d) {
                            auto& page = static_cast<CdgRuleDescribe&>(d);
                            CWnd* edit = d.GetDlgItem(IDC_MAP_SENTENCE);
                            // A fatal assertion in here leaves only this step. The next one still
                            // closes the page, and the check on the number of clicks seen then
                            // fails the test.
                            ASSERT_NE(edit, nullptr);
                            make = TextOf(d, IDC_MAP_SENTENCE).find(u"make ");
                            ASSERT_NE(make, std::u16string::npos);
                            auto click = [&](std::size_t character) {
                                // The position comes back packed as x in the low word and y in the
                                // high word, the form the mouse messages expect, so it is passed
                                // on unchanged.
                                const LPARAM at = edit->SendMessage(EM_POSFROMCHAR, character, 0);
                                edit->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
                                edit->SendMessage(WM_LBUTTONUP, 0, at);
                                DWORD start = 0;
                                edit->SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
                                seen.push_back({page.Part(), static_cast<int>(start)});
                            };
                            // On the target's symbol, then back on "If".
                            click(make + 5);
                            click(1);
                            pageAfter = editor.m_page;
                        }),
                        Press(IDCANCEL)});
    CdgRuleDescribe page(&editor);
    EXPECT_EQ(page.RunPage(), kRuleCancel) << "a click is no page switch";
    EXPECT_TRUE(script.Finished());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].part, 1);
    EXPECT_EQ(seen[0].start, static_cast<int>(make + 5)) << "the target is marked";
    EXPECT_EQ(seen[1].part, 0);
    EXPECT_LT(seen[1].start, static_cast<int>(make));
    EXPECT_EQ(pageAfter, kRulePageDescription);
}

TEST_F(RulePages, TheTargetsPhrasesComeFirstInTheWordsOfTheAction) {
    ASSERT_NE(rule, nullptr);
    ASSERT_NE(DescTextsOf(level), nullptr);
    // Gives the variable a phrase of its own before the editor is loaded, so that the list has
    // something to put ahead of the general words.
    DescTextsOf(level)->SetEntry(31, 0, u"0", u"is emptied");
    rule->m_action.SetTarget(level);
    ASSERT_TRUE(editor.Load(Request(0)));
    loaded = true;
    std::vector<CdgRuleDescribe::WordRow> rows;
    std::u16string first;
    ModalScript script({Act([&](CDialog& d) {
                            auto& page = static_cast<CdgRuleDescribe&>(d);
                            // Steps right until the cursor is in the action. The limit of four
                            // keeps the loop finite if the cursor should never cross.
                            for (int k = 0; k < 4 && page.Part() == 0; ++k)
                                page.CursorRight();
                            for (int k = 0; k < 4; ++k)
                                page.CursorRight();
                            rows = page.WordRows();
                            first = TextOf(d, IDC_MAP_SENTENCE);
                        }),
                        Press(IDCANCEL)});
    CdgRuleDescribe page(&editor);
    page.RunPage();
    // Three rows are the least that show the order: the phrase with entry 0, a blank row without
    // an entry, then a word of another kind.
    ASSERT_GE(rows.size(), 3u) << Utf16ToUtf8(first);
    EXPECT_EQ(rows[0].entry, 0);
    EXPECT_EQ(rows[1].entry, -1);
    EXPECT_EQ(rows[1].kind, 0) << "a blank row after the phrases";
    EXPECT_NE(rows[2].kind, 0);
}

TEST_F(RulePages, RuleDescriptionGallery) {
    ASSERT_NE(rule, nullptr);
    ASSERT_NE(DescTextsOf(level), nullptr);
    DescTextsOf(level)->SetEntry(31, 0, u"0", u"is emptied");
    rule->m_action.SetTarget(level);
    ASSERT_TRUE(editor.Load(Request(0)));
    ModalScript script({Act([&](CDialog& d) {
                            auto& page = static_cast<CdgRuleDescribe&>(d);
                            // Fills the condition too, so the picture shows words in both halves;
                            // the steps that follow move the cursor on from there.
                            page.PickObject(level);
                            for (int k = 0; k < 8; ++k)
                                page.CursorRight();
                            const std::vector<std::string> faults =
                                CheckDialogLayout(d, {}, LayoutScope::ShownControls);
                            EXPECT_TRUE(faults.empty()) << (faults.empty() ? "" : faults[0]);
                            const WindowPicture picture = TakePicture(d);
                            EXPECT_GT(picture.Colours(), 2u);
                            SaveGalleryPicture(picture, "rule-description");
                        }),
                        Press(IDCANCEL)});
    CdgRuleDescribe page(&editor);
    page.RunPage();
    EXPECT_TRUE(script.Finished());
}

TEST_F(RulePages, TheCoverFollowsThePageAndCarriesItsTitle) {
    ASSERT_NE(rule, nullptr);
    CdgRuleTrans cover;
    ASSERT_TRUE(cover.Open());
    // The editor outlives this local cover, so the pointer is taken back before the cover is
    // closed.
    editor.m_cover = &cover;
    RECT page{}, behind{};
    std::u16string title, coverTitle;
    RunSide(CdgRuleFormula::Side::Action, {Act([&](CDialog& d) {
                                               RECT r{};
                                               d.GetWindowRect(&r);
                                               // Moves the page by 40 and 30 without resizing; the
                                               // zero sizes and the null window are ignored under
                                               // these flags.
                                               d.SetWindowPos(nullptr, r.left + 40, r.top + 30, 0, 0,
                                                              SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                                               // Both rectangles are read right after the move,
                                               // inside the same step, so the cover must have
                                               // followed by the time SetWindowPos returns. All
                                               // four edges are compared later, which checks the
                                               // size as well.
                                               d.GetWindowRect(&page);
                                               cover.GetWindowRect(&behind);
                                               title = d.GetWindowText();
                                               coverTitle = cover.GetWindowText();
                                           }),
                                           Press(IDCANCEL)});
    editor.m_cover = nullptr;
    cover.Close();
    EXPECT_EQ(page.left, behind.left);
    EXPECT_EQ(page.top, behind.top);
    EXPECT_EQ(page.right, behind.right);
    EXPECT_EQ(page.bottom, behind.bottom);
    EXPECT_EQ(coverTitle, title);
    EXPECT_EQ(title, u"Rule - action");
}
