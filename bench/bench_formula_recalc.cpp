// Formula channels in a document: the recalculation of four formula variables over four data
// channels of a million items (project), against the same four formulas written in C++ over
// the same columns (peer); the stored columns must agree bit for bit before timing. The
// same recalculation with every formula evaluated item by item shows what the column pass
// saves. A formula with an area reference, which stays item by item, is timed over 100,000
// items against a running trapezoid sum in C++.
#include "engine/analysis/CjeAnalysis.h"
#include "engine/document/channels/CjeChannelReal.h"
#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeEngine.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/language/CjeEval.h"
#include "engine/language/CjeFormula.h"
#include "engine/language/CjeLanguage.h"
#include "resources/UpexResources.h"
#include "tests/common/DocDouble.h"
#include "tests/engine/language/LanguageServices.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

// Checks and times the engine's formula recalculation against plain C++ loops over the same
// numbers. Two documents are each built once on first use, and every benchmark that needs one gets
// it through Get(). Their constructors write each value both to an engine channel and to a plain
// vector, so project and peer start from equal input. RecalcProject first recalculates and
// compares the stored results with ByHand, then times further recalculations. It switches the
// column pass through services held by the shared document, so it sets that switch back before it
// returns.
constexpr int kRows = 1000000;
constexpr int kAreaRows = 100000;

// Both document constructors call this, but the static local makes the set-up run once per
// process. The resource handle comes first because the operator words are string-table texts, and
// LoadKeywords runs last.
void StartEngine() {
    static const bool started = [] {
        AfxSetInstanceHandle(UpexMainResources());
        RegisterEngineDocumentClasses();
        RegisterEngineAnalysisClasses();
        RegisterEngineLanguageClasses();
        return CjeEval::LoadKeywords();
    }();
    (void)started;
}

// Formula texts refer to the channel by this symbol, as A in "A*sin(B)". The cast is unchecked, so
// the kind passed to CreateSOB has to be one that yields a CjeChannelReal.
CjeChannelReal* DataChannel(CjeDoc& doc, const char16_t* symbol) {
    auto* channel = static_cast<CjeChannelReal*>(doc.GetSys()->CreateSOB(CjeSOBKind::AnalogChannel));
    channel->SetName(symbol);
    channel->SetSymbol(symbol);
    return channel;
}

// Builds a variable and its formula, links them in both directions, and parses the text. Returns
// null when the text does not parse, so callers must test the result before using it.
CjeChannelVariable* FormulaVariable(CjeDoc& doc, const char16_t* symbol, const char16_t* text) {
    auto* variable = static_cast<CjeChannelVariable*>(doc.GetSys()->CreateSOB(CjeSOBKind::Variable));
    variable->SetName(symbol);
    variable->SetSymbol(symbol);
    auto* formula = static_cast<CjeFormula*>(doc.GetSys()->CreateSOB(CjeSOBKind::Formula));
    formula->SetOutput(variable);
    variable->AttachDefinition(formula);
    CjeEval* eval = formula->GetEvaluator();
    eval->SetText(text);
    return eval->ParseText() ? variable : nullptr;
}

// The formulas by hand, each operation as the evaluator computes it; the inputs never make
// them fail.
struct Columns {
    // The inputs of channels A to D in item order, kRows values each.
    std::vector<double> a, b, c, d;
};
// `out` points to four vectors that already hold kRows elements each, since the loops assign by
// index and never grow them.
void ByHand(const Columns& x, std::vector<double>* out) {
    for (std::size_t i = 0; i < kRows; ++i)
        out[0][i] = x.a[i] * std::sin(x.b[i]) + x.c[i] * x.c[i] / (1 + x.d[i]);
    // The minus applies to the square, not to B: for B = 5 the exponent is -(25) / 50 = -0.5.
    for (std::size_t i = 0; i < kRows; ++i)
        out[1][i] = std::sqrt(std::fabs(x.a[i])) + std::exp(-(x.b[i] * x.b[i]) / 50) * std::cos(x.c[i]) -
                    std::fmod(x.d[i], 3.0);
    // Comparisons give 1 or 0, and the constants 2*3 and 1+1 are written out. A = 4, B = 1, C = 5,
    // D = 3 gives 1 + 1.5 = 2.5; with C = 6 the strict test fails and the result is 1.5.
    for (std::size_t i = 0; i < kRows; ++i)
        out[2][i] = ((x.a[i] > x.b[i] ? 1.0 : 0.0) != 0 && (x.c[i] < 6.0 ? 1.0 : 0.0) != 0 ? 1.0 : 0.0) +
                    x.d[i] / 2.0;
    // The fourth reads the first formula's column.
    for (std::size_t i = 0; i < kRows; ++i)
        out[3][i] = out[0][i] * 2 - x.c[i];
}

