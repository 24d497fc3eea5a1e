// The rule editor's two-part sentence: moving between the parts, the texts and the
// selection it shows, clicks mapped back to tokens, and the condition turned into a formula.
#include "FormulaFixture.h"

#include "engine/language/CjeDescToken.h"
#include "engine/language/CjeRule.h"
#include "engine/language/CjeRuleDesc.h"

#include "tests/core/VectorArchive.h"

#include <string>

namespace {

// Checks the views CjeRuleDesc and CjeActionDesc over conditions and actions parsed from formula
// text. The rule view has a current part, 0 for the condition and 1 for the action, and each
// part's sentence keeps its own cursor. Selections and clicks are character offsets into the text
// that GetText returns for both parts together. Editing fills a sentence with tokens, and Apply
// turns a changed condition sentence back into a formula.
class CjeRuleDescTest : public FormulaFixture {
protected:
    CjeRuleDescTest() {
        InstallRuleObjects();
        va = Variable(u"vee a", u"VA");
        c = Named(u"gamma", u"C");
        rule = static_cast<CjeRule*>(doc.GetSys()->CreateSOB(CjeSOBKind::Rule));
        rule->m_action.SetTarget(va);
        Parse(rule->m_condition, u"A > 5");
        Parse(rule->m_action, u"A + 1");
        // Set last, when the rule already has its target and both formulas.
        desc.SetRule(rule);
    }
    static void Parse(CjeEvalPtr& holder, const char16_t* text) {
        CjeEval* eval = holder.Attach(nullptr);
        eval->SetText(text);
        ASSERT_TRUE(eval->ParseText());
    }
    // Writes the condition sentence as the editor would have left it.
    void WriteCondition(std::initializer_list<CjeDescToken> tokens) {
        CjeDesc& sentence = rule->m_condition.GetEval()->GetSentence();
        sentence.clear();
        for (const CjeDescToken& t : tokens)
            sentence.push_back(t);
        // The cursor goes behind the last token. The sentence and its holder each carry a mark of
        // the edit, and both are set here because the tokens bypass the view's own editing calls.
        sentence.m_cursor = sentence.Count();
        sentence.m_changed = true;
        rule->m_condition.m_edited = true;
    }
    // The objects the sentences name, as a document writes them before its rules.
    void Known(CxxArchive& ar, CjeAction* action) {
        // The writing and the reading archives both come through here, so the objects are
        // registered in the same order on either side. A new object that a sentence names belongs
        // in this list too.
        ArchiveRegisterObject(ar, rule);
        ArchiveRegisterObject(ar, action);
        ArchiveRegisterObject(ar, &doc);
        ArchiveRegisterObject(ar, va);
        ArchiveRegisterObject(ar, a);
    }
    std::string Text() {
        CxxTString text;
        desc.GetText(text, false);
        return Utf8Of(text);
    }

