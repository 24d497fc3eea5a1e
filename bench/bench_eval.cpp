// Formulas at the user's speed, against muparser, the expression library a good engineer
// would take instead, in the same process:
// - one formula evaluated per item as a formula channel evaluates it item by item (a
//   formula channel of a document over four channels whose live values are set before each
//   item), arithmetic and a sum of 32 terms, against muparser's compiled expression over
//   the same variables;
// - a model run of 10,000 steps with three formula variables (two in rate form, whose
//   formula gives the change added to the value before, and one plain), through the
//   program's modeller, its items recorded, against the same loop through muparser whose
//   values go into three vectors.
// Both sides must give the same numbers before timing.
#include "core/CxxEval.h"
#include "engine/acquisition/CjeAcquisition.h"
#include "engine/acquisition/CjeModeller.h"
#include "engine/analysis/CjeAnalysis.h"
#include "engine/document/channels/CjeChannelTime.h"
#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeEngine.h"
#include "engine/language/CjeEval.h"
#include "engine/language/CjeFormula.h"
#include "engine/language/CjeLanguage.h"
#include "engine/records/CjdTimespan.h"
#include "platform/system/Clock.h"
#include "resources/UpexResources.h"
#include "tests/common/DocDouble.h"
#include "tests/engine/language/LanguageServices.h"

#include "bench/BenchViewDoc.h"

#include <benchmark/benchmark.h>

#include <muParser.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

void StartEngine() {
    static const bool started = [] {
        AfxSetInstanceHandle(UpexMainResources()); // the operator words are string-table texts
        RegisterEngineDocumentClasses();
        RegisterEngineAcquisitionClasses();
        RegisterEngineLanguageClasses();
        return CjeEval::LoadKeywords();
    }();
    (void)started;
}

// --- one formula per item -----------------------------------------------------------------

constexpr std::size_t kRows = 100000;

struct Rows {
    std::vector<double> a, b, c, d;
    Rows() {
        std::mt19937_64 rng(42);
        std::uniform_real_distribution<double> u(-10.0, 10.0), positive(0.0, 10.0);
        for (std::size_t i = 0; i < kRows; ++i) {
            a.push_back(u(rng));
            b.push_back(u(rng));
            c.push_back(u(rng));
            d.push_back(positive(rng));
        }
    }
};

const Rows& Data() {
    static const Rows rows;
    return rows;
}

// Written as both take it: the same operators and precedence.
const char* const kArithmetic = "(a+b)*c-d/(1+a*a)";

// a*1+b*2+c*3+d*4+a*5+... : 32 products.
std::string ThirtyTwoTerms() {
    std::string text;
    for (int i = 0; i < 32; ++i) {
        if (i)
            text += '+';
        text += static_cast<char>('a' + i % 4);
        text += '*';
        text += std::to_string(i + 1);
    }
    return text;
}

struct Variables {
    double a = 0, b = 0, c = 0, d = 0;
    void Take(const Rows& rows, std::size_t i) {
        a = rows.a[i];
        b = rows.b[i];
        c = rows.c[i];
        d = rows.d[i];
    }
};

// A document of four channels a to d and a formula channel over them, evaluated per item as
// a recording computes a formula channel: the channels take the item's readings as their
// live values, then the formula channel asks its formula for its value at the item (the
// formula bound in the document, its references resolved to the channels).
struct FormulaDocument {
    DocDouble seams;
    std::unique_ptr<CjeDoc> doc;
    CjeChannel* inputs[4] = {};
    CjeChannelVariable* output = nullptr;

    explicit FormulaDocument(const std::string& text) {
        StartEngine();
        UseLanguage(seams.services);
        doc = std::make_unique<CjeDoc>(seams.services, seams.dialogs);
        const char16_t* symbols[4] = {u"a", u"b", u"c", u"d"};
        for (int k = 0; k < 4; ++k) {
            inputs[k] = static_cast<CjeChannel*>(doc->GetSys()->CreateSOB(CjeSOBKind::AnalogChannel));
            inputs[k]->SetName(symbols[k]);
            inputs[k]->SetSymbol(symbols[k]);
        }
        auto* variable = static_cast<CjeChannelVariable*>(doc->GetSys()->CreateSOB(CjeSOBKind::Variable));
        variable->SetName(u"f");
        variable->SetSymbol(u"f");
        auto* formula = static_cast<CjeFormula*>(doc->GetSys()->CreateSOB(CjeSOBKind::Formula));
        formula->SetOutput(variable);
        variable->AttachDefinition(formula);
        CjeEval* eval = formula->GetEvaluator();
        eval->SetText(std::u16string(text.begin(), text.end()));
        if (!eval->ParseText())
            return;
        eval->ScanHashTokens();
        doc->GetSys()->RebuildEvalLists();
        output = variable;
    }

