// The channel editor: the run of its pages by their end codes (on scripted pages, without
// windows), what an accept carries into the channel and what Cancel leaves alone, the namer
// the pages write formula texts with, and the property, formula, description, links and
// rule-text pages run as a user works them.
#include "app/dialogs/CdgMapPages.h"
#include "app/dialogs/CdgMapProps.h"
#include "app/dialogs/CdgMapText.h"
#include "app/dialogs/CdgMapWizard.h"

#include "resources/resource.h"
#include "tests/app/dialogs/DialogFixtures.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "tests/app/dialogs/DocumentFixture.h"
#include "platform/system/Utf.h"
#include "platform/windows/CWinApp.h"

#include "core/CxxArchiveMem.h"
#include "engine/acquisition/CjeModeller.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/objects/CjeSOBList.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDocParts.h"
#include "engine/language/CjeDescText.h"
#include "engine/language/CjeEval.h"
#include "engine/language/CjeFormula.h"
#include "engine/language/CjeLanguage.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

// A document owner that records hints and does nothing else. UpdateAllViews forwards to
// UpdateViews, so a hint is stored once whichever of the two calls the document uses, and the
// three save requests are refused with false.
class MapHints : public CjeDocOwner {
public:
    void UpdateAllViews(const CjeHintNote& note) override { UpdateViews(note); }
    void UpdateViews(const CjeHintNote& note) override { hints.push_back(note.hint); }
    bool SaveCopyAs() override { return false; }
    bool SaveAs() override { return false; }
    bool SaveSelectionAs() override { return false; }
    int Count(CjeHint hint) const {
        int n = 0;
        for (CjeHint h : hints)
            n += h == hint;
        return n;
    }
    // Hints in the order they arrive, kept for the life of the fixture. A test that counts the
    // hints of one run has to clear the list before that run.
    std::vector<CjeHint> hints;
};

// Pages that end with the codes given, in turn, and note which page ran; an action may act
// on the editor as the page would before it ends.
class ScriptedPages : public CdgMapPageRunner {
public:
    // One scripted page: the code it ends with and, if wanted, what it does to the editor first.
    // With act left out, {kMapCancel} alone makes a page that just ends.
    struct End {
        int code;
        std::function<void(CdgMapWizard&)> act = nullptr;
    };
    // Taken from the front, one entry for each page run. Tests assign a new list before a run, so
    // nothing left over from the run before can answer for a page.
    std::deque<End> ends;
    // The names of the pages in the order the editor asked for them. It is not cleared between
    // runs; a test that runs the editor twice clears it itself.
    std::vector<std::string> shown;

    int RunProperties(CdgMapWizard& editor, CdgMapProps page) override {
        // The name is noted before Next takes the scripted end, so the order in shown is the order
        // of the editor's calls whatever the action does. A page that is neither Item nor Time
        // counts as "var".
        shown.push_back(page == CdgMapProps::Item ? "item" : page == CdgMapProps::Time ? "time" : "var");
        return Next(editor);
    }
    int RunTab(CdgMapWizard& editor, int tab) override {
        shown.push_back("tab" + std::to_string(tab));
        return Next(editor);
    }
    int RunText(CdgMapWizard& editor) override {
        shown.push_back("text");
        return Next(editor);
    }

private:
    // Ends the page that was just noted. When the script has run out the answer is kMapCancel, so
    // an editor that asks for more pages than expected still comes to an end, and the surplus page
    // shows up in the shown list.
    int Next(CdgMapWizard& editor) {
        if (ends.empty())
            return kMapCancel;
        // The entry is copied and taken off the queue before its action runs. A reference to the
        // front would dangle after pop_front, and an action may itself change the queue.
        End end = ends.front();
        ends.pop_front();
        if (end.act)
            end.act(editor);
        return end.code;
    }
};

// A tab switch as the page does it: the chosen tab stored, then 23006.
ScriptedPages::End SwitchTo(int tab) {
    // The tab is captured by value, because the action runs after this function has returned. Next
    // calls the action before it returns the code, so m_tab already holds the new tab when the
    // editor handles kMapTabChange.
    return {kMapTabChange, [tab](CdgMapWizard& e) { e.m_tab = tab; }};
}

// The bytes a channel writes when it is stored, used as a fingerprint. Two equal results mean that
// nothing Serialize writes has changed, fields the test does not name included; a field that
// Serialize leaves out would go unnoticed.
std::vector<std::uint8_t> ArchiveOf(CjeDoc& doc, CjeChannel& channel) {
    CxxArchiveMem out;
    out.m_storing = true;
    // The document and the channel are registered before Serialize and in the same order on each
    // call, so that archives taken at two moments can be compared byte for byte.
    ArchiveRegisterObject(out, &doc);
    ArchiveRegisterObject(out, &channel);
    channel.Serialize(out);
    // The bytes are copied into a vector because the archive is destroyed when the function
    // returns.
    return std::vector<std::uint8_t>(out.GetData(), out.GetData() + out.GetSize());
}

} // namespace

// The fixture for the editor's tests: the document of DialogDocument with an owner that records
// hints, and scripted pages to hand to an editor. Tests either call Run with the scripted pages,
// call Load and use one page directly, or call RunEditor, which is given no runner and opens the
// real dialogs.
class MapEditor : public DialogDocument {
protected:
    MapEditor() {
        RegisterEngineLanguageClasses();
        seams.services.variableTexts = [] { return CjeDescTextV::Make(); };
        doc.SetOwner(&owner);
    }
    // The owner is a member of this class and is destroyed before the base class with its
    // document. Without this line the document would hold a pointer to a dead owner while it is
    // torn down.
    ~MapEditor() override { doc.SetOwner(nullptr); }

    // Makes a variable in the document's system and names it. ASSERT_NE cannot be used in a
    // function that returns a value, so a failure is recorded with EXPECT_NE and null is returned.
    CjeChannelVariable* AddVariable(const char16_t* name, const char16_t* symbol) {
        auto* v = dynamic_cast<CjeChannelVariable*>(sys().CreateSOB(CjeSOBKind::Variable));
        EXPECT_NE(v, nullptr);
        if (v) {
            v->SetName(name);
            v->SetSymbol(symbol);
        }
        return v;
    }
    // Builds the request an editor starts from. formulaPages asks for the formula pages instead of
    // the properties, and tab says which of them comes first. The kind is copied from the channel
    // at this moment, so a test that wants another kind sets it afterwards.
    CjeVariableEditRequest Request(CjeChannel* channel, bool formulaPages = false, int tab = 2) {
        CjeVariableEditRequest r;
        r.channel = channel;
        r.kind = channel->GetKind();
        r.option = formulaPages;
        r.page = tab;
        return r;
    }

    MapHints owner;
    // Shared by the editors of one test, which get its address. It lives in the fixture and so
    // outlasts each editor created in a test body.
    ScriptedPages pages;
};

// --- the run of the pages ---

TEST_F(MapEditor, TheChannelsKindChoosesItsPropertiesPage) {
    // Five kinds lead to three pages: items and times have one each, while sensors, texts and
    // variables share "var".
    const struct {
        CjeSOBKind kind;
        const char* page;
    } cases[] = {{CjeSOBKind::ItemChannel, "item"},
                 {CjeSOBKind::TimeChannel, "time"},
                 {CjeSOBKind::AnalogChannel, "var"},
                 {CjeSOBKind::TextChannel, "var"},
                 {CjeSOBKind::Variable, "var"}};
    for (const auto& c : cases) {
        CjeChannel* channel =
            c.kind == CjeSOBKind::Variable ? AddVariable(u"V", u"v") : AddChannel(c.kind, u"C", u"", 0, 10);
        ASSERT_NE(channel, nullptr) << StoredSOBKind(c.kind);
        pages.shown.clear();
        pages.ends = {{kMapCancel}};
        CdgMapWizard editor(&pages);
        // The formula pages are asked for with each kind, though none of these may start there.
        // The run has to fall back to the properties and say so by clearing request.option.
        CjeVariableEditRequest request = Request(channel, true);
        ASSERT_TRUE(editor.Run(request));
        EXPECT_EQ(pages.shown, std::vector<std::string>{c.page}) << StoredSOBKind(c.kind);
        EXPECT_FALSE(request.option) << "only a formula variable starts on its formula pages";
    }
}

