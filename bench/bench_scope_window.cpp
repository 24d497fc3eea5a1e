// The Scope window as a user has it: the view over an engine document's scope part, fed by
// an interface double that hands sweeps of 10,001 points straight to the scope's ring. A full
// repaint of both panes (the sweep and the spectrum) and a timer step that draws a range of
// 1,000 new points of a streamed sweep at once; each should fit one 60 Hz frame on one core.
// Times are the thread's processor time; the clock the throttle reads is injected, so every
// step is due.
#include "engine/acquisition/CjeAcquisition.h"
#include "engine/acquisition/CjeScope.h"
#include "engine/acquisition/CjeScopeLink.h"
#include "engine/analysis/CjeAnalysis.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocParts.h"
#include "engine/document/parts/CjeViewHint.h"
#include "engine/document/parts/CjeEngine.h"
#include "engine/document/settings/CjeGlobal.h"
#include "framework/CaaApp.h"
#include "framework/CaaFramework.h"
#include "platform/docview/CDocument.h"
#include "platform/docview/CFrameWnd.h"
#include "platform/system/Clock.h"
#include "platform/windows/CWinApp.h"
#include "resources/UpexResources.h"
#include "core/CxxCore.h"
#include "views/window/CvDocSite.h"
#include "views/window/CvScope.h"
#include "bench/BenchViewDoc.h"
#include "tests/common/DocDouble.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 1100;
constexpr int kHeight = 700;
constexpr int kPoints = ScopeFrameRecord::kPoints;
constexpr int kRange = 1000;
constexpr double kFrame = 1.0 / 60;

using ScopeBenchDoc = upex_bench::ViewDoc;

// An interface with the scope and two inputs of +-10 V; sweeps go to the scope's sink at once.
class BenchScopeLink : public CjeScopeLink {
public:
    BenchScopeLink() {
        std::memset(&info, 0, sizeof info);
        InitFaceInfoRecord(&info);
        info.capabilities = CjeScope::kScopeCapability;
        info.scopeOptions = CjeScope::kSecondInputOption;
        info.scopeMinDuration = 100;
        info.scopeMaxDuration = 10000000;
        for (int n = 0; n < 2; ++n) {
            CjeInput input;
            input.SetNumber(n);
            input.SetSelected(true);
            input.m_sensor.SetName(n == 0 ? u"Voltage" : u"Current");
            input.m_sensor.SetOption2(1);
            SensorBlock block{};
            input.GetSensorBlock(block);
            block.rangeMin = -10;
            block.rangeMax = 10;
            input.SetSensorBlock(block);
            inputs.push_back(input);
        }
    }
    const FaceInfoRecord* GetFaceInfo() override { return &info; }
    CjeInputs* GetInputs() override { return &inputs; }
    bool IsBusy() override { return false; }
    bool ScopePrepare(ScopeSetupRecord&) override { return true; }
    bool ScopeSetReady(ScopeSetupRecord&, std::int32_t) override { return true; }
    bool ExchangeRecord(ScopeSetupRecord&, ScopeFrameSink* s) override {
        sink = s;
        return true;
    }
    bool ScopeRestart(ScopeSetupRecord&) override { return true; }
    bool ScopeStop() override {
        sink = nullptr;
        return true;
    }
    bool ScopeApply(ScopeSetupRecord&) override { return true; }
    bool PollLink() override { return true; }
    bool ConfirmDataLossInAllDocs() override { return true; }
    bool MarkScopeInputs(int, int) override { return true; }
    bool SetScopeInputSensors(const CjeInputs&, int, int) override { return true; }
    bool RunInputsDialog(InputSensorsRequest&) override { return false; }

    FaceInfoRecord info;
    CjeInputs inputs;
    ScopeFrameSink* sink = nullptr;
};

class BenchScopeScreen : public CjeScopeScreen {
public:
    bool CreateScopeView(CjeDoc*) override { return true; }
    void CloseScopeView(CjeDoc*) override {}
    void RecalcLayout() override {}
    void RedrawScopeView(CjeDoc*, bool) override {}
    void ClearSensorCombos() override {}
    CWnd* GetMainFrame() override { return nullptr; }
};

