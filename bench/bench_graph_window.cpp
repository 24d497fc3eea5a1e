// The Graph window as a user has it: the view over an engine document, painted through the
// application's back buffer, fed the hints the document sends while it records. A full
// repaint of a million recorded items; ten seconds of live logging at 1000 items a second
// (an injected clock, a tick every 10 ms) after a short and after a long recording, with
// the worst tick (items noted, the running tick's flush and the paint it causes) and the
// view's time per recorded second; and the full repaint that follows a growth of the time
// axis. Every repaint should fit one 60 Hz frame on one core, and live appending should cost
// the same however much was recorded before. Times are the thread's processor time.
#include "engine/analysis/CjeAnalysis.h"
#include "engine/analysis/CjeGraph.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeViewHint.h"
#include "engine/document/parts/CjeDocParts.h"
#include "engine/document/parts/CjeEngine.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeUpdateHint.h"
#include "framework/CaaApp.h"
#include "framework/CaaFramework.h"
#include "platform/docview/CDocument.h"
#include "platform/docview/CFrameWnd.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/ImageCodec.h"
#include "platform/system/Clock.h"
#include "platform/windows/CWinApp.h"
#include "platform/windows/WindowCapture.h"
#include "resources/UpexResources.h"
#include "core/CxxCore.h"
#include "views/window/CvDocSite.h"
#include "views/window/CvGraph.h"
#include "bench/BenchViewDoc.h"
#include "tests/common/DocDouble.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>
#include <memory>

namespace {

constexpr int kWidth = 1100;
constexpr int kHeight = 500;
constexpr int kRate = 1000;      // items a second
constexpr int kTickMs = 10;      // the poll timer's period while recording
constexpr int kLiveSeconds = 10; // simulated logging per iteration
constexpr double kFrame = 1.0 / 60;

// The program document as the view sees it: hints go to the engine's parts first and then
// to the views, as the program's document passes them.
using BenchDoc = upex_bench::ViewDoc;

double Volts(int i) {
    return std::sin(i * 0.0007) * 4 + std::sin(i * 0.37) + 5;
}

class Window {
public:
    explicit Window(int items) {
        CjeDocPartCreators creators = CjeDocPartCreators::StandIns();
        InstallAnalysisParts(creators);
        doc = std::make_unique<BenchDoc>(creators);
        CjeSys& sys = *doc->engine.GetSys();
        time = static_cast<CjeChannel*>(sys.CreateSOB(CjeSOBKind::TimeChannel));
        volts = static_cast<CjeChannel*>(sys.CreateSOB(CjeSOBKind::AnalogChannel));
        volts->SetName(u"Voltage");
        volts->SetUnits(u"V");
        volts->m_colour = 0x020000C0;
        Scale(volts, 0, 10);
        Record(0, items);
        FitTime(items);
        CjeGraphParam& p = static_cast<CjeGraph&>(doc->engine.GetGraph()).GetParams();
        p.x = {time, time, time};
        p.left = {volts, nullptr, nullptr};
        p.right = {nullptr, nullptr, nullptr};
        p.activePane = 0;
        p.title = u"Recording";

        upex_bench::ShowMainFrame(app, main, kWidth, kHeight);
        view = std::make_unique<CvGraph>();
        upex_bench::CreatePane(*view, main, kWidth, kHeight);
        doc->AddView(view.get());
        view->OnUpdate(nullptr, HintNumber(CjeHint::None), nullptr);
        Repaint();
    }
    ~Window() {
        app.m_pMainWnd = nullptr;
        view->DestroyWindow();
        view.reset();
        main.DestroyWindow();
        doc.reset();
    }