TEST_F(MapEditor, TabSwitchesStayInsideUntilOkAndPropertiesReturnsToTheLastTab) {
    CjeChannelVariable* v = AddVariable(u"Level", u"h");
    // The kind has to be a formula variable here: with another one the request for the formula
    // pages is turned down and the run starts on the properties.
    v->SetKind(CjeSOBKind::FormulaVariable);
    // Traced: the request opens tab 2, which switches to 0, which switches to 1. Tab 1 goes to the
    // properties, whose kMapFormula comes back to tab 1, the last one shown. Tab 1 switches to 2,
    // and tab 2 ends with OK. Six ends give six pages.
    pages.ends = {SwitchTo(0), SwitchTo(1), {kMapProperties}, {kMapFormula}, SwitchTo(2), {kMapOk}};
    CdgMapWizard editor(&pages);
    CjeVariableEditRequest request = Request(v, true, 2);
    ASSERT_TRUE(editor.Run(request));
    EXPECT_EQ(pages.shown, (std::vector<std::string>{"tab2", "tab0", "tab1", "var", "tab1", "tab2"}));
    // The request comes back telling where the editor was left, on the formula pages at tab 2, so
    // the caller can open it there again.
    EXPECT_TRUE(request.option);
    EXPECT_EQ(request.page, 2);
    EXPECT_EQ(request.kind, CjeSOBKind::FormulaVariable);

    // Text >> and back to the properties; Delete ends the run asking for the delete.
    pages.shown.clear();
    pages.ends = {{kMapText}, {kMapProperties}, {kMapDelete}};
    // With the defaults of Request the run starts on the properties, although the variable is a
    // formula variable and the tab is 2.
    CjeVariableEditRequest again = Request(v);
    CdgMapWizard second(&pages);
    ASSERT_TRUE(second.Run(again));
    EXPECT_EQ(pages.shown, (std::vector<std::string>{"var", "text", "var"}));
    EXPECT_TRUE(again.deleteVariable);
}

TEST_F(MapEditor, OkOfAFormulaVariableGoesOnToTheFormulaWhenAsked) {
    CjeChannelVariable* v = AddVariable(u"Level", u"h");
    v->SetKind(CjeSOBKind::FormulaVariable);
    pages.ends = {{kMapOk}, {kMapCancel}};
    CjeVariableEditRequest request = Request(v);
    // With this set, OK on the properties does not end the run but opens the formula at the
    // request's tab, 2 by default. The second scripted end then cancels there.
    request.continueToFormula = true;
    CdgMapWizard editor(&pages);
    ASSERT_TRUE(editor.Run(request));
    EXPECT_EQ(pages.shown, (std::vector<std::string>{"var", "tab2"}));
    EXPECT_EQ(v->GetName(), u"Level");
}

TEST_F(MapEditor, AnAcceptStoresTheWorkingCopiesAndClampsTheDecimals) {
    CjeChannel* c = AddChannel(CjeSOBKind::AnalogChannel, u"Voltage", u"V", 0, 5);
    // Both ranges have more digits than the one decimal shown. If an accept wrote its formatted
    // text back, 0.123456 would become 0.1, and the comparisons below would fail.
    c->GetScale().SetDefaultRange(CjeMinMaxReal(0.123456, 4.98765));
    c->GetScale().SetNormalRange(CjeMinMaxReal(0.123456, 4.98765));
    c->m_decimals = 1;
    // Stored decimals are held between 0 and 4: 7 is cut to 4, -1 is raised to 0, and 3 passes
    // unchanged.
    for (const auto& [typed, stored] : std::vector<std::pair<int, int>>{{7, 4}, {-1, 0}, {3, 3}}) {
        // Hints and the modified flag are reset for each pass, so the single DisplayChanged and
        // the modified document below are the work of this run alone.
        owner.hints.clear();
        doc.m_modified = false;
        // The init capture makes a copy of typed under its own name, because a structured binding
        // could not be captured plainly by a lambda before C++20.
        pages.ends = {{kMapOk, [typed = typed](CdgMapWizard& e) {
                           e.m_decimals = typed;
                           e.m_name = u"Supply";
                       }}};
        CdgMapWizard editor(&pages);
        CjeVariableEditRequest request = Request(c);
        ASSERT_TRUE(editor.Run(request));
        EXPECT_EQ(c->m_decimals, stored) << typed;
        EXPECT_EQ(c->GetName(), u"Supply");
        // The scale texts were not touched: the ranges stay as they were, unrounded.
        EXPECT_EQ(c->GetScale().GetDefaultRange().min, 0.123456);
        EXPECT_EQ(c->GetScale().GetNormalRange().max, 4.98765);
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ(owner.Count(CjeHint::DisplayChanged), 1);
    }

    // An edited scale text sets every range of the scale.
    pages.ends = {{kMapOk, [](CdgMapWizard& e) {
                       // Text and number are set together, so the working copy agrees with itself
                       // whichever of the two the accept reads.
                       e.m_scaleMaxText = u"12";
                       e.m_scaleMax = 12;
                   }}};
    CdgMapWizard editor(&pages);
    CjeVariableEditRequest request = Request(c);
    ASSERT_TRUE(editor.Run(request));
    // The maximum was 4.98765. The shown range is checked too, which this test has not set itself,
    // to see that the edit reaches more than the default range.
    EXPECT_EQ(c->GetScale().GetDefaultRange().max, 12);
    EXPECT_EQ(c->GetScale().GetShownRange().max, 12);
}

TEST_F(MapEditor, CancelAndDeleteLeaveTheChannelAsItWas) {
    CjeChannelVariable* v = AddVariable(u"Level", u"h");
    // Taken once before the loop. Cancel must leave the variable untouched for the same bytes to
    // serve as the measure for Delete as well.
    const std::vector<std::uint8_t> before = ArchiveOf(doc, *v);
    for (int end : {kMapCancel, kMapDelete}) {
        pages.ends = {{end, [](CdgMapWizard& e) {
                           // Name, decimals, type and a scale text are changed in the editor's
                           // working copies. Had one of these writes gone straight to the
                           // variable, the archive would differ from the one taken before.
                           e.m_name = u"Other";
                           e.m_decimals = 3;
                           e.m_type = CjeSOBKind::SteppedVariable;
                           e.m_scaleMaxText = u"7";
                       }}};
        CdgMapWizard editor(&pages);
        CjeVariableEditRequest request = Request(v);
        ASSERT_TRUE(editor.Run(request));
        EXPECT_EQ(ArchiveOf(doc, *v), before) << end;
        // Delete does not remove the variable; it sets this flag and leaves the deleting to the
        // caller. After Cancel the flag stays false.
        EXPECT_EQ(request.deleteVariable, end == kMapDelete);
    }
}

TEST_F(MapEditor, OnlyAnAcceptClearsTheResetFlagButEveryRunEndsWithTheVariablesStep) {
    CjeChannelVariable* v = AddVariable(u"Level", u"h");
    // Both fields are set again in each pass, as the first pass already clears the stored values.
    // After Cancel the reset flag is still true, after OK it is false, and m_usesStoredValues is
    // false both times, which shows that the closing step does not depend on how the run ended.
    for (const int end : {kMapCancel, kMapOk}) {
        v->m_resetToUserValue = true;
        // Claimed stored values without any item: the step after the edit lets them go.
        v->m_usesStoredValues = true;
        pages.ends = {{end}};
        CdgMapWizard editor(&pages);
        CjeVariableEditRequest request = Request(v);
        ASSERT_TRUE(editor.Run(request));
        EXPECT_EQ(v->m_resetToUserValue, end != kMapOk) << end;
        EXPECT_FALSE(v->m_usesStoredValues) << end;
    }
}

