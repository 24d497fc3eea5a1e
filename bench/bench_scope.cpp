// The scope's frame ring against plain copies of the same bytes: each sweep of 10001 points
// is copied into a slot under the lock and out again into the working frame, which is what
// a plain copy in and out costs at the least. A streamed sweep arrives in ten parts and is
// taken out merged over the sweep before it, as the rolling display does.
#include "engine/acquisition/ScopeFrameRing.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace {

constexpr int kPoints = ScopeFrameRecord::kPoints;

std::unique_ptr<ScopeFrameRecord> Sweep(int first, int count) {
    auto r = std::make_unique<ScopeFrameRecord>();
    std::memset(r.get(), 0, sizeof *r);
    InitScopeFrame(r.get());
    r->timeStep = 2;
    r->inputCount = 2;
    r->firstIndex = first;
    r->count = count;
    r->sweepLength = kPoints;
    for (int i = 0; i < count; ++i) {
        r->values0[i] = 0.5 * (first + i);
        r->values1[i] = -0.5 * (first + i);
        r->times[i] = 2 * (first + i);
    }
    return r;
}

void FullSweepProject(benchmark::State& state) {
    ScopeFrameRing ring;
    ring.Allocate();
    ring.SetPaused(false);
    auto sweep = Sweep(0, kPoints);
    std::int32_t first = 0;
    bool complete = false;
    for (auto _ : state) {
        ring.AddFrame(*sweep);
        ring.TakeLatest(false, first, complete);
        benchmark::DoNotOptimize(ring.GetWorking().values0[kPoints - 1]);
    }
    state.counters["goal"] = 1.5;
}

void FullSweepPeer(benchmark::State& state) {
    auto sweep = Sweep(0, kPoints);
    auto slot = std::make_unique<ScopeFrameRecord>();
    auto working = std::make_unique<ScopeFrameRecord>();
    for (auto _ : state) {
        std::memcpy(slot.get(), sweep.get(), sizeof *slot);
        benchmark::ClobberMemory();
        std::memcpy(working.get(), slot.get(), sizeof *working);
        benchmark::DoNotOptimize(working->values0[kPoints - 1]);
    }
}

void StreamedSweepProject(benchmark::State& state) {
    ScopeFrameRing ring;
    ring.Allocate();
    ring.SetPaused(false);
    ring.AddFrame(*Sweep(0, kPoints));
    constexpr int kParts = 10;
    const int part = kPoints / kParts + 1;
    std::unique_ptr<ScopeFrameRecord> parts[kParts];
    for (int p = 0; p < kParts; ++p)
        parts[p] = Sweep(p * part, std::min(part, kPoints - p * part));
    std::int32_t first = 0;
    bool complete = false;
    for (auto _ : state) {
        for (const auto& p : parts) {
            ring.AddFrame(*p);
            ring.TakeLatest(true, first, complete);
        }
        benchmark::DoNotOptimize(ring.GetWorking().values0[kPoints - 1]);
    }
    state.counters["goal_seconds"] = 0.002;
}

} // namespace

BENCHMARK(FullSweepProject)->Name("ScopeFullSweep/project")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(FullSweepPeer)->Name("ScopeFullSweep/peer")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(StreamedSweepProject)
    ->Name("ScopeStreamedSweep/project")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

BENCHMARK_MAIN();
