#include "core/CxxArchive.h"
#include "core/CxxEval.h"
#include "core/CxxGlobal.h"
#include "core/CxxSentinel.h"
#include "platform/system/Resources.h"
#include "platform/system/Utf.h"
#include "tests/common/TestSupport.h"
#include "tests/core/CountingAllocator.h"
#include "tests/core/VectorArchive.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <string>

namespace {

struct Outcome {
    bool ok;
    double value;
    int error;
};

Outcome Compute(const char16_t* text, bool radians = true) {
    CxxEval e;
    e.SetRadians(radians);
    e.SetText(text);
    if (!e.ParseText())
        return {false, 0.0, e.GetError()};
    double v = 0;
    bool ok = e.Evaluate(v);
    return {ok, v, e.GetError()};
}

// An evaluator with variables a to d, the way the engine adds its references: the text
// hook turns a name into an operand token, the evaluation hook gives it its value.
class VariableExtra : public CxxEvalTokenExtra {
public:
    void Serialize(CxxArchive& ar) override {
        CxxEvalTokenExtra::Serialize(ar);
        ar.SerializeClass(Creator());
        if (ar.IsStoring())
            ar.WriteInt32(slot);
        else
            slot = ar.ReadInt32();
    }
    CxxEvalTokenExtra* Clone() const override { return new VariableExtra(*this); }
    static CxxDynamic& Creator() {
        static CxxDynamicCreator<VariableExtra> c("TestVariableExtra", 1, 1);
        return c;
    }
    std::int32_t slot = 0;
};

class VariableEval : public CxxEval {
public:
    static constexpr std::int32_t kVariable = kEvalFirstDerived;
    double values[4] = {0, 0, 0, 0};
    int otherCalls = 0;

protected:
    bool ParseOperandText() override {
        int end = 0;
        if (!IsIdentifierAt(m_text, m_textPos, end) || end - m_textPos != 1 || m_text[m_textPos] < u'a' ||
            m_text[m_textPos] > u'd') {
            m_error = kEvalErrorOperand;
            return false;
        }
        const std::int32_t slot = m_text[m_textPos] - u'a';
        if (!AddTextToken(kVariable, end - m_textPos))
            return false;
        auto* extra = new VariableExtra;
        extra->slot = slot;
        m_tokens.back().extra.reset(extra);
        return PushLeaf();
    }
    bool ParseOperandToken() override {
        if (GetCompileTokenKind() != kVariable) {
            m_error = kEvalErrorOperand;
            return false;
        }
        ++m_tokenCursor;
        return PushLeaf();
    }
    bool EvaluateOther() override {
        ++otherCalls;
        CxxEvalToken& t = TokenAt(m_postfix[static_cast<std::size_t>(m_evalStep)]);
        auto* extra = dynamic_cast<VariableExtra*>(t.extra.get());
        if (t.kind != kVariable || !extra) {
            m_error = kEvalErrorOperand;
            return false;
        }
        t.value = values[extra->slot];
        return true;
    }
};

CxxEvalToken Token(std::int32_t kind, const char16_t* text = u"") {
    CxxEvalToken t;
    t.kind = kind;
    t.text = text;
    return t;
}

TEST(CxxEvalTest, ComputesTheLanguage) {
    const double huge = HUGE_VAL;
    struct Case {
        const char16_t* text;
        bool radians;
        bool ok;
        double value;
        int error;
    } cases[] = {
        {u"1+2*3", true, true, 7, 0},
        {u"2^3^2", true, true, 64, 0},
        {u"-2^2", true, true, -4, 0},
        {u"2^-1", true, true, 0.5, 0},
        {u"2^-3^2", true, true, 1.0 / 64, 0},
        {u"7 mod 3", true, true, 1, 0},
        {u"-7 mod 3", true, true, -1, 0},
        {u"1 - -2", true, true, 3, 0},
        {u"--2", true, true, 2, 0},
        {u"+-+3", true, true, -3, 0},
        {u"10 - 4 - 3", true, true, 3, 0},
        {u"12 / 3 / 2", true, true, 2, 0},
        {u"abs -3", true, true, 3, 0},
        {u"int -2.5", true, true, -3, 0},
        {u"sqrt sqrt 16", true, true, 2, 0},
        {u"2 * sqrt(9) + 1", true, true, 7, 0},
        {u"3>2 AND 1<2", true, true, 1, 0},
        {u"1>=1 OR 2<>2", true, true, 1, 0},
        {u"1<=0", true, true, 0, 0},
        {u"2=2", true, true, 1, 0},
        {u"2.5E-3*4", true, true, 0.01, 0},
        // Text after a complete expression is ignored.
        {u"3)", true, true, 3, 0},
        {u"2,5", true, true, 2, 0},
        {u"(1+2", true, false, 0, kEvalErrorBracket},
        {u"((1+2)", true, false, 0, kEvalErrorBracket},
        {u"1/0", true, false, huge, kEvalErrorDomain},
        {u"-1/0", true, false, -huge, kEvalErrorDomain},
        {u"0^0", true, false, 1, kEvalErrorDomain},
        {u"0^-1", true, false, huge, kEvalErrorDomain},
        {u"(-8)^(1/3)", true, false, 0, kEvalErrorDomain},
        {u"(-2)^3", true, true, -8, 0},
        {u"5 mod 0", true, false, huge, kEvalErrorDomain},
        {u"sqrt(-1)", true, false, 0, kEvalErrorDomain},
        {u"log 0", true, false, -huge, kEvalErrorDomain},
        {u"log(-1)", true, false, 0, kEvalErrorDomain},
        {u"exp 1000", true, false, huge, kEvalErrorOverflow},
        {u"exp(-1000)", true, false, 0, kEvalErrorUnderflow},
        {u"10^400", true, false, huge, kEvalErrorOverflow},
        {u"1e300*1e300", true, false, huge, kEvalErrorOverflow},
        {u"-1e300*1e300", true, false, -huge, kEvalErrorOverflow},
        {u"-1e308-1e308", true, false, -huge, kEvalErrorUnderflow},
        {u"1e999", true, false, 0, kEvalErrorOverflow},
        {u"1e-999", true, false, 0, kEvalErrorUnderflow},
        // A function word where an operand must stand, and nothing where one must.
        {u"2*sin", true, false, 0, kEvalErrorOperand},
        {u"mod 3", true, false, 0, kEvalErrorOperand},
        {u"1 +", true, false, 0, kEvalErrorOperand},
        {u" 1", true, false, 0, kEvalErrorOperand},
        {u"x", true, false, 0, kEvalErrorOperand},
        // "sin" stands before its inverse in the keyword table and wins.
        {u"sin\u207B\u00B9(0.5)", false, false, 0, kEvalErrorOperand},
        {u"asin(1)", true, false, 0, kEvalErrorOperand},
        {u"acos 2", false, false, 0, kEvalErrorOperand},
        // Angles.
        {u"sin 30", false, true, 0.5, 0},
        {u"-sin 30", false, true, -0.5, 0},
        {u"cos 60", false, true, 0.5, 0},
        {u"tan 45", false, true, 1, 0},
        {u"tan 90", false, false, huge, kEvalErrorDomain},
        {u"tan(-270)", false, false, huge, kEvalErrorDomain},
        {u"tan 90", true, true, std::tan(90.0), 0},
        {u"sin(3.141592653589793/2)", true, true, 1, 0},
        {u"sin(30+360*100)", false, true, 0.5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.text));
        Outcome o = Compute(c.text, c.radians);
        EXPECT_EQ(o.ok, c.ok);
        EXPECT_EQ(o.error, c.error);
        if (std::isinf(c.value))
            EXPECT_EQ(o.value, c.value);
        else
            EXPECT_NEAR(o.value, c.value, 1e-12 * std::max(1.0, std::fabs(c.value)));
    }
}

