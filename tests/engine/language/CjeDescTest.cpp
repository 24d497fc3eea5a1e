/*
 * Builds sentences as lists of numbered token kinds and checks how CjeDesc parses them, words
 * them, edits them, turns them into formulae and archives them. Sentences come from the fixture's
 * Sentence helper, whose optional last argument puts the cursor on a token; without it the cursor
 * stands behind the last one. A parse comes before the checks on joiners and on what may be
 * placed, because ParseStatement and ParseCondition write the state those read. The formula checks
 * work on tokens that were never parsed. The tables list both accepted and refused input, so a
 * change in the grammar shows up as a named case.
 */
#include "engine/language/CjeDesc.h"

#include "core/CxxArchive.h"
#include "core/CxxEval.h"
#include "core/CxxEvalToken.h"
#include "engine/document/objects/CjeSOBList.h"
#include "tests/core/VectorArchive.h"
#include "tests/engine/language/SentenceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

using DescTest = SentenceTest;

// Lookups outside the tokens answer with neutral values instead of failing: kind 0, a null object
// and joiner -1, which differs from the joiner 0 of a token that has nothing in front of it. An
// empty sentence fails as a statement but succeeds as a condition with an empty formula, so the
// two grammars treat it differently.
TEST_F(DescTest, AnEmptySentenceReadsNothingAndIsAnEmptyCondition) {
    CjeDesc desc;
    for (int i : {-1, 0, 1})
        EXPECT_EQ(desc.KindAt(i), 0);
    EXPECT_EQ(desc.ObjectAt(0), nullptr);
    EXPECT_EQ(desc.JoinerAt(0), -1);
    EXPECT_FALSE(desc.ParseStatement());
    // The text and the 7 are leftovers put there on purpose: the call has to overwrite both, even
    // when there is no token to read.
    CxxTString formula = u"stale";
    int position = 7;
    EXPECT_TRUE(desc.GetConditionFormula(formula, position, true, nullptr));
    EXPECT_TRUE(formula.empty());
    EXPECT_EQ(position, 0);
    EXPECT_TRUE(Text(desc).empty());
}

