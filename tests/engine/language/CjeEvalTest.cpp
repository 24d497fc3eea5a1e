// Parsing and computing formulae with references, and storing them.
#include "FormulaFixture.h"
#include "SentenceFixture.h"

#include "core/CxxArchive.h"
#include "tests/core/VectorArchive.h"

namespace {

class CjeEvalTest : public FormulaFixture {
protected:
    CjeEvalTest() {
        a->SetLiveAndReference(6.0, 4.0);
        b->SetLive(3.0);
        k = Constant(u"kay", u"K", 2.0);
        shared = Constant(u"shared", u"B", 100.0);
        dx = Named(u"dx", u"dx");
        dx->SetLive(4.0);
        areaChannel = Named(u"areaX", u"areaX");
    }
    TestConstant* k = nullptr;
    TestConstant* shared = nullptr;
    TestChannel* dx = nullptr;
    TestChannel* areaChannel = nullptr;
};

TEST_F(CjeEvalTest, ParsesReferencesAndComputesThem) {
    struct Case {
        const char16_t* text;
        bool names;
        std::int32_t error;     // after the parse
        std::vector<int> kinds; // on success
        double value;           // GetValue on success
        const char* shown;      // the display form after the parse
    };
    const Case cases[] = {
        {u"", false, 0, {}, kMissingValue, ""},
        {u"A * B + K", false, 0, {1002, 2, 1002, 0, 1004}, 20.0, "A * B + K"},
        {u"area(A,B)", false, 0, {1000}, 0.0, "area(A,B)"},
        {u"area(A B)", false, kEvalErrorBracket, {}, 0, ""},
        {u"area(A,Q)", false, kEvalErrorOperand, {}, 0, ""},
        {u"dA/dt", false, 0, {1001}, 0.0, "dA/dt"},
        // A channel whose name begins with "d" is no rate without "/dt".
        {u"dx + 1", false, 0, {1002, 0, 16}, 5.0, "dx + 1"},
        {u"d/dt(A,B)", false, 0, {1001}, 0.0, "dA/dt"},
        {u"#A", false, 0, {1003}, 2.0, "#A"},
        {u"#K", false, kEvalErrorOperand, {}, 0, ""},
        {u"#Q", false, kEvalErrorOperand, {}, 0, ""},
        // B is a channel symbol and a constant symbol: the channel wins.
        {u"B", false, 0, {1002}, 3.0, "B"},
        // The keyword is found first; the bracket it wants is missing.
        {u"areaX", false, kEvalErrorBracket, {}, 0, ""},
        // Names in names mode, symbols otherwise; constants by either.
        {u"alpha", true, 0, {1002}, 6.0, "alpha"},
        {u"alpha", false, kEvalErrorOperand, {}, 0, ""},
        {u"A", true, kEvalErrorOperand, {}, 0, ""},
        {u"kay + alpha", true, 0, {1004, 0, 1002}, 8.0, "kay + alpha"},
        {u"A / (B - 3)", false, 0, {1002, 3, 13, 1002, 1, 16, 14}, kFailedValue, "A / (B - 3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8Of(CxxTString(c.text)));
        CjeEval eval = Parsed(c.text, c.names);
        EXPECT_EQ(eval.GetError(), c.error);
        if (c.error != 0)
            continue;
        EXPECT_EQ(KindsOf(eval), c.kinds);
        EXPECT_EQ(JoinedText(eval), c.shown);
        eval.m_item = 0;
        // Area and rate need recorded items; their values are the channels' own.
        if (c.kinds.empty() || (c.kinds[0] != 1000 && c.kinds[0] != 1001)) {
            EXPECT_DOUBLE_EQ(eval.GetValue(), c.value);
        }
    }
    // The empty formula's error is "nothing to evaluate".
    CjeEval empty = Parsed(u"");
    EXPECT_EQ(empty.GetValue(), kMissingValue);
    EXPECT_EQ(empty.GetError(), kEvalErrorNothing);
    // The keyword form of the rate keeps its second channel, which nothing else looks at.
    CjeEval rate = Parsed(u"d/dt(A,B)");
    EXPECT_EQ(CjeEval::ExtraOf(rate.GetTokens()[0])->second, b);
    int bits = 0;
    EXPECT_EQ(rate.DependsOn(b, 0, bits), 0);
}

// A rule's condition sentence becomes its formula; objects the sentence lost are left out.
TEST_F(CjeEvalTest, AConditionSentenceBecomesTheFormula) {
    CjeEval eval;
    eval.SetDoc(&doc);
    eval.m_changeMode = true;
    eval.GetSentence() = Sentence({{5, b}, {22}, {6, a}, {12, nullptr}});
    EXPECT_TRUE(eval.ParseSentence(true, nullptr));
    EXPECT_EQ(Utf8Of(eval.GetText()), "#beta > #alpha");
    EXPECT_EQ(KindsOf(eval), (std::vector<int>{kEvalChange, kEvalGreater, kEvalChange}));
    EXPECT_FALSE(eval.m_changeMode);
    EXPECT_EQ(eval.GetSentence().Count(), 3);
    // The rule editor's sentence is no "depends upon" statement: it is kept while parsing.
    EXPECT_EQ(eval.GetSentence().ObjectAt(2), a);

    eval.GetSentence() = Sentence({{12, a}, {22}});
    EXPECT_FALSE(eval.ParseSentence(true, nullptr));
}

// A language library reloads the core's words; ours must follow them into the new table.
TEST_F(CjeEvalTest, TheReferenceWordsSurviveAReloadOfTheCoreWords) {
    CxxEval::ResetKeywords();
    CjeEval eval = Parsed(u"area(A,B) + dA/dt");
    EXPECT_EQ(eval.GetError(), 0);
    EXPECT_EQ(KindsOf(eval), (std::vector<int>{kEvalArea, kEvalAdd, kEvalRate}));
    int areaWords = 0;
    for (const CxxEvalKeyword& word : CxxEvalKeywords())
        areaWords += word.code == kEvalArea;
    EXPECT_EQ(areaWords, 1);
}

// A formula channel's value at an item, computed by the compiled program: channels read in
// place, a constant and a change through their readers, constant parts computed once, terms
// of a sum taken in one step. Each case sets the channels' live values and expects the value
// the same double operations give here, or the mark of the error: a missing operand gives the
// missing mark, a domain error or an overflow the failed mark. The cases run in a row on one
// formula object each, after a first item with other values, so that nothing of the earlier
// item shows through.
TEST_F(CjeEvalTest, AFormulaChannelComputesEachItemFromItsLiveValues) {
    const double m = kMissingValue, f = kFailedValue;
    struct Case {
        const char16_t* text;
        double a, b; // live values of A and B; K is 2 and A's reference value 4
        double value;
    };
    const Case cases[] = {
        {u"(A+B)*K - A/(1+B*B)", 6, 3, (6.0 + 3.0) * 2.0 - 6.0 / (1.0 + 3.0 * 3.0)},
        {u"(A+B)*K - A/(1+B*B)", -0.5, 0.1, (-0.5 + 0.1) * 2.0 - -0.5 / (1.0 + 0.1 * 0.1)},
        {u"A*1+B*2+A*3-B/4+K*5", 6, 3, 6.0 * 1 + 3.0 * 2 + 6.0 * 3 - 3.0 / 4 + 2.0 * 5},
        {u"2*3 + A/7", 6, 3, 2.0 * 3 + 6.0 / 7},
        {u"-A^2 + #A", 6, 3, -(6.0 * 6.0) + (6.0 - 4.0)},
        {u"A > B AND B < K", 6, 1, 1.0},
        {u"A > B AND B < K", 6, 3, 0.0},
        {u"A", 0.25, 3, 0.25},
        // Errors, each where the walk meets it first.
        {u"A/(B-3)", 6, 3, f},
        {u"sqrt(B - A)", 6, 3, f},
        {u"1e300*A*1e300", 6, 3, f},
        {u"A*1e-300 + B*1e300", 6, 1e10, f},
        {u"1/0 + A", m, 3, f},
        {u"A + 1/B", m, 0, m},
        {u"A*2 + B", 6, m, m},
        {u"A*2 + B", 6, f, m},
        {u"K - B*K", 6, m, m},
        {u"A", f, 3, m},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8Of(CxxTString(c.text)) + " A=" + std::to_string(c.a) + " B=" + std::to_string(c.b));
        CjeFormula* formula = FormulaFor(Variable(u"out", u"O"), c.text);
        a->SetLiveAndReference(1.0, 4.0);
        b->SetLive(1.0);
        formula->ValueAt(0);
        a->SetLiveAndReference(c.a, 4.0);
        b->SetLive(c.b);
        EXPECT_EQ(formula->ValueAt(1), c.value);
        EXPECT_EQ(formula->GetEvaluator()->GetValue(), c.value);
    }
}

TEST_F(CjeEvalTest, MissingValuesAndGoneObjectsFailTheFormula) {
    CjeEval eval = Parsed(u"A + 1");
    for (double missing : {kMissingValue, kFailedValue}) {
        a->SetLive(missing);
        EXPECT_EQ(eval.GetValue(), kMissingValue);
        EXPECT_EQ(eval.GetError(), kEvalErrorOperand);
    }
    a->SetLive(1.0);
    EXPECT_EQ(eval.GetValue(), 2.0);

    // "#" measures from the channel's reference value.
    CjeEval change = Parsed(u"#A * 10");
    a->SetLiveAndReference(5.0, 3.0);
    EXPECT_EQ(change.GetValue(), 20.0);
    a->SetLiveAndReference(5.0, kMissingValue);
    EXPECT_EQ(change.GetValue(), kMissingValue);

    CjeEval area = Parsed(u"area(A,B) + K");
    area.DropObject(a);
    EXPECT_EQ(JoinedText(area), "area(?,B) + K");
    EXPECT_EQ(area.GetValue(), kMissingValue);
    area.DropObject(k);
    EXPECT_EQ(JoinedText(area), "area(?,B) + ?");
}

// The document and the objects a formula refers to are written by the document itself;
// here the streams know them before the formula.
template <class Archive>
void Register(Archive& ar, CjeDoc* doc, std::initializer_list<TestChannel*> channels,
              TestConstant* constant) {
    ArchiveRegisterObject(ar, doc);
    for (TestChannel* c : channels)
        ArchiveRegisterObject(ar, c);
    ArchiveRegisterObject(ar, constant);
}

TEST_F(CjeEvalTest, StoresTokensAndObjectsAndReadsThemBackWithoutParsing) {
    CjeEval eval = Parsed(u"#A + area(A,B) * K");
    eval.m_changeMode = true;
    eval.ScanHashTokens();
    EXPECT_TRUE(eval.m_usesHash);

    VectorArchive out(true);
    Register(out, &doc, {a, b}, k);
    eval.Serialize(out);

    CjeDoc::ReadingScope reading(&doc);
    CjeEval back;
    // A text that would not parse: the stored tokens must be taken as they are.
    back.SetText(u"not parsed");
    VectorArchive in(out.bytes);
    Register(in, &doc, {a, b}, k);
    back.Serialize(in);
    EXPECT_EQ(in.BytesLeft(), 0u);
    EXPECT_EQ(KindsOf(back), KindsOf(eval));
    EXPECT_EQ(JoinedText(back), "#A + area(A,B) * K");
    EXPECT_EQ(CjeEval::ExtraOf(back.GetTokens()[2])->second, b);
    EXPECT_EQ(CjeEval::ExtraOf(back.GetTokens()[4])->constant, k);
    EXPECT_TRUE(back.m_changeMode && back.m_usesHash && back.m_needsStart);
    EXPECT_EQ(back.GetDoc(), &doc);

    VectorArchive again(true);
    Register(again, &doc, {a, b}, k);
    back.Serialize(again);
    EXPECT_EQ(again.bytes, out.bytes);
}

// An evaluator whose postfix a damaged file may hold.
class DamagedEval : public CjeEval {
public:
    void PointPostfixPastTheTokens() { m_postfix.push_back(99); }
};

TEST_F(CjeEvalTest, DamagedStoredFormulaeLoadAsFormulaeThatFail) {
    enum Damage { kNoExtra, kBaseExtra, kBadPostfix };
    struct Case {
        Damage damage;
        const char* shown;
    };
    const Case cases[] = {{kNoExtra, "? + 1"}, {kBaseExtra, "? + 1"}, {kBadPostfix, "A + 1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.damage));
        DamagedEval eval;
        eval.SetDoc(&doc);
        eval.SetText(u"A + 1");
        ASSERT_TRUE(eval.ParseText());
        if (c.damage == kBaseExtra)
            eval.EditTokens()[0].extra = std::make_unique<CxxEvalTokenExtra>();
        else if (c.damage == kNoExtra)
            eval.EditTokens()[0].extra.reset();
        else
            eval.PointPostfixPastTheTokens();
        VectorArchive out(true);
        Register(out, &doc, {a}, k);
        eval.Serialize(out);
        CjeDoc::ReadingScope reading(&doc);
        CjeEval back;
        VectorArchive in(out.bytes);
        Register(in, &doc, {a}, k);
        back.Serialize(in);
        EXPECT_EQ(JoinedText(back), c.shown);
        EXPECT_EQ(back.GetValue(), kMissingValue);
    }
}

// The oldest layout holds the base evaluator and three flags, without the "#" flag.
TEST_F(CjeEvalTest, AVersionOneFormulaRecomputesItsHashFlag) {
    CjeEval eval = Parsed(u"#A * 2");
    eval.SetDoc(nullptr);
    eval.m_namesMode = false;
    eval.m_changeMode = false;
    eval.m_needsStart = false;
    VectorArchive out(true);
    Register(out, &doc, {a}, k);
    eval.Serialize(out);
    // What follows the base in the current layout: the sentence, two empty references and
    // four flags.
    VectorArchive sentence(true);
    Register(sentence, &doc, {a}, k);
    eval.GetSentence().Serialize(sentence);
    const std::size_t tail = sentence.bytes.size() + 2 + 2 + 4;
    ASSERT_GT(out.bytes.size(), tail);
    std::vector<unsigned char> v1(out.bytes.begin(), out.bytes.end() - static_cast<std::ptrdiff_t>(tail));
    v1[0] = 1;
    v1[1] = 0;
    for (unsigned char flag : {0, 1, 0})
        v1.push_back(flag);

    CjeEval back;
    VectorArchive in(v1);
    Register(in, &doc, {a}, k);
    back.Serialize(in);
    EXPECT_EQ(in.BytesLeft(), 0u);
    EXPECT_EQ(JoinedText(back), "#A * 2");
    EXPECT_TRUE(back.m_changeMode);
    EXPECT_TRUE(back.m_usesHash);
    EXPECT_TRUE(back.m_needsStart);
    a->SetLiveAndReference(5.0, 1.5);
    EXPECT_EQ(back.GetValue(), 7.0);
}

} // namespace
