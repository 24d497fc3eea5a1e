// Formula objects bound to model variables: dependencies through chains of formulae, the
// texts made from them, their output, and a formula column recalculated in a document.
#include "FormulaFixture.h"

#include "core/CxxGlobal.h"
#include "tests/core/VectorArchive.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace cje_formula_test {

namespace {

class CjeFormulaTest : public FormulaFixture {
protected:
    CjeFormulaTest() {
        va = Variable(u"vee a", u"VA");
        vb = Variable(u"vee b", u"VB");
        vc = Variable(u"vee c", u"VC");
    }
    static void Reparse(CjeFormula* f, const char16_t* text) {
        f->GetEvaluator()->SetText(text);
        ASSERT_TRUE(f->GetEvaluator()->ParseText());
    }
    CjeChannelVariable* va = nullptr;
    CjeChannelVariable* vb = nullptr;
    CjeChannelVariable* vc = nullptr;
};

TEST_F(CjeFormulaTest, DependenciesFollowChainsAndEndOnCycles) {
    CjeFormula* fa = FormulaFor(va, u"VB + #VB");
    CjeEval& ea = *fa->GetEvaluator();
    CjeSOBList list;
    ea.CollectReferenced(list, 0, false);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetAt(0), vb);
    EXPECT_EQ(list.GetAt(1), vb);

    // C is found through B at depth 2, with the bits of both steps.
    CjeFormula* fb = FormulaFor(vb, u"VC * 2");
    int bits = 0;
    EXPECT_EQ(ea.DependsOn(vc, 1, bits), 2);
    EXPECT_EQ(bits, 1024 | 32);
    bits = 0;
    EXPECT_EQ(ea.DependsOn(vc, 0, bits), 0);

    // B's formula uses A: the reference of A's formula to B closes a cycle.
    Reparse(fb, u"VA + 1");
    fa->MarkReferences();
    EXPECT_TRUE(CjeEval::ExtraOf(ea.GetTokens()[0])->firstCycle);
    // A cycle that never reaches the target ends.
    bits = 0;
    EXPECT_EQ(ea.DependsOn(vc, 1, bits), 0);
    Reparse(fb, u"3");
    fa->UnmarkReferences();
    EXPECT_FALSE(CjeEval::ExtraOf(ea.GetTokens()[0])->firstCycle);
}

TEST_F(CjeFormulaTest, DroppedObjectsLeaveQuestionMarksAndMissingCounts) {
    CjeFormula* f = FormulaFor(va, u"area(A,T)");
    CjeEval& e = *f->GetEvaluator();
    f->DropReference(a);
    EXPECT_EQ(JoinedText(e), "area(?,T)");
    EXPECT_EQ(e.m_missingChannels, 1);
    EXPECT_EQ(e.m_missingIndependent, 0);
    Reparse(f, u"area(A,T)");
    f->DropReference(t);
    EXPECT_EQ(JoinedText(e), "area(A,?)");
    EXPECT_EQ(e.m_missingChannels, 1);
    EXPECT_EQ(e.m_missingIndependent, 1);

    // The sentence keeps the owner, the verb and one token without object.
    Reparse(f, u"B * 2");
    ASSERT_EQ(e.GetSentence().Count(), 3);
    f->DropReference(b);
    ASSERT_EQ(e.GetSentence().Count(), 3);
    EXPECT_EQ(e.GetSentence().ObjectAt(0), va);
    EXPECT_EQ(e.GetSentence().ObjectAt(2), nullptr);
    e.RebuildSentence();
    EXPECT_EQ(e.GetSentence().Count(), 3);
    EXPECT_EQ(e.GetSentence().ObjectAt(2), nullptr);
}

