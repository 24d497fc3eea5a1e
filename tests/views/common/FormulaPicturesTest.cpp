// Pictures of the formula painter's texts to look at: written only when
// UPEX_SCREENSHOT_DIR names a folder, so ordinary test runs leave no files.
#include "views/common/FormulaStyle.h"

#include "tests/common/TestSupport.h"
#include "tests/views/common/FakeFormulaEvaluator.h"
#include "tests/views/common/ViewsTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The pictures name every reference by its own text and word rules with the prefix and
// "becomes" bytes set.
struct Eval : FakeEval {
    Eval() {
        name.clear();
        flags[0] = 1;
        flags[1] = 1;
    }
};

TEST(FormulaPictures, WrittenWhenAsked) {
    const char* dir = std::getenv("UPEX_SCREENSHOT_DIR");
    if (!dir || !*dir)
        GTEST_SKIP() << "UPEX_SCREENSHOT_DIR not set";
    Eval condition;
    condition.Add(1000, u"Temperature").Add(kEvalGreater, u">").Add(kEvalNumber, u"40");
    Eval action;
    action.Add(1000, u"Fan").Add(kEvalAdd, u"+").Add(kEvalNumber, u"1");
    Eval change;
    change.change = true;
    change.Add(kEvalNumber, u"0.1")
        .Add(kEvalMultiply, u"*")
        .Add(1003, u"Level")
        .Add(kEvalMultiply, u"*")
        .Add(kEvalAsin, u"sin\u207B\u00B9(")
        .Add(1000, u"x")
        .Add(kEvalCloseBracket, u")");

    struct Picture {
        const char* file;
        bool keywords;
        int what; // 0 rule, 1 action, 2 formula
    } pictures[] = {{"formula-rule.png", false, 0},
                    {"formula-rule-keywords.png", true, 0},
                    {"formula-action.png", true, 1},
                    {"formula-change.png", false, 2}};
    for (const Picture& pic : pictures) {
        Surface s(520, 70);
        CFont font;
        MakeFont(font, 18);
        CFont* old = s.dc.SelectObject(&font);
        s.dc.SetBkMode(TRANSPARENT);
        FormulaStyle st;
        st.keywordMode = pic.keywords ? 1 : 0;
        RECT r{8, 8, 512, 62};
        if (pic.what == 0) {
            FormulaRule rule{true, &condition, &action, u"Fan"};
            st.SetFromRule(rule);
            st.DrawRuleText(&s.dc, r, true, rule, nullptr);
        } else if (pic.what == 1) {
            FormulaAction act{true, &condition, u"Sound the alarm and stop the pump"};
            st.SetFromAction(act);
            st.DrawActionText(&s.dc, r, true, act, nullptr);
        } else {
            st.DrawFormulaText(&s.dc, r, true, u"Level", &change, nullptr);
        }
        s.dc.SelectObject(old);
        WriteBytes(std::string(dir) + "/" + pic.file, s.Png());
    }
}

} // namespace