    // The sum of the formula channel's values over every row.
    double Sum() {
        const Rows& rows = Data();
        const std::vector<double>* columns[4] = {&rows.a, &rows.b, &rows.c, &rows.d};
        double sum = 0;
        for (std::size_t i = 0; i < kRows; ++i) {
            for (int k = 0; k < 4; ++k)
                inputs[k]->SetLiveValue((*columns[k])[i]);
            sum += output->Evaluate(static_cast<int>(i));
        }
        return sum;
    }
};

double SumPeer(mu::Parser& parser, Variables& v) {
    const Rows& rows = Data();
    double sum = 0;
    for (std::size_t i = 0; i < kRows; ++i) {
        v.Take(rows, i);
        sum += parser.Eval();
    }
    return sum;
}

void MakePeer(mu::Parser& parser, Variables& v, const std::string& text) {
    parser.DefineVar("a", &v.a);
    parser.DefineVar("b", &v.b);
    parser.DefineVar("c", &v.c);
    parser.DefineVar("d", &v.d);
    parser.SetExpr(text);
}

void FormulaProject(benchmark::State& state, const std::string& text) {
    FormulaDocument document(text);
    mu::Parser peer;
    Variables pv;
    MakePeer(peer, pv, text);
    if (!document.output || std::fabs(document.Sum() - SumPeer(peer, pv)) > 1e-9 * kRows) {
        state.SkipWithError("the formula does not compute what muparser computes");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(document.Sum());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRows));
    state.counters["goal"] = 1.0;
}

void FormulaPeer(benchmark::State& state, const std::string& text) {
    Variables v;
    mu::Parser parser;
    MakePeer(parser, v, text);
    for (auto _ : state)
        benchmark::DoNotOptimize(SumPeer(parser, v));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRows));
}

// --- a model run --------------------------------------------------------------------------

constexpr int kSteps = 10000;

// Functions of time: X and V add up a cosine and a growing sine of the time channel, E
// weighs X by a decay and adds V. The peer keeps a column of the times as the model does.
struct ModelFormula {
    const char16_t* symbol;
    const char16_t* text;
    bool rate;
    double initial;
};
constexpr ModelFormula kModel[] = {
    {u"X", u"cos(t)*0.01", true, 1.0},
    {u"V", u"sin(t)*sqrt(t)*0.001", true, 0.0},
    {u"E", u"exp(0-t/50)*X+V", false, 0.0},
};

CjeDocPartCreators ModelParts() {
    CjeDocPartCreators creators = CjeDocPartCreators::StandIns();
    InstallAnalysisParts(creators);
    InstallAcquisitionParts(creators);
    return creators;
}

// A modelling document with the three variables, ready to run.
struct ModelDocument {
    DocDouble seams{ModelParts()};
    std::unique_ptr<CjeDoc> doc;
    std::vector<CjeChannelVariable*> variables;

    ModelDocument() {
        StartEngine();
        UseLanguage(seams.services);
        doc = std::make_unique<CjeDoc>(seams.services, seams.dialogs);
        doc->m_mode = CjeDocMode::Modelling;
        doc->SelectLogger();
        auto* time = dynamic_cast<CjeChannelTime*>(doc->GetSys()->GetTimeChannel());
        if (!time)
            time = dynamic_cast<CjeChannelTime*>(doc->GetSys()->CreateTimeChannel());
        CjdTimespan timespan;
        timespan.m_block.itemUnit = -1000;
        timespan.m_block.itemPeriod = 10;
        timespan.m_block.items = kSteps;
        time->ApplyTimespan(timespan, false);
        CjeSpan span = time->GetSpan();
        span.itemCount = kSteps;
        time->SetSpan(span, false);
        // Every variable first: each formula names the others.
        for (const ModelFormula& f : kModel) {
            auto* variable = static_cast<CjeChannelVariable*>(doc->GetSys()->CreateSOB(CjeSOBKind::Variable));
            variable->SetName(f.symbol);
            variable->SetSymbol(f.symbol);
            CjeSpan start = variable->GetSpan();
            start.origin = f.initial;
            variable->SetSpan(start, false);
            variables.push_back(variable);
        }
        for (std::size_t k = 0; k < variables.size(); ++k) {
            auto* formula = static_cast<CjeFormula*>(doc->GetSys()->CreateSOB(CjeSOBKind::Formula));
            formula->SetOutput(variables[k]);
            variables[k]->AttachDefinition(formula);
            CjeEval* eval = formula->GetEvaluator();
            eval->SetText(kModel[k].text);
            eval->m_changeMode = kModel[k].rate;
            if (!eval->ParseText()) {
                variables.clear();
                return;
            }
            eval->ScanHashTokens();
        }
        doc->GetSys()->RebuildEvalLists();
        Modeller().m_runKind = 1;
        Modeller().SetSpeed(1.0);
    }
    CjeModeller& Modeller() { return static_cast<CjeModeller&>(doc->GetModeller()); }

