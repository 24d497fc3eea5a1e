/*
 * Checks the edits made to a sentence of tokens at its cursor, under the grammars for statements,
 * conditions and actions. The first test is a table: each case runs one edit on its own sentence
 * and compares the result, tokens, cursor and changed flag. The other three are scripts that apply
 * many edits to one sentence in turn; after each step RunScript parses a copy and demands that the
 * edited sentence already holds the same state. The table therefore covers refusals and odd
 * cursors, the scripts whatever state builds up from one edit to the next.
 */
#include "engine/language/CjeDesc.h"

#include "engine/document/objects/CjeSOBList.h"
#include "tests/engine/language/SentenceFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using DescEditTest = SentenceTest;
using Edit = std::function<bool(CjeDesc&)>;

// Kind 32 is the phrase placed in conditions, 31 the one placed in actions. The text u"30" is the
// value that reappears when a phrase is split; it has nothing to do with kind 30, the number token
// that then holds it.
const CjeDescText kFull(32, 30, u"30", u"the tank is full");
const CjeDescText kFill(31, 100, u"100", u"fill the tank");

TEST_F(DescEditTest, EditsAtTheCursor) {
    // The list for the two RebuildDependsUpon cases. Objects already in the sentence stay, in
    // their order, if the list has them; the others go, and what is still lacking is added behind.
    // A sentence with c and d thus becomes c, b: d is dropped, c keeps its place and b follows.
    CjeSOBList bAndC;
    bAndC.Append(&b);
    bAndC.Append(&c);
    struct Case {
        const char* what;
        CjeDesc desc;
        // Where a lambda ends in ", true", the edit's own result is not checked and only the state
        // afterwards counts. Some lambdas also compare a token's text, so a false result can mean
        // a wrong text as well as a refused edit.
        Edit edit;
        bool result;
        std::vector<int> kinds;
        // An empty list means that the objects are not compared, not that there should be none.
        std::vector<CjeSOB*> objects;
        // The position expected after the edit. A Sentence built without a position starts with
        // its cursor behind the last token, as the refused kind 0 shows: one token, cursor 1.
        int cursor;
        // True for accepted edits at the cursor, for both resets and for SetSubjectToken.
        // RebuildDependsUpon, DeleteLastObject, EraseAt, DropObject and ReplaceObject leave the
        // flag false even where they alter tokens.
        bool changed;
    };
    // The grammar passed in decides what the same word does: relation 15 put between two operands
    // gains a closing 13 in a statement, but nothing in an action.
    const auto S = DescGrammar::kStatement;
    const auto C = DescGrammar::kCondition;
    const auto A = DescGrammar::kAction;
    // Tokens are given as kind, object and text. Two examples of the steps inside one edit: word
    // 15 placed at cursor 1 of 12, 17, 12 takes the place of the 17, then a 13 is added at the
    // end, giving 12, 15, 12, 13; if a 14 already stands there, it is kept and no 13 is added.
    // Word 23 placed on phrase 32 with text "30" first splits the phrase into 22 and a number
    // "30", then replaces the 22, giving 12, 23, 30.
    Case cases[] = {
        {"an or relation placed on a relation closes its list",
         Sentence({{12, &a}, {17}, {12, &b}}, 1),
         [&](CjeDesc& s) { return s.PlaceWord(15, S); },
         true,
         {12, 15, 12, 13},
         {&a, nullptr, &b, nullptr},
         3,
         true},
        {"an or relation placed where a suffix stands keeps it",
         Sentence({{12, &a}, {17}, {12, &b}, {14}}, 1),
         [&](CjeDesc& s) { return s.PlaceWord(16, S); },
         true,
         {12, 16, 12, 14},
         {},
         3,
         true},
        {"an or relation in an action gets no suffix",
         Sentence({{12, &a}, {17}, {12, &b}}, 1),
         [&](CjeDesc& s) { return s.PlaceWord(15, A); },
         true,
         {12, 15, 12},
         {},
         2,
         true},
        {"no word of kind 0",
         Sentence({{12, &a}}),
         [&](CjeDesc& s) { return s.PlaceWord(0, S); },
         false,
         {12},
         {},
         1,
         false},
        {"a word carries the object it replaces",
         Sentence({{12, &a}, {8}, {12, &b}}, 2),
         [&](CjeDesc& s) { return s.PlaceWord(5, S); },
         true,
         {12, 8, 5},
         {&a, nullptr, &b},
         3,
         true},
        {"digits typed at the end make one number",
         Sentence({{12, &a}, {21}}),
         [&](CjeDesc& s) { return s.TypeText(u"1", S) && s.TypeText(u"2", S) && s[2].m_text == u"12"; },
         true,
         {12, 21, 30},
         {},
         2,
         true},
        {"a condition refuses a number behind an operand",
         Sentence({{12, &b}}),
         [&](CjeDesc& s) { return s.TypeText(u"1", C); },
         false,
         {12},
         {},
         1,
         false},
        {"a phrase replaces a comparison and its number",
         Sentence({{12, &a}, {22}, {30, nullptr, u"5"}}, 1),
         [&](CjeDesc& s) { return s.PlaceRuleText(&a, kFull, C); },
         true,
         {12, 32},
         {&a, &a},
         2,
         true},
        {"a phrase cuts what is no operand behind the comparison",
         Sentence({{12, &a}, {22}, {28}, {12, &b}}, 1),
         [&](CjeDesc& s) { return s.PlaceRuleText(&a, kFull, C); },
         true,
         {12, 32},
         {},
         2,
         true},
        {"a phrase needs its variable before it",
         Sentence({{12, &b}, {22}}, 1),
         [&](CjeDesc& s) { return s.PlaceRuleText(&a, kFull, C); },
         false,
         {12, 22},
         {},
         1,
         false},
        {"an action's phrase cuts everything behind it",
         Sentence({{12, &a}, {21}, {30, nullptr, u"5"}}, 1),
         [&](CjeDesc& s) { return s.PlaceRuleText(&a, kFill, A); },
         true,
         {12, 31},
         {&a, &a},
         2,
         true},
        {"a word on a phrase splits it first",
         Sentence({{12, &a}, {32, &a, u"30"}}, 1),
         [&](CjeDesc& s) { return s.PlaceWord(23, C) && s[2].m_text == u"30"; },
         true,
         {12, 23, 30},
         {},
         2,
         true},
        {"a new object before a phrase splits the phrase",
         Sentence({{12, &a}, {32, &a, u"30"}}, 0),
         [&](CjeDesc& s) { return s.PlaceObject(&b, C) && s[2].m_text == u"30"; },
         true,
         {12, 22, 30},
         {&b, nullptr, nullptr},
         1,
         true},
        {"a statement's subject is not replaced by another",
         Sentence({{12, &a}, {7}}, 0),
         [&](CjeDesc& s) { return s.PlaceObject(&b, S); },
         false,
         {12, 7},
         {&a, nullptr},
         0,
         false},
        {"an object placed behind a verb",
         Sentence({{12, &a}, {7}}),
         [&](CjeDesc& s) { return s.ParseStatement() && s.PlaceObject(&b, S); },
         true,
         {12, 7, 12},
         {&a, nullptr, &b},
         3,
         true},
        {"depends upon is rebuilt from a list",
         Sentence({{12, &a}, {7}, {12, &c}, {12, &d}}),
         [&](CjeDesc& s) { return s.RebuildDependsUpon(&a, bAndC); },
         true,
         {12, 7, 12, 12},
         {&a, nullptr, &c, &b},
         4,
         false},
        {"rebuilding keeps objects, not words",
         Sentence({{12, &a}, {15}, {5, &b}, {13}}),
         [&](CjeDesc& s) { return s.RebuildDependsUpon(&a, bAndC); },
         true,
         {12, 7, 12, 12},
         {&a, nullptr, &b, &c},
         4,
         false},
        {"the last object goes",
         Sentence({{12, &a}, {7}, {12, &b}, {12, &c}}),
         [&](CjeDesc& s) { return s.DeleteLastObject(), true; },
         true,
         {12, 7, 12},
         {&a, nullptr, &b},
         3,
         false},
        {"an object token without object goes first",
         Sentence({{12, &a}, {7}, {12, &b}, {12}, {12, &c}}),
         [&](CjeDesc& s) { return s.DeleteLastObject(), true; },
         true,
         {12, 7, 12, 12},
         {&a, nullptr, &b, &c},
         4,
         false},
        {"a statement is not cut at its subject",
         Sentence({{12, &a}, {7}, {12, &b}}, 0),
         [&](CjeDesc& s) { return s.TruncateAtCursor(S); },
         false,
         {12, 7, 12},
         {},
         0,
         false},
        {"a statement cut behind its subject",
         Sentence({{12, &a}, {7}, {12, &b}}, 1),
         [&](CjeDesc& s) { return s.TruncateAtCursor(S); },
         true,
         {12},
         {&a},
         1,
         true},
        {"a statement cut beyond its end cuts the last token",
         Sentence({{12, &a}, {7}, {12, &b}}, 9),
         [&](CjeDesc& s) { return s.TruncateAtCursor(S); },
         true,
         {12, 7},
         {},
         2,
         true},
        {"a condition may be cut whole",
         Sentence({{12, &a}, {22}}, 0),
         [&](CjeDesc& s) { return s.TruncateAtCursor(C); },
         true,
         {},
         {},
         0,
         true},
        {"an action cut at 0 keeps an empty target",
         Sentence({{12, &a}, {21}, {30, nullptr, u"5"}}, 0),
         [&](CjeDesc& s) { return s.TruncateAtCursor(A); },
         true,
         {12},
         {nullptr},
         0,
         true},
        {"an action's target is emptied",
         Sentence({{12, &a}, {31, &a, u"100"}}, 2),
         [&](CjeDesc& s) { return s.ResetAction(), true; },
         true,
         {12},
         {nullptr},
         0,
         true},
        {"a statement is reset to its subject and verb",
         Sentence({{5, &a}, {15}, {12, &b}, {13}}),
         [&](CjeDesc& s) { return s.ResetStatement(), true; },
         true,
         {12, 7},
         {&a, nullptr},
         1,
         true},
        {"a qualified subject keeps its qualifier",
         Sentence({{6, &a}, {7}}),
         [&](CjeDesc& s) { return s.SetSubjectToken(&b, true); },
         true,
         {6, 7},
         {&b, nullptr},
         2,
         true},
        {"erasing from an empty sentence does nothing",
         Sentence({}),
         [&](CjeDesc& s) { return s.EraseAt(0), true; },
         true,
         {},
         {},
         0,
         false},
        {"erasing outside removes the last token",
         Sentence({{12, &a}, {7}}, 0),
         [&](CjeDesc& s) { return s.EraseAt(5), true; },
         true,
         {12},
         {},
         0,
         false},
        {"a dropped variable's phrase is split",
         Sentence({{12, &a}, {32, &a, u"30"}}),
         [&](CjeDesc& s) { return s.DropObject(&a), true; },
         true,
         {12, 22, 30},
         {nullptr, nullptr, nullptr},
         2,
         false},
        {"a replaced variable keeps its phrase",
         Sentence({{12, &a}, {32, &a, u"30"}}),
         [&](CjeDesc& s) { return s.ReplaceObject(&a, &plain), true; },
         true,
         {12, 32},
         {&plain, &plain},
         2,
         false},
    };
    // Taken by non-const reference because the edit works on the case's own sentence, which the
    // checks after it then read.
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.edit(c.desc), c.result);
        EXPECT_EQ(Kinds(c.desc), c.kinds);
        // A case that expects an empty sentence also lands here with no objects; its empty kinds
        // list has already settled the matter.
        if (!c.objects.empty()) {
            EXPECT_EQ(Objects(c.desc), c.objects);
        }
        EXPECT_EQ(c.desc.m_cursor, c.cursor);
        EXPECT_EQ(c.desc.m_changed, c.changed);
    }
}