TEST_F(MapEditor, TheTypeChosenOnThePropertiesBecomesTheVariablesKind) {
    CjeChannelVariable* v = AddVariable(u"Level", u"h");
    // The action changes only the editor's m_type. The variable takes the new kind when the
    // scripted OK is accepted.
    pages.ends = {{kMapOk, [](CdgMapWizard& e) { e.m_type = CjeSOBKind::SteppedVariable; }}};
    CdgMapWizard editor(&pages);
    CjeVariableEditRequest request = Request(v);
    ASSERT_TRUE(editor.Run(request));
    EXPECT_EQ(v->GetKind(), CjeSOBKind::SteppedVariable);
    // Request had copied the old kind, so this shows that the run also writes the accepted kind
    // back for the caller.
    EXPECT_EQ(request.kind, CjeSOBKind::SteppedVariable);
}

TEST_F(MapEditor, AFormulaTypedForAVariableWithoutOneIsKept) {
    CjeChannelVariable* v = AddVariable(u"Level", u"h");
    CjeChannel* source = AddChannel(CjeSOBKind::AnalogChannel, u"Voltage", u"V", 0, 5);
    pages.ends = {{kMapOk, [source](CdgMapWizard& e) {
                       // The evaluator belongs to the running editor, so the namer is made inside
                       // the action, where that editor is at hand.
                       CdgMapNamer namer(&e);
                       e.Eval()->InsertChannel(source, &namer);
                       e.Eval()->InsertOperator(kEvalMultiply, u"*");
                       e.Eval()->InsertDigits(u"2");
                       // The formula page raises this flag itself for its own keys. Here the
                       // evaluator is filled without the page, so the action has to raise it.
                       e.m_formulaChanged = true;
                   }}};
    CdgMapWizard editor(&pages);
    CjeVariableEditRequest request = Request(v, true);
    // The variable itself is not a formula variable yet. The request names the kind it is to
    // become, which is what lets the run start on the formula pages and lets the accept give the
    // variable that kind.
    request.kind = CjeSOBKind::FormulaVariable;
    request.option = true;
    ASSERT_TRUE(editor.Run(request));
    auto* formula = dynamic_cast<CjeFormula*>(v->GetDefinition());
    ASSERT_NE(formula, nullptr);
    EXPECT_EQ(v->GetKind(), CjeSOBKind::FormulaVariable);
    // Three tokens for "Voltage * 2": the channel, the operator and the number.
    EXPECT_EQ(formula->GetEvaluator()->GetTokens().size(), 3u);
    EXPECT_TRUE(v->HasEvalTokens());
}

TEST_F(MapEditor, AFormulaColumnHoldsItsValuesAsSoonAsTheEditorEndsWithOk) {
    // A sensing document with four items of two temperatures; a new column calculated from
    // them, T2 - T1, is accepted on the formula page: its values are there at once.
    doc.m_mode = CjeDocMode::Sensing;
    // The document has to have its four items before the channels are filled; the new column takes
    // its length from them, as the test sets no value or count on it.
    ASSERT_TRUE(doc.SetItemCount(4));
    CjeChannel* t1 = AddChannel(CjeSOBKind::AnalogChannel, u"Temperature 1", u"C", 0, 100);
    CjeChannel* t2 = AddChannel(CjeSOBKind::AnalogChannel, u"Temperature 2", u"C", 0, 100);
    const std::vector<double> first = {20.5, 21, 22.25, 23}, second = {80, 75.5, 71, 68.75};
    for (int item = 0; item < 4; ++item) {
        t1->SetValue(item, first[static_cast<std::size_t>(item)]);
        t2->SetValue(item, second[static_cast<std::size_t>(item)]);
    }
    t1->SetItemCount(4);
    t2->SetItemCount(4);
    CjeChannelVariable* v = AddVariable(u"Difference", u"B");
    // The order of the inserts makes the formula T2 - T1. Swapped, each value below would have the
    // wrong sign.
    pages.ends = {{kMapOk, [t1, t2](CdgMapWizard& e) {
                       CdgMapNamer namer(&e);
                       e.Eval()->InsertChannel(t2, &namer);
                       e.Eval()->InsertMinus();
                       e.Eval()->InsertChannel(t1, &namer);
                       e.m_formulaChanged = true;
                   }}};
    CdgMapWizard editor(&pages);
    CjeVariableEditRequest request = Request(v, true);
    request.kind = CjeSOBKind::FormulaVariable;
    ASSERT_TRUE(editor.Run(request));
    ASSERT_TRUE(v->HasEvalTokens());
    // Checked before the loop so that the values are read only when the column really has four.
    // They should be 59.5, 54.5, 48.75 and 45.75; the first is 80 - 20.5.
    ASSERT_EQ(v->GetItemCount(), 4);
    for (int item = 0; item < 4; ++item)
        EXPECT_DOUBLE_EQ(v->GetValue(item),
                         second[static_cast<std::size_t>(item)] - first[static_cast<std::size_t>(item)])
            << "item " << item;
}

TEST_F(MapEditor, FormatValueShowsTheMissingMarksAsWords) {
    CjeChannel* c = AddChannel(CjeSOBKind::AnalogChannel, u"Voltage", u"V", 0, 5);
    CdgMapWizard editor(&pages);
    // Load fills the working copies without showing a page, which is enough to call the editor's
    // methods or to hand the editor to a single page.
    ASSERT_TRUE(editor.Load(Request(c)));
    editor.m_decimals = 2;
    CxxTString text;
    // A missing mark returns false but still fills the text. The two marks differ by only 0.9, so
    // they have to be told apart more finely than by whole numbers.
    EXPECT_FALSE(editor.FormatValue(text, -999999.0));
    EXPECT_EQ(text, u"no data");
    EXPECT_FALSE(editor.FormatValue(text, -999999.9));
    EXPECT_EQ(text, u"invalid");
    EXPECT_TRUE(editor.FormatValue(text, 3.14159));
    EXPECT_EQ(text, u"3.14");
}

// --- the namer ---

TEST_F(MapEditor, TheNamerShowsTheWorkingTextsAndReadsIndexTextsSafely) {
    CjeChannelVariable* v = AddVariable(u"Level", u"h");
    CjeChannel* other = AddChannel(CjeSOBKind::AnalogChannel, u"Voltage", u"V", 0, 5);
    // The constant gives the system's list an entry that is not a channel, needed at the end of
    // this test.
    AddObject(CjeSOBKind::Constant);
    CdgMapWizard editor(&pages);
    ASSERT_TRUE(editor.Load(Request(v)));
    // Only the working copies change; the variable itself is still called "Level" with the symbol
    // "h". For the edited channel the namer has to answer with the editor's texts, and for the
    // others with their own.
    editor.m_name = u"Depth";
    editor.m_symbol = u"d";
    CdgMapNamer namer(&editor);
    EXPECT_EQ(namer.GetName(v), u"Depth");
    EXPECT_EQ(namer.GetSymbol(v), u"d");
    EXPECT_EQ(namer.GetName(other), u"Voltage");
    EXPECT_EQ(namer.FindChannel(u"Depth", CjeSOBNamer::kByName), v);

    // From here the namer writes an object as its position in the list of all objects between
    // underscores, so the object at position 3 is "_3_".
    namer.SetPlaceholderMode(true);
    // Six texts at once stay as they were made.
    std::vector<CxxTString> texts;
    // The modulo starts the list again from its beginning when it has fewer than six objects, so
    // six texts are held at once whatever its length.
    for (int k = 0; k < 6; ++k)
        texts.push_back(namer.GetName(sys().GetAll().GetAt(k % sys().GetAll().Count())));
    for (int k = 0; k < 6; ++k) {
        CxxTString expected;
        expected.Format(u"_%d_", k % sys().GetAll().Count());
        EXPECT_EQ(texts[static_cast<std::size_t>(k)], expected);
    }
    const int position = sys().GetAll().IndexOf(other);
    CxxTString own;
    own.Format(u"_%d_", position);
    EXPECT_EQ(namer.FindChannel(own, CjeSOBNamer::kByName), other);
    // Texts from a stored document: outside the list, not a number, or not a channel.
    for (const char16_t* text : {u"_999_", u"_-1_", u"__", u"_12a_", u"_99999999999999999999_", u"x"})
        EXPECT_EQ(namer.FindChannel(text, CjeSOBNamer::kByName), nullptr) << Utf16ToUtf8(text);
    const int constant = sys().GetAll().IndexOf(sys().GetConstants().GetAt(0));
    CxxTString constantText;
    constantText.Format(u"_%d_", constant);
    // The position is valid, but the object there is a constant, so the kind is checked as well as
    // the range. The same text finds it as a constant, and a channel's text finds no constant.
    EXPECT_EQ(namer.FindChannel(constantText, CjeSOBNamer::kByName), nullptr);
    EXPECT_NE(namer.FindConstant(constantText, CjeSOBNamer::kByName), nullptr);
    EXPECT_EQ(namer.FindConstant(own, CjeSOBNamer::kByName), nullptr);
}