struct FormulaDocument {
    DocDouble seams;
    std::unique_ptr<CjeDoc> doc;
    Columns columns;
    // Results of F, G, H and J, in the order in which ByHand fills its columns; an entry is null
    // if its formula did not parse.
    std::vector<CjeChannelVariable*> outputs;

    // Kept to the end of the process: the document outlives the tables its destruction uses.
    static FormulaDocument& Get() {
        static FormulaDocument* d = new FormulaDocument;
        return *d;
    }

private:
    FormulaDocument() {
        StartEngine();
        UseLanguage(seams.services);
        doc = std::make_unique<CjeDoc>(seams.services, seams.dialogs);
        // The angles must be in radians, because ByHand uses std::sin and std::cos and the results
        // are compared bit for bit.
        doc->GetSys()->m_angleMode = true;
        CjeChannelReal* data[4] = {DataChannel(*doc, u"A"), DataChannel(*doc, u"B"), DataChannel(*doc, u"C"),
                                   DataChannel(*doc, u"D")};
        // F comes before J, which reads it, and the channels A to D already exist when these texts
        // are parsed.
        const char16_t* formulas[][2] = {{u"F", u"A*sin(B)+C^2/(1+D)"},
                                         {u"G", u"sqrt abs A + exp(-B^2/50)*cos C - D mod 3"},
                                         {u"H", u"(A > B AND C < 2*3) + D/(1+1)"},
                                         {u"J", u"F*2 - C"}};
        for (const auto& f : formulas)
            outputs.push_back(FormulaVariable(*doc, f[0], f[1]));
        doc->GetSys()->RebuildEvalLists();
        doc->SetItemCount(kRows);
        doc->RecordItem(kRows - 1);
        // The fixed seed gives the same input on every run.
        std::mt19937_64 rng(42);
        // D is drawn from [0, 10), so 1 + D is at least 1 and the first formula never divides by
        // zero.
        std::uniform_real_distribution<double> u(-10.0, 10.0), positive(0.0, 10.0);
        std::vector<double>* column[4] = {&columns.a, &columns.b, &columns.c, &columns.d};
        for (int i = 0; i < kRows; ++i)
            for (int k = 0; k < 4; ++k) {
                const double v = k == 3 ? positive(rng) : u(rng);
                column[k]->push_back(v);
                data[k]->SetValue(i, v);
            }
    }
};

// Compares bit patterns rather than using ==, so 0.0 and -0.0 count as different. It stops at the
// first mismatch and prints it with 17 digits, enough to tell any two unequal finite doubles
// apart. Every output must be non-null, which RecalcProject checks beforehand.
bool StoredAsByHand(const FormulaDocument& d) {
    std::vector<double> expected[4];
    for (auto& e : expected)
        e.resize(kRows);
    ByHand(d.columns, expected);
    for (std::size_t k = 0; k < 4; ++k)
        for (int i = 0; i < kRows; ++i) {
            const double stored = d.outputs[k]->GetValue(i);
            if (std::memcmp(&stored, &expected[k][static_cast<std::size_t>(i)], sizeof stored) != 0) {
                std::fprintf(stderr, "formula %zu item %d: %.17g vs %.17g\n", k, i, stored,
                             expected[k][static_cast<std::size_t>(i)]);
                return false;
            }
        }
    return true;
}