// After every step the may-follow bytes are those a fresh parse of the tokens gives, and
// the changed byte is set exactly by the steps that change the tokens.
struct Step {
    const char* what;
    Edit edit;
    // The flag expected after this step alone. It is not a plain sign of altered tokens: the
    // script steps for RebuildDependsUpon and DeleteLastObject expect false.
    bool changed;
};

// The steps share one sentence, so each depends on those before it, and a step moved or left out
// shifts the positions that later ones set by hand. Each step has to be accepted; refused edits
// belong in the table above.
void RunScript(CjeDesc& desc, DescGrammar grammar, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Cleared for each step, or the first edit that sets it would hide a later one that fails
        // to.
        desc.m_changed = false;
        EXPECT_TRUE(step.edit(desc));
        EXPECT_EQ(desc.m_changed, step.changed);
        // Parsing a copy leaves the sentence itself as the edit left it. Parsing the original
        // instead would repair stale state and the comparison below could not fail.
        CjeDesc fresh = desc;
        // Conditions have a parser of their own; statements and actions both go through
        // ParseStatement.
        if (grammar == DescGrammar::kCondition)
            fresh.ParseCondition();
        else
            fresh.ParseStatement();
        // The copy began with the same flag, so equality here means that parsing by itself neither
        // sets nor clears it.
        EXPECT_EQ(fresh.m_changed, desc.m_changed);
        EXPECT_EQ(Kinds(fresh), Kinds(desc));
        EXPECT_EQ(Joiners(fresh), Joiners(desc));
        // An edit that alters tokens without bringing this state up to date would still show the
        // values of the step before, and differ from the fresh parse here.
        EXPECT_EQ(desc.m_relationMayFollow, fresh.m_relationMayFollow);
        EXPECT_EQ(desc.m_operandMayFollow, fresh.m_operandMayFollow);
        EXPECT_EQ(desc.m_suffixMayFollow, fresh.m_suffixMayFollow);
        EXPECT_EQ(desc.m_lastOperand, fresh.m_lastOperand);
        EXPECT_EQ(desc.m_lastVerb, fresh.m_lastVerb);
        EXPECT_GE(desc.m_cursor, 0);
        // Count() itself is a valid position: it lies behind the last token, where the next word
        // is added.
        EXPECT_LE(desc.m_cursor, desc.Count());
    }
}

