// The Model window as a user has it: a model of 500 boxes of mixed kinds, with groups whose
// members stand outside them so that lines and arrowheads are drawn, in the view over the
// document's layout part, painted through the back buffer. A full repaint, one run tick's
// refresh of the channel boxes at the run bar's fastest speed (every box's value changed,
// the throttle's clock injected so that every refresh is due), and one drag step moving 50
// selected boxes; each should fit one 60 Hz frame on one core. Times are the thread's
// processor time. The full repaint is set against a plain QPainter painting the same scene
// into a QImage of the client's size (bench/peers/ModelScenePeer.h).
#include "core/CxxCore.h"
#include "engine/acquisition/CjeAcquisition.h"
#include "engine/analysis/CjeAnalysis.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/objects/CjeGroup.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeEngine.h"
#include "engine/document/settings/CjeGlobal.h"
#include "engine/language/CjeLanguage.h"
#include "framework/CaaApp.h"
#include "framework/CaaFramework.h"
#include "platform/docview/CFrameWnd.h"
#include "platform/system/Clock.h"
#include "platform/windows/CWinApp.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "resources/UpexResources.h"
#include "bench/BenchViewDoc.h"
#include "bench/peers/ModelScenePeer.h"
#include "views/model/CvModelData.h"
#include "views/window/CvModel.h"
#include "views/window/CvModelTool.h"

#include <benchmark/benchmark.h>

#include <clocale>
#include <ctime>
#include <memory>
#include <string>

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 900;
constexpr int kBoxes = 500;
constexpr double kFrame = 1.0 / 60;

// Channel boxes show the monitor's live texts, as during a run.
class LiveMonitor : public CjeMonitorPart {
public:
    int GetSource() override { return 1; }
};

class ModelWindow {
public:
    ModelWindow() {
        CjeDocPartCreators creators = CjeDocPartCreators::StandIns();
        InstallAnalysisParts(creators);
        creators.modelData = [] { return std::make_unique<CvModelDataSymbol>(); };
        creators.monitor = [] { return std::make_unique<LiveMonitor>(); };
        doc = std::make_unique<upex_bench::ViewDoc>(creators);
        const CjeSOBKind kinds[] = {CjeSOBKind::AnalogChannel, CjeSOBKind::CalcChannel,  CjeSOBKind::Variable,
                                    CjeSOBKind::Constant,      CjeSOBKind::ModelCaption, CjeSOBKind::Rule,
                                    CjeSOBKind::Group,         CjeSOBKind::AnalogChannel};
        CjeGroup* group = nullptr;
        for (int i = 0; i < kBoxes; ++i) {
            CjeSOB* object = doc->engine.GetSys()->CreateSOB(kinds[i % 8]);
            if (!object)
                continue;
            if (auto* channel = dynamic_cast<CjeChannel*>(object)) {
                channel->SetName(std::u16string(u"Channel ") + std::u16string(1, u'A' + i % 26));
                channel->GetMonitorSlot().reading.SetText(u"0.0");
                channels.push_back(channel);
            }
            if (auto* g = dynamic_cast<CjeGroup*>(object))
                group = g;
            else if (group && object->GetKind() == CjeSOBKind::Constant)
                group->AddMember(object);
            if (auto* box = dynamic_cast<CvModelVOB*>(object->GetVisual())) {
                const int x = (i % 25) * 64, y = (i / 25) * 48;
                box->SetRectNormalized(RECT{x, y, x + 56, y + 40});
            }
        }
        scene = std::make_unique<upex_bench::ViewScene<CvModel>>(app, *doc, kWidth, kHeight);
        view = scene->view.get();
        Repaint();
    }
    ~ModelWindow() {
        scene.reset();
        doc.reset();
    }
    CvModelDataSymbol& Data() { return static_cast<CvModelDataSymbol&>(doc->engine.GetModelData()); }
    void Repaint() { scene->Repaint(); }

