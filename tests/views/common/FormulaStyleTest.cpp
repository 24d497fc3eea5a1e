/*
 * Compares the rectangles that the formula painter reports with widths added up from separate text
 * measurements, then checks the drawn ink against them. Each layout call receives a large
 * rectangle and shrinks it to the area covered, and a flag decides whether it also draws. Painter
 * supplies the surface and the selected font and restores the static glyph test afterwards. The
 * fake evaluators are referenced, not copied, so they have to outlive the rules, actions and
 * lambdas that use them.
 */
#include "views/common/FormulaStyle.h"

#include "framework/CaaTextRuns.h"

#include "tests/views/common/FakeFormulaEvaluator.h"
#include "tests/views/common/ViewsTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace {

// The font is selected for the whole life of the object, so the layout and the expected widths are
// measured in the same face.
struct Painter {
    Surface s{600, 200};
    CFont font;
    CFont* old;
    Painter() {
        MakeFont(font, 16);
        old = s.dc.SelectObject(&font);
        s.dc.SetBkMode(TRANSPARENT);
    }
    ~Painter() {
        s.dc.SelectObject(old);
        // The glyph test is static and shared by all styles, so a replacement left in place would
        // change the texts of later cases.
        FormulaStyle::glyphTest = &FontHasGlyphs;
    }
    LONG W(const CxxTString& t) {
        // With DT_CALCRECT nothing is drawn and the rectangle grows to fit. Starting at zero makes
        // its right edge the width.
        RECT r{0, 0, 0, 0};
        s.dc.DrawText(t, &r, DT_SINGLELINE | DT_CALCRECT);
        return r.right;
    }
    LONG LineHeight() { return s.dc.GetTextExtent(u"X").cy; }
};

struct Case {
    const char* what;
    // Lays out (measure only) and answers the rectangle covered from (10, 10).
    std::function<CRect(Painter&, FormulaStyle&)> layout;
    // Takes the painter that the layout used, since widths are known only once a font is selected.
    std::function<CSize(Painter&)> expected;
};