// --- the property pages' rules ---

TEST(MapProperties, TheIncrementCountSpinWalksTheListAndStopsAtItsEnds) {
    // A step goes to the neighbouring entry of a list and does not add a fixed amount. 95 lies
    // between two entries, so up gives 100 and down gives 90, while 5, below the first entry, goes
    // up to 10. At 1000 and at 10 the count stays where it is.
    const struct {
        int from, step, to;
    } cases[] = {{95, 1, 100}, {95, -1, 90},  {1000, 1, 1000}, {10, -1, 10},
                 {5, 1, 10},   {100, 1, 200}, {200, -1, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(CdgMapPropsBase::StepIncrementCount(c.from, c.step), c.to) << c.from << " " << c.step;
}

TEST(MapProperties, AStoredFormulaFormShowsAsFormulaOnlyWhereOffered) {
    // Stored forms 2 and 3 both show as entry 2, the formula, when that entry is offered. Without
    // it form 2 falls back to entry 0, as the unknown form 7 does.
    EXPECT_EQ(CdgMapPropsBase::DisplayFormEntry(2, true), 2);
    EXPECT_EQ(CdgMapPropsBase::DisplayFormEntry(2, false), 0);
    EXPECT_EQ(CdgMapPropsBase::DisplayFormEntry(3, true), 2);
    EXPECT_EQ(CdgMapPropsBase::DisplayFormEntry(7, true), 0);
    EXPECT_EQ(CdgMapPropsBase::DisplayFormEntry(1, false), 1);
    // The way back is not the exact reverse: entry 2 is stored as 3, so a form read as 2 becomes
    // 3. With no entry selected, -1, the form given as the last argument is kept.
    EXPECT_EQ(CdgMapPropsBase::DisplayFormOfEntry(2, true, 0), 3);
    EXPECT_EQ(CdgMapPropsBase::DisplayFormOfEntry(-1, true, 1), 1);
}

TEST_F(MapEditor, TheTimeChannelsEndValueConvertsTheIncrementsToItsUnits) {
    CjeChannel* time = AddChannel(CjeSOBKind::TimeChannel, u"Time", u"s", 0, 10);
    CdgMapWizard editor(&pages);
    ASSERT_TRUE(editor.Load(Request(time)));
    // Traced: 50 increments of step 100 make 5000, and a numerator of -1000 over 1 divides by
    // 1000, which gives 5.0. A negative numerator is thus a divisor, not a sign.
    editor.m_span.origin = 0;
    editor.m_span.step = 100;
    editor.m_span.numerator = -1000;
    editor.m_span.denominator = 1;
    editor.m_increments = 50;
    editor.m_decimals = 1;
    EXPECT_DOUBLE_EQ(CdgMapTime::EndValue(editor), 5.0);
    CxxTString text;
    editor.FormatValue(text, CdgMapTime::EndValue(editor));
    EXPECT_EQ(text, u"5.0");
}

// --- the property pages as the user works them ---

TEST_F(MapEditor, ThePropertiesShowTheRowsOfTheChannelsKind) {
    CjeChannel* text = AddChannel(CjeSOBKind::TextChannel, u"Notes", u"", 0, 10);
    CjeChannel* sensor = AddChannel(CjeSOBKind::AnalogChannel, u"Voltage", u"V", 0, 5);
    CjeChannelVariable* v = AddVariable(u"Level", u"h");
    struct Seen {
        std::u16string title;
        bool decimals = false, display = false, scale = false, start = false, calculate = false;
    };
    // Opens the real editor on a channel and notes what its properties page shows. The script has
    // to exist before RunEditor, because that call does not return until a step of the script has
    // closed the dialog.
    auto look = [&](CjeChannel* channel) {
        Seen seen;
        ModalScript script({Act([&](CDialog& d) {
                                seen.title = d.GetWindowText();
                                seen.decimals = IsShown(d, IDC_MAP_DECIMALS);
                                seen.display = IsShown(d, IDC_MAP_DISPLAY);
                                seen.scale = IsShown(d, IDC_MAP_MAX) && IsShown(d, IDC_MAP_MIN);
                                seen.start = IsShown(d, IDC_MAP_START);
                                seen.calculate = IsShown(d, IDC_MAP_CALCULATE);
                            }),
                            Press(IDCANCEL)});
        CjeVariableEditRequest request = Request(channel);
        CdgMapWizard::RunEditor(request);
        // Without this check a dialog that never opened would leave the fields at false, and the
        // expectations that a row is hidden would pass for nothing.
        EXPECT_TRUE(script.Finished());
        return seen;
    };
    const Seen t = look(text);
    EXPECT_EQ(t.title, u"Channel - properties");
    EXPECT_FALSE(t.decimals || t.display || t.scale);
    const Seen s = look(sensor);
    EXPECT_EQ(s.title, u"Channel - properties");
    EXPECT_TRUE(s.decimals && s.display && s.scale);
    EXPECT_FALSE(s.start || s.calculate);
    const Seen m = look(v);
    EXPECT_EQ(m.title, u"Variable - properties");
    EXPECT_TRUE(m.start && m.calculate && m.scale);
}

TEST_F(MapEditor, CalculateUsingFormulaTwiceComesBackToAFreeVariable) {
    CjeChannelVariable* v = AddVariable(u"Level", u"h");
    // The box shows for free and formula variables; from a stepped one the same toggle leads back to a free
    // one too.
    EXPECT_EQ(CdgMapVar::ToggledType(CdgMapVar::ToggledType(CjeSOBKind::SteppedVariable, true), true),
              CjeSOBKind::Variable);
    EXPECT_EQ(CdgMapVar::ToggledType(CdgMapVar::ToggledType(CjeSOBKind::Variable, false), false),
              CjeSOBKind::Variable);
    for (CjeSOBKind kind : {CjeSOBKind::Variable}) {
        v->SetKind(kind);
        std::vector<CjeSOBKind> types;
        // The steps need the working copy of the running editor. The runner below writes it
        // through this pointer just before it opens the page, and the steps run while the page is
        // open, so the pointer is set by the time they read it.
        CdgMapWizard* seen = nullptr;
        ModalScript script({Act([&](CDialog& d) {
                                ClickButton(d, IDC_MAP_CALCULATE);
                                // Read after each click, because the toggle changes the working
                                // type at once while the variable waits for OK.
                                types.push_back(seen->m_type);
                                ClickButton(d, IDC_MAP_CALCULATE);
                                types.push_back(seen->m_type);
                            }),
                            Press(IDOK)});
        // A runner that shows the real properties page but keeps the editor in the test's hands,
        // which RunEditor would not. The other pages are not expected and end with Cancel.
        struct Real : CdgMapPageRunner {
            CdgMapWizard** seen;
            int RunProperties(CdgMapWizard& e, CdgMapProps) override {
                *seen = &e;
                CdgMapVar page(&e);
                return static_cast<int>(page.DoModal());
            }
            int RunTab(CdgMapWizard&, int) override { return kMapCancel; }
            int RunText(CdgMapWizard&) override { return kMapCancel; }
        } real;
        real.seen = &seen;
        CdgMapWizard editor(&real);
        CjeVariableEditRequest request = Request(v);
        ASSERT_TRUE(editor.Run(request));
        EXPECT_EQ(types, (std::vector<CjeSOBKind>{CjeSOBKind::FormulaVariable, CjeSOBKind::Variable}));
        EXPECT_EQ(v->GetKind(), CjeSOBKind::Variable);
    }
}

TEST_F(MapEditor, TheTimeCountSpinAndTheEndValueFollowEachOther) {
    CjeChannel* time = AddChannel(CjeSOBKind::TimeChannel, u"Time", u"s", 0, 10);
    std::u16string before, after, count;
    ModalScript script({Act([&](CDialog& d) {
                            before = TextOf(d, IDC_MAP_END);
                            // 95 is not an entry of the list, so the step shows that the spin
                            // moves to the next entry, 100, and does not just add one.
                            SetText(d, IDC_MAP_COUNT, u"95");
                            NMUPDOWN up{};
                            up.hdr.idFrom = IDC_MAP_COUNT_SPIN;
                            up.hdr.code = UDN_DELTAPOS;
                            // An up-down control reports its up arrow with a negative delta, so -1
                            // has to raise the count. The notification is handed to OnNotify
                            // directly, as the control's parent would receive it.
                            up.iDelta = -1;
                            LRESULT result = 0;
                            d.OnNotify(IDC_MAP_COUNT_SPIN, reinterpret_cast<LPARAM>(&up), &result);
                            count = TextOf(d, IDC_MAP_COUNT);
                            after = TextOf(d, IDC_MAP_END);
                        }),
                        Press(IDCANCEL)});
    CjeVariableEditRequest request = Request(time);
    CdgMapWizard::RunEditor(request);
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(count, u"100");
    EXPECT_NE(before, after);
}

// The end value and the count of increments set the length of a run: they show while sensing
// and for a model run that stores its items, not for one shown live.
class MapModeller : public DialogDocument {
protected:
    MapModeller() : DialogDocument(Parts()) {}
    static CjeDocPartCreators Parts() {
        CjeDocPartCreators parts = CjeDocPartCreators::StandIns();
        parts.modeller = [] { return std::make_unique<CjeModeller>(); };
        return parts;
    }
};

TEST_F(MapModeller, TheTimesCountRowsShowWhereARunHasALength) {
    CjeChannel* time = AddChannel(CjeSOBKind::TimeChannel, u"Time", u"s", 0, 10);
    auto* modeller = dynamic_cast<CjeModeller*>(&doc.GetModeller());
    ASSERT_NE(modeller, nullptr);
    // The run kind matters only in the two modelling modes, where 1 shows the rows and 0 hides
    // them. Sensing shows them with kind 0, and Timing hides them even with kind 1.
    const struct {
        CjeDocMode mode;
        int runKind;
        bool shown;
    } cases[] = {{CjeDocMode::Sensing, 0, true},         {CjeDocMode::Timing, 1, false},
                 {CjeDocMode::Modelling, 0, false},      {CjeDocMode::Modelling, 1, true},
                 {CjeDocMode::ModellingStored, 1, true}, {CjeDocMode::ModellingStored, 0, false}};
    for (const auto& c : cases) {
        doc.m_mode = c.mode;
        modeller->m_runKind = c.runKind;
        // Both start as the opposite of what is expected, so a script that never reached the
        // dialog makes the test fail.
        bool count = !c.shown, end = !c.shown;
        ModalScript script({Act([&](CDialog& d) {
                                count = IsShown(d, IDC_MAP_COUNT) && IsShown(d, IDC_MAP_COUNT_SPIN);
                                end = IsShown(d, IDC_MAP_END);
                            }),
                            Press(IDCANCEL)});
        CjeVariableEditRequest request;
        request.channel = time;
        request.kind = time->GetKind();
        CdgMapWizard::RunEditor(request);
        EXPECT_TRUE(script.Finished());
        EXPECT_EQ(count, c.shown) << DocModeNumber(c.mode) << " " << c.runKind;
        EXPECT_EQ(end, c.shown) << DocModeNumber(c.mode) << " " << c.runKind;
    }
}

// --- the formula page ---

class MapFormula : public MapEditor {
protected:
    // The variable is a formula variable from the start and is added before Voltage, which makes
    // it row 0 of the object list.
    void SetUp() override {
        v = AddVariable(u"Level", u"h");
        v->SetKind(CjeSOBKind::FormulaVariable);
        voltage = AddChannel(CjeSOBKind::AnalogChannel, u"Voltage", u"V", 0, 5);
    }
    // Runs the formula page with the steps, then the given end.
    int RunFormula(std::vector<ModalScript::Step> steps) {
        // The script is set up first because RunPage returns only when a step closes the page. The
        // editor is then loaded anew from the variable, so edits that an earlier call cancelled
        // are gone. The result is the page's end code.
        ModalScript script(std::move(steps));
        editor = std::make_unique<CdgMapWizard>(&pages);
        EXPECT_TRUE(editor->Load(Request(v, true)));
        CdgMapDefine page(editor.get());
        return page.RunPage();
    }
    CjeChannelVariable* v = nullptr;
    CjeChannel* voltage = nullptr;
    // Null until the first RunFormula and replaced by each further one. It is a member so that
    // steps can read the working formula while the page runs and the test can read it after the
    // page is gone.
    std::unique_ptr<CdgMapWizard> editor;
};

TEST_F(MapFormula, TheKeypadOffersOnlyWhatMayFollow) {
    std::vector<std::pair<int, bool>> afterSin;
    // The starting values are the opposite of the expected ones, so a step that did not run cannot
    // pass.
    bool rateAtStart = true, timesAtStart = true, digitsAtStart = false;
    const int end = RunFormula({Act([&](CDialog& d) {
                                    rateAtStart = IsEnabled(d, IDC_MAP_KEY_RATE);
                                    timesAtStart = IsEnabled(d, IDC_MAP_KEY_TIMES);
                                    digitsAtStart = IsEnabled(d, IDC_MAP_KEY_5);
                                    ClickButton(d, IDC_MAP_KEY_SIN);
                                    for (int id : {IDC_MAP_KEY_TIMES, IDC_MAP_KEY_DIVIDE, IDC_MAP_KEY_POWER,
                                                   IDC_MAP_KEY_SQUARED, IDC_MAP_KEY_CLOSE, IDC_MAP_KEY_COS,
                                                   IDC_MAP_KEY_OPEN, IDC_MAP_KEY_MINUS, IDC_MAP_KEY_7})
                                        afterSin.emplace_back(id, IsEnabled(d, id));
                                }),
                                Press(IDCANCEL)});
    EXPECT_EQ(end, kMapCancel);
    EXPECT_FALSE(rateAtStart) << "no time channel is shown";
    EXPECT_FALSE(timesAtStart);
    EXPECT_TRUE(digitsAtStart);
    // After "sin" an operand has to come: a digit, a bracket, a minus or another function may
    // follow, an operator or a closing bracket may not. The pairs stand in the order of the loop
    // above, since the vectors are compared entry by entry.
    const std::vector<std::pair<int, bool>> expected = {
        {IDC_MAP_KEY_TIMES, false},   {IDC_MAP_KEY_DIVIDE, false}, {IDC_MAP_KEY_POWER, false},
        {IDC_MAP_KEY_SQUARED, false}, {IDC_MAP_KEY_CLOSE, false},  {IDC_MAP_KEY_COS, true},
        {IDC_MAP_KEY_OPEN, true},     {IDC_MAP_KEY_MINUS, true},   {IDC_MAP_KEY_7, true}};
    EXPECT_EQ(afterSin, expected);
}

TEST_F(MapFormula, AnInvalidFormulaCannotBeLeftButByCancel) {
    BoxRecorder boxes;
    const int end = RunFormula({Act([&](CDialog& d) {
                                    // "sin" without an operand is not a complete formula. OK, the
                                    // way to the properties and the switch to tab 0 are each
                                    // refused with a box, which makes the three texts expected
                                    // below.
                                    ClickButton(d, IDC_MAP_KEY_SIN);
                                    ClickButton(d, IDOK);
                                    ClickButton(d, IDC_MAP_TO_PROPERTIES);
                                    static_cast<CdgMapBase&>(d).ChooseTab(0);
                                }),
                                Press(IDCANCEL)});
    EXPECT_EQ(end, kMapCancel);
    EXPECT_EQ(boxes.texts, (std::vector<std::u16string>(3, u"Invalid formula")));
    // A refused switch must not leave the chosen tab behind in the editor.
    EXPECT_EQ(editor->m_tab, 2);
}

TEST_F(MapFormula, ADigitKeyTypesIntoAnEditButElsewhereIsTheKeypadsKey) {
    // What the page takes of the "5" key, and the formula after it.
    std::pair<BOOL, std::u16string> inEdit, elsewhere;
    const int end =
        RunFormula({Act([&](CDialog& d) {
                        // The edit is put on the page just for this test, to have a control that
                        // takes digits itself.
                        CEdit box;
                        ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 60, 20), &d, 4321));
                        // Gives the focus to a window, lets the change of focus be handled, and
                        // then offers the page a "5" through PreTranslateMessage. The answer is
                        // whether the page took the key, with the formula as it stands afterwards.
                        auto key = [&](HWND focus) {
                            ::SetFocus(focus);
                            AfxPumpWaitingMessages();
                            MSG down{focus, WM_KEYDOWN, '5', 0, 0, {}};
                            const BOOL taken = d.PreTranslateMessage(&down);
                            return std::make_pair(taken, editor->GetFormulaText(false));
                        };
                        // The edit comes first, while the formula is empty. Had the page taken
                        // that key as well, the second text would hold two digits.
                        inEdit = key(box.m_hWnd);
                        elsewhere = key(d.GetDlgItem(IDOK)->m_hWnd);
                        // The window is destroyed here because the CEdit object ends with this
                        // step while the page is still open.
                        box.DestroyWindow();
                    }),
                    Press(IDCANCEL)});
    EXPECT_EQ(end, kMapCancel);
    EXPECT_FALSE(inEdit.first) << "the key belongs to the edit";
    EXPECT_EQ(inEdit.second, u"") << Utf16ToUtf8(inEdit.second);
    EXPECT_TRUE(elsewhere.first);
    EXPECT_EQ(elsewhere.second, u"5") << Utf16ToUtf8(elsewhere.second);
}

