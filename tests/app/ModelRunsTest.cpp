// Model runs of the shipped model documents as a user makes them: the Model template with its
// variable given a formula of its own (a step added to its value each item, time no longer in
// it), and the sample "Going round a circle" run again with a smaller radius. The run is paced
// by the test's millisecond clock through the program's tick; the answers are arithmetic.
#include "core/CxxFileSpec.h"
#include "engine/analysis/CjeChart.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeChannelTime.h"
#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/language/CjeEval.h"
#include "engine/language/CjeFormula.h"
#include "platform/system/Clock.h"
#include "tests/app/CommandTestSupport.h"

#include <cmath>
#include <string>

namespace model_runs_test {

namespace {

DWORD g_modelClock = 1000;

bool GoOn(CjeDataLossQuestion& question) {
    question.choice = 1;
    return true;
}

std::string DataFolder() {
    return Utf16ToUtf8(CxxFileSpec::GetProgramDataFolder());
}

class ModelRuns : public CommandTest {
protected:
    ModelRuns() {
        g_modelClock = 1000;
        m_previousClock = SetMillisecondClock([] { return g_modelClock; });
        // A second run asks before it replaces the first one's items: the user goes on.
        app.docDialogs.dataLoss = &GoOn;
    }
    ~ModelRuns() override {
        boxAnswers = {IDNO, IDNO};
        app.CloseAllDocuments(true);
        SetMillisecondClock(m_previousClock);
    }
    CVexloraDoc* Open(const std::string& path) {
        boxAnswers = {IDNO};
        auto* opened = dynamic_cast<CVexloraDoc*>(app.OpenDocumentFile(Utf8ToUtf16(path).c_str()));
        boxAnswers.clear();
        return opened;
    }
    CjeSys& Sys() { return *doc->GetEngineDoc().GetSys(); }
    CjeSOB* Find(std::u16string_view symbol) {
        for (CjeSOB* object : Sys().GetAll())
            if (object->GetSymbol() == symbol)
                return object;
        return nullptr;
    }
    // Logging > Start, then the program's tick every 5 ms until the run ends.
    void Run() {
        Command(32824);
        ASSERT_NE(ActiveLogger()->GetState(), CjeLoggerState::Idle) << "the run did not start";
        for (int waited = 0; waited < 60000 && ActiveLogger()->GetState() != CjeLoggerState::Idle;
             waited += 5) {
            g_modelClock += 5;
            app.m_engineGlobal.Tick();
            doc->OnIdle();
        }
        ASSERT_EQ(ActiveLogger()->GetState(), CjeLoggerState::Idle) << "the run did not end";
    }
    // What the variable editor does with a formula typed and taken with OK.
    void SetFormula(CjeChannelVariable& variable, const char16_t* text) {
        auto* formula = dynamic_cast<CjeFormula*>(variable.GetDefinition());
        ASSERT_NE(formula, nullptr);
        auto edited = std::make_unique<CjeEval>(*formula->GetEvaluator());
        edited->SetText(text);
        ASSERT_TRUE(edited->ParseText()) << Utf16ToUtf8(text);
        edited->ScanHashTokens();
        formula->SetEvaluator(std::move(edited));
        formula->CheckValid();
        CjeDoc& engine = doc->GetEngineDoc();
        engine.SetModified();
        engine.m_recalcPending = true;
        engine.UpdateAllViews(nullptr, CjeHint::RuleChanged, &variable);
        doc->OnIdle();
    }

    CVexloraDoc* doc = nullptr;

private:
    MillisecondClock m_previousClock = nullptr;
};

} // namespace

TEST_F(ModelRuns, AVariableStepsFromItsStartValueAndTheRunKeepsItsTimes) {
    doc = Open(DataFolder() + "New/Model.jsm");
    ASSERT_NE(doc, nullptr);
    auto* y = dynamic_cast<CjeChannelVariable*>(Find(u"y"));
    ASSERT_NE(y, nullptr);
    // Started at 2 m, each item adds g times the item period, 9.8 m/s² over 0.1 s, to the
    // value before it.
    CjeSpan span = y->GetSpan();
    span.origin = 2;
    span.originText = u"2";
    y->SetSpan(span, true);
    SetFormula(*y, u"y+9.8*0.1");
    auto* time = dynamic_cast<CjeChannelTime*>(Sys().GetTimeChannel());
    ASSERT_NE(time, nullptr);
    EXPECT_TRUE(time->m_inUse) << "the time channel left the model with the formula's t";
    Run();
    CjeDoc& engine = doc->GetEngineDoc();
    ASSERT_EQ(engine.GetItemsRecorded(), 101);
    for (int n = 0; n < 101; ++n) {
        ASSERT_NEAR(time->GetValue(n), 0.1 * n, 1e-9) << "the time of item " << n;
        ASSERT_NEAR(y->GetValue(n), 2 + 0.98 * n, 1e-9) << "item " << n;
    }
}

} // namespace model_runs_test
