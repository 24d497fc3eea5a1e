// A recording of four sensor channels through the program's path: each item's readings
// written by the driver into the face's buffer, handed to the interface's inputs as the face
// hands them after every timed read and taken as the logger takes them, then the tick's
// items handed to the sensing logger as one block (the progress shown in the status bar's
// progress control, the items recorded by the document, the parts' note), against
// appending the same values to four plain vectors, at 10 k and 100 k items. A tick takes
// what the driver delivered since the last one: the shipped example driver records at
// 10 ms at the fastest and the program polls every 5 ms while it records, so one item per
// tick is the common case; 5 is a 1 ms driver's tick and 50 a tick half a second late.
// A recording must keep its pace however long it already is: the last tenth of a recording
// of 1 M items against its own first tenth.
#include "engine/acquisition/CjeAcquisition.h"
#include "engine/acquisition/CjeLoggerHost.h"
#include "engine/acquisition/CjeSenser.h"
#include "engine/analysis/CjeAnalysis.h"
#include "engine/document/channels/CjeChannelAnalog.h"
#include "engine/document/channels/CjeChannelTime.h"
#include "engine/document/objects/CjeReadings.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocParts.h"
#include "engine/document/parts/CjeEngine.h"
#include "engine/driver/CjeInterface.h"
#include "engine/records/CjdRecords.h"
#include "engine/records/CjdTimespan.h"
#include "framework/CaaApp.h"
#include "framework/CaacStatusProgress.h"
#include "platform/docview/CControlBar.h"
#include "platform/docview/CFrameWnd.h"
#include "tests/common/DocDouble.h"

#include "bench/BenchViewDoc.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kChannels = 4;

// Readings that cost next to nothing to make, so that both sides measure the keeping.
double Reading(int channel, int item) {
    return (item % 1000) * 0.01 + channel;
}

// The status bar's progress control on a main window, as the program's logger host moves
// it for each item.
class ProgressHost : public CjeLoggerHost {
public:
    ProgressHost() {
        main.Create(nullptr, u"recording", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600));
        bar.Create(&main);
        const UINT panes[] = {ID_SEPARATOR};
        bar.SetIndicators(panes, 1);
        progress.m_pane = 0;
        progress.Create(&bar, u"Recording");
        progress.ShowBar(true);
    }
    ~ProgressHost() override {
        progress.DestroyWindow();
        bar.DestroyWindow();
        main.DestroyWindow();
    }
    void SetProgress(CjeDoc&, int pos, int low, int high) override {
        if (progress.m_low != low || progress.m_high != high) {
            progress.m_low = low;
            progress.m_high = high;
            if (progress.m_hWnd)
                progress.SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(low), high);
        }
        progress.SetPosClamped(pos);
    }

    CaaApp app{u"recording bench"};
    CFrameWnd main;
    CStatusBar bar;
    CaacStatusProgress progress;
};

const CjeDocPartCreators& ProgramParts() {
    static const CjeDocPartCreators parts = [] {
        CjeDocPartCreators creators = CjeDocPartCreators::StandIns();
        InstallAnalysisParts(creators);
        InstallAcquisitionParts(creators);
        return creators;
    }();
    return parts;
}

// The seconds taken by the first and the last tenth of one recording, and by all of it.
struct Tenths {
    double first = 0;
    double last = 0;
    double whole = 0;
};

