// The scope spectrum's Fourier transform against FFTW's own real-to-complex plan of the same
// samples in the same process. The project runs what the spectrum's worker runs for each
// sweep (placing the samples and transforming them, the buffers sized once per length); the
// peer places the samples in its input and runs the plan, made once with FFTW_MEASURE before
// the timing, as a program that calls the library directly and keeps its plan would. A
// whole sweep of the spectrum of 65,536 points (a sweep of scope input 0 arriving, its
// samples placed and padded, transformed on the worker, the amplitudes published to the
// axes and the axes rescaled) is set against FFTW's measured transform of the same length. The spectrum of
// the signal generator's wave is made again only when the generator's settings change, never from sweep to
// sweep; it has a row of its own.
#include "engine/acquisition/CjeScopeHost.h"
#include "engine/acquisition/CjeScopeSG.h"
#include "engine/acquisition/CjeScopeSpectrum.h"
#include "engine/driver/CjdDFT.h"
#include "engine/records/CjdRecords.h"
#include "engine/records/CjdTimespan.h"

#include <benchmark/benchmark.h>

#include <fftw3.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <random>
#include <thread>
#include <vector>

namespace {

std::vector<double> Samples(int n) {
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> v(n);
    for (double& x : v)
        x = dist(gen);
    return v;
}

// The steady rows time a running spectrum, whose length has its measured plan: its first
// sweeps hand the measurement to the measuring thread, and the timing starts once it is
// made (the longest length keeps its estimate).
void AwaitMeasuredPlan(int n) {
    const std::vector<double> x = Samples(n);
    CjdDFT dft;
    if (!dft.SetSize(n))
        return;
    for (int k = 0; k < 4; ++k) {
        dft.SetInput(x.data(), n);
        dft.Transform();
    }
    CjdDFT::AwaitMeasurements();
}

void Project(benchmark::State& state, int n) {
    const std::vector<double> x = Samples(n);
    CjdDFT dft;
    if (!dft.SetSize(n)) {
        state.SkipWithError("no memory for the transform");
        return;
    }
    AwaitMeasuredPlan(n);
    for (auto _ : state) {
        dft.SetInput(x.data(), n);
        dft.Transform();
        benchmark::DoNotOptimize(dft.BinRe(1));
    }
    // Under 50 ms at 2^20 samples: the longest transform the spectrum offers must keep up
    // with the Scope view's timer.
    if (n == 1 << 20)
        state.counters["goal_seconds"] = 0.05;
    else
        state.counters["goal"] = 1.2;
}

void PlannedPeer(benchmark::State& state, int n, unsigned flags) {
    const std::vector<double> x = Samples(n);
    double* in = fftw_alloc_real(static_cast<std::size_t>(n));
    fftw_complex* out = fftw_alloc_complex(static_cast<std::size_t>(n / 2 + 1));
    // Measuring overwrites the buffers and takes a while: done once, outside the timing.
    // The library's wisdom is the process's: what an earlier row learnt is forgotten
    // before, and what this plan learnt after, or the project's next length would be
    // planned from the peer's measurements (its plans from wisdom count as measured) and
    // the rows would depend on the order they ran in. The project's planner may be
    // measuring on its thread: the library's planner runs on one thread at a time.
    fftw_plan plan = nullptr;
    {
        const auto planner = CjdDFT::HoldPlanner();
        fftw_forget_wisdom();
        plan = fftw_plan_dft_r2c_1d(n, in, out, flags);
        fftw_forget_wisdom();
    }
    for (auto _ : state) {
        std::copy(x.begin(), x.end(), in);
        fftw_execute(plan);
        benchmark::DoNotOptimize(out[1][0]);
    }
    {
        const auto planner = CjdDFT::HoldPlanner();
        fftw_destroy_plan(plan);
    }
    fftw_free(in);
    fftw_free(out);
}

void Peer(benchmark::State& state, int n) {
    PlannedPeer(state, n, FFTW_MEASURE);
}

// The plan the project keeps for lengths it never measures, run by FFTW directly: the
// project's own work on the longest transform is what it takes beyond this.
void EstimatedPeer(benchmark::State& state, int n) {
    PlannedPeer(state, n, FFTW_ESTIMATE);
}

// --- the first spectra of a length ---------------------------------------------------------
// A length's first transforms pay for its plan, the project's also for opening the library;
// the length's fourth hands the measurement of a better plan to a thread of its own, which
// the fifth runs beside. Each run is a fresh
// process of this program with a settings folder of its own, as a user's first spectra after
// the start with no plans kept from an earlier run; it prints the seconds its spectra took.
// The peer makes FFTW's quick plan and runs it as often, in a fresh process too.
double FirstSpectra(bool project, int n, int count) {
    const std::vector<double> x = Samples(n);
    const auto start = std::chrono::steady_clock::now();
    if (project) {
        CjdDFT dft;
        if (!dft.SetSize(n))
            return -1;
        for (int k = 0; k < count; ++k) {
            dft.SetInput(x.data(), n);
            dft.Transform();
            benchmark::DoNotOptimize(dft.BinRe(1));
        }
    } else {
        double* in = fftw_alloc_real(static_cast<std::size_t>(n));
        fftw_complex* out = fftw_alloc_complex(static_cast<std::size_t>(n / 2 + 1));
        fftw_plan plan = fftw_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
        for (int k = 0; k < count; ++k) {
            std::copy(x.begin(), x.end(), in);
            fftw_execute(plan);
            benchmark::DoNotOptimize(out[1][0]);
        }
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

constexpr const char* kFirstSpectraFlag = "--first-spectra";

void FreshProcessSpectra(benchmark::State& state, bool project, int n, int count) {
    char folder[] = "/tmp/upex-bench-first-spectra-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        state.SkipWithError("no folder for the fresh settings");
        return;
    }
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string command = std::string("HOME=") + folder + " XDG_CONFIG_HOME=" + folder + " '" + self +
                                "' " + kFirstSpectraFlag + " " + (project ? "project" : "peer") + " " +
                                std::to_string(n) + " " + std::to_string(count);
    for (auto _ : state) {
        // Each run starts without the plans the one before kept.
        std::filesystem::remove_all(std::string(folder) + "/Tallowmere");
        double seconds = -1;
        if (std::FILE* run = ::popen(command.c_str(), "r")) {
            if (std::fscanf(run, "%lf", &seconds) != 1)
                seconds = -1;
            ::pclose(run);
        }
        if (seconds < 0) {
            state.SkipWithError("the fresh process gave no time");
            break;
        }
        state.SetIterationTime(seconds);
    }
    std::filesystem::remove_all(folder);
    if (project)
        state.counters["goal"] = 1.5;
}

// The scope part as far as the spectrum asks of it: a timespan and the signal generator.
class Host : public CjeScopeHost {
public:
    Host() : frame(std::make_unique<ScopeFrameRecord>()) {
        InitScopeFrame(frame.get());
        generator.Bind(this);
    }
    const ScopeFrameRecord& GetWorkingFrame() const override { return *frame; }
    const CjdTimespan& GetTimespan() const override { return timespan; }
    CjeScopeSG& GetGenerator() override { return generator; }
    std::int32_t GetInputColour(int) const override { return 0; }
    CxxTString GetInputName(int) const override { return u"Voltage"; }
    void RedrawSpectrum(bool) override {}
    CWnd* GetMainFrame() const override { return nullptr; }

    std::unique_ptr<ScopeFrameRecord> frame;
    CjdTimespan timespan;
    CjeScopeSG generator;
};

constexpr int kSweep = 1 << 16;

// A sweep of scope input 0 as the scope part hands it to the spectrum: all its points, a
// sine of 1 kHz sampled every 10 µs.
void FillSweep(ScopeFrameRecord& frame) {
    frame.timeStep = 10;
    frame.timeUnit = -1000000;
    frame.inputCount = 1;
    frame.firstIndex = 0;
    frame.count = ScopeFrameRecord::kPoints;
    frame.sweepLength = ScopeFrameRecord::kPoints;
    for (int i = 0; i < ScopeFrameRecord::kPoints; ++i)
        frame.values0[i] = 2 * std::sin(2 * 3.141592653589793 * 1000 * i * 10e-6);
}

void SweepProject(benchmark::State& state) {
    AwaitMeasuredPlan(kSweep);
    Host host;
    FillSweep(*host.frame);
    CjeScopeSpectrum spectrum;
    spectrum.Bind(&host);
    spectrum.SetResolution(16);
    spectrum.SetEnabled(true);
    while (spectrum.Update())
        std::this_thread::yield();
    for (auto _ : state) {
        // The scope part announces each new sweep; the view's timer polls for the result.
        spectrum.OnNewData();
        while (spectrum.Update())
            std::this_thread::yield();
        benchmark::DoNotOptimize(spectrum.magnitudeAxis.GetValue(1));
    }
    if (spectrum.magnitudeAxis.count != kSweep / 2 + 1)
        state.SkipWithError("the spectrum was not published");
    state.counters["goal"] = 1.5;
}

// A change of the generator's settings: its wave sampled at 65,536 points over the
// timespan, transformed and published. No peer: its goal is to answer the change before
// the user notices.
void GeneratorSpectrumProject(benchmark::State& state) {
    AwaitMeasuredPlan(kSweep);
    Host host;
    CjeScopeSGFunction wave = host.generator.Function();
    wave.on = true;
    wave.frequency = 1000;
    wave.periodMs = 1;
    wave.amplitude = 2;
    host.generator.SetFunction(wave);
    host.timespan.SetByDuration(-1000000, kSweep * 10, kSweep + 1); // 10 µs apart
    CjeScopeSpectrum spectrum;
    spectrum.Bind(&host);
    spectrum.SetResolution(16);
    spectrum.ofGenerator = true;
    spectrum.SetEnabled(true);
    while (spectrum.Update())
        std::this_thread::yield();
    for (auto _ : state) {
        spectrum.Refresh();
        while (spectrum.Update())
            std::this_thread::yield();
        benchmark::DoNotOptimize(spectrum.magnitudeAxis.GetValue(1));
    }
    if (spectrum.magnitudeAxis.count != kSweep / 2 + 1)
        state.SkipWithError("the spectrum was not published");
    state.counters["goal_seconds"] = 0.05;
}

} // namespace

BENCHMARK_CAPTURE(Project, k1, 1 << 10)
    ->Name("Transform1K/project")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Peer, k1, 1 << 10)->Name("Transform1K/peer")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(Project, k4, 1 << 12)
    ->Name("Transform4K/project")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Peer, k4, 1 << 12)->Name("Transform4K/peer")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(Project, k64, 1 << 16)
    ->Name("Transform64K/project")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Peer, k64, 1 << 16)
    ->Name("Transform64K/peer")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Project, m1, 1 << 20)
    ->Name("Transform1M/project")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Peer, m1, 1 << 20)->Name("Transform1M/peer")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(EstimatedPeer, m1, 1 << 20)
    ->Name("Transform1M/estimated-plan")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(SweepProject)->Name("SpectrumSweep64K/project")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(GeneratorSpectrumProject)
    ->Name("GeneratorSpectrum64K/project")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Peer, sweep, kSweep)
    ->Name("SpectrumSweep64K/peer")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The first spectrum of the longest length, and the first five of the spectrum's usual length
// (the fourth of which has its plan measured on another thread).
BENCHMARK_CAPTURE(FreshProcessSpectra, m1, true, 1 << 20, 1)
    ->Name("FirstSpectrum1M/project")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(FreshProcessSpectra, m1peer, false, 1 << 20, 1)
    ->Name("FirstSpectrum1M/peer")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(FreshProcessSpectra, k64, true, kSweep, 5)
    ->Name("FirstSpectra64K/project")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(FreshProcessSpectra, k64peer, false, kSweep, 5)
    ->Name("FirstSpectra64K/peer")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// A fresh process of this program asked for its first spectra prints their seconds.
int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], kFirstSpectraFlag) == 0) {
        const double seconds =
            FirstSpectra(std::strcmp(argv[2], "project") == 0, std::atoi(argv[3]), std::atoi(argv[4]));
        std::printf("%.9f\n", seconds);
        return seconds < 0 ? 1 : 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