    CjeChannelVariable* va = nullptr;
    TestChannel* c = nullptr;
    CjeRule* rule = nullptr;
    CjeRuleDesc desc;
};

TEST_F(CjeRuleDescTest, AnUneditedRuleReadsFromItsFormulae) {
    ASSERT_TRUE(desc.BeginEdit());
    CxxTString words;
    rule->GetConditionWords(words);
    // In the two-line text each part ends in four spaces, and the line break counts as two
    // characters in the offsets below. The one-line text has neither and joins the parts with a
    // comma.
    const std::string first = "If " + Utf8Of(words) + "    \r\n";
    EXPECT_EQ(Text(), first + "make VA = A + 1    ");
    CxxTString line;
    desc.GetLineText(line, false);
    EXPECT_EQ(Utf8Of(line), "If " + Utf8Of(words) + ", make VA = A + 1");

    // The target is what the action part marks while its cursor is home.
    const int make = static_cast<int>(first.size() + 5);
    desc.SelectPart(1, 0);
    int start = 0, end = 0;
    desc.GetSelection(start, end, false);
    EXPECT_EQ(start, make);
    EXPECT_EQ(end, make + 2);
    // Cursor 1 stands behind the target, so the selection now starts where "VA" ends.
    desc.SelectPart(1, 1);
    desc.GetSelection(start, end, false);
    EXPECT_EQ(start, make + 2);

    // Clicks: the first line is the condition; behind the target is the formula.
    desc.HitTest(4, false);
    EXPECT_EQ(desc.GetPart(), 0);
    // Between "V" and "A" the click still belongs to the target, cursor 0; one character further
    // on it lands behind the target, cursor 1.
    desc.HitTest(make + 1, false);
    EXPECT_EQ(desc.GetPart(), 1);
    EXPECT_EQ(desc.GetActionSentence()->m_cursor, 0);
    desc.HitTest(make + 2, false);
    EXPECT_EQ(desc.GetActionSentence()->m_cursor, 1);
}

TEST_F(CjeRuleDescTest, TheCursorCrossesBetweenTheParts) {
    WriteCondition({CjeDescToken(kDescObject, a, u""), CjeDescToken(kDescGreater, nullptr, u""),
                    CjeDescToken(kDescNumber, nullptr, u"5")});
    desc.SetRule(rule);
    // Three tokens give cursor positions 0 to 3, so 3 is the end of the condition. One step right
    // from there enters the action at 0, and one step left comes back to 3.
    desc.SelectPart(0, 3);
    desc.CursorRight();
    EXPECT_EQ(desc.GetPart(), 1);
    EXPECT_EQ(desc.GetActionSentence()->m_cursor, 0);
    desc.CursorLeft();
    EXPECT_EQ(desc.GetPart(), 0);
    EXPECT_EQ(desc.GetConditionSentence()->m_cursor, 3);
    // The view is already at part 0, cursor 3, so the call has nothing to move and reports false.
    EXPECT_FALSE(desc.SelectPart(0, 3));
    EXPECT_TRUE(desc.SetCursorEnd(1));
    // Fails only if a join is offered while the action sentence holds fewer than two tokens.
    EXPECT_FALSE(desc.CanRelationJoin() && desc.GetActionSentence()->Count() < 2);
}

TEST_F(CjeRuleDescTest, EditingTheConditionClearsBecomes) {
    rule->m_becomes = true;
    ASSERT_TRUE(desc.BeginEdit());
    // BeginEdit does not translate the existing formula into tokens: the condition sentence starts
    // out empty, and the object placed next is its first token.
    EXPECT_EQ(desc.GetConditionSentence()->Count(), 0);
    EXPECT_TRUE(desc.PlaceObject(a));
    EXPECT_TRUE(rule->m_condition.m_edited);
    EXPECT_FALSE(rule->m_becomes);
    // The edit mark belongs to one holder, so a change to the condition leaves the action
    // unmarked.
    EXPECT_FALSE(rule->m_action.m_edited);
}

TEST_F(CjeRuleDescTest, ApplyTurnsAChangedConditionIntoItsFormula) {
    // Nothing changed: nothing is parsed.
    ASSERT_TRUE(desc.BeginEdit());
    // Starts as true so that Apply has to write false itself.
    bool changed = true;
    EXPECT_TRUE(desc.Apply(false, changed));
    EXPECT_FALSE(changed);
    EXPECT_EQ(JoinedText(*rule->m_condition.GetEval()), "A > 5");

    WriteCondition({CjeDescToken(kDescObject, a, u""), CjeDescToken(kDescGreater, nullptr, u""),
                    CjeDescToken(kDescNumber, nullptr, u"5"), CjeDescToken(kDescJoinAnd, nullptr, u""),
                    CjeDescToken(kDescObject, b, u""), CjeDescToken(kDescLess, nullptr, u""),
                    CjeDescToken(kDescObject, c, u"")});
    EXPECT_TRUE(desc.Apply(false, changed));
    EXPECT_TRUE(changed);
    CjeEval& eval = *rule->m_condition.GetEval();
    // The same tokens as the formula typed by symbol, each space shown once.
    CjeEval typed = Parsed(u"A > 5 AND B < C");
    EXPECT_EQ(JoinedText(eval), "A > 5 AND B < C");
    EXPECT_EQ(JoinedText(typed), "A > 5 AND B < C");
    EXPECT_EQ(KindsOf(eval), KindsOf(typed));
    CjeSOBList list, typedList;
    eval.CollectReferenced(list, 0, false);
    typed.CollectReferenced(typedList, 0, false);
    // The counts are asserted first because the loop reads three entries from each list. The order
    // is that of appearance in the formula: a, b, c.
    ASSERT_EQ(list.Count(), 3);
    ASSERT_EQ(typedList.Count(), 3);
    const CjeSOB* expected[] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list.GetAt(i), expected[i]);
        EXPECT_EQ(typedList.GetAt(i), expected[i]);
    }
    // By name the references change and the spacing does not.
    eval.SetMode(true, nullptr);
    EXPECT_EQ(JoinedText(eval), "alpha > 5 AND beta < gamma");

    // A condition that breaks off cannot become a formula.
    WriteCondition({CjeDescToken(kDescObject, a, u""), CjeDescToken(kDescGreater, nullptr, u"")});
    // Moves away from the condition first, so that finding part 0 afterwards shows that the failed
    // Apply went back to it. Cursor 2 is behind "A >", where the right-hand operand is lacking.
    desc.SelectPart(1, 0);
    EXPECT_FALSE(desc.Apply(false, changed));
    EXPECT_EQ(desc.GetPart(), 0);
    EXPECT_EQ(desc.GetConditionSentence()->m_cursor, 2);
}