TEST_F(DescEditTest, AStatementWrittenStepByStep) {
    CjeSOBList list;
    list.Append(&c);
    const auto S = DescGrammar::kStatement;
    CjeDesc desc;
    // Typing "2" and "5" makes the single number "25" and leaves the cursor on it, so CursorRight
    // has to come before the suffix. The sentence then runs subject, relation, operand, number,
    // suffix, second relation, which is why the script goes back to position 5 to replace that
    // relation.
    RunScript(desc, S,
              {
                  {"subject", [&](CjeDesc& s) { return s.SetSubject(&a, false); }, true},
                  {"relation", [&](CjeDesc& s) { return s.PlaceWord(15, S); }, true},
                  {"first operand", [&](CjeDesc& s) { return s.PlaceObject(&b, S); }, true},
                  {"number", [&](CjeDesc& s) { return s.TypeText(u"2", S); }, true},
                  {"more digits", [&](CjeDesc& s) { return s.TypeText(u"5", S); }, true},
                  {"past the number", [&](CjeDesc& s) { return s.CursorRight(), true; }, false},
                  {"suffix", [&](CjeDesc& s) { return s.PlaceWord(14, S); }, true},
                  {"second relation", [&](CjeDesc& s) { return s.PlaceWord(19, S); }, true},
                  {"its operand", [&](CjeDesc& s) { return s.PlaceObject(&c, S); }, true},
                  {"third relation", [&](CjeDesc& s) { return s.PlaceWord(20, S); }, true},
                  {"its operand", [&](CjeDesc& s) { return s.PlaceObject(&d, S); }, true},
                  {"back to the second relation", [&](CjeDesc& s) { return s.m_cursor = 5, true; }, false},
                  {"an or relation there", [&](CjeDesc& s) { return s.PlaceWord(16, S); }, true},
                  {"cut", [&](CjeDesc& s) { return s.TruncateAtCursor(S); }, true},
                  {"objects appended", [&](CjeDesc& s) { return s.AppendObject(&d); }, false},
                  {"and dropped", [&](CjeDesc& s) { return s.DropObjects(&d), true; }, false},
                  {"depends upon", [&](CjeDesc& s) { return s.RebuildDependsUpon(&a, list); }, false},
                  {"last object", [&](CjeDesc& s) { return s.DeleteLastObject(), true; }, false},
                  {"a difference", [&](CjeDesc& s) { return s.m_cursor = 1, s.PlaceWord(9, S); }, true},
                  {"of three",
                   [&](CjeDesc& s) {
                       // The && chain stops at the first refused edit and so fails the step. The
                       // third operand goes in through Append rather than PlaceObject, and
                       // ParseStatement then brings the state that RunScript compares up to date.
                       return s.PlaceObject(&b, S) && s.PlaceObject(&c, S) &&
                              s.Append(CjeDescToken(12, &d)) && s.ParseStatement();
                   },
                   true},
                  {"reset", [&](CjeDesc& s) { return s.ResetStatement(), true; }, true},
                  {"another subject", [&](CjeDesc& s) { return s.SetSubjectAndParse(&b, false); }, false},
              });
    // The reset leaves subject and verb, and giving the sentence another subject afterwards adds
    // no token.
    EXPECT_EQ(Kinds(desc), (std::vector<int>{12, 7}));
}