TEST_F(MapFormula, KeysObjectsAndTheChangeSignBuildTheFormula) {
    std::u16string typed;
    const int end = RunFormula({Act([&](CDialog& d) {
                                    auto& page = static_cast<CdgMapDefine&>(d);
                                    // Row 0 is the edited variable itself, so the formula begins
                                    // with its symbol "h".
                                    page.ClickRow(0);
                                    ClickButton(d, IDC_MAP_KEY_TIMES);
                                    // The 2 goes in by PressDigit and the 5 by its button; both
                                    // ways have to build the same number, 2.5.
                                    page.PressDigit(u"2");
                                    ClickButton(d, IDC_MAP_KEY_POINT);
                                    ClickButton(d, IDC_MAP_KEY_5);
                                    typed = editor->GetFormulaText(false);
                                    // Pressed twice, so that the change mode is off again when the
                                    // page is left with OK. The text was read before this.
                                    ClickButton(d, IDC_MAP_CHANGE_HASH);
                                    ClickButton(d, IDC_MAP_CHANGE_HASH);
                                }),
                                Press(IDOK)});
    EXPECT_EQ(end, kMapOk);
    EXPECT_EQ(typed, u"h * 2.5") << Utf16ToUtf8(typed);
    EXPECT_FALSE(editor->Eval()->m_changeMode);
    EXPECT_TRUE(editor->m_formulaChanged);
}