TEST(CxxEvalTest, EmptyTextParsesButHasNothingToEvaluate) {
    CxxEval e;
    EXPECT_TRUE(e.ParseText());
    double v = 0;
    EXPECT_FALSE(e.Evaluate(v));
    EXPECT_EQ(e.GetError(), kEvalErrorNothing);
    EXPECT_EQ(v, HUGE_VAL);
    EXPECT_TRUE(e.IsJoinedCondition());
}

TEST(CxxEvalTest, RandomValuesStayInRange) {
    CxxSRand(1);
    int low = 32767, high = 0;
    for (int i = 0; i < 100000; ++i) {
        int r = CxxRand();
        low = std::min(low, r);
        high = std::max(high, r);
    }
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 32767);

    CxxEval e;
    e.SetText(u"rand 10");
    ASSERT_TRUE(e.ParseText());
    for (int i = 0; i < 1000; ++i) {
        double v = -1;
        ASSERT_TRUE(e.Evaluate(v));
        ASSERT_GE(v, 0.0);
        ASSERT_LE(v, 10.0);
    }
}

TEST(CxxEvalTest, DisplayFormJoinsTheTokenTexts) {
    struct Case {
        const char16_t* text;
        const char16_t* shown;
    } cases[] = {
        {u"1+2*3", u"1 + 2 * 3"},
        {u"(1+2) mod 2", u"(1 + 2) mod 2"},
        {u"-2^2", u" -2^2"},
        {u"+ 3", u"+ 3"},
        {u"sqrt(2)", u"sqrt(2)"},
        // A number keeps the spaces typed after it, except where the next token's own
        // text brings a space: then it shows once.
        {u"1<>2 AND 3>=1", u"1 <> 2 AND 3 >= 1"},
        {u"1  +  2 mod 3", u"1 + 2 mod 3"},
        {u"(2 ) + 3 ", u"(2 ) + 3 "},
        {u"+  -3", u"+ -3"},
        {u"4 ^2", u"4 ^2"},
    };
    for (const auto& c : cases) {
        CxxEval e;
        e.SetText(c.text);
        ASSERT_TRUE(e.ParseText()) << Utf16ToUtf8(c.text);
        CxxTString shown;
        e.JoinTokenTexts(shown);
        EXPECT_EQ(shown, CxxTString(c.shown));
    }
}

