// The area tool at recording sizes: eight channels of a million items against one x
// channel. A move of the ends recomputes every channel's area between them on each mouse
// move; the set-up finds the common range of every channel's runs once per tool.
#include "engine/analysis/CjeCursor.h"
#include "engine/analysis/CjeMonitor.h"
#include "engine/document/channels/CjeChannelReal.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kChannels = 8;
constexpr int kItems = 1000000;

struct Board {
    Board() {
        std::mt19937 random(7);
        std::normal_distribution<double> noise(0.0, 0.5);
        x.SetKind(CjeSOBKind::CalcChannel);
        x.Truncate(kItems);
        for (int i = 0; i < kItems; ++i)
            x.SetValue(i, 0.001 * i);
        x.SetItemCount(kItems);
        for (int c = 0; c < kChannels; ++c) {
            auto channel = std::make_unique<CjeChannelReal>();
            channel->SetKind(CjeSOBKind::CalcChannel);
            channel->Truncate(kItems);
            // Slow waves with noise: a handful of channels cross zero fewer than 100 times
            // and take the sums of runs, the others more often and take the running areas.
            for (int i = 0; i < kItems; ++i)
                channel->SetValue(i, 10 * std::sin(0.00002 * i * (1 << c)) + noise(random));
            channel->SetItemCount(kItems);
            monitor.slots.push_back(&channel->GetMonitorSlot());
            ys.push_back(std::move(channel));
        }
        x.ResetOrder();
        order = &x.GetValidOrder();
    }

    CjeChannelReal x;
    std::vector<std::unique_ptr<CjeChannelReal>> ys;
    CjeMonitor monitor;
    CjeOrder* order = nullptr;
};

Board& SharedBoard() {
    static Board board;
    return board;
}

void BM_AreaToolMoveAcrossTheData(benchmark::State& state) {
    Board& board = SharedBoard();
    CjeCursorPosition at;
    at.anchorItem = kItems / 10;
    int item = kItems - kItems / 10;
    for (auto _ : state) {
        // Alternating ends, as a drag moves back and forth over most of the data.
        at.item = item;
        board.monitor.CalculateCursor(64, board.order, at, true);
        item ^= 1;
    }
    state.counters["positions_per_channel"] = static_cast<double>(kItems - 2 * (kItems / 10));
}

void BM_AreaToolSetUpWithCommonRange(benchmark::State& state) {
    Board& board = SharedBoard();
    for (auto _ : state)
        board.monitor.SetCursorRanges(64, board.order, kItems / 2,
                                      board.order->VisiblePositionOf(kItems / 2));
}

BENCHMARK(BM_AreaToolMoveAcrossTheData)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AreaToolSetUpWithCommonRange)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