    static void Scale(CjeChannel* c, double lo, double hi) {
        c->GetScale().SetDefaultRange(CjeMinMaxReal(lo, hi));
        c->GetScale().SetRange(CjeMinMaxReal(lo, hi));
        c->GetScale().Recompute();
    }
    // The time axis ends ten recorded seconds and a little beyond the last item, so that the
    // live run below appends without growing it.
    void FitTime(int items) { Scale(time, 0, static_cast<double>(items) / kRate + kLiveSeconds + 1); }
    // Items [first, end) as a loaded recording has them.
    void Record(int first, int end) {
        doc->engine.EnsureItemCount(end);
        for (int i = first; i < end; ++i) {
            time->SetValue(i, static_cast<double>(i) / kRate);
            volts->SetValue(i, Volts(i));
        }
        for (CjeChannel* c : {time, volts}) {
            c->SetFirstItem(0);
            c->SetItemCount(end);
            c->ResetOrder();
        }
        doc->engine.SetItemCount(end);
    }
    // One item as the recording document stores it: each channel stores the item and extends
    // its order by it. Not the view's work, so not measured. The document's count grows a
    // second at a time here: growing it item by item refills the whole regular time base each
    // time, which would make the runs after a long recording take minutes.
    void StoreLive(int n, bool exact = false) {
        if (doc->engine.GetItemCount() < n + 1)
            doc->engine.EnsureItemCount(exact ? n + 1 : n + kRate);
        time->SetValue(n, static_cast<double>(n) / kRate);
        volts->SetValue(n, Volts(n));
        time->AddItemAlways(n);
        volts->AddItemAlways(n);
    }
    // Then the document tells the views.
    void TellLive(int n) { doc->UpdateAllViews(&doc->engine, CjeHint::ItemRecorded, CjeHintItem{n}); }
    void Repaint() {
        view->UpdateWindow();
        AfxPumpWaitingMessages();
    }
    void FullRepaint() {
        view->Invalidate(FALSE);
        Repaint();
    }
    // With UPEX_SCREENSHOT_DIR set, the window as the benchmark left it, to see what it drew.
    void Save(const std::string& name) {
        const char* folder = std::getenv("UPEX_SCREENSHOT_DIR");
        if (!folder)
            return;
        CDC dc;
        CBitmap bitmap;
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
        dc.SelectObject(&bitmap);
        PrintWindow(view->m_hWnd, dc.GetSafeHdc(), PW_CLIENTONLY);
        DibPixels image{kWidth, kHeight, std::vector<std::uint32_t>(std::size_t{kWidth} * kHeight)};
        bitmap.GetBitmapBits(static_cast<DWORD>(image.pixels.size() * 4), image.pixels.data());
        std::vector<unsigned char> png;
        if (!ImageCodecEncodePng(image, png))
            return;
        std::ofstream(std::string(folder) + "/" + name + ".png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    // Back to `items` recorded and everything drawn, outside the measured time.
    void Reset(int items) {
        for (CjeChannel* c : {time, volts}) {
            c->SetItemCount(items);
            c->ResetOrder();
        }
        doc->engine.SetItemCount(items);
        FitTime(items);
        doc->UpdateAllViews(nullptr, 48, nullptr);
        view->OnUpdate(nullptr, HintNumber(CjeHint::None), nullptr);
        FullRepaint();
    }

    CaaApp app{u"graph window bench"};
    CFrameWnd main;
    std::unique_ptr<BenchDoc> doc;
    std::unique_ptr<CvGraph> view;
    CjeChannel* time = nullptr;
    CjeChannel* volts = nullptr;

private:
};

// The thread's processor time since `from`: on a shared machine the wall clock also counts
// the time other programs hold the core, and the goal is the view's own cost on one core.
double Seconds(double from) {
    return upex_bench::ThreadCpuSeconds() - from;
}

void BM_FullRepaint(benchmark::State& state) {
    Window w(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const double start = upex_bench::ThreadCpuSeconds();
        w.FullRepaint();
        state.SetIterationTime(Seconds(start));
    }
    w.Save("bench-graph-window-1M");
    state.counters["goal_seconds"] = kFrame;
}
BENCHMARK(BM_FullRepaint)
    ->Name("GraphWindowFullRepaint1M/project")
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Ten seconds of live logging; the worst tick and the view's share of each second.
struct LiveRun {
    double worstTick = 0;
    double perSecond = 0;
};
LiveRun LiveLogging(Window& w, int recorded) {
    LiveRun run;
    double total = 0;
    int n = recorded;
    for (int tick = 0; tick < kLiveSeconds * 1000 / kTickMs; ++tick) {
        upex_bench::HandClock::now += kTickMs;
        double spent = 0;
        for (int i = 0; i < kRate * kTickMs / 1000; ++i, ++n) {
            w.StoreLive(n);
            const double start = upex_bench::ThreadCpuSeconds();
            w.TellLive(n);
            spent += Seconds(start);
        }
        const double start = upex_bench::ThreadCpuSeconds();
        w.doc->UpdateAllViews(nullptr, CjeHint::RunningTick, nullptr);
        w.Repaint();
        spent += Seconds(start);
        total += spent;
        run.worstTick = std::max(run.worstTick, spent);
    }
    run.perSecond = total / kLiveSeconds;
    return run;
}

void BM_LiveWorstTick(benchmark::State& state) {
    const int recorded = static_cast<int>(state.range(0));
    Window w(recorded);
    LiveRun last;
    for (auto _ : state) {
        state.PauseTiming();
        w.Reset(recorded);
        state.ResumeTiming();
        last = LiveLogging(w, recorded);
        state.SetIterationTime(last.worstTick);
    }
    w.Save("bench-graph-window-live-after-" + std::to_string(recorded));
    state.counters["view_ms_per_second"] = last.perSecond * 1e3;
    state.counters["goal_seconds"] = kFrame;
}
BENCHMARK(BM_LiveWorstTick)
    ->Name("GraphWindowLiveWorstTickAfter1k/project")
    ->Arg(1000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiveWorstTick)
    ->Name("GraphWindowLiveWorstTickAfter1M/project")
    ->Arg(1000000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The view's time per recorded second, the figure that must not grow with the recording.
void BM_LivePerSecond(benchmark::State& state) {
    const int recorded = static_cast<int>(state.range(0));
    Window w(recorded);
    LiveRun last;
    for (auto _ : state) {
        state.PauseTiming();
        w.Reset(recorded);
        state.ResumeTiming();
        last = LiveLogging(w, recorded);
        state.SetIterationTime(last.perSecond);
    }
    state.counters["worst_tick_ms"] = last.worstTick * 1e3;
}
BENCHMARK(BM_LivePerSecond)
    ->Name("GraphWindowLiveViewTimePerSecondAfter1k/project")
    ->Arg(1000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LivePerSecond)
    ->Name("GraphWindowLiveViewTimePerSecondAfter1M/project")
    ->Arg(1000000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// An item past the end of the time axis: the axis grows and the whole window repaints.
void BM_RepaintAfterTimeAxisGrowth(benchmark::State& state) {
    const int recorded = static_cast<int>(state.range(0));
    Window w(recorded);
    for (auto _ : state) {
        state.PauseTiming();
        w.Reset(recorded);
        // The next item lands past the axis's end.
        Window::Scale(w.time, 0, static_cast<double>(recorded - 1) / kRate);
        w.doc->UpdateAllViews(nullptr, 48, nullptr);
        w.FullRepaint();
        upex_bench::HandClock::now += 1000;
        w.StoreLive(recorded, true);
        state.ResumeTiming();
        const double start = upex_bench::ThreadCpuSeconds();
        w.TellLive(recorded);
        w.doc->UpdateAllViews(nullptr, CjeHint::RunningTick, nullptr);
        w.Repaint();
        state.SetIterationTime(Seconds(start));
    }
    state.counters["goal_seconds"] = kFrame;
}
BENCHMARK(BM_RepaintAfterTimeAxisGrowth)
    ->Name("GraphWindowRepaintAfterTimeAxisGrowth1M/project")
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return upex_bench::RunWindowBenchmarks(argc, argv);
}