TEST(CxxEvalTest, ClassifiesConditions) {
    enum { Joined, ComparisonOnly, NotCondition };
    struct Case {
        const char16_t* text;
        int expected;
    } cases[] = {
        {u"3>2 AND 1<2", Joined},
        {u"a = 1", ComparisonOnly},
        {u"a > b*2", ComparisonOnly},
        {u"3+4", NotCondition},
        {u"(1<2)+1", NotCondition},
        {u"-(1<2)", NotCondition},
        {u"1<2 AND 2<3 OR 3<4", NotCondition},
        {u"(1<2 AND 2<3) < 1", NotCondition},
    };
    for (const auto& c : cases) {
        VariableEval e;
        e.SetText(c.text);
        ASSERT_TRUE(e.ParseText()) << Utf16ToUtf8(c.text);
        int got = e.IsJoinedCondition() ? Joined : e.IsComparisonOnly() ? ComparisonOnly : NotCondition;
        EXPECT_EQ(got, c.expected) << Utf16ToUtf8(c.text);
        EXPECT_EQ(int(e.IsJoinedCondition()) + int(e.IsComparisonOnly()) + int(e.IsNotCondition()), 1);
    }
}

TEST(CxxEvalTest, ParseErrorSurvivesClassification) {
    CxxEval e;
    e.SetText(u"(1<2");
    EXPECT_FALSE(e.ParseText());
    EXPECT_EQ(e.GetError(), kEvalErrorBracket);
    // The tokens built so far stay.
    EXPECT_EQ(e.GetTokens().size(), 4u);
}

TEST(CxxEvalTest, DeepNestingIsRefusedWithoutExhaustingTheStack) {
    for (const char16_t* unit : {u"(", u"sin ", u"-("}) {
        CxxTString deep;
        for (int i = 0; i < 100000; ++i)
            deep += unit;
        deep += u"1";
        CxxEval e;
        e.SetText(deep);
        EXPECT_FALSE(e.ParseText());
        EXPECT_EQ(e.GetError(), kEvalErrorMemory);
    }
    CxxTString fine;
    for (int i = 0; i < 100; ++i)
        fine += u"(";
    fine += u"2";
    for (int i = 0; i < 100; ++i)
        fine += u")";
    Outcome o = Compute(fine.c_str());
    EXPECT_TRUE(o.ok);
    EXPECT_EQ(o.value, 2);
}

TEST(CxxEvalTest, TokenParseRebuildsThePostfix) {
    {
        // A square token squares what stands before it.
        CxxEval e;
        e.AppendToken(Token(kEvalNumber, u"3"));
        e.AppendToken(Token(kEvalSquare, u" ^ 2"));
        ASSERT_TRUE(e.ParseTokens());
        double v = 0;
        ASSERT_TRUE(e.Evaluate(v));
        EXPECT_EQ(v, 9);
    }
    {
        CxxEval e;
        e.AppendToken(Token(kEvalNumber, u"1e999"));
        EXPECT_FALSE(e.ParseTokens());
        EXPECT_EQ(e.GetError(), kEvalErrorOverflow);
    }
    {
        // - ( 1 + 2 ) * 4 with the signs and brackets of an editor's list.
        CxxEval e;
        for (auto [kind, text] : {std::pair{kEvalNegate, u" -"},
                                  {kEvalOpenBracket, u"("},
                                  {kEvalNumber, u"1"},
                                  {kEvalAdd, u" + "},
                                  {kEvalNumber, u"2"},
                                  {kEvalCloseBracket, u")"},
                                  {kEvalMultiply, u" * "},
                                  {kEvalUnaryPlus, u"+"},
                                  {kEvalNumber, u"4"}})
            e.AppendToken(Token(kind, text));
        ASSERT_TRUE(e.ParseTokens());
        double v = 0;
        ASSERT_TRUE(e.Evaluate(v));
        EXPECT_EQ(v, -12);
    }
    {
        CxxEval e;
        e.AppendToken(Token(kEvalOpenBracket));
        e.AppendToken(Token(kEvalNumber, u"1"));
        EXPECT_FALSE(e.ParseTokens());
        EXPECT_EQ(e.GetError(), kEvalErrorBracket);
    }
    {
        // The inverse functions exist as tokens even though their text is read as "sin".
        CxxEval e;
        e.SetRadians(false);
        e.AppendToken(Token(kEvalAsin, u"sin\u207B\u00B9"));
        e.AppendToken(Token(kEvalNumber, u"0.5"));
        ASSERT_TRUE(e.ParseTokens());
        double v = 0;
        ASSERT_TRUE(e.Evaluate(v));
        EXPECT_NEAR(v, 30, 1e-12);
    }
    {
        CxxEval e;
        EXPECT_TRUE(e.ParseTokens());
        e.AppendToken(Token(kEvalCos, u"cos"));
        EXPECT_FALSE(e.ParseTokens());
        EXPECT_EQ(e.GetError(), kEvalErrorOperand);
    }
}

