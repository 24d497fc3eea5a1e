// Fits, lines and smoothing over a recording of a million items: the straight-line and
// exponential fits, the sine fit, the natural cubic spline through the data and one pass of
// the smoothing. The least-squares fits have a plain loop over the arrays as their peer, the
// spline the same arithmetic on arrays, the smoothing a five-point moving average; the sine
// fit is set against scipy's curve_fit started from the transform's peak, in a python
// process of its own started once, whose fit alone is timed (by the process itself, each
// repetition in turn with the project's). On a virtual machine where fresh pages are dear, run the
// spline with BENCH_WARM_HEAP=1 to see its arithmetic rather than its page faults.
#include "engine/analysis/CjeFunctionFit.h"
#include "engine/document/channels/CjeChannelReal.h"
#include "engine/document/channels/CjeFunction.h"
#include "engine/document/channels/CjeLine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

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

// A noisy decay towards 0.5 over the same times, for the exponential fit (c = 0.5).
struct Decay {
    std::vector<double> ys;
    Decay() {
        std::mt19937 random(5);
        ys.resize(kItems);
        for (int i = 0; i < kItems; ++i) {
            const double noise = 0.02 * (static_cast<double>(random()) / 4294967296.0 - 0.5);
            ys[static_cast<std::size_t>(i)] = 0.5 + 4 * std::exp(-0.0003 * 0.01 * i) * (1 + noise);
        }
    }
};

const Decay& DecayData() {
    static const Decay decay;
    return decay;
}