// A formula resolves its references once and keeps computing what the document holds: a
// channel renamed, a channel of the old name added, a channel replaced, dropped or deleted.
TEST_F(CjeFormulaTest, ResolvedReferencesFollowTheDocument) {
    CjeFormula* f = FormulaFor(va, u"A * 2 + B");
    a->SetLive(6);
    b->SetLive(3);
    EXPECT_EQ(f->ValueAt(0), 15.0);
    a->SetSymbol(u"Q");
    a->SetName(u"quebec");
    a->SetLive(1);
    EXPECT_EQ(f->ValueAt(1), 5.0);
    TestChannel* newcomer = Named(u"alpha", u"A");
    newcomer->SetLive(100);
    EXPECT_EQ(f->ValueAt(2), 5.0);
    f->GetEvaluator()->ReplaceObject(a, newcomer);
    EXPECT_EQ(f->ValueAt(3), 203.0);
    // A channel dropped from the formula fails it; deleted from the document, too.
    f->DropReference(newcomer);
    EXPECT_EQ(f->ValueAt(4), kMissingValue);
    EXPECT_EQ(JoinedText(*f->GetEvaluator()), "? * 2 + B");
    Reparse(f, u"A - B");
    EXPECT_EQ(f->ValueAt(5), 97.0);
    b->Delete();
    EXPECT_EQ(f->ValueAt(6), kMissingValue);
    EXPECT_EQ(JoinedText(*f->GetEvaluator()), "A - ?");
    // A copy of the formula reads the same channels through its own tokens.
    CjeEval copy(*f->GetEvaluator());
    Reparse(f, u"A / 4");
    EXPECT_EQ(f->ValueAt(7), 25.0);
    EXPECT_EQ(copy.GetValue(), kMissingValue);
}

// Channel references read the channels' live values in place, also where an operation
// takes them straight as operands: every value, and every failure on a mark, is the one the
// token walk gives through the references' own lookup.
TEST_F(CjeFormulaTest, InPlaceChannelReadsComputeAsTheTokenWalk) {
    const char16_t* const texts[] = {u"A", u"-A", u"A*A+B", u"(A+B)*A-B/(1+A*A)", u"sqrt(A)-B", u"A+A+A+B"};
    const double values[][2] = {{6, 3},         {-2.5, 0.1},        {0, 0},
                                {1e300, 1e300}, {kMissingValue, 1}, {2, kFailedValue}};
    CjeFormula* f = FormulaFor(va, u"A");
    for (const char16_t* text : texts) {
        Reparse(f, text);
        CjeEval& e = *f->GetEvaluator();
        for (const auto& v : values) {
            a->SetLive(v[0]);
            b->SetLive(v[1]);
            double walked = 0;
            const bool walkedOk = e.EvaluateByTokens(walked);
            const std::int32_t walkedError = e.GetError();
            double run = 0;
            const bool runOk = e.Evaluate(run);
            SCOPED_TRACE(Utf8Of(CxxTString(text)) + " at " + std::to_string(v[0]) + ", " +
                         std::to_string(v[1]));
            EXPECT_EQ(runOk, walkedOk);
            EXPECT_EQ(e.GetError(), walkedError);
            if (walkedOk) {
                EXPECT_EQ(run, walked);
            }
        }
    }
    // A mark in a channel's live value fails the formula as a missing reading.
    Reparse(f, u"A + 1");
    for (double mark : {kMissingValue, kFailedValue}) {
        a->SetLive(mark);
        EXPECT_EQ(f->ValueAt(0), kMissingValue);
    }
}

TEST_F(CjeFormulaTest, DependsUponAndConditionTexts) {
    CjeFormula* f = FormulaFor(va, u"B * 2");
    CxxTString text;
    EXPECT_EQ(Utf8Of(f->DependsUponText(text, nullptr, false)), "VA depends upon B.");
    Reparse(f, u"B * A");
    EXPECT_EQ(Utf8Of(f->DependsUponText(text, nullptr, false)), "VA depends upon B and A.");
    Reparse(f, u"B * A + T");
    EXPECT_EQ(Utf8Of(f->DependsUponText(text, nullptr, false)), "VA depends upon B, A and T.");

    struct Case {
        const char16_t* formula;
        bool becomes;
        const char* text;
    };
    const Case cases[] = {
        {u"A > 1", false, "A is greater than 1"},
        {u"A > 1", true, "A becomes greater than 1"},
        {u"A > 1 AND B <= 2", true,
         "it becomes true that A is greater than 1 and B is less than or equal to 2"},
        {u"A > 1 OR B <> 2", false, "A is greater than 1 or B is not equal to 2"},
        {u"A", true, "A becomes true"},
    };
    for (const Case& c : cases) {
        CjeEval eval = Parsed(c.formula);
        CxxTString out;
        EXPECT_EQ(Utf8Of(eval.GetConditionText(out, c.becomes)), c.text) << Utf8Of(CxxTString(c.formula));
    }
}