// Statements as parsed: the result, the may-follow bytes, the joiners and the text.
TEST_F(DescTest, StatementsParseIntoJoinedLists) {
    // The joiners hold one number per token: 0 for nothing, 1 for the mark between members of a
    // list and 2 for the word before the last one. Each of the three flags tells whether a token
    // of that sort could still be added at the end.
    struct Case {
        const char* what;
        CjeDesc desc;
        bool parses;
        bool relation, operand, suffix;
        std::vector<int> joiners;
        const char* text;
    };
    // The same joiner is worded by what it stands before. With three relations the joiners are 0,
    // 0, 0, 1, 0, 2, 2, 0: the 1 in front of the second relation becomes a semicolon, where in a
    // list of operands it is a comma; the first 2 joins C and D, the second joins the last
    // relation. In the or relation a 2 reads "or" instead of "and". The last two cases fail to
    // parse and still have flags, joiners and text to compare.
    Case cases[] = {
        {"a subject alone", Sentence({{12, &a}}), true, true, false, false, {0}, "A"},
        {"depends on nothing", Sentence({{12, &a}, {7}}), true, false, true, false, {0, 0}, "A depends on"},
        {"depends on one",
         Sentence({{12, &a}, {7}, {12, &b}}),
         true,
         false,
         true,
         false,
         {0, 0, 0},
         "A depends on B"},
        {"depends on two",
         Sentence({{12, &a}, {7}, {12, &b}, {12, &d}}),
         true,
         false,
         true,
         false,
         {0, 0, 0, 2},
         "A depends on B and D"},
        {"depends on three",
         Sentence({{12, &a}, {7}, {12, &b}, {12, &c}, {12, &d}}),
         true,
         false,
         true,
         false,
         {0, 0, 0, 1, 2},
         "A depends on B, C and D"},
        {"a sum of one",
         Sentence({{12, &a}, {8}, {12, &b}}),
         true,
         false,
         true,
         false,
         {0, 0, 0},
         "A is the sum of B"},
        {"a sum of three",
         Sentence({{12, &a}, {8}, {12, &b}, {30, nullptr, u"2"}, {5, &c}}),
         true,
         false,
         true,
         false,
         {0, 0, 0, 1, 2},
         "A is the sum of B, 2 and the change in C"},
        {"a difference",
         Sentence({{12, &a}, {9}, {12, &b}, {12, &c}}),
         true,
         false,
         false,
         false,
         {0, 0, 0, 2},
         "A is the difference between B and C"},
        {"equal to a number",
         Sentence({{12, &a}, {21}, {30, nullptr, u"4"}}),
         true,
         false,
         false,
         false,
         {0, 0, 0},
         "A is equal to 4"},
        {"an or relation",
         Sentence({{12, &a}, {15}, {12, &b}, {12, &c}, {13}}),
         true,
         true,
         false,
         false,
         {0, 0, 0, 2, 0},
         "A increases as B or C increases"},
        {"an or relation without suffix",
         Sentence({{12, &a}, {15}, {12, &b}}),
         true,
         false,
         true,
         true,
         {0, 0, 0},
         "A increases as B"},
        {"two relations",
         Sentence({{12, &a}, {19}, {12, &b}, {20}, {12, &c}}),
         true,
         true,
         true,
         false,
         {0, 0, 0, 2, 0},
         "A varies in proportion to B and varies inversely proportional to C"},
        {"three relations",
         Sentence({{12, &a}, {19}, {12, &b}, {17}, {12, &c}, {12, &d}, {20}, {12, &b}}),
         true,
         true,
         true,
         false,
         {0, 0, 0, 1, 0, 2, 2, 0},
         "A varies in proportion to B; increases in the same ratio as C and D and varies inversely "
         "proportional to B"},
        {"no subject", Sentence({{7}, {12, &b}}), false, true, false, false, {0, 0}, "depends on B"},
        {"a comparison", Sentence({{12, &a}, {22}}), false, true, false, false, {0, 0}, "A is greater than"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The parse has to run first: the flags, the joiners and, through the joiners, the text
        // are its results.
        EXPECT_EQ(c.desc.ParseStatement(), c.parses);
        EXPECT_EQ(c.desc.m_relationMayFollow, c.relation);
        EXPECT_EQ(c.desc.m_operandMayFollow, c.operand);
        EXPECT_EQ(c.desc.m_suffixMayFollow, c.suffix);
        EXPECT_EQ(Joiners(c.desc), c.joiners);
        EXPECT_EQ(Utf8(Text(c.desc)), c.text);
        // Writing joiners and flags does not count as a change to the sentence, not even when the
        // parse fails; the mark stays clear as long as no token is removed.
        EXPECT_FALSE(c.desc.m_changed);
    }
}

// While tidy is set the parser removes what cannot stand; without it the sentence fails.
TEST_F(DescTest, TidyingCutsWhatCannotStand) {
    // The expected result is kept as kinds alone, which is enough to see how many tokens went and
    // which sorts are left.
    struct Case {
        const char* what;
        CjeDesc desc;
        std::vector<int> tidied;
        bool untidyParses;
    };
    // How much is cut depends on the place. A third operand of a difference goes alone, so 12, 9,
    // 12, 12, 12 becomes 12, 9, 12, 12. A number after kind 7 is taken out of the middle and the
    // operand behind it stays. In the or relation an operand is lost together with the stray 22,
    // while after the operand of kind 19 both 28 and 22 go and the next relation, 20 with its
    // operand, survives.
    Case cases[] = {
        {"three operands of a difference",
         Sentence({{12, &a}, {9}, {12, &b}, {12, &c}, {12, &d}}),
         {12, 9, 12, 12},
         false},
        {"a number after depends on",
         Sentence({{12, &a}, {7}, {12, &b}, {30, nullptr, u"1"}, {12, &c}}),
         {12, 7, 12, 12},
         false},
        {"two operands of equal to", Sentence({{12, &a}, {21}, {12, &b}, {12, &c}}), {12, 21, 12}, false},
        {"anything after a rule verb", Sentence({{12, &a}, {31, &a, u"100"}, {12, &b}}), {12, 31}, false},
        {"a stray word in an or relation",
         Sentence({{12, &a}, {15}, {12, &b}, {22}, {12, &c}}),
         {12, 15, 12},
         false},
        {"a stray word after a relation's operand",
         Sentence({{12, &a}, {19}, {12, &b}, {28}, {22}, {20}, {12, &c}}),
         {12, 19, 12, 20, 12},
         false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The copy is taken before the tidy parse, since that parse removes tokens from the
        // original and would leave nothing wrong for the strict one to refuse.
        CjeDesc untidy = c.desc;
        untidy.m_tidy = false;
        EXPECT_EQ(untidy.ParseStatement(), c.untidyParses);
        // A strict parse reports failure and leaves the tokens alone, so it must not claim a
        // change.
        EXPECT_FALSE(untidy.m_changed);
        EXPECT_TRUE(c.desc.ParseStatement());
        EXPECT_EQ(Kinds(c.desc), c.tidied);
        EXPECT_TRUE(c.desc.m_changed);
        // The cursor began behind the last token, and the cuts shorten the list under it. It has
        // to move back with them, or later calls would use an index beyond the end.
        EXPECT_LE(c.desc.m_cursor, c.desc.Count());
    }
}

// Token ranges are half open and an end of -1 means up to the last token. A piece that starts
// inside the sentence brings its own separator, as in " depends on B" or ", C and D", so pieces
// put end to end give the full text. The flag after the range picks symbols or names, and a namer
// replaces both.
TEST_F(DescTest, TextsOfRangesTokensAndPhrases) {
    CjeDesc desc = Sentence({{12, &a}, {7}, {12, &b}, {12, &c}, {12, &d}});
    desc.ParseStatement();
    CxxTString text;
    desc.GetText(text, 1, 3, true, nullptr, false);
    EXPECT_EQ(Utf8(text), " depends on B");
    desc.GetText(text, 3, -1, true, nullptr, false);
    EXPECT_EQ(Utf8(text), ", C and D");
    desc.GetText(text, 0, -1, false, nullptr, false);
    EXPECT_EQ(Utf8(text), "a depends on b, c and d");
    BracketNamer namer;
    desc.GetText(text, 0, 3, false, &namer, false);
    EXPECT_EQ(Utf8(text), "[A] depends on [B]");

    // A phrase token shows the variable's own words; one it does not know shows the
    // comparison and the number.
    CjeDesc condition = Sentence({{12, &a}, {32, &a, u"30"}, {28}, {12, &a}, {33, &a, u"30"}});
    EXPECT_EQ(Utf8(Text(condition)), "A the tank is full and A is less than 30");
    CjeDesc action = Sentence({{12, &a}, {31, &a, u"100"}});
    EXPECT_EQ(Utf8(Text(action, true)), "A fill the tank");
    // Kind and number are those of the sentence before and only the object differs, so the words
    // must come from the object's own phrases and not from the number.
    CjeDesc stray = Sentence({{12, &b}, {31, &b, u"100"}});
    EXPECT_EQ(Utf8(Text(stray, true)), "B equal to 100");
    CjeDesc verbs = Sentence({{12, &a}, {8}, {12, &b}, {12, &c}});
    // Without this parse the operands would have no joiner, and the expected "and" between B and C
    // would be missing.
    verbs.ParseStatement();
    EXPECT_EQ(Utf8(Text(verbs, true)), "A the sum of B and C");
}

// Checks that the three conversions between tokens and characters agree with the text that GetText
// writes. If one of them counted a separator differently, a click or a selection would land on the
// neighbouring token.
TEST_F(DescTest, TextPositionsAndTokenIndicesAgree) {
    CjeDesc desc = Sentence({{12, &a}, {15}, {12, &b}, {12, &c}, {13}});
    desc.ParseStatement();
    const CxxTString full = Text(desc);
    ASSERT_EQ(Utf8(full), "A increases as B or C increases");
    EXPECT_EQ(desc.TextLength(0, true, nullptr, false), 0);
    for (int n = 0; n <= desc.Count(); ++n) {
        CxxTString part;
        desc.GetText(part, 0, n, true, nullptr, false);
        EXPECT_EQ(desc.TextLength(n, true, nullptr, false), static_cast<int>(part.size()));
    }
    // A token count beyond the end is taken as the whole sentence, here 31 characters.
    EXPECT_EQ(desc.TextLength(99, true, nullptr, false), static_cast<int>(full.size()));
    // The loop runs one position past the end of the text. There, and at the end itself, the index
    // is Count(), which means behind the last token.
    for (int position = 0; position <= static_cast<int>(full.size()) + 1; ++position) {
        SCOPED_TRACE(position);
        const int n = desc.TextToTokenIndex(position, true, nullptr, false);
        // TokenToTextRange uses its first two arguments both ways: token indices go in and
        // character offsets come out. A token's range must enclose the position that led to it,
        // with its end excluded.
        int from = n, to = n + 1;
        desc.TokenToTextRange(from, to, true, nullptr, false);
        EXPECT_LE(from, position);
        if (n < desc.Count())
            EXPECT_LT(position, to);
        else
            EXPECT_GE(position, static_cast<int>(full.size()));
    }
    // Inside the second token's words.
    EXPECT_EQ(desc.TextToTokenIndex(5, true, nullptr, false), 1);
    // The second token covers " increases as", 13 characters with the space in front. It therefore
    // begins at 1, right after "A", and ends at 14, where the space before B belongs to the next
    // token.
    int from = 1, to = 2;
    desc.TokenToTextRange(from, to, true, nullptr, false);
    EXPECT_EQ(from, 1);
    EXPECT_EQ(to, 14);
}

// Which kinds may be placed, in each grammar, by the tokens at and before the cursor.
TEST_F(DescTest, WhatMayBePlacedFollowsTheTokensAroundTheCursor) {
    // The three lists hold the accepted kinds in rising order, because the loop below gathers them
    // by counting up.
    struct Case {
        const char* what;
        CjeDesc desc;
        std::vector<int> statement, action, condition;
    };
    const std::vector<int> relations = {15, 16, 17, 18, 19, 20};
    // Merges two lists and sorts the result, since vectors compare in order and the relation kinds
    // 15 to 20 fall between the others.
    auto with = [&](std::vector<int> kinds, const std::vector<int>& more) {
        kinds.insert(kinds.end(), more.begin(), more.end());
        std::sort(kinds.begin(), kinds.end());
        return kinds;
    };
    // Being on a token asks what may replace it, being behind the last one asks what may be added.
    // On the subject of a sentence only operands fit, behind it only verbs, relations or
    // comparisons. Kinds 31 to 37 appear just for the variable that has phrases: 31 in actions, 32
    // to 37 in conditions. Kind 7 is offered in statements but not in actions, and behind a phrase
    // a condition takes nothing but the joining kinds 28 and 29.
    Case cases[] = {
        {"empty", Sentence({}), with({}, relations), with({}, relations), {5, 6, 12, 30}},
        {"on the subject", Sentence({{12, &b}}, 0), {5, 6, 12, 30}, {5, 6, 12, 30}, {5, 6, 12, 30}},
        {"behind a plain subject",
         Sentence({{12, &b}}),
         with({7, 8, 9, 21}, relations),
         with({8, 9, 21}, relations),
         {22, 23, 24, 25, 26, 27, 28, 29}},
        {"behind a variable with phrases",
         Sentence({{12, &a}}),
         with({7, 8, 9, 21}, relations),
         with({8, 9, 21, 31}, relations),
         {22, 23, 24, 25, 26, 27, 28, 29, 32, 33, 34, 35, 36, 37}},
        {"behind a variable without phrases",
         Sentence({{12, &plain}}),
         with({7, 8, 9, 21}, relations),
         with({8, 9, 21}, relations),
         {22, 23, 24, 25, 26, 27, 28, 29}},
        {"on a verb",
         Sentence({{12, &a}, {7}, {12, &b}}, 1),
         with({7, 8, 9, 21}, relations),
         with({8, 9, 21, 31}, relations),
         {}},
        {"behind a verb", Sentence({{12, &b}, {7}}), {12, 30}, {12, 30}, {}},
        {"on a comparison",
         Sentence({{12, &a}, {22}, {30, nullptr, u"5"}}, 1),
         {7, 8, 9, 21},
         {8, 9, 21, 31},
         {22, 23, 24, 25, 26, 27, 32, 33, 34, 35, 36, 37}},
        {"behind a comparison", Sentence({{12, &b}, {22}}), relations, relations, {5, 6, 12, 30}},
        {"on an operand without object",
         Sentence({{12, &b}, {8}, {12}}, 2),
         {5, 6, 12, 30},
         {12, 30},
         {5, 6, 12, 30}},
        {"behind an open or relation",
         Sentence({{12, &b}, {15}, {12, &c}}),
         {12, 13, 14, 30},
         {12, 13, 14, 30},
         {22, 23, 24, 25, 26, 27, 28, 29}},
        {"on a suffix", Sentence({{12, &b}, {15}, {12, &c}, {13}}, 3), {13, 14}, {13, 14}, {}},
        {"behind a phrase",
         Sentence({{12, &a}, {32, &a, u"30"}}),
         with({}, relations),
         with({}, relations),
         {28, 29}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each sentence is parsed in the grammar it is written in.
        if (c.desc.KindAt(1) == 22 || c.desc.KindAt(1) == 32)
            c.desc.ParseCondition();
        else
            c.desc.ParseStatement();
        std::vector<int> statement, action, condition;
        // Counting to 40 passes the highest kind in use, 37, so kinds that do not exist are shown
        // to be refused as well.
        for (int kind = 0; kind <= 40; ++kind) {
            if (c.desc.CanPlace(kind))
                statement.push_back(kind);
            if (c.desc.CanPlaceInAction(kind))
                action.push_back(kind);
            if (c.desc.CanPlaceInCondition(kind))
                condition.push_back(kind);
        }
        EXPECT_EQ(statement, c.statement);
        EXPECT_EQ(action, c.action);
        EXPECT_EQ(condition, c.condition);
        // The number checks are shortcuts for kind 30 and must give the same answer as the general
        // ones in each grammar.
        EXPECT_EQ(c.desc.CanPlaceNumber(), c.desc.CanPlace(30));
        EXPECT_EQ(c.desc.CanPlaceNumberInCondition(), c.desc.CanPlaceInCondition(30));
        EXPECT_EQ(c.desc.CanPlaceNumberInAction(), c.desc.CanPlaceInAction(30));
    }
}

TEST_F(DescTest, NumberKeysBeginANumberAndAddOnePoint) {
    // The point is the formula's own decimal character, whatever the locale.
    CxxEval::InitKeywords();
    // Has to follow InitKeywords, as the decimal character is read from the symbol texts. Writing
    // a fixed point here would tie the case below to one notation.
    const CxxTString onePointFive = u"1" + CxxEvalSymbolTexts().decimal + u"5";
    struct Case {
        const char* what;
        CjeDesc desc;
        bool point, minus;
    };
    // A minus can only begin a number, so it is accepted where a number could be added or on a
    // number still empty. A point needs something before it, and a lone "-" is enough; a second
    // point is refused. On "12" the point is allowed and the minus is not.
    Case cases[] = {
        {"behind the last token", Sentence({{12, &a}, {21}}), false, true},
        {"on an empty number", Sentence({{12, &a}, {21}, {30}}, 2), false, true},
        {"on digits", Sentence({{12, &a}, {21}, {30, nullptr, u"12"}}, 2), true, false},
        {"on a minus", Sentence({{12, &a}, {21}, {30, nullptr, u"-"}}, 2), true, false},
        {"on a number with a point", Sentence({{12, &a}, {21}, {30, nullptr, onePointFive.c_str()}}, 2),
         false, false},
        {"where no number may stand", Sentence({{12, &a}}), false, false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.desc.ParseStatement();
        EXPECT_EQ(c.desc.MayAddPoint(DescGrammar::kStatement), c.point);
        EXPECT_EQ(c.desc.MayAddMinus(DescGrammar::kStatement), c.minus);
    }
    // Behind a comparison only a condition takes a number.
    CjeDesc condition = Sentence({{12, &b}, {22}});
    condition.ParseCondition();
    EXPECT_TRUE(condition.MayAddMinus(DescGrammar::kCondition));
    EXPECT_FALSE(condition.MayAddMinus(DescGrammar::kStatement));
    EXPECT_FALSE(condition.MayAddMinus(DescGrammar::kAction));
}

// The tokens are translated one by one in their order, with no brackets added, so how AND and OR
// bind is left to the reader of the formula. Operands and comparisons must alternate, and the
// sentence may not stop on a comparison or a joiner.
TEST_F(DescTest, ConditionsTurnIntoFormulae) {
    struct Case {
        const char* what;
        CjeDesc desc;
        bool ok;
        const char* formula;
    };
    // Phrase kinds 32 to 37 give the same operators as comparisons 22 to 27, ten lower: 32 and 22
    // both write ">". A phrase carries its own number, so it needs no operand behind it. Kinds 5
    // and 6 both become "#" in front of the symbol.
    Case cases[] = {
        {"an operand alone", Sentence({{12, &a}}), true, "A"},
        {"a comparison", Sentence({{12, &a}, {22}, {30, nullptr, u"5"}}), true, "A > 5"},
        {"two comparisons", Sentence({{12, &a}, {22}, {30, nullptr, u"5"}, {28}, {12, &b}, {23}, {12, &c}}),
         true, "A > 5 AND B < C"},
        {"every operator",
         Sentence({{12, &b},
                   {24},
                   {12, &c},
                   {29},
                   {12, &b},
                   {25},
                   {12, &c},
                   {28},
                   {12, &b},
                   {26},
                   {12, &c},
                   {29},
                   {12, &b},
                   {27},
                   {12, &c}}),
         true, "B >= C OR B <= C AND B = C OR B <> C"},
        {"a phrase", Sentence({{12, &a}, {32, &a, u"30"}}), true, "A > 30"},
        {"phrases of every comparison",
         Sentence({{12, &a},
                   {33, &a, u"1"},
                   {28},
                   {12, &a},
                   {34, &a, u"2"},
                   {28},
                   {12, &a},
                   {35, &a, u"3"},
                   {28},
                   {12, &a},
                   {36, &a, u"4"},
                   {28},
                   {12, &a},
                   {37, &a, u"5"}}),
         true, "A < 1 AND A >= 2 AND A <= 3 AND A = 4 AND A <> 5"},
        {"changes", Sentence({{5, &b}, {22}, {6, &c}}), true, "#B > #C"},
        {"ending in a comparison", Sentence({{12, &a}, {22}}), false, ""},
        {"ending in a joiner", Sentence({{12, &a}, {28}}), false, ""},
        {"two operands in a row", Sentence({{12, &a}, {12, &b}}), false, ""},
        {"a verb", Sentence({{12, &a}, {7}}), false, ""},
        {"starting with a comparison", Sentence({{22}, {12, &a}}), false, ""},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        CxxTString formula;
        int position = -1;
        EXPECT_EQ(c.desc.GetConditionFormula(formula, position, true, nullptr), c.ok);
        // Formula and position are compared on success only; what a failed call leaves in them is
        // not fixed here.
        if (c.ok) {
            EXPECT_EQ(Utf8(formula), c.formula);
            EXPECT_EQ(position, c.desc.Count());
        }
    }
    BracketNamer namer;
    CjeDesc desc = Sentence({{12, &b}, {22}, {5, &c}});
    CxxTString formula;
    int position = 0;
    EXPECT_TRUE(desc.GetConditionFormula(formula, position, false, &namer));
    // The "#" is written outside the namer's text, so a namer supplies just the name and never has
    // to know about changes.
    EXPECT_EQ(Utf8(formula), "[B] > #[C]");
    EXPECT_TRUE(desc.GetConditionFormula(formula, position, false, nullptr));
    EXPECT_EQ(Utf8(formula), "b > #c");
}

// A search returns the first match, so b is found at 2 though it stands at 5 too, and a null
// pointer finds the token that has no object. The collected list leaves out the subject and keeps
// repeats, giving b, c, b.
TEST_F(DescTest, ObjectLookUps) {
    CjeDesc desc = Sentence({{12, &a}, {7}, {12, &b}, {12}, {5, &c}, {12, &b}});
    EXPECT_EQ(desc.IndexOfObject(&b), 2);
    EXPECT_EQ(desc.IndexOfObject(nullptr), 3);
    EXPECT_EQ(desc.IndexOfObject(&d), -1);
    CjeSOBList list;
    desc.CollectObjects(list);
    // The document's lists hold no null members, so the empty object token adds none.
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetAt(0), &b);
    EXPECT_EQ(list.GetAt(1), &c);
    EXPECT_EQ(list.GetAt(2), &b);
    CxxTString label = u"kept";
    // Index 9 lies outside the sentence, and the label passed in must come back untouched. A token
    // inside it without an object gives "?" instead.
    desc.LabelAt(9, label, true, nullptr);
    EXPECT_EQ(Utf8(label), "kept");
    desc.LabelAt(3, label, true, nullptr);
    EXPECT_EQ(Utf8(label), "?");
}

TEST_F(DescTest, ASentenceRoundTripsByteForByteWithoutItsEditState) {
    CjeDesc desc = Sentence({{12, &a}, {15}, {12, &b}, {30, nullptr, u"2.5"}}, 2);
    desc.ParseStatement();
    // Set so that the written sentence differs from what is expected after reading, where the mark
    // must be clear.
    desc.m_changed = true;
    desc.m_tidy = false;
    VectorArchive out(true);
    for (CjeSOB* o : {static_cast<CjeSOB*>(&a), static_cast<CjeSOB*>(&b)})
        ArchiveRegisterObject(out, o);
    desc.Serialize(out);

    CjeDesc back;
    back.m_tidy = false;
    VectorArchive in(out.bytes);
    // The archive refers to objects it already knows, so both sides register the same objects in
    // the same order before the sentence; otherwise the references could not lead back to a and b.
    for (CjeSOB* o : {static_cast<CjeSOB*>(&a), static_cast<CjeSOB*>(&b)})
        ArchiveRegisterObject(in, o);
    back.Serialize(in);
    EXPECT_EQ(in.BytesLeft(), 0u);
    EXPECT_FALSE(back.m_changed);
    EXPECT_FALSE(back.m_tidy);
    EXPECT_EQ(back.m_cursor, 2);
    EXPECT_EQ(back.m_suffixMayFollow, desc.m_suffixMayFollow);
    EXPECT_EQ(back.m_lastVerb, desc.m_lastVerb);
    EXPECT_EQ(back.m_lastOperand, desc.m_lastOperand);
    EXPECT_EQ(Objects(back), Objects(desc));
    EXPECT_EQ(Joiners(back), Joiners(desc));

    VectorArchive again(true);
    for (CjeSOB* o : {static_cast<CjeSOB*>(&a), static_cast<CjeSOB*>(&b)})
        ArchiveRegisterObject(again, o);
    back.Serialize(again);
    // Writing the copy again also catches a stored field that none of the comparisons above looks
    // at.
    EXPECT_EQ(again.bytes, out.bytes);

    // A damaged cursor is brought back to the tokens it stands among.
    CjeDesc far = Sentence({{12}, {7}});
    // With two tokens the cursor may be at most 2, behind the last one, and 1000 is brought down
    // to that on reading. No token has an object, so nothing needs registering.
    far.m_cursor = 1000;
    VectorArchive farOut(true);
    far.Serialize(farOut);
    CjeDesc farBack;
    VectorArchive farIn(farOut.bytes);
    farBack.Serialize(farIn);
    EXPECT_EQ(farBack.m_cursor, 2);
}

} // namespace