TEST_F(DescEditTest, AConditionWrittenStepByStep) {
    const auto C = DescGrammar::kCondition;
    // Begins with one token so that Clear has something to remove and its step can expect the
    // changed flag.
    CjeDesc desc = Sentence({{12, &d}});
    // The script builds a, 22, "5", 28, b. The phrase placed at 1 swallows the comparison and its
    // 5, leaving a, 32, 28, b. Word 23 on that phrase splits it again, now with the phrase's own
    // value: a, 23, "30", 28, b. Cutting at position 3 removes the joiner and b.
    RunScript(desc, C,
              {
                  {"cleared", [&](CjeDesc& s) { return s.Clear(), true; }, true},
                  {"operand", [&](CjeDesc& s) { return s.PlaceObject(&a, C); }, true},
                  {"comparison", [&](CjeDesc& s) { return s.PlaceWord(22, C); }, true},
                  {"number", [&](CjeDesc& s) { return s.TypeText(u"5", C); }, true},
                  {"end", [&](CjeDesc& s) { return s.CursorEnd(), true; }, false},
                  {"joiner", [&](CjeDesc& s) { return s.PlaceWord(28, C); }, true},
                  {"second operand", [&](CjeDesc& s) { return s.PlaceObject(&b, C); }, true},
                  {"phrase on the comparison",
                   [&](CjeDesc& s) { return s.m_cursor = 1, s.PlaceRuleText(&a, kFull, C); }, true},
                  {"comparison on the phrase", [&](CjeDesc& s) { return s.m_cursor = 1, s.PlaceWord(23, C); },
                   true},
                  {"cut", [&](CjeDesc& s) { return s.m_cursor = 3, s.TruncateAtCursor(C); }, true},
                  {"finished", [&](CjeDesc& s) { return s.FinishCondition(); }, false},
              });
    CxxTString formula;
    int position = 0;
    EXPECT_TRUE(desc.GetConditionFormula(formula, position, true, nullptr));
    // The 30 comes from kFull; the 5 typed earlier was lost when the phrase replaced it.
    EXPECT_EQ(Utf8(formula), "A < 30");
}

