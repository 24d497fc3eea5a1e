// Formula channels recalculated over whole columns: three formulas over four columns of a
// million items, compiled once and run a block of rows per instruction (project), against
// the same formulas written in C++ with the evaluator's operations (peer). Before timing,
// both paths must give the same column bit for bit; the project carries the goal ratio
// (project time / peer time) for bench-table.py.
#include "core/CxxEvalColumns.h"
#include "resources/UpexResources.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr std::size_t kRows = 1000000;
constexpr double kMissing = -999999.0;
constexpr double kFailed = -999999.9;

struct Columns {
    std::vector<double> a, b, c, d;
    Columns() {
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

const Columns& Data() {
    static const Columns columns;
    return columns;
}

// The channels A to D as operands of their own kinds, the way the engine adds references.
class ChannelEval : public CxxEval {
public:
    static int ColumnOf(const CxxEvalToken& token) { return token.kind - kEvalFirstDerived; }

protected:
    bool ParseOperandText() override {
        int end = 0;
        if (!IsIdentifierAt(m_text, m_textPos, end) || end - m_textPos != 1 || m_text[m_textPos] < u'A' ||
            m_text[m_textPos] > u'D')
            return CxxEval::ParseOperandText();
        return AddTextToken(kEvalFirstDerived + (m_text[m_textPos] - u'A'), 1) && PushLeaf();
    }
};

// The formulas by hand, each operation as the evaluator computes it (a square is the
// product, "mod" the remainder of fmod); the inputs never make them fail.
void FirstByHand(const Columns& x, double* out) {
    for (std::size_t i = 0; i < kRows; ++i)
        out[i] = x.a[i] * std::sin(x.b[i]) + x.c[i] * x.c[i] / (1 + x.d[i]);
}
void SecondByHand(const Columns& x, double* out) {
    for (std::size_t i = 0; i < kRows; ++i)
        out[i] = std::sqrt(std::fabs(x.a[i])) + std::exp(-(x.b[i] * x.b[i]) / 50) * std::cos(x.c[i]) -
                 std::fmod(x.d[i], 3.0);
}
void ThirdByHand(const Columns& x, double* out) {
    for (std::size_t i = 0; i < kRows; ++i)
        out[i] = ((x.a[i] > x.b[i] ? 1.0 : 0.0) != 0 && (x.c[i] < 6.0 ? 1.0 : 0.0) != 0 ? 1.0 : 0.0) +
                 x.d[i] / 2.0;
}

struct Formula {
    const char16_t* text;
    void (*byHand)(const Columns&, double*);
};
const Formula kFormulas[] = {
    {u"A*sin(B)+C^2/(1+D)", &FirstByHand},
    {u"sqrt abs A + exp(-B^2/50)*cos C - D mod 3", &SecondByHand},
    {u"(A > B AND C < 2*3) + D/(1+1)", &ThirdByHand},
};

// The recalculation of a formula channel: the compiled formula over the columns, failed
// rows marked as the engine stores them.
void Recalculate(CxxEvalColumns& program, const Columns& x, double* out) {
    const double* columns[4] = {x.a.data(), x.b.data(), x.c.data(), x.d.data()};
    program.Run(columns, kRows, out);
}

void FormulaProject(benchmark::State& state, int which) {
    AfxSetInstanceHandle(UpexMainResources()); // the operator words are string-table texts
    const Columns& x = Data();
    const Formula& f = kFormulas[which];
    ChannelEval eval;
    eval.SetRadians(true);
    eval.SetText(f.text);
    CxxEvalColumns program;
    program.SetMissingMarkers({kMissing, kFailed});
    program.SetFailureValues(kMissing, kFailed);
    if (!eval.ParseText() || !program.Compile(eval, &ChannelEval::ColumnOf)) {
        state.SkipWithError("the formula does not compile to columns");
        return;
    }
    std::vector<double> out(kRows), expected(kRows);
    Recalculate(program, x, out.data());
    f.byHand(x, expected.data());
    if (std::memcmp(out.data(), expected.data(), kRows * sizeof(double)) != 0) {
        state.SkipWithError("the column differs from the hand-written one");
        return;
    }
    for (auto _ : state) {
        Recalculate(program, x, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRows));
    state.counters["goal"] = 1.5;
}

void FormulaPeer(benchmark::State& state, int which) {
    const Columns& x = Data();
    std::vector<double> out(kRows);
    for (auto _ : state) {
        kFormulas[which].byHand(x, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRows));
}

} // namespace

BENCHMARK_CAPTURE(FormulaProject, sine, 0)
    ->Name("FormulaColumnSine1M/project")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(FormulaPeer, sine, 0)
    ->Name("FormulaColumnSine1M/peer")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(FormulaProject, chain, 1)
    ->Name("FormulaColumnChain1M/project")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(FormulaPeer, chain, 1)
    ->Name("FormulaColumnChain1M/peer")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(FormulaProject, logic, 2)
    ->Name("FormulaColumnLogic1M/project")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(FormulaPeer, logic, 2)
    ->Name("FormulaColumnLogic1M/peer")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