TEST_F(MapFormula, SymbolsAndNamesTypedOnTheKeyboardReachTheFormulaOrAreRefusedAloud) {
    // Keys as the system gives them to the page with the focus on a button.
    auto type = [](CDialog& d, const std::u16string& keys) { TypeOnPage(d, keys, IDOK); };
    // Voltage is "A", Level (the variable edited) "h"; a second channel "A2" begins like A.
    AddChannel(CjeSOBKind::AnalogChannel, u"Angle", u"deg", 0, 90)->SetSymbol(u"A2");
    // The part the two messages about an unknown name have in common, kept here so that the table
    // shows only what differs.
    const std::u16string unknown = u".\n\nType the symbol of one of them, or click it in the list.";
    // Each case gives the keys, the formula they leave and the boxes shown on the way. In the last
    // one A2 goes in and h is refused at once; the A has to wait, as A2 begins with it, until the
    // minus settles it. It is refused too, and the minus does not go in either, so A2 remains.
    const struct {
        const char16_t* keys;
        const char16_t* formula;
        std::vector<std::u16string> boxes;
    } cases[] = {
        // A symbol that another begins with goes in with the key after it.
        {u"A-1", u"A - 1", {}},
        // One that nothing else begins with goes in at once.
        {u"A2*2", u"A2 * 2", {}},
        {u"2*h", u"2 * h", {}},
        // A whole name goes in as its channel, shown by its symbol.
        {u"Voltage/2", u"A / 2", {}},
        // What is typed of a name is taken back key by key.
        {u"Vol\b\b\bA2", u"A2", {}},
        // A symbol typed to its end goes in with OK.
        {u"2+A", u"2 + A", {}},
        // Nothing is called so: the user is told, the formula stays as it was and takes what
        // is typed next.
        {u"2*xA", u"2 * A", {u"No channel or constant in the list is called \"x\"" + unknown}},
        {u"Volx", u"", {u"No channel or constant in the list is called \"Volx\"" + unknown}},
        // Two channels side by side: the second cannot stand there.
        {u"A2hA-",
         u"A2",
         {u"\"h\" cannot stand at this place in the formula.",
          u"\"A\" cannot stand at this place in the formula."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.keys));
        BoxRecorder boxes;
        std::u16string formula;
        // Each case ends with Cancel, so the variable never gets a formula and the next case
        // starts from an empty one.
        RunFormula({Act([&](CDialog& d) {
                        type(d, c.keys);
                        // What is still typed goes in when the page is left with OK.
                        static_cast<CdgMapBase&>(d).ValidatePage();
                        // Read after ValidatePage, as a symbol typed to its end, like the A of
                        // "2+A", may still be waiting for a further key until then.
                        formula = editor->GetFormulaText(false);
                    }),
                    Press(IDCANCEL)});
        EXPECT_EQ(formula, c.formula) << Utf16ToUtf8(formula);
        EXPECT_EQ(boxes.texts, c.boxes);
    }
}

TEST(MapFormulaLabels, TheInverseFunctionsRaiseTheirMinusOneAsTheFontAllows) {
    // Three answers to whether a font can draw a text: everything, everything but the raised minus
    // U+207B, and nothing.
    auto all = [](const CxxTString&) { return true; };
    auto onlyOne = [](const CxxTString& t) { return t.find(u'\u207B') == CxxTString::npos; };
    auto none = [](const CxxTString&) { return false; };
    EXPECT_EQ(CdgMapDefine::InverseLabel(u"sin-1", all), u"sin\u207B\u00B9");
    // The label falls back in steps: with no raised minus the plain one stays and only the 1 is
    // raised, and with neither the label is left as given. "tan" has no "-1" to raise and stays
    // the same with a font that can do everything.
    EXPECT_EQ(CdgMapDefine::InverseLabel(u"sin-1", onlyOne), u"sin-\u00B9");
    EXPECT_EQ(CdgMapDefine::InverseLabel(u"sin-1", none), u"sin-1");
    EXPECT_EQ(CdgMapDefine::InverseLabel(u"tan", all), u"tan");
}