void RecalcProject(benchmark::State& state, bool columns) {
    FormulaDocument& d = FormulaDocument::Get();
    for (CjeChannelVariable* v : d.outputs)
        if (!v) {
            state.SkipWithError("a formula does not parse");
            return;
        }
    UseLanguage(d.seams.services, columns);
    // This untimed pass produces the values that are compared with ByHand.
    d.doc->Recalculate(false);
    if (!StoredAsByHand(d)) {
        UseLanguage(d.seams.services);
        state.SkipWithError("the recalculated columns differ from the hand-written ones");
        return;
    }
    for (auto _ : state) {
        d.doc->Recalculate(false);
        benchmark::ClobberMemory();
    }
    UseLanguage(d.seams.services);
    // An item counts once although four formulas run over it, the same as in RecalcPeer, so the
    // two rates compare directly.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRows);
    // Only the column pass is held to the goal ratio; the item-by-item run is there for
    // comparison.
    if (columns)
        state.counters["goal"] = 1.5;
}

void RecalcPeer(benchmark::State& state) {
    FormulaDocument& d = FormulaDocument::Get();
    // Sized before the loop, so allocation is not part of the measured time.
    std::vector<double> out[4];
    for (auto& o : out)
        o.resize(kRows);
    for (auto _ : state) {
        ByHand(d.columns, out);
        benchmark::DoNotOptimize(out[3].data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRows);
}

// --- an area reference over 100,000 items ---

struct AreaDocument {
    DocDouble seams;
    std::unique_ptr<CjeDoc> doc;
    std::vector<double> t, a;
    // Null if the formula does not parse; AreaProject tests it before timing.
    CjeChannelVariable* output = nullptr;

    static AreaDocument& Get() {
        static AreaDocument* d = new AreaDocument;
        return *d;
    }

private:
    AreaDocument() {
        StartEngine();
        UseLanguage(seams.services);
        doc = std::make_unique<CjeDoc>(seams.services, seams.dialogs);
        CjeChannelReal* time = DataChannel(*doc, u"T");
        CjeChannelReal* value = DataChannel(*doc, u"A");
        output = FormulaVariable(*doc, u"V", u"area(A,T)");
        doc->GetSys()->RebuildEvalLists();
        doc->SetItemCount(kAreaRows);
        doc->RecordItem(kAreaRows - 1);
        for (int i = 0; i < kAreaRows; ++i) {
            // T runs from 0 to 999.99 in steps of 0.01, while A passes through nearly 16 sine
            // periods.
            t.push_back(0.01 * i);
            a.push_back(std::sin(0.001 * i));
            time->SetValue(i, t.back());
            value->SetValue(i, a.back());
        }
    }
};

void AreaProject(benchmark::State& state) {
    AreaDocument& d = AreaDocument::Get();
    if (!d.output) {
        state.SkipWithError("the formula does not parse");
        return;
    }
    for (auto _ : state) {
        d.doc->Recalculate(false);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kAreaRows);
}

// The area up to each item as one running sum of trapezoids.
void AreaPeer(benchmark::State& state) {
    AreaDocument& d = AreaDocument::Get();
    std::vector<double> out(kAreaRows);
    for (auto _ : state) {
        double area = 0.0;
        out[0] = 0.0;
        // Starts at 1 because each step looks back one item; item 0 has no area yet and stays 0.
        for (std::size_t i = 1; i < kAreaRows; ++i) {
            // For i = 1 this adds 0.01 * (0.001 + 0) / 2, about 0.000005; i = 2 adds about
            // 0.000015, making 0.00002.
            area += (d.t[i] - d.t[i - 1]) * (d.a[i] + d.a[i - 1]) / 2;
            out[i] = area;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kAreaRows);
}

} // namespace

BENCHMARK_CAPTURE(RecalcProject, columns, true)
    ->Name("FormulaRecalc4x1M/project")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(RecalcProject, items, false)
    ->Name("FormulaRecalc4x1M/item_by_item")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(RecalcPeer)->Name("FormulaRecalc4x1M/peer")->Unit(benchmark::kMillisecond)->UseRealTime();
// Runs exactly one iteration instead of repeating until the library's minimum time is reached.
BENCHMARK(AreaProject)
    ->Name("FormulaArea100k/project")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(AreaPeer)->Name("FormulaArea100k/peer")->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