TEST_F(CjeRuleDescTest, AnEdgeActionsEditedConditionSaysItBecomesTrue) {
    auto* action = static_cast<CjeAction*>(doc.GetSys()->CreateSOB(CjeSOBKind::Action));
    Parse(action->m_condition, u"A > 5");
    action->m_actionType = 4;
    CjeActionDesc actionDesc;
    actionDesc.SetAction(action);
    CxxTString text;
    actionDesc.GetText(text, false);
    // rfind with position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(Utf8Of(text).rfind("If A ", 0), 0u) << Utf8Of(text);
    // With both flags set the opening changes from "If A " to "If it becomes true that ", although
    // the formula is the same.
    action->m_condition.m_edited = true;
    action->m_becomes = true;
    actionDesc.GetText(text, false);
    EXPECT_EQ(Utf8Of(text).rfind("If it becomes true that ", 0), 0u) << Utf8Of(text);
    EXPECT_EQ(Utf8Of(text).substr(Utf8Of(text).size() - 6), ", stop");
}

TEST_F(CjeRuleDescTest, StoredSentenceViewsRoundTrip) {
    ASSERT_TRUE(desc.BeginEdit());
    // Makes part 1 the current one, which the view read back has to report.
    desc.SelectPart(1, 0);
    auto* action = static_cast<CjeAction*>(doc.GetSys()->CreateSOB(CjeSOBKind::Action));
    Parse(action->m_condition, u"A > 5");
    CjeActionDesc actionDesc;
    actionDesc.SetAction(action);
    const auto write = [&](auto& view) {
        VectorArchive out(true);
        Known(out, action);
        view.Serialize(out);
        return out.bytes;
    };
    const std::vector<unsigned char> ruleBytes = write(desc);
    const std::vector<unsigned char> actionBytes = write(actionDesc);

    // Opened after the first records are written and before any is read; it lasts to the end of
    // the test, so the views are also written again under it.
    CjeDoc::ReadingScope reading(&doc);
    CjeRuleDesc ruleBack;
    CjeActionDesc actionBack;
    VectorArchive ruleIn(ruleBytes);
    Known(ruleIn, action);
    ruleBack.Serialize(ruleIn);
    // Nothing left over means that reading consumed exactly what writing produced.
    EXPECT_EQ(ruleIn.BytesLeft(), 0u);
    EXPECT_EQ(ruleBack.GetRule(), rule);
    EXPECT_EQ(ruleBack.GetPart(), 1);
    // The view works on the rule's own sentences, not on the copies in the record.
    EXPECT_EQ(ruleBack.GetConditionSentence(), &rule->m_condition.GetEval()->GetSentence());
    // Writing the restored view again and comparing bytes also covers stored state that the checks
    // above do not ask for.
    EXPECT_EQ(write(ruleBack), ruleBytes);

    VectorArchive actionIn(actionBytes);
    Known(actionIn, action);
    actionBack.Serialize(actionIn);
    EXPECT_EQ(actionIn.BytesLeft(), 0u);
    EXPECT_EQ(write(actionBack), actionBytes);
}

} // namespace