TEST(CxxEvalTest, DerivedOperandsGoThroughTheHooks) {
    VariableEval e;
    e.SetText(u"a*sin(b)+c^2/(1+d)");
    ASSERT_TRUE(e.ParseText());
    EXPECT_EQ(e.GetTokens()[0].kind, VariableEval::kVariable);
    e.values[0] = 2;
    e.values[1] = 0.5;
    e.values[2] = 3;
    e.values[3] = 1;
    double v = 0;
    ASSERT_TRUE(e.Evaluate(v));
    EXPECT_DOUBLE_EQ(v, 2 * std::sin(0.5) + 9.0 / 2.0);
    EXPECT_EQ(e.otherCalls, 4);

    // The token parse finds the same operands through its own hook.
    ASSERT_TRUE(e.ParseTokens());
    e.values[3] = 2;
    ASSERT_TRUE(e.Evaluate(v));
    EXPECT_DOUBLE_EQ(v, 2 * std::sin(0.5) + 9.0 / 3.0);

    // A copy owns copies of the extras.
    VariableEval copy(e);
    ASSERT_NE(copy.GetTokens()[0].extra, nullptr);
    EXPECT_NE(copy.GetTokens()[0].extra.get(), e.GetTokens()[0].extra.get());

    e.SetText(u"a + e");
    EXPECT_FALSE(e.ParseText());
    EXPECT_EQ(e.GetError(), kEvalErrorOperand);
}

// Formula channels evaluate millions of items, so evaluation must not allocate.
TEST(CxxEvalTest, EvaluationAllocatesNothing) {
    if (!HeapIsCounted())
        GTEST_SKIP() << "allocations are not counted under the sanitizers";
    VariableEval e;
    e.SetRadians(false);
    e.SetText(u"a*sin(b)+c^2/(1+d) + (a > b AND tan 45 < 2) + sqrt abs d mod 3 + int exp(-a) + rand 1");
    ASSERT_TRUE(e.ParseText());
    double sum = 0;
    const long before = CountedAllocations();
    for (int i = 0; i < 1000; ++i) {
        e.values[0] = i * 0.001;
        e.values[1] = 30 + i;
        e.values[2] = -i;
        e.values[3] = i % 7;
        double v = 0;
        ASSERT_TRUE(e.Evaluate(v));
        sum += v;
    }
    EXPECT_EQ(CountedAllocations(), before);
    EXPECT_GT(sum, 0);
    // The counter does count: a longer formula needs room for more tokens.
    e.SetText(e.GetText() + u" + " + e.GetText() + u" + " + e.GetText());
    e.ParseText();
    EXPECT_GT(CountedAllocations(), before);
}

TEST(CxxEvalTest, TokensCopyTheirExtrasButNotTheirFlags) {
    CxxEvalToken t = Token(kEvalNumber, u"4");
    t.value = 4;
    t.first = 1;
    t.second = 2;
    t.usedAsArithmeticOperand = true;
    t.extra.reset(new CxxEvalTokenExtra);
    CxxEvalToken copy(t);
    EXPECT_EQ(copy.kind, kEvalNumber);
    EXPECT_EQ(copy.text, CxxTString(u"4"));
    EXPECT_EQ(copy.first, 1);
    EXPECT_EQ(copy.second, 2);
    EXPECT_FALSE(copy.usedAsArithmeticOperand);
    // The base extra's clone is null: the copy has none.
    EXPECT_EQ(copy.extra, nullptr);

    CxxEvalToken fresh;
    EXPECT_EQ(fresh.kind, kEvalNone);
    EXPECT_EQ(fresh.value, 0);
    EXPECT_EQ(fresh.first, -1);
    EXPECT_EQ(fresh.second, -1);
    EXPECT_EQ(fresh.extra, nullptr);
}

std::vector<unsigned char> Store(CxxEval& e) {
    VectorArchive out(true);
    out.WriteObject(&e, typeid(e).name());
    return out.bytes;
}

template <class T>
T* Load(const std::vector<unsigned char>& bytes) {
    VectorArchive in(bytes);
    void* p = nullptr;
    CxxReadObjectInfo info;
    if (!in.TryReadObject(p, &info))
        return nullptr;
    return static_cast<T*>(p);
}

TEST(CxxEvalTest, SurvivesAnArchiveRoundTrip) {
    CxxEval e;
    e.SetRadians(false);
    e.SetText(u"sin 30 + 2 > 1 AND 1<2");
    ASSERT_TRUE(e.ParseText());
    std::unique_ptr<CxxEval> back(Load<CxxEval>(Store(e)));
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->IsRadians());
    EXPECT_EQ(back->GetText(), e.GetText());
    ASSERT_EQ(back->GetTokens().size(), e.GetTokens().size());
    for (std::size_t i = 0; i < e.GetTokens().size(); ++i) {
        const auto& a = e.GetTokens()[i];
        const auto& b = back->GetTokens()[i];
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_EQ(a.value, b.value);
        EXPECT_EQ(a.text, b.text);
        EXPECT_EQ(a.first, b.first);
        EXPECT_EQ(a.second, b.second);
    }
    EXPECT_EQ(back->GetPostfix(), e.GetPostfix());
    // Classification is computed again, not stored.
    EXPECT_TRUE(back->IsJoinedCondition());
    double v = 0;
    ASSERT_TRUE(back->Evaluate(v));
    EXPECT_EQ(v, 1);
}