std::unique_ptr<ScopeFrameRecord> BenchSweep(int first, int count, double phase) {
    auto r = std::make_unique<ScopeFrameRecord>();
    std::memset(r.get(), 0, sizeof *r);
    InitScopeFrame(r.get());
    r->timeStep = 2;
    r->inputCount = 2;
    r->firstIndex = first;
    r->count = count;
    r->sweepLength = kPoints;
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(first + i) / kPoints;
        r->values0[i] = 6 * std::sin(2 * 3.14159265 * 40 * t + phase) + std::sin(2 * 3.14159265 * 400 * t);
        r->values1[i] = 4 * std::cos(2 * 3.14159265 * 12 * t + phase);
        r->times[i] = 2 * (first + i);
    }
    return r;
}

class ScopeWindow {
public:
    ScopeWindow() {
        CjeDocPartCreators creators = CjeDocPartCreators::StandIns();
        InstallAcquisitionParts(creators);
        doc = std::make_unique<ScopeBenchDoc>(creators);
        doc->seams.services.scopeLink = &link;
        doc->seams.services.scopeScreen = &screen;
        scope = static_cast<CjeScope*>(&doc->engine.GetScope());
        scope->m_spectrum.enabled = true;
        scope->m_triggerMode = kTriggerRepeatRising;
        scene = std::make_unique<upex_bench::ViewScene<CvScope>>(app, *doc, kWidth, kHeight);
        view = scene->view.get();
        scope->Restart();
        scope->BeginCapture();
        Feed(*BenchSweep(0, kPoints, 0));
        Step();
        view->Rebind();
        Repaint();
    }
    ~ScopeWindow() {
        scope->Stop();
        scene.reset();
        doc.reset();
    }
    void Feed(const ScopeFrameRecord& r) {
        if (link.sink)
            link.sink->OnFrame(r);
    }
    // A timer step well after the last repaint.
    void Step() {
        upex_bench::HandClock::now += 600;
        view->TimerStep();
    }
    void Repaint() { scene->Repaint(); }

    CjeEngineGlobal global;
    BenchScopeLink link;
    BenchScopeScreen screen;
    CaaApp app{u"scope window bench"};
    std::unique_ptr<ScopeBenchDoc> doc;
    std::unique_ptr<upex_bench::ViewScene<CvScope>> scene;
    CvScope* view = nullptr;
    CjeScope* scope = nullptr;
};

void BM_ScopeFullPaint(benchmark::State& state) {
    ScopeWindow w;
    for (auto _ : state) {
        upex_bench::CpuTimed(state, [&] {
            w.view->Invalidate(FALSE);
            w.Repaint();
        });
    }
    state.counters["goal_seconds"] = kFrame;
}
BENCHMARK(BM_ScopeFullPaint)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ScopeRangeDraw(benchmark::State& state) {
    ScopeWindow w;
    // A streamed sweep in parts of 1,000 points: the part from point 0 starts the sweep (and
    // is repainted as a whole, untimed); each later part is drawn at once by its step.
    std::vector<std::unique_ptr<ScopeFrameRecord>> parts;
    for (int first = 0; first < kPoints; first += kRange)
        parts.push_back(BenchSweep(first, std::min(kRange, kPoints - first), 0.3));
    std::size_t next = 1;
    std::int64_t drawn = 0;
    for (auto _ : state) {
        if (next == 1) {
            state.PauseTiming();
            w.Feed(*parts[0]);
            w.Step();
            w.Repaint();
            state.ResumeTiming();
        }
        w.Feed(*parts[next]);
        next = next + 1 < parts.size() ? next + 1 : 1;
        upex_bench::CpuTimed(state, [&] { w.Step(); });
        drawn += w.scope->m_update.m_lastRedraw == upex_bench::HandClock::now ? 1 : 0;
    }
    // Every timed step found its new points and drew them: 1 when so.
    state.counters["drawn_share"] = static_cast<double>(drawn) / static_cast<double>(state.iterations());
    state.counters["goal_seconds"] = kFrame;
}
BENCHMARK(BM_ScopeRangeDraw)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return upex_bench::RunWindowBenchmarks(argc, argv);
}
