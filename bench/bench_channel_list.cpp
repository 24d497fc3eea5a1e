// The operations over all channels at recording sizes: eight channels of a million items
// against one x channel, the whole range shown. The nearest-channel search runs on every
// mouse move over the graph, so its goal is a few milliseconds; the automatic zoom runs on a
// command and while logging.
#include "engine/document/objects/CjeChannelList.h"
#include "engine/document/channels/CjeChannelReal.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kChannels = 8;
constexpr int kItems = 1000000;

void SetShown(CjeChannel& channel, double low, double high) {
    channel.GetScale().SetDefaultRange(CjeMinMaxReal(low, high));
    channel.GetScale().SetNormalRange(CjeMinMaxReal(low, high));
    channel.GetScale().SetRange(CjeMinMaxReal(low, high));
}

struct Graph {
    Graph() {
        std::mt19937 random(11);
        std::normal_distribution<double> noise(0.0, 1.0);
        x.Truncate(kItems);
        for (int i = 0; i < kItems; ++i)
            x.SetValue(i, 0.001 * i);
        x.SetItemCount(kItems);
        SetShown(x, 0, 0.001 * (kItems - 1));
        list.Append(&x);
        for (int c = 0; c < kChannels; ++c) {
            auto channel = std::make_unique<CjeChannelReal>();
            channel->SetKind(CjeSOBKind::CalcChannel);
            channel->Truncate(kItems);
            for (int i = 0; i < kItems; ++i)
                channel->SetValue(i, 10 * std::sin(0.0001 * i * (c + 1)) + noise(random));
            channel->SetItemCount(kItems);
            SetShown(*channel, -20, 20);
            list.Append(channel.get());
            ys.push_back(std::move(channel));
        }
        x.SetKind(CjeSOBKind::CalcChannel);
        x.ResetOrder();
        x.GetValidOrder();
        axes.xChannels = {&x};
        axes.referenceY = axes.firstY = ys.front().get();
    }
    ~Graph() { list.RemoveAll(); }

    CjeChannelReal x;
    std::vector<std::unique_ptr<CjeChannelReal>> ys;
    CjeChannelList list;
    CjeGraphAxes axes;
};

Graph& SharedGraph() {
    static Graph graph;
    return graph;
}

void BM_FindNearestChannelOffEveryCurve(benchmark::State& state) {
    Graph& graph = SharedGraph();
    CjeOrder& order = graph.x.GetValidOrder();
    int item = -1;
    for (auto _ : state) {
        // Far above every curve: nothing at the point's position is near, so the search
        // walks the whole shown stretch of every channel.
        benchmark::DoNotOptimize(graph.list.FindNearestChannel(order, 0.5, 5.0, &item, false));
    }
    state.counters["goal_seconds"] = 0.005;
}

void BM_FindNearestChannelAtThePoint(benchmark::State& state) {
    Graph& graph = SharedGraph();
    CjeOrder& order = graph.x.GetValidOrder();
    int item = -1;
    for (auto _ : state)
        benchmark::DoNotOptimize(graph.list.FindNearestChannel(order, 0.5, 5.0, &item, true));
    state.counters["goal_seconds"] = 0.005;
}

void BM_ScaleToFit(benchmark::State& state) {
    Graph& graph = SharedGraph();
    for (auto _ : state)
        graph.list.ScaleToFit(graph.axes, false);
    state.counters["goal_seconds"] = 0.2;
}

} // namespace

BENCHMARK(BM_FindNearestChannelOffEveryCurve)
    ->Name("FindNearestChannelEightMillionOffCurves/project")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindNearestChannelAtThePoint)
    ->Name("FindNearestChannelEightMillionAtPoint/project")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaleToFit)->Name("ScaleToFitEightMillion/project")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
