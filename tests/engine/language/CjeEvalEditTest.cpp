// Building formulae with the buttons: every query agrees with its operation.
#include "FormulaFixture.h"

#include <functional>
#include <random>

namespace {

// Drives one formula object through its button-style insert and delete calls and checks the token
// kinds, the joined text and the counters for open brackets and for awaited or missing channels.
// The first tests walk fixed sequences, from an empty formula through numbers, functions and
// channel references. The last one presses random buttons and compares each query, asked
// beforehand, with the press's return value and the visible change. Steps within a test build on
// the same formula, so their order matters, while each test gets a new fixture and starts empty.
class CjeEvalEditTest : public FormulaFixture {
protected:
    CjeEvalEditTest() {
        eval.SetDoc(&doc);
        // The cast is unchecked, so the object made for this kind must really be a TestChannel.
        time = static_cast<TestChannel*>(doc.GetSys()->CreateSOB(CjeSOBKind::TimeChannel));
        // Lower case keeps this symbol apart from the fixture's channel t, which shows as "T".
        time->SetSymbol(u"t");
        k = Constant(u"kay", u"K", 2.0);
    }
    CjeEval eval;
    TestChannel* time = nullptr;
    TestConstant* k = nullptr;
};

TEST_F(CjeEvalEditTest, AnEmptyFormulaTakesOperandsAndSignsOnly) {
    struct Gate {
        const char* name;
        std::function<bool(CjeEval&)> can;
        bool allowed;
    };
    // An operand, an opening bracket or a sign can begin a formula; the last three rows need
    // something to their left. The channel row passes only if both of its queries agree.
    const Gate gates[] = {
        {"digits", [](CjeEval& e) { return e.CanInsertDigits(); }, true},
        {"open", [](CjeEval& e) { return e.CanInsertOpenBracket(); }, true},
        {"function, area, d/dt, #", [](CjeEval& e) { return e.CanInsertOperand(); }, true},
        {"channel", [](CjeEval& e) { return e.CanInsertChannelRef() && e.CanInsertChannel(); }, true},
        {"constant", [](CjeEval& e) { return e.CanInsertConstant(); }, true},
        {"sign", [](CjeEval& e) { return e.CanInsertSign(); }, true},
        {"binary", [](CjeEval& e) { return e.CanInsertBinary(); }, false},
        {"equals", [](CjeEval& e) { return e.CanInsertEquals(); }, false},
        {"close", [](CjeEval& e) { return e.CanInsertCloseBracket(); }, false},
    };
    for (const Gate& g : gates)
        EXPECT_EQ(g.can(eval), g.allowed) << g.name;
    // With no operand to its left the plus becomes a unary sign, and the minus after it still has
    // none, so it becomes a negation rather than a subtraction.
    EXPECT_TRUE(eval.InsertPlus());
    EXPECT_EQ(eval.LastKind(), kEvalUnaryPlus);
    EXPECT_TRUE(eval.InsertMinus());
    EXPECT_EQ(eval.LastKind(), kEvalNegate);
}

TEST_F(CjeEvalEditTest, NumbersBracketsAndFunctions) {
    // Digits and the point extend the last number instead of adding tokens: "1", "12", "12." and
    // "12.5" stay one token, which is why the second point is refused.
    for (const char16_t* d : {u"1", u"2"})
        EXPECT_TRUE(eval.InsertDigits(d));
    EXPECT_TRUE(eval.InsertDecimalPoint());
    EXPECT_TRUE(eval.InsertDigits(u"5"));
    EXPECT_FALSE(eval.InsertDecimalPoint());
    EXPECT_EQ(KindsOf(eval), std::vector<int>{kEvalNumber});
    EXPECT_EQ(JoinedText(eval), "12.5");
    EXPECT_EQ(eval.GetValue(), 12.5);

    // ">" then "=" is one ">=" token.
    EXPECT_TRUE(eval.InsertComparison(kEvalGreater, u">"));
    EXPECT_TRUE(eval.InsertEquals());
    EXPECT_EQ(KindsOf(eval), (std::vector<int>{kEvalNumber, kEvalGreaterEqual}));
    EXPECT_TRUE(eval.ClearTokens());

    EXPECT_TRUE(eval.InsertOpenBracket());
    EXPECT_EQ(eval.m_bracketDepth, 1);
    // Deleting a bracket has to take back the depth it added, or the count would no longer match
    // the tokens.
    EXPECT_TRUE(eval.DeleteLastToken());
    EXPECT_EQ(eval.m_bracketDepth, 0);
    EXPECT_FALSE(eval.HasTokens());

    struct Fn {
        std::int32_t kind;
        const char16_t* name;
        // Kinds that remain after one delete: sqrt and tan vanish together with their bracket,
        // while abs, rand and int lose only the bracket and keep their word.
        std::vector<int> left;
    };
    const Fn functions[] = {{kEvalSqrt, u"sqrt", {}},
                            {kEvalTan, u"tan", {}},
                            {kEvalAbs, u"abs", {kEvalAbs}},
                            {kEvalRand, u"rand", {kEvalRand}},
                            {kEvalInt, u"int", {kEvalInt}}};
    for (const Fn& f : functions) {
        // Removes the word the previous function may have left. The result is not checked because
        // clearing an empty formula, as on the first pass, returns false.
        eval.ClearTokens();
        EXPECT_TRUE(eval.InsertFunction(f.kind, f.name));
        EXPECT_EQ(eval.m_bracketDepth, 1);
        EXPECT_TRUE(eval.DeleteLastToken());
        EXPECT_EQ(KindsOf(eval), f.left) << Utf8Of(CxxTString(f.name));
        EXPECT_EQ(eval.m_bracketDepth, 0);
    }

    eval.ClearTokens();
    eval.InsertOpenBracket();
    eval.InsertDigits(u"3");
    // "(3" does not compile while its bracket is open; closing it gives 3.
    EXPECT_FALSE(eval.Recompile());
    EXPECT_TRUE(eval.InsertCloseBracket());
    EXPECT_TRUE(eval.Recompile());
    EXPECT_EQ(eval.GetValue(), 3.0);
}

TEST_F(CjeEvalEditTest, ReferencesWaitForTheirChannels) {
    // An area waits for two channels and refuses operators until the count falls from 2 through 1
    // to 0. Channels fill its places in the order chosen, so B then A gives "area(B,A)".
    EXPECT_TRUE(eval.InsertArea());
    EXPECT_EQ(eval.m_awaiting, 2);
    EXPECT_FALSE(eval.InsertPlus());
    EXPECT_TRUE(eval.InsertChannel(b, nullptr));
    EXPECT_EQ(eval.m_awaiting, 1);
    EXPECT_FALSE(eval.InsertPlus());
    EXPECT_TRUE(eval.InsertChannel(a, nullptr));
    EXPECT_EQ(eval.m_awaiting, 0);
    EXPECT_EQ(JoinedText(eval), "area(B,A)");
    EXPECT_TRUE(eval.InsertPlus());

    // The time channel may stand in "#" but not in a rate.
    eval.ClearTokens();
    EXPECT_TRUE(eval.InsertRate());
    EXPECT_FALSE(eval.AddChannel(time, nullptr));
    eval.ClearTokens();
    EXPECT_TRUE(eval.InsertHash());
    EXPECT_TRUE(eval.AddChannel(time, nullptr));
    EXPECT_EQ(JoinedText(eval), "#t");

    // A dropped channel is bound again by the next channel chosen instead of appended.
    eval.ClearTokens();
    eval.InsertChannel(a, nullptr);
    eval.InsertOperator(kEvalMultiply, u"*");
    eval.InsertChannel(b, nullptr);
    eval.DropObject(a);
    EXPECT_EQ(eval.m_missingChannels, 1);
    EXPECT_EQ(eval.m_missingIndependent, 1);
    // The formula ends in B, which could otherwise take an operator; the hole left by A at its
    // start still blocks one.
    EXPECT_FALSE(eval.CanInsertBinary());
    EXPECT_TRUE(eval.InsertChannel(t, nullptr));
    EXPECT_EQ(JoinedText(eval), "T * B");
    EXPECT_EQ(eval.m_missingChannels, 0);
    EXPECT_TRUE(eval.Recompile());
}

// Pressing buttons at random: each query is true exactly when its press changes the
// formula (for "+" and "-" either of their two queries).
TEST_F(CjeEvalEditTest, EveryQueryMatchesWhatItsButtonDoes) {
    struct Button {
        const char* name;
        std::function<bool(CjeEval&)> can;
        std::function<bool(CjeEval&)> press;
    };
    const Button buttons[] = {
        {"digit", [](CjeEval& e) { return e.CanInsertDigits(); },
         [](CjeEval& e) { return e.InsertDigits(u"7"); }},
        {"point", [](CjeEval& e) { return e.CanInsertDecimalPoint(); },
         [](CjeEval& e) { return e.InsertDecimalPoint(); }},
        {"plus", [](CjeEval& e) { return e.CanInsertBinary() || e.CanInsertSign(); },
         [](CjeEval& e) { return e.InsertPlus(); }},
        {"minus", [](CjeEval& e) { return e.CanInsertBinary() || e.CanInsertSign(); },
         [](CjeEval& e) { return e.InsertMinus(); }},
        {"times", [](CjeEval& e) { return e.CanInsertBinary(); },
         [](CjeEval& e) { return e.InsertOperator(kEvalMultiply, u"*"); }},
        {"greater", [](CjeEval& e) { return e.CanInsertBinary(); },
         [](CjeEval& e) { return e.InsertComparison(kEvalGreater, u">"); }},
        {"equals", [](CjeEval& e) { return e.CanInsertEquals(); },
         [](CjeEval& e) { return e.InsertEquals(); }},
        {"squared", [](CjeEval& e) { return e.CanInsertBinary(); },
         [](CjeEval& e) { return e.InsertSquared(); }},
        {"open", [](CjeEval& e) { return e.CanInsertOpenBracket(); },
         [](CjeEval& e) { return e.InsertOpenBracket(); }},
        {"close", [](CjeEval& e) { return e.CanInsertCloseBracket(); },
         [](CjeEval& e) { return e.InsertCloseBracket(); }},
        {"sqrt", [](CjeEval& e) { return e.CanInsertOperand(); },
         [](CjeEval& e) { return e.InsertFunction(kEvalSqrt, u"sqrt"); }},
        {"abs", [](CjeEval& e) { return e.CanInsertOperand(); },
         [](CjeEval& e) { return e.InsertFunction(kEvalAbs, u"abs"); }},
        {"delete", [](CjeEval& e) { return e.HasTokens(); }, [](CjeEval& e) { return e.DeleteLastToken(); }},
        {"clear", [](CjeEval& e) { return e.HasTokens(); }, [](CjeEval& e) { return e.ClearTokens(); }},
    };
    // Kinds alone would miss a digit added to a number, since "7" and "77" are both a single
    // number token, so the text is compared too.
    auto snapshot = [](const CjeEval& e) { return std::make_pair(KindsOf(e), JoinedText(e)); };
    // The fixed seed makes a failing sequence repeatable with the same standard library; the
    // distribution's mapping may differ between libraries.
    std::mt19937 random(12345);
    // Both bounds are inclusive, hence the minus one.
    std::uniform_int_distribution<std::size_t> pick(0, std::size(buttons) - 1);
    for (int i = 0; i < 4000; ++i) {
        const Button& button = buttons[pick(random)];
        // The query must come before the press, because it predicts what the press will do to the
        // current formula.
        const bool can = button.can(eval);
        const auto before = snapshot(eval);
        const bool pressed = button.press(eval);
        const bool changed = snapshot(eval) != before;
        // The formula carries over from press to press, so the first mismatch ends the test, and
        // the message gives the text the button was pressed on.
        ASSERT_EQ(can, changed) << button.name << " after \"" << before.second << "\"";
        ASSERT_EQ(pressed, changed) << button.name;
        ASSERT_GE(eval.m_bracketDepth, 0);
    }
}

} // namespace