TEST_F(CjeFormulaTest, TheOutputAndTheSystemsModes) {
    CjeFormula* f = FormulaFor(va, u"A + B");
    EXPECT_EQ(Utf8Of(f->GetOutputText(nullptr)), "VA");
    EXPECT_TRUE(f->CheckValid());
    a->m_inUse = false;
    EXPECT_FALSE(f->CheckValid());
    a->m_inUse = true;
    EXPECT_TRUE(f->CheckValid());

    doc.GetSys()->m_useNames = true;
    f->SetDoc(&doc);
    EXPECT_EQ(JoinedText(*f->GetEvaluator()), "alpha + beta");
    doc.GetSys()->m_useNames = false;
    f->SetDoc(&doc);
    EXPECT_EQ(JoinedText(*f->GetEvaluator()), "A + B");
    // The system part's switches reach every formula.
    doc.GetSys()->SetEvalMode(true);
    EXPECT_EQ(JoinedText(*f->GetEvaluator()), "alpha + beta");
    doc.GetSys()->SetAngleMode(false);
    EXPECT_FALSE(f->GetEvaluator()->IsRadians());
    doc.GetSys()->SetEvalMode(false);
    doc.GetSys()->SetAngleMode(true);
    EXPECT_TRUE(f->GetEvaluator()->IsRadians());

    // The variable computes from its formula.
    a->SetLive(2.0);
    b->SetLive(5.0);
    EXPECT_TRUE(va->HasEvalTokens());
    EXPECT_EQ(va->Evaluate(3), 7.0);

    f->DropReference(va);
    EXPECT_EQ(f->GetOutput(), nullptr);
    EXPECT_EQ(f->GetEvaluator()->m_owner, nullptr);
    EXPECT_EQ(Utf8Of(f->GetOutputText(nullptr)), "?");
}

bool g_acceptWizard = false;
int g_wizardRuns = 0;
bool Wizard(CjeVariableEditRequest&) {
    ++g_wizardRuns;
    return g_acceptWizard;
}
CjeChannelVariable* NoDialogExpected(CjeFormula&) {
    ADD_FAILURE() << "the choose dialog ran";
    return nullptr;
}

TEST_F(CjeFormulaTest, ChoosingAnOutput) {
    // va, vb and vc are all free; bind two of them so that one stays free.
    CjeFormula* fa = FormulaFor(va, u"1");
    CjeFormula* fb = FormulaFor(vb, u"2");
    (void)fa;
    (void)fb;
    seams.dialogs.variableEditor = &Wizard;
    seams.dialogs.chooseOutput = &NoDialogExpected;
    g_acceptWizard = true;
    g_wizardRuns = 0;
    auto* one = static_cast<CjeFormula*>(doc.GetSys()->CreateSOB(CjeSOBKind::Formula));
    one->ChooseOutput();
    EXPECT_EQ(one->GetOutput(), vc);
    EXPECT_EQ(vc->GetDefinition(), one);
    EXPECT_EQ(g_wizardRuns, 1);

    // None free: a new variable is made, announced, and deleted when the wizard is cancelled.
    g_acceptWizard = false;
    Forget();
    const int variables = doc.GetSys()->GetVariables().Count();
    auto* none = static_cast<CjeFormula*>(doc.GetSys()->CreateSOB(CjeSOBKind::Formula));
    none->ChooseOutput();
    EXPECT_TRUE(Sent(CjeHint::ChannelCreated));
    EXPECT_TRUE(Sent(CjeHint::RuleChanged));
    EXPECT_EQ(none->GetOutput(), nullptr);
    EXPECT_EQ(doc.GetSys()->GetVariables().Count(), variables);
}

// Data columns whose current value follows the item being recalculated.
class Column : public TestChannel {
public:
    void RecalculateItem(int item) override { SetLive(GetValue(item)); }
};

TEST_F(CjeFormulaTest, AFormulaColumnIsRecalculatedOverTheDocument) {
    constexpr int kItems = 40;
    auto ownedX = std::make_unique<Column>();
    auto* x = ownedX.get();
    auto ownedY = std::make_unique<Column>();
    auto* y = ownedY.get();
    x->SetKind(CjeSOBKind::AnalogChannel);
    y->SetKind(CjeSOBKind::AnalogChannel);
    x->SetSymbol(u"X");
    y->SetSymbol(u"Y");
    doc.GetSys()->AddSOB(std::move(ownedX));
    doc.GetSys()->AddSOB(std::move(ownedY));
    CjeFormula* f = FormulaFor(vc, u"(X + Y) / (X - Y) * 2 - sqrt(abs X)");
    doc.GetSys()->RebuildEvalLists();
    ASSERT_TRUE(doc.SetItemCount(kItems));
    ASSERT_TRUE(doc.RecordItem(kItems - 1));
    for (int i = 0; i < kItems; ++i) {
        x->SetValue(i, i % 7 == 3 ? kMissingValue : 0.37 * i - 4.0);
        y->SetValue(i, i % 5 == 0 ? 0.37 * i - 4.0 : 1.5 - 0.11 * i);
    }
    doc.Recalculate(false);
    for (int i = 0; i < kItems; ++i) {
        const double xv = x->GetValue(i), yv = y->GetValue(i);
        double expected;
        if (IsMissing(xv) || IsMissing(yv))
            expected = kMissingValue;
        else if (xv - yv == 0.0)
            expected = kFailedValue;
        else
            expected = (xv + yv) / (xv - yv) * 2 - std::sqrt(std::fabs(xv));
        EXPECT_EQ(vc->GetValue(i), expected) << "item " << i;
    }
    (void)f;
}

