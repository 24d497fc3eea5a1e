// The scope spectrum's Fourier transform against a plain radix-2 transform of the same
// samples in the same process. The project runs what the spectrum's worker runs for each
// sweep (placing the samples and transforming them, the buffers sized once per length);
// the peer is the textbook in-place complex transform of the real samples with its twiddle
// factors stepped along each stage.
#include "engine/driver/CjdDFT.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <random>
#include <utility>
#include <vector>

namespace {

const double kPi = std::acos(-1.0);

std::vector<double> Samples(int n) {
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> v(n);
    for (double& x : v)
        x = dist(gen);
    return v;
}

void Project(benchmark::State& state, int n) {
    const std::vector<double> x = Samples(n);
    CjdDFT dft;
    if (!dft.SetSize(n)) {
        state.SkipWithError("no memory for the transform");
        return;
    }
    for (auto _ : state) {
        dft.SetInput(x.data(), n);
        dft.Transform();
        benchmark::DoNotOptimize(dft.GetRe()[1]);
    }
    // Under 50 ms at 2^20 samples: the longest transform the spectrum offers must keep up
    // with the Scope view's timer.
    if (n == 1 << 20)
        state.counters["goal_seconds"] = 0.05;
    else
        state.counters["goal"] = 1.0;
}

void PlainRadix2(std::vector<std::complex<double>>& z) {
    const std::size_t n = z.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j |= bit;
        if (i < j)
            std::swap(z[i], z[j]);
    }
    for (std::size_t span = 1; span < n; span *= 2) {
        const std::complex<double> step = std::polar(1.0, -kPi / static_cast<double>(span));
        for (std::size_t start = 0; start < n; start += 2 * span) {
            std::complex<double> w = 1.0;
            for (std::size_t k = 0; k < span; ++k) {
                const std::complex<double> u = w * z[start + k + span];
                z[start + k + span] = z[start + k] - u;
                z[start + k] += u;
                w *= step;
            }
        }
    }
}

void Peer(benchmark::State& state, int n) {
    const std::vector<double> x = Samples(n);
    std::vector<std::complex<double>> z(n);
    for (auto _ : state) {
        for (int i = 0; i < n; ++i)
            z[i] = x[i];
        PlainRadix2(z);
        benchmark::DoNotOptimize(z[1]);
    }
}

} // namespace

BENCHMARK_CAPTURE(Project, k64, 1 << 16)
    ->Name("Transform64K/project")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Peer, k64, 1 << 16)
    ->Name("Transform64K/peer")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Project, m1, 1 << 20)
    ->Name("Transform1M/project")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Peer, m1, 1 << 20)->Name("Transform1M/peer")->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
