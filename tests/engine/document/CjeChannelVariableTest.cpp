/*
 * Checks how a variable channel gets each item's value: from a start and a step, from a defining
 * formula in rate or direct form, or from numbers stored in its items. Further tests cover replay,
 * the value label, deletion, older archive layouts and the editing wizard. TestFormula stands for
 * the defining formula, and its heir StoredFormula can pass through an archive; both are counted
 * in g_formulasAlive, which the ownership checks read. The editor double takes its orders from
 * g_editor, so a test fills that before it opens the wizard.
 */
#include "engine/document/channels/CjeChannelVariable.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"
#include "tests/engine/document/ChannelArchiveBytes.h"
#include "engine/document/channels/CjeFunction.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDoc.h"
#include "tests/engine/document/RealChannel.h"
#include "tests/engine/document/EngineTestSupport.h"
#include "tests/common/DocDouble.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <vector>

namespace cje_channel_variable_test {

namespace {

// Two markers only 0.9 apart, so they are compared exactly: the tests expect m where an item has
// no value and f where a result leaves the range of a double.
constexpr double m = -999999.0;
constexpr double f = -999999.9;

// Raised by each TestFormula made and lowered by each one destroyed, so a test that expects 0
// fails when a formula is leaked.
int g_formulasAlive = 0;

// A defining formula whose tokens, form and value the test sets.
class TestFormula : public CjeSOB, public CjeDefinition {
public:
    TestFormula() {
        m_kind = CjeSOBKind::Formula;
        ++g_formulasAlive;
    }
    ~TestFormula() override { --g_formulasAlive; }
    CxxTString& DependsUponText(CxxTString& text, CjeSOBNamer*, bool) override {
        return text = u"v depends upon k.";
    }
    // Counts one reference to the object in `refers` and none to others. While `refers` is null, a
    // null target would count as referred to as well.
    int References(CjeSOB* target, int, int&) override { return target == refers ? 1 : 0; }
    bool HasTokens() override { return tokens; }
    double ValueAt(int) override { return value; }
    bool IsRateForm() override { return rate; }
    bool StartsFromInitial() override { return start; }
    CxxTString DefinitionLabel() override { return u"v"; }
    CxxTString DefinitionText() override { return u"2"; }
    bool InColumns() override { return false; }
    const double* ColumnValues(int, int) override { return nullptr; }
    bool TakesRateOfChange() override { return false; }
    bool tokens = true;
    bool rate = false;
    bool start = false;
    double value = 2;
    CjeSOB* refers = nullptr;
};

class Variable : public testing::Test {
protected:
    // The live values of a recalculation over n items, stored as they go.
    static std::vector<double> Run(CjeChannelVariable& v, int n) {
        v.Truncate(n);
        v.PrepareItem(0);
        std::vector<double> out;
        for (int item = 0; item < n; ++item) {
            // The items must run upward from 0 without a gap, because the rate form builds on the
            // live value that the pass before left behind.
            v.RecalculateItem(item);
            out.push_back(v.GetLiveValue());
            v.AddItemAlways(item);
            v.SetValue(item, v.GetLiveValue());
        }
        return out;
    }
    static void Span(CjeChannelVariable& v, double origin, double step) {
        // Starting from the current span keeps the fields not set here. The text is rebuilt from
        // the number so that the two forms of the origin agree: 10 gives "10".
        CjeSpan span = v.GetSpan();
        span.origin = origin;
        span.step = step;
        span.originText = CxxFormat(u"%g", origin);
        v.SetSpan(span, false);
    }
};

TEST_F(Variable, SteppedAndRateFormVariablesFollowTheirRules) {
    CjeChannelVariable stepped;
    stepped.SetKind(CjeSOBKind::SteppedVariable);
    Span(stepped, 5, 0.5);
    // Item i gets origin + i * step: 5, 5 + 0.5 and 5 + 2 * 0.5 = 6.
    EXPECT_EQ(Run(stepped, 3), (std::vector<double>{5, 5.5, 6}));
    // The state is the index of the last item added: 2 after items 0 to 2, and 1 in the next test
    // after two items.
    EXPECT_EQ(stepped.GetItemsState(), 2);
    // Here the product alone overflows, as three steps of DBL_MAX / 2 make 1.5 times the largest
    // double.
    Span(stepped, 1, DBL_MAX / 2);
    EXPECT_EQ(stepped.SteppedValue(3), f);
    // Here the single step of 1e300 fits a double, and only adding it to the origin overflows, so
    // both the product and the sum are covered.
    Span(stepped, DBL_MAX, 1e300);
    EXPECT_EQ(stepped.SteppedValue(1), f);

    CjeChannelVariable defined;
    // Of no document, the formula is the test's: only a document's system destroys one.
    const auto owned = std::make_unique<TestFormula>();
    auto* formula = owned.get();
    formula->rate = true;
    defined.SetDefinition(formula);
    // Nobody calls SetKind on this variable: giving it a definition makes it a formula variable,
    // and taking the definition away below makes it a free one again.
    EXPECT_EQ(defined.GetKind(), CjeSOBKind::FormulaVariable);
    Span(defined, 10, 1);
    // In rate form the first item takes the origin, 10, and each later one adds the formula's 2 to
    // the live value.
    EXPECT_EQ(Run(defined, 3), (std::vector<double>{10, 12, 14}));
    EXPECT_FALSE(defined.CanBeSteppingChannel());
    EXPECT_FALSE(defined.CanSetValue());

    // A step past the largest double fails rather than giving infinity.
    formula->value = DBL_MAX;
    // The live value is the base of the next step, so half the largest double plus a step of
    // DBL_MAX must give f.
    defined.SetLiveValue(DBL_MAX / 2);
    EXPECT_EQ(defined.Evaluate(1), f);
    // A formula without a value makes the result missing as a whole; m is not added to the live
    // value as if it were a number.
    formula->value = m;
    EXPECT_EQ(defined.Evaluate(1), m);

    // The direct form gives the formula's value, from the initial value when it starts so.
    formula->rate = false;
    formula->value = 7;
    // The direct form must not build on this 10: the rate form would give 17 where 7 is expected.
    defined.SetLiveValue(10);
    EXPECT_EQ(defined.Evaluate(0), 7);
    formula->start = true;
    EXPECT_EQ(defined.Evaluate(0), 10);
    // The formula is declared after the variable and so is destroyed first. Taking the definition
    // back keeps the variable from holding a pointer to a dead object.
    defined.SetDefinition(nullptr);
    EXPECT_EQ(defined.GetKind(), CjeSOBKind::Variable);
    EXPECT_EQ(defined.GetDefinition(), nullptr);
}

TEST_F(Variable, TypedValuesWhileRecordingAreUsedUntilTheItemsGo) {
    CjeChannelVariable v;
    v.Truncate(3);
    v.SetLiveValue(4);
    v.AddItem(0);
    EXPECT_FALSE(v.GetUsesStoredValues());
    v.SetLiveValue(6);
    // The live flag makes the difference: item 0 was added without it and left the variable
    // computing its values, while item 1, added with it, switches the variable to its stored ones.
    v.SetLiveFlag(true);
    v.AddItem(1);
    EXPECT_TRUE(v.GetUsesStoredValues());
    EXPECT_EQ(v.GetItemsState(), 1);

    // With the flag off and 99 as the live value, the 4 expected next can only come from item 0.
    v.SetLiveFlag(false);
    v.SetLiveValue(99);
    v.StepItem(0);
    EXPECT_EQ(v.GetLiveValue(), 4);
    // There is room for item 2 but it was never added, so stepping to it gives the missing marker
    // and not the 6 of item 1.
    v.StepItem(2);
    EXPECT_EQ(v.GetLiveValue(), m);

    // One item is still left after this, so the stored values stay in use; only clearing them all
    // ends that.
    v.DeleteItem(0);
    EXPECT_TRUE(v.GetUsesStoredValues());
    v.ClearItems();
    EXPECT_FALSE(v.GetUsesStoredValues());
}

TEST_F(Variable, AFreeVariableReplaysTheLiveTheItemsOrTheStoredValue) {
    // The live value is 9 in each case, `atItem` is what the item holds at replay and `replayed`
    // is the copy taken before. The live flag, or not using stored values, gives 9. Otherwise the
    // item's own value wins, then the copy when the item is m, and 9 again when both are m.
    struct Case {
        const char* what;
        bool liveFlag, usesStored;
        double atItem, replayed;
        double expected;
    };
    const std::vector<Case> cases = {
        {"live flag", true, true, 3, 4, 9},    {"item value", false, true, 3, 4, 3},
        {"replay copy", false, true, m, 4, 4}, {"live at last", false, true, m, m, 9},
        {"not stored", false, false, 3, 4, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CjeChannelVariable v;
        v.Truncate(1);
        // PrepareReplay copies this value, so it must be set first. The second SetValue then
        // changes the item only, which lets a case tell the copy from the item.
        v.SetValue(0, c.replayed);
        v.SetItemCount(1);
        int length = 0;
        v.PrepareReplay(0, length);
        v.SetValue(0, c.atItem);
        v.m_usesStoredValues = c.usesStored;
        v.SetLiveValue(9);
        v.SetLiveFlag(c.liveFlag);
        v.ReplayItem(0);
        EXPECT_EQ(v.GetLiveValue(), c.expected);
    }
}

TEST_F(Variable, TheValueLabelAddsTheDefinitionByTheRememberedPage) {
    DocDouble seams;
    CjeDoc doc{seams.services, seams.dialogs};
    CjeChannelVariable v;
    v.SetDoc(&doc);
    v.SetSymbol(u"v");
    v.SetName(u"Speed");
    v.SetUnits(u"m/s");
    Span(v, 10, 1);
    CxxTString text;
    EXPECT_EQ(v.GetValueLabel(text), u"v : Speed = 10 m/s");

    const auto owned = std::make_unique<TestFormula>();
    auto* formula = owned.get();
    formula->rate = true;
    v.SetDefinition(formula);
    // The page last used in the wizard picks the second line: pages 0 and 1 add the sentence on
    // what the variable depends upon, page 2 adds the formula, and page 3 adds nothing.
    struct Case {
        int page;
        const char16_t* expected;
    };
    for (const Case& c : {Case{0, u"v : Speed = 10 m/s\nv depends upon k."},
                          Case{1, u"v : Speed = 10 m/s\nv depends upon k."},
                          Case{2, u"v : Speed = 10 m/s\n#v = 2"}, Case{3, u"v : Speed = 10 m/s"}}) {
        doc.m_variableWizardPage = c.page;
        EXPECT_EQ(v.GetValueLabel(text), c.expected);
    }
    formula->tokens = false;
    EXPECT_EQ(v.GetValueLabel(text), u"v : Speed = 10 m/s");
    v.SetDefinition(nullptr);
}

TEST_F(Variable, DeletingTheVariableDeletesItsFormulaAndAConstantGoesOnlyWhenUnused) {
    DocDouble seams;
    CjeDoc doc{seams.services, seams.dialogs};
    auto made = std::make_unique<CjeChannelVariable>();
    made->SetKind(CjeSOBKind::Variable);
    made->SetDoc(&doc);
    auto* v = doc.GetSys()->AddSOB(std::move(made));
    // Both objects now belong to the document's system and the variable merely points to its
    // formula. The single Delete below must therefore remove two objects, which the count and the
    // empty list confirm.
    static_cast<CjeChannelVariable*>(v)->SetDefinition(doc.GetSys()->AddSOB(std::make_unique<TestFormula>()));
    EXPECT_EQ(g_formulasAlive, 1);
    v->Delete();
    EXPECT_EQ(g_formulasAlive, 0);
    EXPECT_TRUE(doc.GetSys()->GetAll().IsEmpty());
    CjeSOBCreator previous;
    // The table of creators is shared by the whole program, so the entry replaced here is kept in
    // `previous` and put back at the end.
    CjeRegisterSOBKind(
        CjeSOBKind::Constant,
        [] { return std::make_unique<TestSOB>(std::set<CjeSOBKind>{CjeSOBKind::Constant}); }, &previous);
    auto* constant = doc.GetSys()->CreateSOB(CjeSOBKind::Constant);
    auto* user = static_cast<TestSOB*>(doc.GetSys()->CreateSOB(CjeSOBKind::Constant));
    ASSERT_TRUE(constant && user);
    CjeChannelVariable variable;
    variable.SetDoc(&doc);
    auto* formula = static_cast<TestFormula*>(doc.GetSys()->AddSOB(std::make_unique<TestFormula>()));
    formula->refers = constant;
    variable.SetDefinition(formula);
    variable.SetConstant(constant);
    // Its own formula still refers to it.
    EXPECT_TRUE(variable.ReleaseConstant());
    EXPECT_EQ(variable.GetConstant(), constant);
    // Another object of the document does.
    formula->refers = nullptr;
    user->m_refs.push_back(constant);
    // Still true, but now the user is a foreign object, so the variable lets go of the constant
    // while the document keeps it. That is why the next step has to set it again.
    EXPECT_TRUE(variable.ReleaseConstant());
    EXPECT_EQ(variable.GetConstant(), nullptr);
    EXPECT_TRUE(doc.GetSys()->GetAll().Contains(constant));
    // Nobody does: it goes.
    user->m_refs.clear();
    variable.SetConstant(constant);
    EXPECT_FALSE(variable.ReleaseConstant());
    EXPECT_FALSE(doc.GetSys()->GetAll().Contains(constant));
    variable.SetDefinition(nullptr);
    CjeRegisterSOBKind(CjeSOBKind::Constant, previous);
}

TEST_F(Variable, ValuesASmoothingOrACurveStoredInAVariableSurviveARecalculation) {
    // A new free variable given a smoothed line or a fitted curve (the Smooth and Trial fit
    // windows' Store) holds those values as its data: a recalculation of the document, which
    // any later edit of another channel starts, keeps them instead of the start value.
    const std::vector<double> xs = {0, 1, 2, 3, 4, 5};
    const std::vector<double> ys = {1, 5, 3, 7, 5, 9};
    for (const bool smooth : {true, false}) {
        SCOPED_TRACE(smooth ? "smoothed" : "fitted");
        DocDouble seams;
        CjeDoc doc{seams.services, seams.dialogs};
        auto ownedStored = std::make_unique<CjeChannelVariable>();
        auto* stored = ownedStored.get();
        stored->SetDoc(&doc);
        doc.GetSys()->AddSOB(std::move(ownedStored));
        // The variable was added by hand, so the evaluation lists are rebuilt before the
        // recalculation that has to reach it.
        doc.GetSys()->RebuildEvalLists();
        // A sensing document: a recalculation runs over all its items.
        doc.m_mode = CjeDocMode::Sensing;
        ASSERT_TRUE(doc.SetItemCount(static_cast<int>(xs.size())));
        RealChannel x(xs), y(ys);
        x.Show(0, 5);
        y.Show(0, 10);
        CjeFunction f;
        f.xChannel = &x;
        f.yChannel = &y;
        if (smooth) {
            f.smoothingPasses = 1;
            f.SmoothIntoChannel(stored);
        } else {
            f.functionKind = 0;
            f.a = 2;
            f.c = 1;
            f.wholeRange = true;
            f.FillChannel(stored);
        }
        std::vector<double> given;
        for (int item = 0; item < static_cast<int>(xs.size()); ++item)
            given.push_back(stored->GetValue(item));
        ASSERT_EQ(stored->GetItemCount(), static_cast<int>(xs.size()));
        // A 0 or a missing value could also come from a variable that nobody filled, and would
        // make the comparison after the recalculation prove nothing.
        for (double value : given)
            ASSERT_TRUE(value != 0 && value != kMissingValue) << value;
        doc.Recalculate(false);
        for (int item = 0; item < static_cast<int>(xs.size()); ++item)
            EXPECT_EQ(stored->GetValue(item), given[static_cast<std::size_t>(item)]) << "item " << item;
    }
}

// A formula class the archive can make, standing for the formula objects.
class StoredFormula : public TestFormula {
public:
    // The creator is made on the first call and lives on from there, so a test must call this once
    // before an archive has to find the class by its name.
    static CxxDynamic& Creator() {
        static CxxDynamicCreator<StoredFormula> creator("TestStoredFormula", 1, 1);
        return creator;
    }
    void Serialize(CxxArchive& ar) override { ar.SerializeClass(Creator()); }
};

// The texts double: one int32 in place of the rule phrases.
class MarkerTexts : public CjeVariableTexts {
public:
    // Storing writes 77. Loading overwrites the marker with what the archive holds, so a read that
    // is out of step by even a byte meets another number and fails there.
    void Serialize(CxxArchive& ar) override {
        std::int32_t marker = 77;
        ar.Exchange(marker);
        if (marker != 77)
            ar.Fail(CxxArchive::kErrorFormat);
    }
    bool IsEmpty() const override { return true; }
    static std::unique_ptr<CjeVariableTexts> Make() { return std::make_unique<MarkerTexts>(); }
};

void CountTexts(CxxArchive& ar, CjeChannelVariable&) {
    MarkerTexts().Serialize(ar);
}

// A stored variable of the version, written field by field from its layout table.
channel_bytes::Bytes OldVariable(CjeChannelVariable& v, int version, bool withDefinition) {
    CxxArchiveMem ar;
    ar.m_storing = true;
    ArchiveRegisterObject(ar, &v);
    ar.SerializeClass(CjeChannelVariable::Creator());
    v.CjeChannelReal::Serialize(ar);
    // Each block is a field that came with that version, in the order of the layout; moving one
    // shifts everything the reader takes after it.
    if (version >= 5)
        CountTexts(ar, v);
    StoredFormula formula;
    ArchiveWriteObjectPtr(ar, withDefinition ? &formula : static_cast<StoredFormula*>(nullptr));
    if (version >= 2)
        ar.WriteBool(false);
    if (version >= 4)
        ArchiveWriteObjectPtr(ar, static_cast<CjeSOB*>(nullptr));
    if (version >= 5) {
        ar.WriteBool(true);
        ar.WriteBool(false);
        ar.WriteDouble(1.5);
    }
    channel_bytes::Bytes b = channel_bytes::Stored(ar);
    // SerializeClass wrote the current version at the very start, low byte first. Replacing that
    // byte makes the reader treat the bytes as the older layout.
    b[0] = static_cast<std::uint8_t>(version);
    return b;
}

// A variable of no document that has the table of rule phrases its document gave it.
void WithTexts(CjeChannelVariable& variable, CjeDoc& doc) {
    variable.SetDoc(&doc);
    variable.SetDoc(nullptr);
}

TEST_F(Variable, OlderLayoutsReadWithTheirDefaultsAndTheCurrentOneRoundTrips) {
    StoredFormula::Creator();
    // The tables come from the document's services: a variable that joined the document once
    // keeps its table.
    DocDouble seams;
    seams.services.variableTexts = &MarkerTexts::Make;
    CjeDoc doc{seams.services, seams.dialogs};
    struct Case {
        int version;
        bool definition;
        CjeSOBKind kind;
        bool usesStored;
        bool wizardOption;
    };
    // Version 1 has no flag for stored values and reads as true, while from version 2 on the false
    // in the bytes counts. The wizard option is stored from version 5, so only version 7 brings it
    // back set.
    for (const Case& c : {Case{1, true, CjeSOBKind::FormulaVariable, true, false},
                          Case{1, false, CjeSOBKind::Variable, true, false},
                          Case{3, true, CjeSOBKind::FormulaVariable, false, false},
                          Case{4, false, CjeSOBKind::Variable, false, false},
                          Case{7, false, CjeSOBKind::Variable, false, true}}) {
        SCOPED_TRACE(c.version);
        CjeChannelVariable source;
        source.SetKind(CjeSOBKind::Variable);
        const channel_bytes::Bytes bytes = OldVariable(source, c.version, c.definition);
        CjeChannelVariable back;
        WithTexts(back, doc);
        CxxArchiveMem in;
        channel_bytes::LoadInto(in, bytes);
        ArchiveRegisterObject(in, &back);
        back.Serialize(in);
        // The definition waits for the master list a document would read next; here the
        // test takes it.
        std::vector<std::unique_ptr<CjeSOB>> waiting;
        // Nobody else owns the formula that the read made, so these pointers destroy it at the end
        // of the pass. The variable must drop its definition before that.
        for (CjeSOB* object : ArchiveTakeUnclaimed<CjeSOB>(in))
            waiting.emplace_back(object);
        EXPECT_EQ(in.BytesLeft(), 0u);
        EXPECT_EQ(back.GetKind(), c.kind);
        EXPECT_EQ(back.GetUsesStoredValues(), c.usesStored);
        EXPECT_EQ(back.GetDefinition() != nullptr, c.definition);
        EXPECT_EQ(back.m_wizardOption, c.wizardOption);
        back.SetDefinition(nullptr);
    }
    EXPECT_EQ(g_formulasAlive, 0);

    CjeChannelVariable v;
    WithTexts(v, doc);
    v.m_usesStoredValues = true;
    v.m_spareValue = 2.5;
    CxxArchiveMem out;
    out.m_storing = true;
    ArchiveRegisterObject(out, &v);
    v.Serialize(out);
    CjeChannelVariable back;
    CxxArchiveMem in;
    channel_bytes::LoadInto(in, channel_bytes::Stored(out));
    // The table of rule phrases has to be there before the read, since the archive holds its
    // marker in the middle of the variable's fields.
    WithTexts(back, doc);
    ArchiveRegisterObject(in, &back);
    back.Serialize(in);
    EXPECT_EQ(in.BytesLeft(), 0u);
    EXPECT_TRUE(back.GetUsesStoredValues());
    EXPECT_EQ(back.m_spareValue, 2.5);

    // A variable without a table of rule phrases is never written.
    CjeChannelVariable bare;
    CxxArchiveMem refused;
    refused.m_storing = true;
    ArchiveRegisterObject(refused, &bare);
    EXPECT_ANY_THROW(bare.Serialize(refused));
}

// The editor double: turns the variable stepped (kind 21) or asks for its deletion.
struct EditorScript {
    bool makeStepped = false;
    bool deleteIt = false;
    bool option = false;
    int page = 4;
    CjeVariableEditRequest seen;
};
EditorScript g_editor;

// The request is copied before the script changes anything, so `seen` shows what the wizard was
// given and not what the editor made of it.
bool RunEditor(CjeVariableEditRequest& request) {
    g_editor.seen = request;
    if (g_editor.makeStepped)
        request.channel->SetKind(CjeSOBKind::SteppedVariable);
    request.deleteVariable = g_editor.deleteIt;
    request.option = g_editor.option;
    request.page = g_editor.page;
    return true;
}

TEST_F(Variable, TheWizardRemembersItsPageAndOptionAndCanDeleteTheVariable) {
    DocDouble seams;
    seams.dialogs.variableEditor = &RunEditor;
    CjeDoc doc{seams.services, seams.dialogs};
    doc.m_variableWizardPage = 1;
    doc.m_variableWizardOption = true;
    // Made with plain new and not deleted here, because the second run of the wizard is told to
    // delete it; `v` must not be used after that.
    auto* v = new CjeChannelVariable;
    v->SetDoc(&doc);

    // A free variable starts the wizard with the option off unless forced on.
    g_editor = EditorScript();
    g_editor.makeStepped = true;
    EXPECT_TRUE(v->EditInWizard(false, true));
    EXPECT_EQ(g_editor.seen.kind, CjeSOBKind::Variable);
    EXPECT_EQ(g_editor.seen.page, 1);
    EXPECT_TRUE(g_editor.seen.option);
    EXPECT_EQ(doc.m_variableWizardPage, 4);
    // The option came back clear from a variable that was not defined: kept as it was.
    EXPECT_TRUE(doc.m_variableWizardOption);
    EXPECT_EQ(v->GetKind(), CjeSOBKind::SteppedVariable);

    g_editor = EditorScript();
    g_editor.deleteIt = true;
    // Cleared first, so that the mark checked below can only come from the deletion.
    doc.m_modified = false;
    EXPECT_FALSE(v->EditInWizard(false, false));
    EXPECT_TRUE(doc.IsModified());

    // Without a document there is nobody to ask.
    CjeChannelVariable w;
    EXPECT_FALSE(w.EditInWizard(false, false));
    EXPECT_FALSE(w.EditDefinition());
}

} // namespace

} // namespace cje_channel_variable_test