TEST(CxxEvalTest, DerivedTokensKeepTheirExtrasThroughTheArchive) {
    VariableExtra::Creator();
    VariableEval e;
    e.SetText(u"d - a");
    ASSERT_TRUE(e.ParseText());
    VectorArchive out(true);
    e.Serialize(out);
    VectorArchive in(out.bytes);
    VariableEval back;
    back.Serialize(in);
    back.values[0] = 1;
    back.values[3] = 10;
    double v = 0;
    ASSERT_TRUE(back.Evaluate(v));
    EXPECT_EQ(v, 9);
}

// The bytes of a stored one-number formula "7", with the postfix entry and the token's
// first operand patched.
std::vector<unsigned char> StoredSeven(std::int32_t entry, std::int32_t operand) {
    CxxEval e;
    e.SetText(u"7");
    EXPECT_TRUE(e.ParseText());
    e.EditTokens()[0].first = operand;
    VectorArchive out(true);
    CxxEvalPostfixV post{entry};
    // Class header, tokens, then a postfix of our choosing, radians and text.
    out.SerializeClass(CxxEval::Creator());
    e.EditTokens().Serialize(out);
    post.Serialize(out);
    out.WriteByte(1);
    e.GetText().Write(out);
    return out.bytes;
}

TEST(CxxEvalTest, DamagedIndexesLoadAsAFailedFormula) {
    struct Case {
        std::int32_t entry, operand;
        bool valid;
    } cases[] = {
        {0, -1, true}, {1, -1, false}, {-5, -1, false}, {0, 0, false}, {0, 3, false}, {0, -2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.entry << " " << c.operand);
        VectorArchive in(StoredSeven(c.entry, c.operand));
        CxxEval e;
        e.Serialize(in);
        double v = 0;
        EXPECT_EQ(e.Evaluate(v), c.valid);
        if (c.valid)
            EXPECT_EQ(v, 7);
        else
            EXPECT_EQ(e.GetError(), kEvalErrorNothing);
    }
}

TEST(CxxEvalTest, EvaluateRefusesIndexesOutsideTheLists) {
    // Indexes can also be damaged after loading, by a derived evaluator's editing.
    VariableEval e;
    e.SetText(u"1+2");
    ASSERT_TRUE(e.ParseText());
    e.EditTokens()[1].second = 40;
    double v = 0;
    EXPECT_FALSE(e.Evaluate(v));
    EXPECT_EQ(e.GetError(), kEvalErrorOperand);
}

// Sums and products at the edges of the range, where the checks for overflow decide.
TEST(CxxEvalTest, SumsAndProductsAtTheEdgesOfTheRange) {
    const double inf = HUGE_VAL;
    struct Case {
        const char16_t* text;
        double a, b;
        bool ok;
        double value;
        std::int32_t error;
    };
    const Case cases[] = {
        {u"a*b", 0x1p511, 0x1p511, true, 0x1p1022, 0},
        {u"a*b", 0x1.8p515, 0x1.8p515, false, inf, kEvalErrorOverflow},
        {u"a*b", -0x1p600, 0x1p500, false, -inf, kEvalErrorOverflow},
        {u"a*b", 0x1p-600, 0x1p-600, true, 0.0, 0},
        {u"a*a", 0x1.8p512, 0, false, inf, kEvalErrorOverflow},
        {u"a+b", 0x1p1022, 0x1p1022, true, 0x1p1023, 0},
        {u"a+b", 0x1.8p1022, 0x1.8p1022, true, 0x1.8p1023, 0},
        {u"a+b", 0x1.8p1023, 0x1.8p1023, false, inf, kEvalErrorOverflow},
        {u"a+b", -0x1.8p1023, -0x1.8p1023, false, -inf, kEvalErrorUnderflow},
        {u"a-b", 0x1.8p1023, -0x1.8p1023, false, inf, kEvalErrorOverflow},
        {u"a-b", -0x1.8p1023, 0x1.8p1023, false, -inf, kEvalErrorUnderflow},
        {u"a+b", inf, 1, false, inf, kEvalErrorOverflow},
        {u"a-b", 1, inf, false, -inf, kEvalErrorUnderflow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.text) + " " + std::to_string(c.a) + " " + std::to_string(c.b));
        VariableEval e;
        e.SetText(c.text);
        ASSERT_TRUE(e.ParseText());
        e.values[0] = c.a;
        e.values[1] = c.b;
        double v = 0;
        EXPECT_EQ(e.Evaluate(v), c.ok);
        EXPECT_EQ(v, c.value);
        EXPECT_EQ(e.GetError(), c.error);
    }
}