    // The run as the program makes it: started, then one tick of the document when all its
    // steps are due, which makes them one after the other and stops.
    bool Run() {
        upex_bench::HandClock::now = 1000;
        doc->Start();
        upex_bench::HandClock::now = 1000 + 10 * kSteps + 10;
        doc->Tick();
        return doc->GetItemsRecorded() == kSteps && Modeller().GetState() == CjeLoggerState::Idle;
    }
};

// The same loop through muparser: each step V and then X add their formula's value at the
// step's time, in the order the model evaluates them, E takes its own; every value is kept,
// the times too.
struct PeerModel {
    double t = 0, x = 0, v = 0, e = 0;
    mu::Parser dx, dv, pe;
    std::vector<double> ts, xs, vs, es;
    PeerModel() {
        for (mu::Parser* p : {&dx, &dv, &pe}) {
            p->DefineVar("t", &t);
            p->DefineVar("X", &x);
            p->DefineVar("V", &v);
        }
        dx.SetExpr("cos(t)*0.01");
        dv.SetExpr("sin(t)*sqrt(t)*0.001");
        pe.SetExpr("exp(0-t/50)*X+V");
    }
    void Run() {
        x = kModel[0].initial;
        v = kModel[1].initial;
        ts.clear();
        xs.clear();
        vs.clear();
        es.clear();
        for (int step = 0; step < kSteps; ++step) {
            t = step * 0.01;
            if (step > 0) {
                v += dv.Eval();
                x += dx.Eval();
            }
            e = pe.Eval();
            ts.push_back(t);
            xs.push_back(x);
            vs.push_back(v);
            es.push_back(e);
        }
    }
};

// `compiled` false runs the steps one item at a time, as a run whose live display was shown
// since the last item does (or one with a free variable or a formula the compiled steps do
// not take): every item is recorded by itself.
void ModelRunProject(benchmark::State& state, bool compiled) {
    ModelDocument model;
    model.Modeller().m_compiledSteps = compiled;
    PeerModel peer;
    peer.Run();
    if (model.variables.size() != 3 || !model.Run()) {
        state.SkipWithError("the model did not run");
        return;
    }
    for (int k = 0; k < 3; ++k) {
        const std::vector<double>& expected = k == 0 ? peer.xs : k == 1 ? peer.vs : peer.es;
        for (int i : {1, kSteps / 2, kSteps - 1})
            if (std::fabs(model.variables[static_cast<std::size_t>(k)]->GetValue(i) -
                          expected[static_cast<std::size_t>(i)]) > 1e-9) {
                state.SkipWithError("the model's values differ from the loop's");
                return;
            }
    }
    for (auto _ : state)
        if (!model.Run())
            state.SkipWithError("the model did not run");
    state.SetItemsProcessed(state.iterations() * kSteps);
    if (compiled != (model.Modeller().m_compiledBlocks > 0))
        state.SkipWithError("the run did not take the path asked for");
    state.counters["goal"] = 1.5;
}

void ModelRunPeer(benchmark::State& state) {
    PeerModel peer;
    for (auto _ : state) {
        peer.Run();
        benchmark::DoNotOptimize(peer.es.data());
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}

} // namespace

BENCHMARK_CAPTURE(FormulaProject, arithmetic, std::string(kArithmetic))
    ->Name("FormulaPerItemArithmetic100k/project")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FormulaPeer, arithmetic, std::string(kArithmetic))
    ->Name("FormulaPerItemArithmetic100k/peer")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FormulaProject, terms, ThirtyTwoTerms())
    ->Name("FormulaPerItem32Terms100k/project")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FormulaPeer, terms, ThirtyTwoTerms())
    ->Name("FormulaPerItem32Terms100k/peer")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ModelRunProject, compiled, true)
    ->Name("ModelRun10kx3/project")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ModelRunPeer)->Name("ModelRun10kx3/peer")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ModelRunProject, items, false)
    ->Name("ModelRun10kx3ItemByItem/project")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ModelRunPeer)->Name("ModelRun10kx3ItemByItem/peer")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return upex_bench::RunWindowBenchmarks(argc, argv);
}
