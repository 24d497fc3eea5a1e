// A merge completes the formulas and rules it copies: their evaluators refer to the copies
// in the open document, never to the closed source, and a formula whose variable stayed
// behind stays empty.
#include "FormulaFixture.h"

#include "engine/document/parts/CjeDocMerge.h"
#include "engine/language/CjeRule.h"

#include <memory>

namespace {

// Builds a second document, source, beside the inherited open document doc and fills it with
// channels, variables, two formulas and a rule that refer to one another. The test merges source
// into doc, destroys source, and then inspects only what doc holds. The raw pointers kept here
// point into source, so they are usable only until it is reset; after that the copies have to be
// looked up by kind and name.
class LanguageMerge : public FormulaFixture {
protected:
    LanguageMerge() {
        InstallRuleObjects();
        source = std::make_unique<CjeDoc>(seams.services, seams.dialogs);
        CjeSys& sys = *source->GetSys();
        alpha = static_cast<TestChannel*>(sys.CreateSOB(CjeSOBKind::AnalogChannel));
        alpha->SetName(u"alpha");
        alpha->SetSymbol(u"A");
        for (int i = 0; i < 3; ++i)
            alpha->SetValue(i, i + 1.0);
        alpha->SetItemCount(3);
        idle = static_cast<TestChannel*>(sys.CreateSOB(CjeSOBKind::AnalogChannel));
        idle->SetName(u"idle");
        idle->SetSymbol(u"I");
        // Clearing m_inUse is what makes the merge leave an object behind; idle and unused are the
        // two such cases here.
        idle->m_inUse = false;
        doubled = SourceVariable(u"doubled", u"D");
        unused = SourceVariable(u"unused", u"U");
        unused->m_inUse = false;
        doubling = SourceFormula(doubled, u"A * 2 + I");
        // Its input A is copied, so only the absent output variable can be the reason this formula
        // arrives empty.
        orphan = SourceFormula(unused, u"A + 1");
        rule = static_cast<CjeRule*>(sys.CreateSOB(CjeSOBKind::Rule));
        rule->m_action.SetTarget(doubled);
        Parse(rule->m_condition, u"A > 1");
        Parse(rule->m_action, u"A * 10");
        // Both flags are set so that a copy that left them false would fail the last two checks.
        rule->m_becomes = true;
        rule->m_showLinks = true;
    }
    // Drops the source while the base fixture's seams, with which it was built, still exist. It
    // does nothing when the test has already reset it.
    ~LanguageMerge() override { source.reset(); }

    CjeChannelVariable* SourceVariable(const char16_t* name, const char16_t* symbol) {
        auto* v = static_cast<CjeChannelVariable*>(source->GetSys()->CreateSOB(CjeSOBKind::Variable));
        v->SetName(name);
        v->SetSymbol(symbol);
        return v;
    }
    // Links formula and output in both directions, because the test later reaches the copy through
    // GetDefinition and checks the way back through GetOutput.
    CjeFormula* SourceFormula(CjeChannelVariable* output, const char16_t* text) {
        auto* f = static_cast<CjeFormula*>(source->GetSys()->CreateSOB(CjeSOBKind::Formula));
        f->SetOutput(output);
        output->AttachDefinition(f);
        f->GetEvaluator()->SetText(text);
        EXPECT_TRUE(f->GetEvaluator()->ParseText());
        return f;
    }
    // ASSERT_TRUE needs a function returning void. A failure returns from this helper only, so the
    // constructor runs on, but googletest then skips the test body.
    static void Parse(CjeEvalPtr& holder, const char16_t* text) {
        CjeEval* eval = holder.Attach(nullptr);
        eval->SetText(text);
        ASSERT_TRUE(eval->ParseText());
    }
    // The open document's object of the kind and name.
    CjeSOB* Find(CjeSOBKind kind, const CxxTString& name) {
        for (CjeSOB* object : doc.GetSys()->GetAll())
            if (object->GetKind() == kind && object->GetName() == name)
                return object;
        return nullptr;
    }

    std::unique_ptr<CjeDoc> source;
    TestChannel* alpha = nullptr;
    TestChannel* idle = nullptr;
    CjeChannelVariable* doubled = nullptr;
    CjeChannelVariable* unused = nullptr;
    CjeFormula* doubling = nullptr;
    CjeFormula* orphan = nullptr;
    CjeRule* rule = nullptr;
};

} // namespace

TEST_F(LanguageMerge, FormulasAndRulesReferToTheCopiesOnly) {
    ASSERT_TRUE(doc.MergeDataFile(source.get()));
    source.reset();

    // The kinds change in the merge: alpha was created as an AnalogChannel and is sought as a
    // Variable, while doubled was created as a Variable and is sought as a FormulaVariable.
    CjeSOB* alphaCopy = Find(CjeSOBKind::Variable, u"alpha");
    auto* doubledCopy = dynamic_cast<CjeChannelVariable*>(Find(CjeSOBKind::FormulaVariable, u"doubled"));
    ASSERT_NE(alphaCopy, nullptr);
    ASSERT_NE(doubledCopy, nullptr);
    EXPECT_EQ(Find(CjeSOBKind::Variable, u"unused"), nullptr);

    // The formula of the copied variable: bound both ways, "I" (not copied) dropped.
    auto* formula = dynamic_cast<CjeFormula*>(doubledCopy->GetDefinition());
    ASSERT_NE(formula, nullptr);
    EXPECT_EQ(formula->GetOutput(), doubledCopy);
    CjeEval& eval = *formula->GetEvaluator();
    EXPECT_EQ(eval.GetDoc(), &doc);
    EXPECT_TRUE(eval.Uses(alphaCopy));
    EXPECT_EQ(eval.m_missingChannels, 1);

    // The formula whose variable stayed behind is there, empty and unbound.
    int formulas = 0;
    for (CjeSOB* object : doc.GetSys()->GetFormulae()) {
        auto* f = dynamic_cast<CjeFormula*>(object);
        ASSERT_NE(f, nullptr);
        ++formulas;
        if (f != formula) {
            EXPECT_EQ(f->GetOutput(), nullptr);
            EXPECT_FALSE(f->GetEvaluator()->HasTokens());
        }
    }
    // Both doubling and orphan are copied, so a formula is not skipped because its output was.
    EXPECT_EQ(formulas, 2);

    // The rule acts on the copy, reads the copy and keeps its flags.
    auto* ruleCopy = dynamic_cast<CjeRule*>(doc.GetSys()->GetRules().First());
    ASSERT_NE(ruleCopy, nullptr);
    EXPECT_EQ(ruleCopy->GetRuleTarget(), doubledCopy);
    EXPECT_TRUE(ruleCopy->m_condition.Uses(alphaCopy));
    EXPECT_TRUE(ruleCopy->m_action.Uses(alphaCopy));
    EXPECT_EQ(ruleCopy->m_condition.GetEval()->GetDoc(), &doc);
    EXPECT_TRUE(ruleCopy->m_becomes);
    EXPECT_TRUE(ruleCopy->m_showLinks);
}