// The compiled steps against the token walk they replace: two evaluators of each formula, one
// computing through the steps and one walking the tokens, given the same operands (the edges
// of the range among them, where the steps skip the overflow checks only below them), must
// agree bit for bit in value and error, and in what the failures leave (a NaN is a NaN).
TEST(CxxEvalTest, CompiledStepsComputeWhatTheTokenWalkComputes) {
    const char16_t* formulas[] = {
        u"a*b+c/(1+d)-a-c+b*d",
        u"a^2 - b^3 + sqrt abs c - d^0.5",
        u"sin a + cos b - tan c + sin(d/(1+abs d))",
        u"exp a / log abs b + exp(-c^2) - log(d mod 1)",
        u"(a > b AND c < d) OR (a >= c AND b <= d) + (a = b) - (c <> d)",
        u"a mod b + int c - abs d + rand 1",
        u"-(-a) + +b - - c * d",
        u"a*a*a*a*a*a*a*a",
        u"a/b/c/d",
        u"(a - b) * (c + d) / (a*b - c*d)",
        u"2*3 + a",
        u"a",
    };
    const double inf = HUGE_VAL;
    const double values[] = {0.0,       -0.0,          1.0,          -1.0,      2.5,           -7.25,
                             1e-300,    1e300,         -1e300,       DBL_MAX,   -DBL_MAX,      0x1p511,
                             -0x1p511,  0x1.fffffp510, 0x1p1022,     -0x1p1022, 0x1.ffffp1021, 0x1p1023,
                             inf,       -inf,          std::nan(""), 3e153,     90.0,          1e-320,
                             0x1.8p515, -0x1p519,      0x1.8p1022};
    const std::size_t n = sizeof values / sizeof values[0];
    for (const bool radians : {true, false}) {
        for (const char16_t* text : formulas) {
            SCOPED_TRACE(Utf16ToUtf8(text) + (radians ? " radians" : " degrees"));
            VariableEval steps, walk;
            for (VariableEval* e : {&steps, &walk}) {
                e->SetRadians(radians);
                e->SetText(text);
                ASSERT_TRUE(e->ParseText());
            }
            std::uint32_t pick = 12345;
            for (int round = 0; round < 400; ++round) {
                for (int k = 0; k < 4; ++k) {
                    pick = pick * 1103515245u + 12345u;
                    steps.values[k] = walk.values[k] = values[(pick >> 8) % n];
                }
                double a = 0, b = 0;
                CxxSRand(static_cast<unsigned>(round));
                const bool okA = steps.Evaluate(a);
                CxxSRand(static_cast<unsigned>(round));
                const bool okB = walk.EvaluateByTokens(b);
                ASSERT_EQ(okA, okB) << round;
                ASSERT_EQ(steps.GetError(), walk.GetError()) << round;
                // Which NaN an operation passes on is the processor's choice of operand order.
                if (!(std::isnan(a) && std::isnan(b))) {
                    ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << round << ": " << a << " vs " << b;
                }
            }
            EXPECT_EQ(steps.otherCalls, walk.otherCalls);
        }
    }
}

// The engine's way with its references: a, b and c are read in place from their slots, d
// through a reader, and the walk computes them through the hook; a value mark fails the
// formula wherever it is read.
class ResolvedVariableEval : public VariableEval {
protected:
    bool EvaluateOther() override {
        if (!VariableEval::EvaluateOther())
            return false;
        if (IsMissing(TokenAt(m_postfix[static_cast<std::size_t>(m_evalStep)]).value)) {
            m_error = kEvalErrorOperand;
            return false;
        }
        return true;
    }
    ResolvedOperand ResolveOperand(const CxxEvalToken& t) override {
        const auto* extra = dynamic_cast<const VariableExtra*>(t.extra.get());
        if (t.kind != kVariable || !extra)
            return {};
        if (extra->slot == 3)
            return {&ReadD, &values[3], nullptr};
        return {nullptr, nullptr, &values[extra->slot]};
    }

private:
    static bool ReadD(CxxEval&, const void* source, double& value) {
        value = *static_cast<const double*>(source);
        return !IsMissing(value);
    }
};

