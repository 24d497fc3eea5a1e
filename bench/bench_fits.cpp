// Fits and lines over a recording of a million items: the straight-line fit, the sine fit
// and the natural cubic spline through the data. The line fit and the spline have peers
// doing the same arithmetic on plain arrays, so the ratio shows what reading the values
// through the channels costs; the sine fit, whose work is the bisection of the frequency,
// carries a time goal of its own. On a virtual machine where fresh pages are dear, run the
// spline with BENCH_WARM_HEAP=1 to see its arithmetic rather than its page faults.
#include "engine/analysis/CjeFunctionFit.h"
#include "engine/document/channels/CjeChannelReal.h"
#include "engine/document/channels/CjeFunction.h"
#include "engine/document/channels/CjeLine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr int kItems = 1000000;

class Channel : public CjeChannelReal {
public:
    explicit Channel(const std::vector<double>& values) {
        const int n = static_cast<int>(values.size());
        GetValues().Resize(n, kMissingValue);
        for (int i = 0; i < n; ++i)
            SetValue(i, values[static_cast<std::size_t>(i)]);
        SetItemCount(n);
    }
};

// A noisy sine over whole periods, sampled evenly: 10 ms steps for 10,000 s.
struct Recording {
    std::vector<double> xs, ys;
    Recording() {
        std::mt19937 random(3);
        xs.resize(kItems);
        ys.resize(kItems);
        for (int i = 0; i < kItems; ++i) {
            const double x = 0.01 * i;
            const double noise = 0.05 * (static_cast<double>(random()) / 4294967296.0 - 0.5);
            xs[static_cast<std::size_t>(i)] = x;
            ys[static_cast<std::size_t>(i)] =
                2 * std::sin(2 * std::numbers::pi * 0.05 * (x - 1)) + 0.5 + noise;
        }
    }
};

const Recording& Data() {
    static const Recording recording;
    return recording;
}

struct Channels {
    Channel x{Data().xs};
    Channel y{Data().ys};
    CjeFunction f;
    explicit Channels(int kind) {
        x.GetScale().SetRange(CjeMinMaxReal(0, 0.01 * kItems));
        y.GetScale().SetRange(CjeMinMaxReal(-5, 5));
        f.functionKind = kind;
        f.xChannel = &x;
        f.yChannel = &y;
    }
};

void BM_LinearFit_project(benchmark::State& state) {
    Channels c(0);
    for (auto _ : state) {
        c.f.Fit();
        benchmark::DoNotOptimize(c.f.a);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
    state.counters["goal"] = 4.0;
}
BENCHMARK(BM_LinearFit_project)->Name("LinearFit/project")->Unit(benchmark::kMillisecond);

// The same sums about the means, refined once, over arrays.
void BM_LinearFit_peer(benchmark::State& state) {
    const std::vector<double>& xs = Data().xs;
    const std::vector<double>& ys = Data().ys;
    for (auto _ : state) {
        const double n = static_cast<double>(xs.size());
        double mu = 0, mv = 0;
        for (int pass = 0; pass < 2; ++pass) {
            double su = 0, sv = 0;
            for (std::size_t i = 0; i < xs.size(); ++i) {
                if (xs[i] >= 0 && xs[i] <= 1e4 && ys[i] >= -5 && ys[i] <= 5) {
                    su += xs[i] - mu;
                    sv += ys[i] - mv;
                }
            }
            mu += su / n;
            mv += sv / n;
        }
        double suu = 0, suv = 0;
        for (std::size_t i = 0; i < xs.size(); ++i) {
            const double du = xs[i] - mu;
            suu += du * du;
            suv += du * (ys[i] - mv);
        }
        benchmark::DoNotOptimize(suv / suu);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_LinearFit_peer)->Name("LinearFit/peer")->Unit(benchmark::kMillisecond);

void BM_SineFit_project(benchmark::State& state) {
    Channels c(9);
    for (auto _ : state) {
        c.f.Fit();
        benchmark::DoNotOptimize(c.f.b);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
    state.counters["goal_seconds"] = 5.0;
}
BENCHMARK(BM_SineFit_project)->Name("SineFit/project")->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Spline_project(benchmark::State& state) {
    Channels c(0);
    c.x.GetValidOrder();
    CjeLine& line = c.y.GetLine(1);
    line.function.lineKind = 4;
    for (auto _ : state) {
        line.Invalidate();
        benchmark::DoNotOptimize(line.EnsurePrepared(&c.x, true));
    }
    state.SetItemsProcessed(state.iterations() * kItems);
    state.counters["goal"] = 2.0;
}
BENCHMARK(BM_Spline_project)->Name("Spline/project")->Unit(benchmark::kMillisecond);

// The natural spline of the same knots at the same 500 grid points, on arrays.
void BM_Spline_peer(benchmark::State& state) {
    const std::vector<double>& xs = Data().xs;
    const std::vector<double>& ys = Data().ys;
    const std::size_t n = xs.size();
    std::vector<double> grid(kCjeGridPoints);
    for (int k = 0; k < kCjeGridPoints; ++k)
        grid[static_cast<std::size_t>(k)] = 0.01 * kItems * k / (kCjeGridPoints - 1);
    for (auto _ : state) {
        std::vector<double> y2(n, 0.0), u(n, 0.0), out(grid.size(), kMissingValue);
        for (std::size_t i = 1; i + 1 < n; ++i) {
            const double sig = (xs[i] - xs[i - 1]) / (xs[i + 1] - xs[i - 1]);
            const double p = sig * y2[i - 1] + 2;
            y2[i] = (sig - 1) / p;
            const double jump =
                (ys[i + 1] - ys[i]) / (xs[i + 1] - xs[i]) - (ys[i] - ys[i - 1]) / (xs[i] - xs[i - 1]);
            u[i] = (6 * jump / (xs[i + 1] - xs[i - 1]) - sig * u[i - 1]) / p;
        }
        for (std::size_t k = n - 1; k-- > 0;)
            y2[k] = y2[k] * y2[k + 1] + u[k];
        for (std::size_t g = 0; g < grid.size(); ++g) {
            const double x = grid[g];
            if (x < xs.front() || x > xs.back())
                continue;
            std::size_t i = static_cast<std::size_t>(std::upper_bound(xs.begin(), xs.end(), x) - xs.begin());
            i = std::min(i == 0 ? 0 : i - 1, n - 2);
            const double h = xs[i + 1] - xs[i];
            const double t = (x - xs[i]) / h, s = 1 - t;
            out[g] = s * ys[i] + t * ys[i + 1] +
                     ((s * s * s - s) * y2[i] + (t * t * t - t) * y2[i + 1]) * h * h / 6;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_Spline_peer)->Name("Spline/peer")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