TEST_F(DescEditTest, AnActionWrittenStepByStep) {
    const auto A = DescGrammar::kAction;
    CjeDesc desc;
    // "-" and "7" are typed one after the other as one value, which the phrase at 1 then cuts
    // away, since an action's phrase removes what stands behind it. The cut at position 0 already
    // leaves a single target without object, so the ResetAction after it finds nothing to alter
    // and expects an unchanged flag.
    RunScript(
        desc, A,
        {
            {"target", [&](CjeDesc& s) { return s.SetSubjectAndParse(&a, false); }, false},
            {"verb", [&](CjeDesc& s) { return s.m_cursor = 1, s.PlaceWord(21, A); }, true},
            {"value", [&](CjeDesc& s) { return s.TypeText(u"-", A) && s.TypeText(u"7", A); }, true},
            {"phrase", [&](CjeDesc& s) { return s.m_cursor = 1, s.PlaceRuleText(&a, kFill, A); }, true},
            {"cut to the target", [&](CjeDesc& s) { return s.m_cursor = 0, s.TruncateAtCursor(A); }, true},
            {"reset", [&](CjeDesc& s) { return s.ResetAction(), true; }, false},
            {"new target", [&](CjeDesc& s) { return s.SetSubjectAndParse(&b, false); }, false},
            {"a sum", [&](CjeDesc& s) { return s.m_cursor = 1, s.PlaceWord(8, A); }, true},
            {"of two", [&](CjeDesc& s) { return s.PlaceObject(&c, A) && s.PlaceObject(&d, A); }, true},
        });
    // No step places a word for "and": it is supplied between the two operands when the text is
    // built.
    EXPECT_EQ(Utf8(Text(desc, true)), "B the sum of C and D");
}

} // namespace
