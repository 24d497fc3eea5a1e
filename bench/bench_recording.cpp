// A long recording through the document's recording path: four channels of a million
// items, each item announced to the channels and recorded as the sensing logger records it
// (the sample's notifications, then CjeDoc::RecordItem), against appending the same values to
// four plain vectors. A recording must keep its pace however long it already is, so the
// last tenth of the items is also set against the first tenth of the same recording.
#include "engine/document/objects/CjeReadings.h"
#include "engine/document/channels/CjeChannelAnalog.h"
#include "engine/document/objects/CjeSOBList.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDoc.h"
#include "tests/common/DocDouble.h"
#include "engine/document/parts/CjeEngine.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int kChannels = 4;
constexpr int kItems = 1000000;
constexpr int kTenth = kItems / 10;

using Clock = std::chrono::steady_clock;

// Readings that cost next to nothing to make, so that both sides measure the keeping.
double Reading(int channel, int item) {
    return (item % 1000) * 0.01 + channel;
}

// The seconds taken by the first and the last tenth of one recording, and by all of it.
struct Tenths {
    double first = 0;
    double last = 0;
    double whole = 0;
};

Tenths RecordOnce() {
    RegisterEngineDocumentClasses();
    DocDouble seams;
    auto doc = std::make_unique<CjeDoc>(seams.services, seams.dialogs);
    std::vector<CjeChannelAnalog*> channels;
    for (int c = 0; c < kChannels; ++c) {
        auto* channel = static_cast<CjeChannelAnalog*>(doc->GetSys()->CreateSOB(5, true));
        channel->m_input = c;
        channel->m_decimals = 2;
        channels.push_back(channel);
    }
    CjeSOBList& evaluation = doc->GetSys()->GetEvaluation();
    CjeReadings frame;
    frame.values.resize(kChannels);
    Tenths t;
    const auto start = Clock::now();
    auto mark = start;
    for (int item = 0; item < kItems; ++item) {
        if (item == kTenth) {
            t.first = std::chrono::duration<double>(Clock::now() - mark).count();
        } else if (item == kItems - kTenth) {
            mark = Clock::now();
        }
        // The interface's current values, as the sensing logger hands them down each item.
        for (int c = 0; c < kChannels; ++c)
            frame.values[static_cast<std::size_t>(c)] = Reading(c, item);
        evaluation.NotifySensingSample(item, frame);
        if (!doc->RecordItem(item))
            return {};
    }
    const auto end = Clock::now();
    t.last = std::chrono::duration<double>(end - mark).count();
    t.whole = std::chrono::duration<double>(end - start).count();
    if (channels[0]->GetValue(kItems - 1) != Reading(0, kItems - 1))
        return {};
    return t;
}

// The whole recording against the peer.
void RecordingProject(benchmark::State& state) {
    for (auto _ : state) {
        const Tenths t = RecordOnce();
        if (t.whole <= 0) {
            state.SkipWithError("the recording failed");
            return;
        }
        state.SetIterationTime(t.whole);
        state.counters["first_tenth_us_per_item"] = t.first * 1e6 / kTenth;
        state.counters["last_tenth_us_per_item"] = t.last * 1e6 / kTenth;
    }
    state.SetItemsProcessed(state.iterations() * kItems);
    state.counters["goal"] = 3.0;
}

void RecordingPeer(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = Clock::now();
        std::vector<std::vector<double>> columns(kChannels);
        for (int item = 0; item < kItems; ++item)
            for (int c = 0; c < kChannels; ++c)
                columns[static_cast<std::size_t>(c)].push_back(Reading(c, item));
        benchmark::DoNotOptimize(columns.data());
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

// The last tenth of a recording against its own first tenth: the peer of a long recording
// is the same recording while it was short.
void LastTenthProject(benchmark::State& state) {
    for (auto _ : state) {
        const Tenths t = RecordOnce();
        if (t.last <= 0) {
            state.SkipWithError("the recording failed");
            return;
        }
        state.SetIterationTime(t.last);
    }
    state.counters["goal"] = 1.2;
}

void LastTenthPeer(benchmark::State& state) {
    for (auto _ : state) {
        const Tenths t = RecordOnce();
        if (t.first <= 0) {
            state.SkipWithError("the recording failed");
            return;
        }
        state.SetIterationTime(t.first);
    }
}

} // namespace

BENCHMARK(RecordingProject)
    ->Name("Recording1Mx4/project")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK(RecordingPeer)
    ->Name("Recording1Mx4/peer")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK(LastTenthProject)
    ->Name("RecordingLastTenth/project")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK(LastTenthPeer)
    ->Name("RecordingLastTenth/peer")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

BENCHMARK_MAIN();