// Model steps as the modeller makes them, over variables whose formulas read each other and a
// constant: the stored values are the hand-computed loop's, bit for bit.
TEST_F(CjeFormulaTest, ModelStepsComputeTheVariablesFormulas) {
    constexpr int kSteps = 60;
    Constant(u"gee", u"G", 9.8);
    auto start = [](CjeChannelVariable* v, double origin) {
        CjeSpan span = v->GetSpan();
        span.origin = origin;
        v->SetSpan(span, false);
    };
    start(va, 0.0);
    start(vb, 1.0);
    CjeFormula* speed = FormulaFor(va, u"G*0.1");
    CjeFormula* place = FormulaFor(vb, u"VA*0.1 - sin(VB)/50");
    FormulaFor(vc, u"VB*VB + VA*VA - 2*VB");
    for (CjeFormula* rate : {speed, place}) {
        rate->GetEvaluator()->m_changeMode = true;
        rate->GetEvaluator()->ScanHashTokens();
    }
    doc.GetSys()->m_angleMode = true;
    doc.GetSys()->RebuildEvalLists();
    CjeSOBList& evaluation = doc.GetSys()->GetEvaluation();
    evaluation.NotifyModelStart(0);
    for (int item = 0; item < kSteps; ++item) {
        evaluation.NotifySampleBegin();
        evaluation.NotifyModelItem(item);
        evaluation.NotifySampleEnd();
        ASSERT_TRUE(doc.RecordItem(item));
        evaluation.NotifyMonitorStart();
    }
    double v = 0.0, x = 1.0;
    for (int item = 0; item < kSteps; ++item) {
        if (item > 0) {
            v = v + 9.8 * 0.1;
            x = x + (v * 0.1 - std::sin(x) / 50);
        }
        const double e = x * x + v * v - 2 * x;
        ASSERT_EQ(va->GetValue(item), v) << "item " << item;
        ASSERT_EQ(vb->GetValue(item), x) << "item " << item;
        ASSERT_EQ(vc->GetValue(item), e) << "item " << item;
    }
}

template <class Archive>
void Known(Archive& ar, CjeDoc* doc, CjeChannelVariable* output, TestChannel* channel) {
    ArchiveRegisterObject(ar, doc);
    ArchiveRegisterObject(ar, output);
    ArchiveRegisterObject(ar, channel);
}

TEST_F(CjeFormulaTest, StoredFormulae) {
    CjeFormula* f = FormulaFor(va, u"A + 1");
    CjeEval& e = *f->GetEvaluator();

    // The oldest layout: the owner comes from the stored output and the sentence is made again.
    e.m_owner = nullptr;
    e.GetSentence().clear();
    VectorArchive out(true);
    Known(out, &doc, va, a);
    f->Serialize(out);
    std::vector<unsigned char> v1 = out.bytes;
    v1[0] = 1;
    v1[1] = 0;
    {
        CjeDoc::ReadingScope reading(&doc);
        CjeFormula back;
        back.SetDoc(&doc);
        VectorArchive in(v1);
        Known(in, &doc, va, a);
        back.Serialize(in);
        EXPECT_EQ(in.BytesLeft(), 0u);
        ASSERT_NE(back.GetEvaluator(), nullptr);
        EXPECT_EQ(back.GetOutput(), va);
        EXPECT_EQ(back.GetEvaluator()->m_owner, va);
        EXPECT_EQ(back.GetEvaluator()->GetDoc(), &doc);
        const CjeDesc& sentence = back.GetEvaluator()->GetSentence();
        ASSERT_EQ(sentence.Count(), 3);
        EXPECT_EQ(sentence.ObjectAt(0), va);
        EXPECT_EQ(sentence.ObjectAt(2), a);
        back.SetOutput(nullptr);
    }

    // An evaluator that something read before already holds would get a second owner.
    VectorArchive shared(true);
    Known(shared, &doc, va, a);
    ArchiveWriteObjectPtr(shared, &e);
    f->Serialize(shared);
    CjeDoc::ReadingScope reading(&doc);
    VectorArchive in(shared.bytes);
    Known(in, &doc, va, a);
    CjeEval* first = nullptr;
    ArchiveReadObjectPtr(in, first);
    std::unique_ptr<CjeEval> owned(first);
    CjeFormula back;
    try {
        back.Serialize(in);
        ADD_FAILURE() << "a shared evaluator was accepted";
    } catch (const ArchiveRaised& raised) {
        EXPECT_EQ(raised.code, CxxArchive::kErrorFormat);
    }
    EXPECT_EQ(back.GetEvaluator(), nullptr);
}