// The register program against the token walk: slots and a reader for operands, constant
// parts, products and quotients of a slot and a constant inside sums, and a nesting deeper
// than the program's stack (which keeps to the steps). Value marks and the edges of the range
// among the operands; value, error and what a failure leaves must agree bit for bit, and no
// operand may go through the hook.
TEST(CxxEvalTest, RegisterProgramComputesWhatTheTokenWalkComputes) {
    std::u16string deep = u"a";
    for (int i = 0; i < 40; ++i)
        deep = (i % 2 ? u"b*(" : u"c-(") + deep + u")";
    const std::u16string formulas[] = {
        u"(a+b)*c-d/(1+a*a)",
        u"a*1+b*2+c*3+d*4-a/5-b/0.25+c*1e300-d/1e-300",
        u"a*b+c/(1+d)-a-c+b*d",
        u"a^2 - b^3 + sqrt abs c - d^0.5",
        u"sin a + cos b - tan c + sin(d/(1+abs d))",
        u"exp a / log abs b + exp(-c^2) - log(d mod 1)",
        u"(a > b AND c < d) OR (a >= c AND b <= d) + (a = b) - (c <> d)",
        u"a mod b + int c - abs d + rand 1 + rand(2*3)",
        u"-(-a) + +b - - c * d",
        u"2*a - 3/b + 1e308*c + (1+2)*(d-4) - 2^0.5",
        u"(2*3 + 1/3) * a - sqrt 2 + sin 30",
        u"1/0 + a",
        u"0^0 * d",
        u"2^3^2 - a^2",
        u"d",
        u"7",
        deep,
    };
    const double inf = HUGE_VAL;
    const double values[] = {0.0,        -0.0,          1.0,         -1.0,          2.5,      -7.25,
                             1e-300,     1e300,         -1e300,      DBL_MAX,       -DBL_MAX, 0x1p511,
                             -0x1p511,   0x1p1022,      -0x1p1022,   0x1.ffffp1021, 0x1p1023, inf,
                             -inf,       std::nan(""),  3e153,       90.0,          1e-320,   0x1.8p515,
                             0x1.8p1022, kMissingValue, kFailedValue};
    const std::size_t n = sizeof values / sizeof values[0];
    for (const bool radians : {true, false}) {
        for (const std::u16string& text : formulas) {
            SCOPED_TRACE(Utf16ToUtf8(text) + (radians ? " radians" : " degrees"));
            ResolvedVariableEval registers, walk;
            for (ResolvedVariableEval* e : {&registers, &walk}) {
                e->SetRadians(radians);
                e->SetText(text);
                ASSERT_TRUE(e->ParseText());
            }
            std::uint32_t pick = 777;
            for (int round = 0; round < 600; ++round) {
                for (int k = 0; k < 4; ++k) {
                    pick = pick * 1103515245u + 12345u;
                    // Ordinary values most of the time, so that formulas also get far.
                    const std::size_t at = (pick >> 8) % (2 * n);
                    registers.values[k] = walk.values[k] =
                        at < n ? values[at] : 0.5 + static_cast<double>(at);
                }
                double a = 0, b = 0;
                CxxSRand(static_cast<unsigned>(round));
                const bool okA = registers.Evaluate(a);
                CxxSRand(static_cast<unsigned>(round));
                const bool okB = walk.EvaluateByTokens(b);
                ASSERT_EQ(okA, okB) << round;
                ASSERT_EQ(registers.GetError(), walk.GetError()) << round;
                if (!(std::isnan(a) && std::isnan(b))) {
                    ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << round << ": " << a << " vs " << b;
                }
            }
            EXPECT_EQ(registers.otherCalls, 0);
        }
    }
}

// The steps follow whatever changes the tokens: an edit in place, a new parse, a copy that
// owns other tokens, a hook that changes the lists while they run.
TEST(CxxEvalTest, CompiledStepsFollowChangesOfTheTokens) {
    VariableEval e;
    e.SetText(u"a + b");
    ASSERT_TRUE(e.ParseText());
    e.values[0] = 2;
    e.values[1] = 3;
    double v = 0;
    ASSERT_TRUE(e.Evaluate(v));
    EXPECT_EQ(v, 5);
    // The sum becomes a product in place.
    e.EditTokens()[1].kind = kEvalMultiply;
    ASSERT_TRUE(e.Evaluate(v));
    EXPECT_EQ(v, 6);
    e.SetText(u"a - b * 4");
    ASSERT_TRUE(e.ParseText());
    ASSERT_TRUE(e.Evaluate(v));
    EXPECT_EQ(v, -10);
    // A copy computes from its own tokens, untouched by later changes of the original.
    VariableEval copy(e);
    e.SetText(u"b");
    ASSERT_TRUE(e.ParseText());
    copy.values[0] = 20;
    ASSERT_TRUE(copy.Evaluate(v));
    EXPECT_EQ(v, 8);
    ASSERT_TRUE(e.Evaluate(v));
    EXPECT_EQ(v, 3);
    VariableEval assigned;
    assigned = copy;
    copy.SetText(u"1");
    ASSERT_TRUE(copy.ParseText());
    ASSERT_TRUE(assigned.Evaluate(v));
    EXPECT_EQ(v, 8);
}

TEST(CxxEvalTest, ExtraReferencedTwiceIsADamagedStream) {
    // Two tokens that claimed one extra would both delete it: the second token's extra is
    // written as a reference to the first one's.
    VariableExtra::Creator();
    CxxEvalToken first = Token(kEvalNumber, u"1");
    first.extra.reset(new VariableExtra);
    VectorArchive out(true);
    out.SerializeClass(CxxEvalTokenV::Creator());
    out.WriteUInt32(2);
    first.Serialize(out);
    out.SerializeClass(CxxEvalToken::Creator());
    out.WriteInt32(kEvalNumber);
    out.WriteDouble(2);
    CxxTString(u"2").Write(out);
    out.WriteInt32(-1);
    out.WriteInt32(-1);
    ArchiveWriteObjectPtr(out, first.extra.get());

    VectorArchive in(out.bytes);
    CxxEvalTokenV back;
    EXPECT_THROW(back.Serialize(in), ArchiveRaised);
}

// Formulas are read with the decimal character of the string table, never the locale's.
TEST(CxxEvalTest, NumbersFollowTheFormulaDecimalText) {
    LocaleGuard german("de_DE.UTF-8");
    ASSERT_TRUE(german.ok());
    EXPECT_EQ(Compute(u"2.5*2").value, 5);

    static const ResStringEntry entries[] = {{27183, u",", 1}};
    static const ResourceModule comma{"comma", entries, 1};
    HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(&comma);
    // The message table keeps the texts it has loaded; a new language starts afresh.
    CxxMessages().clear();
    CxxEval::ResetKeywords();
    CxxEval::InitKeywords();
    double v = 0;
    int end = 0;
    EXPECT_TRUE(ScanNumberAt(u"12,5+1", 0, v, end));
    EXPECT_EQ(v, 12.5);
    EXPECT_EQ(end, 4);
    AfxSetResourceHandle(previous);
    CxxMessages().clear();
    CxxEval::ResetKeywords();
    ASSERT_TRUE(CxxEval::InitKeywords());
    EXPECT_TRUE(ScanNumberAt(u"12,5", 0, v, end));
    EXPECT_EQ(v, 12);
}