    CjeEngineGlobal global;
    CaaApp app{u"model window bench"};
    std::unique_ptr<upex_bench::ViewDoc> doc;
    std::unique_ptr<upex_bench::ViewScene<CvModel>> scene;
    CvModel* view = nullptr;
    std::vector<CjeChannel*> channels;
};

void BM_ModelFullPaint(benchmark::State& state) {
    ModelWindow w;
    for (auto _ : state) {
        upex_bench::CpuTimed(state, [&] {
            w.view->Invalidate(FALSE);
            w.Repaint();
        });
    }
    state.counters["boxes"] = static_cast<double>(w.Data().GetVOBs().size());
    state.counters["goal_seconds"] = kFrame;
}
BENCHMARK(BM_ModelFullPaint)->Name("ModelFullPaint/project")->UseManualTime()->Unit(benchmark::kMillisecond);

// The peer of the full repaint: the scene the view paints, taken down once from the view's
// own paint of the whole client area (straight into the taking context, not through the
// back buffer), painted again by a plain QPainter into a QImage of the client's size.
void BM_ModelFullPaintPeer(benchmark::State& state) {
    ModelWindow w;
    upex_bench::ModelScenePeer peer(kWidth, kHeight);
    {
        CDC dc;
        dc.Attach(peer.NewTaker());
        CBitmap bitmap;
        bitmap.CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
        CBitmap* old = dc.SelectObject(&bitmap);
        const bool buffered = w.app.m_backBuffer.m_enabled;
        w.app.m_backBuffer.m_enabled = false;
        w.view->OnPrepareDC(&dc, nullptr);
        w.view->OnDraw(&dc);
        w.app.m_backBuffer.m_enabled = buffered;
        dc.SelectObject(old);
    }
    if (peer.Others() > 0) {
        state.SkipWithError("the view drew something the peer does not paint");
        return;
    }
    for (auto _ : state)
        upex_bench::CpuTimed(state, [&] { peer.Paint(); });
    benchmark::DoNotOptimize(peer.Bits());
    state.counters["lines"] = peer.TextLines();
    state.counters["shapes"] = peer.Shapes();
}
BENCHMARK(BM_ModelFullPaintPeer)->Name("ModelFullPaint/peer")->UseManualTime()->Unit(benchmark::kMillisecond);

// Every channel's value changed, the part's refresh and the repaint of what it invalidated.
void BM_ModelRunTick(benchmark::State& state) {
    ModelWindow w;
    w.Data().RunBegin();
    int tick = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++tick;
        for (CjeChannel* channel : w.channels)
            channel->GetMonitorSlot().reading.SetText(std::u16string(u"1.") +
                                                      std::u16string(1, u'0' + tick % 10));
        state.ResumeTiming();
        upex_bench::CpuTimed(state, [&] {
            upex_bench::HandClock::now += 1000;
            w.Data().RunRefresh();
            w.Repaint();
        });
    }
    state.counters["goal_seconds"] = kFrame;
}
BENCHMARK(BM_ModelRunTick)->UseManualTime()->Unit(benchmark::kMillisecond);

// 50 selected boxes dragged by one step, and the repaint of what moved.
void BM_ModelDragFifty(benchmark::State& state) {
    ModelWindow w;
    const auto& boxes = w.Data().GetVOBs();
    for (int i = 0; i < 50 && i < static_cast<int>(boxes.size()); ++i)
        w.view->SelectBox(boxes[static_cast<std::size_t>(i) * 2], true);
    w.Repaint();
    int step = 1;
    for (auto _ : state) {
        upex_bench::CpuTimed(state, [&] {
            CvModelToolSelect::MoveSelection(w.view, POINT{step, 0}, 0);
            w.Repaint();
        });
        step = -step;
    }
    state.counters["goal_seconds"] = kFrame;
}
BENCHMARK(BM_ModelDragFifty)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return upex_bench::RunWindowBenchmarks(argc, argv, &upex_bench::HandClock::Now, [] {
        RegisterEngineLanguageClasses();
        CvRegisterModelClasses();
    });
}