TEST_F(CjeFormulaTest, ADefinitionTakesARateOfChangeWhenItsFormulaHoldsOne) {
    CjeFormula* plain = FormulaFor(va, u"A * 2");
    CjeFormula* rate = FormulaFor(vb, u"d/dt(A,B) + 1");
    EXPECT_FALSE(plain->TakesRateOfChange());
    EXPECT_TRUE(rate->TakesRateOfChange());
    EXPECT_TRUE(doc.GetSys()->GetChannels().AnyUsesRateOfChange());
}

} // namespace

// A document whose read fails after a variable met its formula first (the file holds the
// formula inside the variable's record, the master list names it only later): the
// half-read document is reset as the program's open resets it, after the archive went.
// Whatever stays of it points only at objects it holds, so the reset reads and deletes
// each once and nothing of the file is left. The cuts of the file shortly past the formula
// are tried; some fail while the formula waits for the master list.
TEST(FormulaDocumentRead, AHalfReadDocumentKeepsTheFormulaItsVariableMetFirst) {
    DocDouble seams;
    UseLanguage(seams.services);
    CjeEval::LoadKeywords();
    CjeRegisterSOBKind(CjeSOBKind::Variable, [] { return std::make_unique<CjeChannelVariable>(); });
    InstallFormulaObjects();
    CjeDoc doc{seams.services, seams.dialogs};
    ASSERT_TRUE(doc.InitNewDocument());
    auto* variable = static_cast<CjeChannelVariable*>(doc.GetSys()->CreateSOB(CjeSOBKind::Variable));
    auto* formula = static_cast<CjeFormula*>(doc.GetSys()->CreateSOB(CjeSOBKind::Formula));
    ASSERT_TRUE(variable && formula);
    formula->SetOutput(variable);
    variable->AttachDefinition(formula);
    formula->GetEvaluator()->SetText(u"2");
    ASSERT_TRUE(formula->GetEvaluator()->ParseText());
    const CjeSOBList& all = doc.GetSys()->GetAll();
    ASSERT_LT(all.IndexOf(variable), all.IndexOf(formula)) << "the fixture's formula is not met first";
    VectorArchive out(true);
    doc.Serialize(out);
    const std::string name = "CjeFormula";
    const auto at = std::search(out.bytes.begin(), out.bytes.end(), name.begin(), name.end());
    ASSERT_NE(at, out.bytes.end());

    const int live = CjeSOB::LiveCount();
    int metFirst = 0;
    const auto last = out.bytes.end() - at > 2000 ? at + 2000 : out.bytes.end();
    for (auto end = at; end != last; ++end) {
        CjeDoc back{seams.services, seams.dialogs};
        bool failed = false;
        try {
            VectorArchive in(std::vector<unsigned char>(out.bytes.begin(), end));
            back.Serialize(in);
        } catch (...) {
            failed = true;
        }
        ASSERT_TRUE(failed) << "a cut file was read whole";
        const CjeSOBList& read = back.GetSys()->GetAll();
        for (CjeSOB* object : read) {
            auto* v = dynamic_cast<CjeChannelVariable*>(object);
            if (!v || !v->GetDefinition())
                continue;
            ++metFirst;
            EXPECT_TRUE(read.Contains(v->GetDefinition())) << "cut at " << (end - out.bytes.begin());
        }
        back.ResetContents();
        EXPECT_EQ(back.GetSys()->GetAll().Count(), 0);
    }
    EXPECT_GT(metFirst, 0);
    EXPECT_EQ(CjeSOB::LiveCount(), live);
}

} // namespace cje_formula_test
