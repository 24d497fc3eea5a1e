// A formula channel computes its formula once per item: a compiled formula over a million
// rows of four inputs, against the same expression written in C++.
#include "core/CxxEval.h"
#include "resources/UpexResources.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr std::size_t kRows = 1000000;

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

// The variables a to d as operands of their own kinds, the way the engine adds references.
class RowEval : public CxxEval {
public:
    const double* values[4] = {};

protected:
    bool ParseOperandText() override {
        int end = 0;
        if (!IsIdentifierAt(m_text, m_textPos, end) || end - m_textPos != 1)
            return CxxEval::ParseOperandText();
        const int slot = m_text[m_textPos] - u'a';
        if (slot < 0 || slot > 3)
            return CxxEval::ParseOperandText();
        return AddTextToken(kEvalFirstDerived + slot, 1) && PushLeaf();
    }
    bool EvaluateOther() override {
        CxxEvalToken& t = TokenAt(m_postfix[static_cast<std::size_t>(m_evalStep)]);
        t.value = *values[t.kind - kEvalFirstDerived];
        return true;
    }
};

double HandWritten(double a, double b, double c, double d) {
    return a * std::sin(b) + std::pow(c, 2.0) / (1 + d);
}

void BM_FormulaInterpreted(benchmark::State& state) {
    // The operator words are string-table texts.
    AfxSetInstanceHandle(UpexMainResources());
    const Rows& rows = Data();
    RowEval eval;
    eval.SetText(u"a*sin(b)+c^2/(1+d)");
    double a = rows.a[0], b = rows.b[0], c = rows.c[0], d = rows.d[0];
    eval.values[0] = &a;
    eval.values[1] = &b;
    eval.values[2] = &c;
    eval.values[3] = &d;
    double check = 0;
    if (!eval.ParseText() || !eval.Evaluate(check) || check != HandWritten(a, b, c, d)) {
        state.SkipWithError("the formula does not compute the expression");
        return;
    }
    for (auto _ : state) {
        double sum = 0;
        for (std::size_t i = 0; i < kRows; ++i) {
            a = rows.a[i];
            b = rows.b[i];
            c = rows.c[i];
            d = rows.d[i];
            double v;
            eval.Evaluate(v);
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRows));
}
BENCHMARK(BM_FormulaInterpreted)->Unit(benchmark::kMillisecond);

void BM_FormulaHandWritten(benchmark::State& state) {
    const Rows& rows = Data();
    for (auto _ : state) {
        double sum = 0;
        for (std::size_t i = 0; i < kRows; ++i) {
            sum += HandWritten(rows.a[i], rows.b[i], rows.c[i], rows.d[i]);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRows));
}
BENCHMARK(BM_FormulaHandWritten)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