TEST(MapFormulaLabels, AWideFormulaShowsItsEnd) {
    const RECT area{10, 10, 110, 40};
    // The formula is 300 wide in an area of 100, so its right edge is put on the area's and its
    // start is cut off: 110 - 300 = -190. It is 14 high in 30 and is centred: 10 + (30 - 14) / 2 =
    // 18.
    const RECT wide = CdgPlaceFormula(RECT{10, 10, 310, 24}, area);
    EXPECT_EQ(wide.right, 110);
    EXPECT_EQ(wide.left, -190);
    EXPECT_EQ(wide.top, 18);
    // 50 wide fits into 100, so the formula stays at the left edge. It is as high as the area,
    // which leaves nothing to centre.
    const RECT narrow = CdgPlaceFormula(RECT{10, 10, 60, 40}, area);
    EXPECT_EQ(narrow.left, 10);
    EXPECT_EQ(narrow.top, 10);
}

// --- the object list ---

TEST_F(MapEditor, TheObjectListPutsBlankRowsOnlyBetweenGroups) {
    CjeChannelVariable* v = AddVariable(u"Level", u"h");
    CdgMapWizard editor(&pages);
    ASSERT_TRUE(editor.Load(Request(v)));
    CdgMapIdentify page(&editor);
    // Asks the page for its rows anew on each call, so an object added between two calls is seen.
    auto groups = [&] {
        std::vector<int> g;
        for (const CdgMapRow& r : page.ObjectRows())
            g.push_back(r.group);
        return g;
    };
    // The variable itself is a value channel.
    EXPECT_EQ(groups(), (std::vector<int>{3}));
    sys().GetChannels();
    CjeSOB* constant = AddObject(CjeSOBKind::Constant);
    // One group alone has no blank row. With the constant there are two, and a row of group 0
    // stands between them. That row has no object, so its place gives null and the constant is
    // found at row 2.
    EXPECT_EQ(groups(), (std::vector<int>{3, 0, 4}));
    EXPECT_EQ(page.ObjectOfRow(1), nullptr);
    EXPECT_EQ(page.ObjectOfRow(2), constant);
}

// --- the links and the description ---

TEST_F(MapEditor, LinksClickedTwiceMoveToTheEndAndDeleteTakesTheLast) {
    CjeChannelVariable* v = AddVariable(u"Level", u"h");
    CjeChannel* a = AddChannel(CjeSOBKind::AnalogChannel, u"A", u"", 0, 1);
    CjeChannel* b = AddChannel(CjeSOBKind::AnalogChannel, u"B", u"", 0, 1);
    CdgMapWizard editor(&pages);
    ASSERT_TRUE(editor.Load(Request(v)));
    std::vector<CjeSOB*> linked;
    ModalScript script({Act([&](CDialog& d) {
                            auto& page = static_cast<CdgMapIdentify&>(d);
                            // After b and a the list is b, a. The second click on b takes it from
                            // the front and puts it at the end, which gives a, b without a double.
                            page.PickObject(b);
                            page.PickObject(a);
                            page.PickObject(b);
                            // The first two parts of the sentence are not links, so the reading
                            // starts at index 2.
                            for (int k = 2; k < editor.Sentence()->Count(); ++k)
                                linked.push_back(editor.Sentence()->ObjectAt(k));
                            ClickButton(d, IDC_MAP_KEY_DELETE);
                        }),
                        Press(IDOK)});
    CdgMapIdentify page(&editor);
    EXPECT_EQ(page.RunPage(), kMapOk);
    EXPECT_EQ(linked, (std::vector<CjeSOB*>{a, b}));
    std::vector<CjeSOB*> left;
    for (int k = 2; k < editor.Sentence()->Count(); ++k)
        left.push_back(editor.Sentence()->ObjectAt(k));
    // The order at the time was a, b, so Delete took b.
    EXPECT_EQ(left, (std::vector<CjeSOB*>{a}));
}

TEST_F(MapEditor, TheDescriptionCursorAndNumbers) {
    CjeChannelVariable* v = AddVariable(u"Level", u"h");
    CdgMapWizard editor(&pages);
    ASSERT_TRUE(editor.Load(Request(v)));
    std::vector<int> cursors;
    std::u16string number;
    int endCursor = -1;
    ModalScript script({Act([&](CDialog& d) {
                            auto& page = static_cast<CdgMapDescribe&>(d);
                            CjeDesc& s = *editor.Sentence();
                            cursors.push_back(s.m_cursor);
                            page.OnKeyCommand(IDC_MAP_LEFT);
                            cursors.push_back(s.m_cursor);
                            page.OnKeyCommand(IDC_MAP_LEFT);
                            cursors.push_back(s.m_cursor);
                            // A click on the trailing spaces: the cursor at the end.
                            page.ClickSentence(static_cast<int>(page.ShownSentence().size()) - 2);
                            endCursor = s.m_cursor;
                        }),
                        Press(IDCANCEL)});
    CdgMapDescribe page(&editor);
    EXPECT_EQ(page.RunPage(), kMapCancel);
    // The cursor starts at 1, the first Left takes it to 0, and the second leaves it there, as 0
    // is the lowest position.
    EXPECT_EQ(cursors, (std::vector<int>{1, 0, 0}));
    // Count is the position behind the last part, the highest the cursor takes here.
    EXPECT_EQ(endCursor, editor.Sentence()->Count());
}

TEST_F(MapEditor, TheSentenceTakesOnlyALeftClickFromTheMouse) {
    CjeChannelVariable* v = AddVariable(u"Level", u"h");
    CdgMapWizard editor(&pages);
    ASSERT_TRUE(editor.Load(Request(v)));
    struct Seen {
        int cursor;
        DWORD selection;
    };
    std::vector<Seen> seen;
    int afterEnd = -1, afterStart = -1;
    HWND focusAfter = nullptr, words = nullptr;
    ModalScript script(
        {Act([&](CDialog& d) {
             CWnd* edit = d.GetDlgItem(IDC_MAP_SENTENCE);
             ASSERT_NE(edit, nullptr);
             CjeDesc& s = *editor.Sentence();
             // With both pointers null, EM_GETSEL returns the start and the end of the selection
             // packed into one value, so a single comparison covers both.
             auto note = [&] {
                 seen.push_back({s.m_cursor, static_cast<DWORD>(edit->SendMessage(EM_GETSEL, 0, 0))});
             };
             note();
             // The position comes back with x and y packed as the mouse messages expect them in
             // their LPARAM, so it is passed on unchanged.
             const LPARAM start = edit->SendMessage(EM_POSFROMCHAR, 0, 0);
             // A drag, a right click, double clicks and a selection from elsewhere
             // leave the cursor and its highlight alone.
             edit->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, start);
             edit->SendMessage(WM_LBUTTONUP, 0, start);
             edit->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, start);
             edit->SendMessage(WM_RBUTTONUP, 0, start);
             edit->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, start);
             edit->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(edit->m_hWnd), -1);
             // 0 and -1 would select the whole text. The page has to keep its own highlight, so
             // the selection noted next is the same as the first.
             edit->SendMessage(EM_SETSEL, 0, -1);
             note();
             // A left click on a trailing space puts the cursor at the end, one on
             // the first character on the subject.
             const int length = static_cast<int>(TextOf(d, IDC_MAP_SENTENCE).size());
             const LPARAM space = edit->SendMessage(EM_POSFROMCHAR, static_cast<WPARAM>(length - 2), 0);
             // The end is clicked first and the start second, so that each click has to move the
             // cursor to be seen.
             edit->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, space);
             afterEnd = s.m_cursor;
             edit->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, start);
             afterStart = s.m_cursor;
             // The focus given to the sentence goes back where it was.
             words = d.GetDlgItem(IDC_MAP_WORDS)->m_hWnd;
             ::SetFocus(words);
             AfxPumpWaitingMessages();
             ::SetFocus(edit->m_hWnd);
             // The messages are pumped again before the focus is read, so that the page has had
             // the chance to hand it back.
             AfxPumpWaitingMessages();
             focusAfter = ::GetFocus();
         }),
         Press(IDCANCEL)});
    CdgMapDescribe page(&editor);
    EXPECT_EQ(page.RunPage(), kMapCancel);
    // The step returns early if the sentence box is missing, and then there are no two entries to
    // index below.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].cursor, seen[0].cursor);
    EXPECT_EQ(seen[1].selection, seen[0].selection);
    EXPECT_EQ(afterEnd, editor.Sentence()->Count());
    EXPECT_EQ(afterStart, 0);
    EXPECT_EQ(focusAfter, words);
}