TEST(FormulaStyle, LaysOutFormulaeRulesAndActions) {
    FakeEval sum;
    sum.Add(kEvalNumber, u"2").Add(kEvalAdd, u"+").Add(1000, u"v");
    FakeEval condition;
    condition.Add(1000, u"v").Add(kEvalGreater, u">").Add(kEvalNumber, u"10");
    FakeEval action;
    action.Add(kEvalNumber, u"0");

    auto formula = [](const CxxTString& name, const FakeEval& e) {
        // The name is copied because the argument is gone when the case runs. The evaluator is
        // held by reference and lives until the test ends.
        return [name, &e](Painter& p, FormulaStyle& st) {
            RECT r{10, 10, 590, 190};
            st.DrawFormulaText(&p.s.dc, r, false, name, &e, nullptr);
            return CRect(r);
        };
    };
    auto rule = [&](bool trigger, BYTE keyword, BYTE becomes) {
        return [=, &condition, &action](Painter& p, FormulaStyle& st) {
            // The rule cases share one condition, so the flags are set when the layout runs.
            // Setting them while the table is built would leave the last case's values for all.
            condition.flags[0] = 0, condition.flags[1] = becomes, condition.flags[2] = 0;
            st.keywordMode = keyword;
            FormulaRule rule{trigger, &condition, &action, u"Speed"};
            st.SetFromRule(rule);
            RECT r{10, 10, 590, 190};
            st.DrawRuleText(&p.s.dc, r, false, rule, nullptr);
            return CRect(r);
        };
    };
    // Two lines one pixel apart, each element one pixel after the last (the first one pixel
    // in, which the covered area starts from).
    auto twoLines = [](Painter& p, LONG line1, LONG line2) {
        // The wider line sets the width. Two lines of 20 pixels and the gap between them give a
        // height of 41.
        return CSize(std::max(line1, line2), 2 * p.LineHeight() + 1);
    };
    auto glyphs = [](FormulaGlyphTestFn test) {
        return [test](Painter& p, FormulaStyle& st) {
            // Stays in force until the case's Painter is destroyed, so the loop needs a new
            // Painter for each case.
            FormulaStyle::glyphTest = test;
            FakeEval e;
            e.Add(kEvalAsin, u"asin\u207B\u00B9(");
            RECT r{10, 10, 590, 190};
            st.DrawFormulaText(&p.s.dc, r, false, CxxTString(), &e, nullptr);
            return CRect(r);
        };
    };

    const Case cases[] = {
        {"an empty name gives no equals sign", formula(u"", sum),
         [](Painter& p) { return CSize(p.W(u"2") + p.W(u"+") + p.W(u"v"), p.LineHeight()); }},
        {"a name comes with ' = '", formula(u"y", sum),
         [](Painter& p) { return CSize(p.W(u"y = ") + p.W(u"2") + p.W(u"+") + p.W(u"v"), p.LineHeight()); }},
        {"a rule without trigger: If ... over make ...", rule(false, 0, 0),
         [&](Painter& p) {
             // The tokens of a formula follow each other without gaps. The added pixel separates
             // the formula from the word before it.
             return twoLines(p, p.W(u"If ") + 1 + p.W(u"v") + p.W(u">") + p.W(u"10"),
                             p.W(u"make ") + 1 + p.W(u"Speed = ") + p.W(u"0"));
         }},
        {"a trigger without keyword mode ends line 1 with 'becomes true'", rule(true, 0, 0),
         [&](Painter& p) {
             // Without keyword mode the sign stays as it is, and the trigger shows in the closing
             // words, which are an element of their own with a further pixel before them.
             return twoLines(p,
                             p.W(u"If ") + 1 + p.W(u"v") + p.W(u">") + p.W(u"10") + 1 + p.W(u" becomes true"),
                             p.W(u"make ") + 1 + p.W(u"Speed = ") + p.W(u"0"));
         }},
        {"keyword mode with trigger and the becomes byte", rule(true, 1, 1),
         [&](Painter& p) {
             // In keyword mode the wording replaces the > sign and expresses the trigger itself,
             // so nothing is added at the end of the line.
             return twoLines(p, p.W(u"If ") + 1 + p.W(u"v") + p.W(u" becomes greater than ") + p.W(u"10"),
                             p.W(u"make ") + 1 + p.W(u"Speed = ") + p.W(u"0"));
         }},
        {"keyword mode with trigger, becomes byte clear", rule(true, 1, 0),
         [&](Painter& p) {
             return twoLines(p, p.W(u"If ") + 1 + p.W(u"v") + p.W(u" is greater than ") + p.W(u"10"),
                             p.W(u"make ") + 1 + p.W(u"Speed = ") + p.W(u"0"));
         }},
        {"inverse power kept when the font has it", glyphs([](CDC*, const CxxTString&) { return true; }),
         [](Painter& p) { return CSize(p.W(u"asin\u207B\u00B9("), p.LineHeight()); }},
        {"plain minus without the superscript minus",
         glyphs([](CDC*, const CxxTString& t) { return t.find(u'\u207B') == CxxTString::npos; }),
         [](Painter& p) { return CSize(p.W(u"asin-\u00B9("), p.LineHeight()); }},
        {"plain minus and one without either", glyphs([](CDC*, const CxxTString& t) {
             // Refusing both characters turns the power into plain -1. The case above refuses only
             // the raised minus, and there the raised one survives: the two are replaced
             // separately.
             return t.find(u'\u207B') == CxxTString::npos && t.find(u'\u00B9') == CxxTString::npos;
         }),
         [](Painter& p) { return CSize(p.W(u"asin-1("), p.LineHeight()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Painter p;
        FormulaStyle st;
        const CRect r = c.layout(p, st);
        const CSize want = c.expected(p);
        EXPECT_EQ(r.Width(), want.cx);
        EXPECT_EQ(r.Height(), want.cy);
    }
}

TEST(FormulaStyle, MeasuringMatchesDrawing) {
    FakeEval condition;
    condition.Add(1000, u"v").Add(kEvalLess, u"<").Add(kEvalNumber, u"3");
    FakeEval change;
    change.change = true;
    change.Add(1003, u"v").Add(kEvalMultiply, u"*").Add(kEvalNumber, u"0.5");
    FormulaStyle st;
    st.keywordMode = 1;
    FormulaRule rule{true, &condition, &change, u"Level"};
    st.SetFromRule(rule);
    Painter p;
    // Both calls start from equal rectangles, because each call overwrites the one it gets.
    RECT measured{20, 20, 580, 180}, drawn = measured;
    st.DrawRuleText(&p.s.dc, measured, false, rule, nullptr);
    // Checked before the drawing call, while any ink could only come from measuring.
    EXPECT_TRUE(p.s.InkBox().IsRectEmpty());
    st.DrawRuleText(&p.s.dc, drawn, true, rule, nullptr);
    EXPECT_EQ(CRect(measured), CRect(drawn));
    const CRect ink = p.s.InkBox();
    ASSERT_FALSE(ink.IsRectEmpty());
    EXPECT_TRUE(CRect(drawn).PtInRect(ink.TopLeft()));
    // One pixel of overhang is allowed on the right, since a glyph may reach slightly past its
    // advance width.
    EXPECT_LE(ink.right, drawn.right + 1);
    EXPECT_LE(ink.bottom, drawn.bottom);

    FormulaAction act{false, &condition, u"sound the alarm"};
    RECT a1{20, 20, 580, 180}, a2 = a1;
    // The style served a rule until now, so it is set up again for the action before measuring.
    // Keyword mode stays on.
    st.SetFromAction(act);
    st.DrawActionText(&p.s.dc, a1, false, act, nullptr);
    st.DrawActionText(&p.s.dc, a2, true, act, nullptr);
    EXPECT_EQ(CRect(a1), CRect(a2));
    // The action's own text forms the second line, without the word "make" that a rule puts there.
    // With the trigger off, the sign reads "is less than".
    EXPECT_EQ(a1.right - a1.left, std::max(p.W(u"If ") + 1 + p.W(u"v") + p.W(u" is less than ") + p.W(u"3"),
                                           p.W(u"sound the alarm")));
    EXPECT_EQ(a1.bottom - a1.top, 2 * p.LineHeight() + 1);
}

// This machine has no true Symbol face: the substitute fails the face check, and the sign
// is a triangle inside the box of "D", never a Latin D.
TEST(FormulaStyle, ChangeSignWithoutSymbolIsATriangle) {
    Painter p;
    FormulaStyle st;
    RECT r{10, 10, 300, 100};
    st.DrawChangeSign(&p.s.dc, r, true);
    const CSize d = p.s.dc.GetTextExtent(u"D");
    // The rectangle passed in is far larger, so this shows it shrinking to the extent of "D" while
    // its top left corner stays put.
    EXPECT_EQ(CRect(r), CRect(10, 10, 10 + d.cx, 10 + d.cy));
    const CRect ink = p.s.InkBox();
    ASSERT_FALSE(ink.IsRectEmpty());
    EXPECT_TRUE(CRect(r).PtInRect(ink.TopLeft()));
    EXPECT_LE(ink.right, r.right);
    EXPECT_LE(ink.bottom, r.bottom);
    // A triangle: its top row is a point, its bottom row a full base.
    int top = 0, bottom = 0;
    for (int x = ink.left; x < ink.right; ++x) {
        top += p.s.At(x, ink.top) != RGB(255, 255, 255);
        // The bottom edge of the ink box is exclusive, so the last row with ink is one above it.
        bottom += p.s.At(x, ink.bottom - 1) != RGB(255, 255, 255);
    }
    // Two pixels are accepted because the tip of a triangle of even width can't fall on a single
    // middle column.
    EXPECT_LE(top, 2);
    EXPECT_GE(bottom, ink.Width() - 1);
}

} // namespace