Tenths RecordOnce(int items, int blockItems) {
    CjeInterface layer;
    CjeFace& face = layer.m_face;
    face.m_inputs.resize(kChannels);
    ProgressHost host;
    DocDouble seams{ProgramParts()};
    seams.services.loggerHost = &host;
    auto doc = std::make_unique<CjeDoc>(seams.services, seams.dialogs);
    if (!doc->InitNewDocument())
        return {};
    CjdTimespan timespan;
    timespan.SetByItemPeriod(-1000, 1, items);
    static_cast<CjeChannelTime*>(doc->GetSys()->GetTimeChannel())->ApplyTimespan(timespan, false);
    std::vector<CjeChannelAnalog*> channels;
    for (int c = 0; c < kChannels; ++c) {
        auto* channel = static_cast<CjeChannelAnalog*>(doc->GetSys()->CreateSOB(5));
        channel->m_input = c;
        channel->m_decimals = 2;
        channels.push_back(channel);
    }
    auto& senser = static_cast<CjeSenser&>(doc->GetSenser());
    senser.BeginRecording(0);
    const int tenth = std::max(1, items / 10);
    Tenths t;
    CjeReadingsBlock block;
    InputReading driverBuffer[kChannels] = {};
    const double start = upex_bench::WallSeconds();
    double mark = start;
    for (int item = 0; item < items;) {
        if (item == tenth)
            t.first = upex_bench::WallSeconds() - mark;
        else if (item == items - tenth)
            mark = upex_bench::WallSeconds();
        const int end = std::min(items, item + blockItems);
        block.Clear();
        for (; item < end; ++item) {
            // The driver's read writes each input's reading into the face's buffer and the
            // face gives them to its inputs, as after every timed read; the logger takes
            // them into the tick's block as the item's frame.
            for (int c = 0; c < kChannels; ++c)
                driverBuffer[c] = InputReading{0, 0, 0.0, Reading(c, item)};
            face.m_inputs.SetReadings(driverBuffer, kChannels);
            if (!CjeSenser::AppendFrame(face.m_inputs, block))
                return {};
        }
        if (!senser.AppendSensingItems(block))
            return {};
    }
    const double end = upex_bench::WallSeconds();
    t.last = end - mark;
    t.whole = end - start;
    if (doc->GetItemCount() != items || channels[0]->GetValue(items - 1) != Reading(0, items - 1) ||
        channels[3]->GetValue(items / 2) != Reading(3, items / 2))
        return {};
    return t;
}

// The whole recording against the peer.
void RecordingProject(benchmark::State& state) {
    const int items = static_cast<int>(state.range(0));
    const int blockItems = static_cast<int>(state.range(1));
    for (auto _ : state) {
        const Tenths t = RecordOnce(items, blockItems);
        if (t.whole <= 0) {
            state.SkipWithError("the recording failed");
            return;
        }
        state.SetIterationTime(t.whole);
        state.counters["ns_per_item"] = t.whole * 1e9 / items;
    }
    state.SetItemsProcessed(state.iterations() * items);
    state.counters["goal"] = 3.0;
}

void RecordingPeer(benchmark::State& state) {
    const int items = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const double start = upex_bench::WallSeconds();
        std::vector<std::vector<double>> columns(kChannels);
        for (int item = 0; item < items; ++item)
            for (int c = 0; c < kChannels; ++c)
                columns[static_cast<std::size_t>(c)].push_back(Reading(c, item));
        benchmark::DoNotOptimize(columns.data());
        state.SetIterationTime(upex_bench::WallSeconds() - start);
    }
    state.SetItemsProcessed(state.iterations() * items);
}

// The last tenth of a long recording against its own first tenth: the peer of a long
// recording is the same recording while it was short.
void LastTenthProject(benchmark::State& state) {
    for (auto _ : state) {
        const Tenths t = RecordOnce(1000000, 1);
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
        const Tenths t = RecordOnce(1000000, 1);
        if (t.first <= 0) {
            state.SkipWithError("the recording failed");
            return;
        }
        state.SetIterationTime(t.first);
    }
}

} // namespace

// Project and peer side by side for each length and block, so that they run alternately.
void RegisterRecordings() {
    for (const int items : {10000, 100000}) {
        for (const int blockItems : {1, 5, 50}) {
            const std::string row =
                "Recording" + std::to_string(items / 1000) + "kx4/block" + std::to_string(blockItems);
            benchmark::RegisterBenchmark((row + "/project").c_str(), RecordingProject)
                ->Args({items, blockItems})
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime();
            benchmark::RegisterBenchmark((row + "/peer").c_str(), RecordingPeer)
                ->Args({items, blockItems})
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime();
        }
    }
}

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

int main(int argc, char** argv) {
    RegisterRecordings();
    return upex_bench::RunWindowBenchmarks(argc, argv, nullptr, &RegisterEngineAcquisitionClasses);
}
