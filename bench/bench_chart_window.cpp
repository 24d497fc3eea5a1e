// The Chart window as a user has it: the view over an engine document's chart part and the
// document's own channels, drawn through the back buffer. A full repaint of the vertical
// chart of 100,000 items, a repaint of the horizontal chart scrolled to the end of 1,000,000
// items, and the live append of one item as the document sends it while logging; each should
// fit one 60 Hz frame on one core, and the append's cost should not grow with the items
// already recorded. Times are the thread's processor time; the throttle's clock is injected,
// so every append is due.
#include "core/CxxCore.h"
#include "engine/acquisition/CjeAcquisition.h"
#include "engine/analysis/CjeAnalysis.h"
#include "engine/analysis/CjeChart.h"
#include "engine/document/channels/CjeChannelTime.h"
#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/objects/CjeSOBFactory.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocParts.h"
#include "engine/document/parts/CjeEngine.h"
#include "engine/document/parts/CjeTable.h"
#include "engine/document/parts/CjeViewHint.h"
#include "engine/document/settings/CjeGlobal.h"
#include "framework/CaaApp.h"
#include "framework/CaaFramework.h"
#include "platform/docview/CDocument.h"
#include "platform/docview/CFrameWnd.h"
#include "platform/system/Clock.h"
#include "platform/windows/CWinApp.h"
#include "resources/UpexResources.h"
#include "bench/BenchViewDoc.h"
#include "tests/common/DocDouble.h"
#include "views/window/CvChart.h"
#include "views/window/CvDocSite.h"

#include <benchmark/benchmark.h>

#include <clocale>
#include <cmath>
#include <ctime>
#include <memory>

namespace {

constexpr int kWidth = 1100;
constexpr int kHeight = 700;
constexpr double kFrame = 1.0 / 60;

using ChartBenchDoc = upex_bench::ViewDoc;

class ChartWindow {
public:
    ChartWindow(int items, bool vertical) {
        CjeRegisterSOBKind(
            CjeSOBKind::Variable, [] { return std::make_unique<CjeChannelVariable>(); }, &previous);
        CjeDocPartCreators creators = CjeDocPartCreators::StandIns();
        InstallAnalysisParts(creators);
        creators.table = [] { return std::make_unique<CjeTable>(); };
        doc = std::make_unique<ChartBenchDoc>(creators);
        doc->engine.InitNewDocument();
        channel = dynamic_cast<CjeChannelVariable*>(doc->engine.AddColumn(CjeSOBKind::Variable));
        channel->SetName(u"Level");
        SetItems(items);
        for (int i = 0; i < items; ++i)
            channel->SetValue(i, 50 + 40 * std::sin(i * 0.001));
        chart = static_cast<CjeChart*>(&doc->engine.GetChart());
        chart->SetFirstChannel(channel);
        chart->GetParams().vertical = vertical;
        chart->GetParams().itemScale.SetRange(CjeMinMaxReal(-0.25, items + 0.75));
        scene = std::make_unique<upex_bench::ViewScene<CvChart>>(app, *doc, kWidth, kHeight);
        view = scene->view.get();
        Repaint();
    }
    ~ChartWindow() {
        scene.reset();
        doc.reset();
        CjeRegisterSOBKind(CjeSOBKind::Variable, previous);
    }
    void SetItems(int n) {
        CjeSys* sys = doc->engine.GetSys();
        doc->engine.SetItemCount(n);
        static_cast<CjeChannelTime*>(sys->GetTimeChannel())->RecomputeValues();
        sys->GetTimeChannel()->SetItemCount(n);
        sys->GetItemChannel()->SetItemCount(n);
    }
    void Repaint() { scene->Repaint(); }

    CjeEngineGlobal global;
    CaaApp app{u"chart window bench"};
    CjeSOBCreator previous;
    std::unique_ptr<ChartBenchDoc> doc;
    std::unique_ptr<upex_bench::ViewScene<CvChart>> scene;
    CvChart* view = nullptr;
    CjeChannelVariable* channel = nullptr;
    CjeChart* chart = nullptr;
};

void BM_ChartVerticalFullPaint(benchmark::State& state) {
    ChartWindow w(100000, true);
    for (auto _ : state) {
        upex_bench::CpuTimed(state, [&] {
            w.view->Invalidate(FALSE);
            w.Repaint();
        });
    }
    state.counters["goal_seconds"] = kFrame;
}
BENCHMARK(BM_ChartVerticalFullPaint)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ChartHorizontalAtTheEnd(benchmark::State& state) {
    ChartWindow w(1000000, false);
    w.view->ScrollToRow(999999);
    w.Repaint();
    for (auto _ : state) {
        upex_bench::CpuTimed(state, [&] {
            w.view->Invalidate(FALSE);
            w.Repaint();
        });
    }
    state.counters["goal_seconds"] = kFrame;
}
BENCHMARK(BM_ChartHorizontalAtTheEnd)->UseManualTime()->Unit(benchmark::kMillisecond);

// One item appended while logging, as the document announces it, and the repaint it causes.
void BM_ChartAppendOne(benchmark::State& state) {
    const int start = static_cast<int>(state.range(0));
    ChartWindow w(start, true);
    // Room for every append, so that no append widens the item axis.
    w.chart->GetParams().itemScale.SetRange(CjeMinMaxReal(-0.25, start + 200000.75));
    w.chart->GetThrottle().Init(100, 1, true);
    w.view->ResetAll();
    w.Repaint();
    int n = start;
    for (auto _ : state) {
        state.PauseTiming();
        w.SetItems(n + 1);
        w.channel->SetValue(n, 50 + 40 * std::sin(n * 0.001));
        state.ResumeTiming();
        const double begin = upex_bench::ThreadCpuSeconds();
        w.doc->UpdateAllViews(nullptr, CjeHint::ItemRecorded, CjeHintItem{n});
        upex_bench::HandClock::now += 200;
        w.doc->UpdateAllViews(nullptr, CjeHint::RunningTick);
        w.Repaint();
        state.SetIterationTime(upex_bench::ThreadCpuSeconds() - begin);
        ++n;
    }
    state.counters["goal_seconds"] = kFrame;
}
BENCHMARK(BM_ChartAppendOne)->Arg(1000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return upex_bench::RunWindowBenchmarks(argc, argv);
}