struct Channels {
    Channel x{Data().xs};
    Channel y;
    CjeFunction f;
    explicit Channels(int kind, const std::vector<double>& ys = Data().ys) : y(ys) {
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
    state.counters["goal"] = 2.0;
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

void BM_ExpFit_project(benchmark::State& state) {
    Channels c(8, DecayData().ys);
    c.y.GetScale().SetRange(CjeMinMaxReal(0, 5));
    for (auto _ : state) {
        c.f.c = 0.5;
        c.f.Fit();
        // A copy: the benchmark library's barrier may leave the member itself unreadable.
        double b = c.f.b;
        benchmark::DoNotOptimize(b);
    }
    if (std::fabs(c.f.b + 0.0003) > 1e-6)
        state.SkipWithError("the exponential fit missed the decay");
    state.SetItemsProcessed(state.iterations() * kItems);
    state.counters["goal"] = 2.0;
}
BENCHMARK(BM_ExpFit_project)->Name("ExpFit/project")->Unit(benchmark::kMillisecond);

// The straight line through (x, log(y - c)) in one walk over the arrays, each logarithm
// taken once: the sums about the first point, as a quick fit is written.
void BM_ExpFit_peer(benchmark::State& state) {
    const std::vector<double>& xs = Data().xs;
    const std::vector<double>& ys = DecayData().ys;
    double slope = 0;
    for (auto _ : state) {
        double n = 0, u0 = 0, v0 = 0, su = 0, sv = 0, suu = 0, suv = 0;
        for (std::size_t i = 0; i < xs.size(); ++i) {
            if (!(xs[i] >= 0 && xs[i] <= 1e4 && ys[i] >= 0 && ys[i] <= 5 && ys[i] > 0.5))
                continue;
            const double v = std::log(ys[i] - 0.5);
            if (n == 0) {
                u0 = xs[i];
                v0 = v;
            }
            const double du = xs[i] - u0;
            const double dv = v - v0;
            n += 1;
            su += du;
            sv += dv;
            suu += du * du;
            suv += du * dv;
        }
        slope = (suv - su * sv / n) / (suu - su * su / n);
        benchmark::DoNotOptimize(slope);
    }
    if (std::fabs(slope + 0.0003) > 1e-6)
        state.SkipWithError("the peer missed the decay");
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_ExpFit_peer)->Name("ExpFit/peer")->Unit(benchmark::kMillisecond);

void BM_SineFit_project(benchmark::State& state) {
    Channels c(9);
    for (auto _ : state) {
        c.f.Fit();
        // A copy: the benchmark library's barrier may leave the member itself unreadable.
        double b = c.f.b;
        benchmark::DoNotOptimize(b);
    }
    if (std::fabs(c.f.b - 0.05) > 1e-6)
        state.SkipWithError("the sine fit missed the frequency");
    state.SetItemsProcessed(state.iterations() * kItems);
    state.counters["goal"] = 1.0;
}
BENCHMARK(BM_SineFit_project)->Name("SineFit/project")->Unit(benchmark::kMillisecond)->Iterations(2);

// scipy's curve_fit of a sin(2 pi b (x - x0)) + c, started from the peak of numpy's
// transform of the same points: a python process that reads the points once and fits them
// again on each line it is sent, answering with the seconds the fit took and its b.
class ScipyFit {
public:
    static ScipyFit& Get() {
        static ScipyFit* fit = new ScipyFit;
        return *fit;
    }
    bool Ready() const { return m_ready; }
    // The seconds of one fit and its frequency; false when the process failed.
    bool Fit(double& seconds, double& frequency) {
        if (!m_ready || std::fputs("fit\n", m_to) < 0 || std::fflush(m_to) != 0)
            return false;
        char line[256];
        if (!std::fgets(line, sizeof line, m_from))
            return false;
        return std::sscanf(line, "%lf %lf", &seconds, &frequency) == 2;
    }

private:
    ScipyFit() {
        const char* folder = std::getenv("TMPDIR");
        const std::string base = std::string(folder && *folder ? folder : "/tmp") + "/upex-bench-sine-" +
                                 std::to_string(::getpid());
        const std::string xPath = base + "-x", yPath = base + "-y";
        if (!WriteDoubles(xPath, Data().xs) || !WriteDoubles(yPath, Data().ys))
            return;
        int to[2], from[2];
        if (::pipe(to) != 0 || ::pipe(from) != 0)
            return;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(to[0], 0);
            ::dup2(from[1], 1);
            ::close(to[1]);
            ::close(from[0]);
            // numpy's fastest kernels: these two, set on some machines for old OpenBLAS
            // builds, hold it back.
            ::unsetenv("OPENBLAS_CORETYPE");
            ::unsetenv("OPENBLAS_L2_SIZE");
            // Debian's own python, which has numpy and scipy; else the first on the path.
            ::execl("/usr/bin/python3", "python3", "-c", kScript, xPath.c_str(), yPath.c_str(),
                    static_cast<char*>(nullptr));
            ::execlp("python3", "python3", "-c", kScript, xPath.c_str(), yPath.c_str(),
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(to[0]);
        ::close(from[1]);
        if (pid < 0)
            return;
        m_to = ::fdopen(to[1], "w");
        m_from = ::fdopen(from[0], "r");
        char line[64];
        m_ready = m_to && m_from && std::fgets(line, sizeof line, m_from) && std::string(line) == "ready\n";
        std::remove(xPath.c_str());
        std::remove(yPath.c_str());
    }
    static bool WriteDoubles(const std::string& path, const std::vector<double>& values) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file)
            return false;
        const bool ok = std::fwrite(values.data(), sizeof(double), values.size(), file) == values.size();
        return std::fclose(file) == 0 && ok;
    }
    static constexpr const char* kScript =
        "import sys, time, numpy\n"
        "from scipy.optimize import curve_fit\n"
        "x = numpy.fromfile(sys.argv[1])\n"
        "y = numpy.fromfile(sys.argv[2])\n"
        "f = lambda x, a, b, c, x0: a * numpy.sin(2 * numpy.pi * b * (x - x0)) + c\n"
        "n = len(x)\n"
        "step = (x[-1] - x[0]) / (n - 1)\n"
        "mean = float(y.mean())\n"
        "spectrum = numpy.fft.rfft(y - mean)\n"
        "k = 1 + int(numpy.argmax(numpy.abs(spectrum[1:])))\n"
        "b = k / (n * step)\n"
        "a = 2 * abs(spectrum[k]) / n\n"
        "phase = float(numpy.angle(spectrum[k]))\n"
        "p0 = [a, b, mean, x[0] - (phase + numpy.pi / 2) / (2 * numpy.pi * b)]\n"
        "print('ready', flush=True)\n"
        "for line in sys.stdin:\n"
        "    start = time.perf_counter()\n"
        "    p, _ = curve_fit(f, x, y, p0=p0)\n"
        "    seconds = time.perf_counter() - start\n"
        "    print(repr(seconds), repr(float(p[1])), flush=True)\n";

    bool m_ready = false;
    std::FILE* m_to = nullptr;
    std::FILE* m_from = nullptr;
};

void BM_SineFit_peer(benchmark::State& state) {
    ScipyFit& scipy = ScipyFit::Get();
    if (!scipy.Ready()) {
        state.SkipWithError("python3 with numpy and scipy did not start");
        return;
    }
    double frequency = 0;
    for (auto _ : state) {
        double seconds = 0;
        if (!scipy.Fit(seconds, frequency)) {
            state.SkipWithError("the scipy fit failed");
            return;
        }
        state.SetIterationTime(seconds);
    }
    if (std::fabs(frequency - 0.05) > 1e-6)
        state.SkipWithError("scipy's fit missed the frequency");
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_SineFit_peer)
    ->Name("SineFit/peer")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseManualTime();

// One pass of the smoothing as the Smooth dialog's Plot makes it: the mean within two and a
// half steps either side of each point.
void BM_Smooth_project(benchmark::State& state) {
    Channels c(0);
    c.f.smoothingPasses = 1;
    std::vector<double> out;
    for (auto _ : state) {
        if (!c.f.Smooth(out))
            state.SkipWithError("no smoothing");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kItems);
    state.counters["goal"] = 2.0;
}
BENCHMARK(BM_Smooth_project)->Name("Smooth1M/project")->Unit(benchmark::kMillisecond);

// A five-point moving average over the array, by a running sum; the ends average what
// they have.
void BM_Smooth_peer(benchmark::State& state) {
    const std::vector<double>& ys = Data().ys;
    const std::size_t n = ys.size();
    std::vector<double> out(n);
    for (auto _ : state) {
        double sum = ys[0] + ys[1];
        std::size_t count = 2;
        for (std::size_t i = 0; i < n; ++i) {
            if (i + 2 < n) {
                sum += ys[i + 2];
                ++count;
            }
            if (i >= 3) {
                sum -= ys[i - 3];
                --count;
            }
            out[i] = sum / static_cast<double>(count);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_Smooth_peer)->Name("Smooth1M/peer")->Unit(benchmark::kMillisecond);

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