TEST(CxxEvalTest, Scanners) {
    CxxEval::InitKeywords();
    double v = 0;
    int end = 0;
    EXPECT_TRUE(ScanNumberAt(u"12.5e2+1", 0, v, end));
    EXPECT_EQ(v, 1250);
    EXPECT_EQ(end, 6);
    EXPECT_FALSE(ScanNumberAt(u"1e999", 0, v, end));
    EXPECT_EQ(v, HUGE_VAL);
    EXPECT_FALSE(ScanNumberAt(u"1e-999", 0, v, end));
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(ScanNumberAt(u"0", 0, v, end));
    EXPECT_EQ(v, 0);
    EXPECT_FALSE(ScanNumberAt(u"abc", 0, v, end));
    EXPECT_EQ(end, 0);
    // Only decimal numbers: hexadecimal and the words of infinity are not.
    EXPECT_TRUE(ScanNumberAt(u"0x10", 0, v, end));
    EXPECT_EQ(v, 0);
    EXPECT_EQ(end, 1);
    EXPECT_FALSE(ScanNumberAt(u"inf", 0, v, end));

    EXPECT_TRUE(IsIdentifierAt(u"_a1+b", 0, end));
    EXPECT_EQ(end, 3);
    EXPECT_FALSE(IsIdentifierAt(u"1a", 0, end));
    EXPECT_EQ(end, 0);
    EXPECT_TRUE(IsIdentifierAt(u"x \u00E9t\u00E9", 2, end));
    EXPECT_EQ(end, 5);
    EXPECT_FALSE(IsIdentifierAt(u"\u00B0C", 0, end));

    EXPECT_TRUE(MatchTextAt(u"abc", 1, u"bc"));
    EXPECT_FALSE(MatchTextAt(u"abc", 2, u"cd"));
    EXPECT_TRUE(MatchTextAt(u"abc", 3, u""));
    EXPECT_FALSE(MatchTextAt(u"abc", 4, u""));

    int length = 0;
    EXPECT_EQ(CxxEvalKeywords().Find(u"sin\u207B\u00B9(x)", 0, length), kEvalSin);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(CxxEvalKeywords().Find(u"sqrt(2)", 0, length), kEvalSqrt);
    EXPECT_EQ(length, 4);
    EXPECT_EQ(CxxEvalKeywords().Find(u"xyz", 0, length), kEvalNone);
    EXPECT_EQ(length, 0);
}

TEST(CxxEvalTest, KeywordTableIsBuiltOnceAndTakesDerivedWords) {
    ASSERT_TRUE(CxxEval::InitKeywords());
    const std::size_t base = CxxEvalKeywords().size();
    EXPECT_EQ(base, 13u);
    CxxEvalKeywords().Add(1000, u"area");
    EXPECT_TRUE(CxxEval::InitKeywords());
    EXPECT_EQ(CxxEvalKeywords().size(), base + 1);
    int length = 0;
    EXPECT_EQ(CxxEvalKeywords().Find(u"area(", 0, length), 1000);
    CxxEvalKeywords().pop_back();
    EXPECT_EQ(CxxEvalSymbolTexts().asin, CxxTString(u"sin\u207B\u00B9"));
}

// Random expressions against Python's own arithmetic (tests/core/make_eval_fixture.py).
TEST(CxxEvalTest, AgreesWithAnIndependentEvaluator) {
    std::ifstream in(std::string(UPEX_TEST_SOURCE_DIR) + "/data/eval_random.txt");
    ASSERT_TRUE(in.good());
    std::string line;
    int compared = 0, lines = 0;
    while (std::getline(in, line)) {
        auto tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos);
        ++lines;
        std::string text = line.substr(0, tab);
        std::string expected = line.substr(tab + 1);
        SCOPED_TRACE(text);
        Outcome o = Compute(Utf8ToUtf16(text).c_str());
        if (expected == "fail") {
            EXPECT_FALSE(o.ok);
            continue;
        }
        if (!o.ok) {
            // Only 0^0 is refused here while Python gives 1.
            EXPECT_EQ(o.error, kEvalErrorDomain);
            continue;
        }
        // Python writes its numbers the same way whatever the locale; so must they be read.
        double want = 0;
        const auto [end, err] = std::from_chars(expected.data(), expected.data() + expected.size(), want);
        ASSERT_TRUE(err == std::errc() && end == expected.data() + expected.size()) << expected;
        EXPECT_LE(std::fabs(o.value - want), 1e-12 * std::max(std::fabs(want), std::fabs(o.value)));
        ++compared;
    }
    EXPECT_GT(compared, lines * 8 / 10);
}

} // namespace
