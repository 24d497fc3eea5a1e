// Channels at recording sizes: the item order built afresh and kept up item by item, and
// the value stores written to and read from an archive. The "peer" benchmark moves the same
// bytes as raw binary, the floor the archive is measured against; each "project" benchmark
// names its goal in seconds per iteration ("goal_seconds", which the table reads as a time).
#include "core/CxxArchiveMem.h"
#include "engine/document/channels/CjeChannelReal.h"
#include "engine/document/parts/CjeEngine.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kChannels = 8;
constexpr int kValues = 1250000;

// Sizes the store before writing, since the values are set by index, and sets the item count once
// they are in place. The values come in random order, so an order built over them has real sorting
// to do.
void Fill(CjeChannelReal& channel, int count, std::mt19937& random) {
    std::uniform_real_distribution<double> value(-1000.0, 1000.0);
    channel.Truncate(count);
    for (int i = 0; i < count; ++i)
        channel.SetValue(i, value(random));
    channel.SetItemCount(count);
}

void BM_OrderRebuild(benchmark::State& state) {
    std::mt19937 random(7);
    CjeChannelReal channel;
    Fill(channel, 1000000, random);
    for (auto _ : state) {
        // Dropping the order in each iteration makes GetValidOrder build it again; otherwise later
        // iterations would time an order already made.
        channel.ResetOrder();
        benchmark::DoNotOptimize(channel.GetValidOrder().GetSortedCount());
    }
    state.counters["goal_seconds"] = 0.3;
}

void BM_OrderIncrementalAppends(benchmark::State& state) {
    constexpr int kAppends = 100000;
    for (auto _ : state) {
        // Each iteration needs an empty channel, so making it, reserving its room and building its
        // first order stay outside the timing. That order over no items is what the appends then
        // keep up.
        state.PauseTiming();
        auto channel = std::make_unique<CjeChannelReal>();
        channel->Reserve(kAppends);
        channel->GetValidOrder();
        state.ResumeTiming();
        // Items in time order, as a recording appends them; the document grows every store
        // before each item.
        for (int i = 0; i < kAppends; ++i) {
            channel->Truncate(i + 1);
            // The values rise with the item (item 250 gets 2.5), so each new item belongs at the
            // end of the ascending order.
            channel->SetLive(0.01 * i);
            channel->AddItem(i);
        }
        // Asks for the order as the appends left it; GetValidOrder here could rebuild it and hide
        // the fallback.
        if (!channel->GetOrder().IsValid())
            state.SkipWithError("the incremental path fell back to a rebuild");
        state.PauseTiming();
        // Freed by hand while the clock is stopped, or the destructor would run at the end of the
        // body, inside the timing.
        channel.reset();
        state.ResumeTiming();
    }
    state.counters["goal_seconds"] = 0.05;
}

void BM_StoreAndLoadChannels(benchmark::State& state) {
    RegisterEngineDocumentClasses();
    std::mt19937 random(11);
    std::vector<std::unique_ptr<CjeChannelReal>> channels;
    for (int c = 0; c < kChannels; ++c) {
        channels.push_back(std::make_unique<CjeChannelReal>());
        channels.back()->SetKind(CjeSOBKind::AnalogChannel);
        Fill(*channels.back(), kValues, random);
    }
    for (auto _ : state) {
        CxxArchiveMem ar;
        ar.m_storing = true;
        for (auto& channel : channels) {
            ArchiveRegisterObject(ar, channel.get());
            channel->Serialize(ar);
        }
        // The same archive is turned round to loading and rewound, so the channels are read back
        // from the first byte in the order they were stored.
        ar.m_storing = false;
        ar.Seek(0);
        for (int c = 0; c < kChannels; ++c) {
            // Made anew for each channel, so allocating and freeing its store count towards the
            // time, as they do for the peer's vector.
            CjeChannelReal loaded;
            ArchiveRegisterObject(ar, &loaded);
            loaded.Serialize(ar);
            benchmark::DoNotOptimize(loaded.GetValue(kValues - 1));
        }
    }
    // 8 channels of 1,250,000 doubles of 8 bytes are 80,000,000 bytes, counted twice for the store
    // and the load: 160,000,000 per iteration.
    state.SetBytesProcessed(state.iterations() * kChannels * static_cast<std::int64_t>(kValues) * 8 * 2);
    state.counters["goal_seconds"] = 0.4;
}

void BM_StoreAndLoadRawBinary(benchmark::State& state) {
    // Same seed and range as the project's channels.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> value(-1000.0, 1000.0);
    std::vector<std::vector<double>> channels(kChannels, std::vector<double>(kValues));
    for (auto& values : channels)
        for (double& v : values)
            v = value(random);
    for (auto _ : state) {
        std::vector<unsigned char> block;
        // Room for all 80,000,000 bytes at once, so that no insert moves what is already copied.
        block.reserve(static_cast<std::size_t>(kChannels) * kValues * sizeof(double));
        for (auto& values : channels) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(values.data());
            block.insert(block.end(), bytes, bytes + values.size() * sizeof(double));
        }
        std::size_t at = 0;
        for (int c = 0; c < kChannels; ++c) {
            std::vector<double> loaded(kValues);
            std::memcpy(loaded.data(), block.data() + at, kValues * sizeof(double));
            // Each channel takes 10,000,000 bytes, so channel 3 is read from offset 30,000,000.
            at += kValues * sizeof(double);
            benchmark::DoNotOptimize(loaded.back());
        }
    }
    state.SetBytesProcessed(state.iterations() * kChannels * static_cast<std::int64_t>(kValues) * 8 * 2);
}

} // namespace

BENCHMARK(BM_OrderRebuild)->Name("OrderRebuildMillion/project")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderIncrementalAppends)
    ->Name("OrderAppendHundredThousand/project")
    ->Unit(benchmark::kMillisecond);
// Shares its name up to the slash with the peer below, which pairs the two rows.
BENCHMARK(BM_StoreAndLoadChannels)->Name("StoreLoadEightChannels/project")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreAndLoadRawBinary)->Name("StoreLoadEightChannels/peer")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