// --- the texts for rules ---

TEST_F(MapEditor, TextsForRulesAreToldApartByKindAndValue) {
    CjeChannelVariable* v = AddVariable(u"Level", u"h");
    CdgMapWizard editor(&pages);
    ASSERT_TRUE(editor.Load(Request(v)));
    CdgMapText page(&editor);
    EXPECT_EQ(page.m_entry, 0);
    // The entry chosen decides the stored kind: entry 2 is stored as 32, and further down entry 0
    // as 31.
    page.m_entry = 2; // "If greater than"
    page.m_value = 20;
    page.m_standard = u"20";
    page.m_special = u"is high";
    page.AddCurrent();
    page.m_special = u"is very high";
    // Kind and value are the same as in the first text, so the phrase is replaced and the count
    // stays 1. With the value 20.5 the next call adds a second entry.
    page.AddCurrent();
    ASSERT_EQ(editor.m_ruleTexts.Count(), 1);
    EXPECT_EQ(editor.m_ruleTexts[0].m_phrase, u"is very high");
    EXPECT_EQ(editor.m_ruleTexts[0].m_kind, 32);
    page.m_value = 20.5;
    page.m_standard = u"20.5";
    page.AddCurrent();
    EXPECT_EQ(editor.m_ruleTexts.Count(), 2);
    editor.m_symbol = u"L";
    // The standard wording uses the working symbol, which was just changed to "L", and the special
    // one the working name, "Level".
    EXPECT_EQ(page.StandardRow(0), u"If L > 20");
    EXPECT_EQ(page.SpecialRow(0), u"If Level is very high");
    // A kind from elsewhere shows as the first entry and is stored as 31.
    editor.m_ruleTexts[1].m_kind = 40;
    page.PickEntry(1);
    EXPECT_EQ(page.m_entry, 0);
    EXPECT_EQ(page.m_kind, 31);
    page.DeleteAt(0);
    // Index 5 is beyond the list and must do nothing. Of the two entries only the one at 0 is
    // gone.
    page.DeleteAt(5);
    EXPECT_EQ(editor.m_ruleTexts.Count(), 1);
}

// --- the gallery ---

TEST_F(MapEditor, MapEditorGallery) {
    CjeChannel* time = AddChannel(CjeSOBKind::TimeChannel, u"Time", u"s", 0, 10);
    CjeChannel* sensor = AddChannel(CjeSOBKind::AnalogChannel, u"Voltage", u"V", 0, 5);
    CjeChannel* notes = AddChannel(CjeSOBKind::TextChannel, u"Notes", u"", 0, 10);
    CjeChannelVariable* stepped = AddVariable(u"Distance", u"s");
    stepped->SetKind(CjeSOBKind::SteppedVariable);
    AddObject(CjeSOBKind::Constant);
    // Opens the real editor on a channel, runs the optional step, checks the layout, stores a
    // picture and closes the page. Only the shown controls are checked, as one template serves
    // several kinds and hides the rows that do not apply.
    auto shoot = [&](const std::string& name, CjeChannel* channel,
                     std::function<void(CDialog&)> before = nullptr) {
        std::vector<ModalScript::Step> steps;
        if (before)
            steps.push_back(Act(before));
        steps.push_back(Act([name](CDialog& d) {
            const std::vector<std::string> faults = CheckDialogLayout(d, {}, LayoutScope::ShownControls);
            EXPECT_TRUE(faults.empty()) << name << ": " << (faults.empty() ? "" : faults[0]);
            const WindowPicture picture = TakePicture(d);
            EXPECT_GT(picture.Colours(), 2u) << name;
            SaveGalleryPicture(picture, name);
        }));
        steps.push_back(Act([](CDialog& d) { d.EndDialog(IDCANCEL); }));
        ModalScript script(std::move(steps));
        CjeVariableEditRequest request = Request(channel);
        CdgMapWizard::RunEditor(request);
        EXPECT_TRUE(script.Finished()) << name;
    };
    shoot("map-variable-stepped", stepped);
    shoot("map-sensor-channel", sensor);
    shoot("map-text-channel", notes);
    shoot("map-time-channel", time);
    shoot("map-item-channel", AddChannel(CjeSOBKind::ItemChannel, u"Item", u"", 0, 10));

    CjeChannelVariable* v = AddVariable(u"Level", u"h");
    v->SetKind(CjeSOBKind::FormulaVariable);
    for (const auto& [tab, name] : std::vector<std::pair<int, std::string>>{
             {2, "map-formula"}, {1, "map-description"}, {0, "map-links"}}) {
        std::vector<ModalScript::Step> steps;
        if (tab == 2)
            steps.push_back(Act([&](CDialog& d) {
                auto& page = static_cast<CdgMapDefine&>(d);
                // The keys build row 2 times 2 plus the sine of row 2. They have to come in this
                // order, because the keypad disables what may not follow at the moment.
                page.ClickRow(2);
                ClickButton(d, IDC_MAP_KEY_TIMES);
                page.PressDigit(u"2");
                ClickButton(d, IDC_MAP_KEY_PLUS);
                ClickButton(d, IDC_MAP_KEY_SIN);
                page.ClickRow(2);
                ClickButton(d, IDC_MAP_KEY_CLOSE);
            }));
        if (tab == 0)
            steps.push_back(Act([&](CDialog& d) { static_cast<CdgMapIdentify&>(d).PickObject(sensor); }));
        steps.push_back(Act([name = name](CDialog& d) {
            const std::vector<std::string> faults = CheckDialogLayout(d, {}, LayoutScope::ShownControls);
            EXPECT_TRUE(faults.empty()) << name << ": " << (faults.empty() ? "" : faults[0]);
            const WindowPicture picture = TakePicture(d);
            EXPECT_GT(picture.Colours(), 2u) << name;
            SaveGalleryPicture(picture, name);
        }));
        // The page is cancelled, so the variable stays without a formula or links and the next tab
        // opens on it unchanged.
        steps.push_back(Press(IDCANCEL));
        ModalScript script(std::move(steps));
        CjeVariableEditRequest request = Request(v, true, tab);
        CdgMapWizard::RunEditor(request);
        EXPECT_TRUE(script.Finished()) << name;
    }

    // Texts for rules with three entries.
    CdgMapWizard editor(&pages);
    ASSERT_TRUE(editor.Load(Request(v)));
    // One entry of each of the kinds 31, 32 and 33, so that the picture shows the three wordings.
    editor.m_ruleTexts.SetEntry(31, 0, u"0", u"is empty");
    editor.m_ruleTexts.SetEntry(32, 80, u"80", u"is nearly full");
    editor.m_ruleTexts.SetEntry(33, 10, u"10", u"is low");
    ModalScript script({Act([](CDialog& d) {
                            const WindowPicture picture = TakePicture(d);
                            EXPECT_GT(picture.Colours(), 2u);
                            SaveGalleryPicture(picture, "map-texts-for-rules");
                        }),
                        Press(IDCANCEL)});
    CdgMapText text(&editor);
    // The page is opened directly on this editor. RunEditor takes just a request and would not
    // have the rule texts prepared here.
    text.DoModal();
    EXPECT_TRUE(script.Finished());
}
