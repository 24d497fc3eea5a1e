// Opening a long recording as the user does: File Open of a document of 8 channels of a
// million readings each (and of 4 channels of ten million) in the program (its application started as the
// program starts it, offscreen), until the document's windows are laid out and painted (the Table fitted to
// its columns, the Graph drawn) and nothing is left to do, against `cp` of the same file run
// as a process of its own (one read and one write of every byte). A document should open at
// the speed of the disk, not of its own bookkeeping: at least half of cp's throughput, and
// within 0.2 s. Three documents: every item timed, with values that repeat every 977 items
// (so that every block of the store holds the same extremes); the same with gaps in its
// time channel (runs of items whose time is missing, as a logger that dropped readings
// leaves them); and every item timed with values that wander as a sensor's do, so that the
// blocks' extremes differ from block to block. The documents of ten million items, timed
// and with gaps, are written when their benchmark first runs, so that a run filtered to the
// others spends neither the time nor the memory. File Close of the timed document, with its
// windows, is timed against freeing arrays as large as its readings, and counts how often the
// close made the tool bar again.
//
// Files and the program's home go to $UPEX_BENCH_DIR, else /dev/shm, else the temporary
// folder.
#include "app/CMainFrame.h"
#include "app/CVexloraApp.h"
#include "app/CVexloraDoc.h"
#include "engine/analysis/CjeGraph.h"
#include "engine/document/channels/CjeChannelAnalog.h"
#include "engine/document/channels/CjeChannelTime.h"
#include "engine/records/CjdTimespan.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDoc.h"
#include "platform/docview/CView.h"
#include "platform/system/Utf.h"
#include "platform/windows/MessageBox.h"
#include "resources/resource.h"
#include "platform/windows/CWinApp.h"
#include "resources/UpexResources.h"
#include "views/window/CvGraph.h"
#include "views/window/CvTable.h"

#include "bench/BenchFiles.h"
#include "bench/BenchViewDoc.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// What the documents opened differ in.
enum class Recording { Timed, GappedTime, Wandering };

// The documents opened: eight channels of a million items, each kind, and four channels of
// ten million, timed and gapped, where a store is too big for any cache.
struct Shape {
    Recording kind;
    int channels;
    int items;
    const char* name;
};
constexpr Shape kShapes[] = {
    {Recording::Timed, 8, 1000000, "timed"},
    {Recording::GappedTime, 8, 1000000, "gapped"},
    {Recording::Wandering, 8, 1000000, "wandering"},
    {Recording::Timed, 4, 10000000, "timed-10m"},
    {Recording::GappedTime, 4, 10000000, "gapped-10m"},
};
constexpr int kShapeCount = static_cast<int>(std::size(kShapes));

// Items whose time is missing: a run of 10 in every 1000.
bool TimeMissing(int item) {
    return item % 1000 >= 990;
}

// The shape's sensor channels in the document, an item every millisecond.
void FillLongRecording(CjeDoc& doc, const Shape& shape) {
    const Recording kind = shape.kind;
    const int items = shape.items;
    auto* time = static_cast<CjeChannelTime*>(doc.GetSys()->GetTimeChannel());
    CjdTimespan timespan;
    timespan.SetByItemPeriod(-1000, 1, items);
    time->ApplyTimespan(timespan, false);
    doc.SetItemCount(items);
    time->RecomputeValues();
    time->SetItemCount(items);
    doc.GetSys()->GetItemChannel()->SetItemCount(items);
    if (kind == Recording::GappedTime)
        for (int i = 0; i < items; ++i)
            if (TimeMissing(i))
                time->ClearItemValue(i);
    std::uint32_t noise = 12345;
    for (int c = 0; c < shape.channels; ++c) {
        auto* channel = static_cast<CjeChannelAnalog*>(doc.GetSys()->CreateSOB(CjeSOBKind::AnalogChannel));
        for (int i = 0; i < items; ++i) {
            double v = (i % 977) * 0.125 + c;
            if (kind == Recording::Wandering) {
                // A slow swing with a little noise: each block of the store its own extremes.
                noise = noise * 1664525u + 1013904223u;
                v = 40.0 * std::sin(i * 2.0e-5 * (c + 1)) + c + (noise >> 8) * (1.0 / 16777216.0);
            }
            channel->SetValue(i, v);
        }
        channel->SetItemCount(items);
    }
}

const fs::path& WorkFolder() {
    return upex_bench::WorkFolder("open");
}

// The document's windows of a kind.
template <class View>
int Count(const CDocument& doc) {
    const std::vector<CView*>& views = doc.GetViews();
    return static_cast<int>(std::count_if(views.begin(), views.end(),
                                          [](CView* v) { return dynamic_cast<View*>(v) != nullptr; }));
}

// The program's application, started as the program starts it up to its first screen,
// where the main window shows without the chooser a start with no document offers.
class BenchApp : public CVexloraApp {
protected:
    bool RunStartStep(StartStep step) override {
        if (step != StartStep::FirstScreen)
            return CVexloraApp::RunStartStep(step);
        if (CWnd* frame = m_pMainWnd) {
            frame->ShowWindow(SW_SHOW);
            frame->UpdateWindow();
        }
        AfxPumpWaitingMessages();
        return true;
    }
};

BenchApp* g_app = nullptr;
// The documents written, by their shape.
fs::path g_documents[kShapeCount];

bool WriteDocument(BenchApp& app, const fs::path& path, const Shape& shape, bool againstTime);

// The shape's document, written on first use.
const fs::path& DocumentFile(int shape) {
    fs::path& path = g_documents[shape];
    if (path.empty()) {
        const fs::path file = WorkFolder() / (std::string(kShapes[shape].name) + ".jsm");
        if (!WriteDocument(*g_app, file, kShapes[shape], true)) {
            std::fprintf(stderr, "the document was not written\n");
            std::exit(1);
        }
        path = file;
    }
    return path;
}

// A new sensing document made through the program, its eight channels filled, the Table
// opened beside the Graph (drawn against time, or the item number), saved as the program
// saves it, and closed.
bool WriteDocument(BenchApp& app, const fs::path& path, const Shape& shape, bool againstTime) {
    app.DocServices().SetDocumentMode(CjeDocMode::Sensing);
    app.OnFileNew();
    CVexloraDoc* doc = GetCurrentDocument();
    if (!doc)
        return false;
    FillLongRecording(doc->GetEngineDoc(), shape);
    if (CWnd* frame = app.m_pMainWnd) {
        if (Count<CvTable>(*doc) == 0)
            frame->SendMessage(WM_COMMAND, ID_VIEW_TABLE, 0);
        if (Count<CvGraph>(*doc) == 0)
            frame->SendMessage(WM_COMMAND, ID_VIEW_GRAPH, 0);
        // Against time, as a recording is drawn (the start benchmark's document keeps the
        // item axis it was measured with); side by side, as a user arranges them before
        // saving, the Graph zoomed to the data.
        CjeDoc& engine = doc->GetEngineDoc();
        if (auto* graph = dynamic_cast<CjeGraph*>(&engine.GetGraph()); graph && againstTime)
            graph->SetXChannel(0, engine.GetSys()->GetTimeChannel());
        frame->SendMessage(WM_COMMAND, ID_WINDOW_TILE_DATA, 0);
        for (CView* view : doc->GetViews())
            if (dynamic_cast<CvGraph*>(view))
                view->SendMessage(WM_COMMAND, ID_AUTO_ZOOM_VIEW, 0);
    }
    AfxPumpWaitingMessages();
    const bool saved = doc->OnSaveDocument(upex_bench::Wide(path).c_str()) != FALSE;
    app.CloseAllDocuments(true);
    AfxPumpWaitingMessages();
    return saved;
}

void SetBytes(benchmark::State& state, int shape) {
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations() * fs::file_size(DocumentFile(shape))));
}

// The times the opened document holds missing, as its kind has them.
int MissingTimes(CjeDoc& doc, int items) {
    CjeChannel* time = doc.GetSys()->GetTimeChannel();
    int missing = 0;
    for (int i = 0; i < items; ++i)
        missing += IsMissing(time->GetValue(i)) ? 1 : 0;
    return missing;
}

void OpenProject(benchmark::State& state, int shape) {
    const std::u16string path = upex_bench::Wide(DocumentFile(shape));
    const int items = kShapes[shape].items;
    const int gaps = kShapes[shape].kind == Recording::GappedTime ? items / 100 : 0;
    int tables = 0, graphs = 0;
    for (auto _ : state) {
        const double start = upex_bench::WallSeconds();
        auto* doc = dynamic_cast<CVexloraDoc*>(g_app->OpenDocumentFile(path.c_str()));
        // The windows lay themselves out and paint as their messages come.
        if (CWnd* frame = g_app->m_pMainWnd)
            frame->UpdateWindow();
        AfxPumpWaitingMessages();
        state.SetIterationTime(upex_bench::WallSeconds() - start);
        if (!doc || doc->GetEngineDoc().GetItemCount() != items) {
            state.SkipWithError("the document did not open");
            return;
        }
        if (MissingTimes(doc->GetEngineDoc(), items) != gaps) {
            state.SkipWithError("the document opened without its gaps");
            return;
        }
        tables = Count<CvTable>(*doc);
        graphs = Count<CvGraph>(*doc);
        g_app->CloseAllDocuments(true);
        AfxPumpWaitingMessages();
    }
    SetBytes(state, shape);
    state.counters["tables"] = tables;
    state.counters["graphs"] = graphs;
    // Half of cp's throughput at least, and a fifth of a second at most for each eight
    // million values.
    state.counters["goal"] = 2.0;
    state.counters["goal_seconds"] = 0.2 * kShapes[shape].channels * (kShapes[shape].items / 8.0e6);
}

// cp: every byte read and written again, by the system's copy program.
void CopyPeer(benchmark::State& state, int shape) {
    const fs::path& path = DocumentFile(shape);
    const std::string copy = (WorkFolder() / "copy.jsm").string();
    const std::string from = path.string();
    for (auto _ : state) {
        const double start = upex_bench::WallSeconds();
        char* argv[] = {const_cast<char*>("cp"), const_cast<char*>(from.c_str()),
                        const_cast<char*>(copy.c_str()), nullptr};
        pid_t pid = 0;
        int status = 0;
        if (posix_spawnp(&pid, "cp", nullptr, nullptr, argv, environ) != 0 ||
            ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("cp failed");
        state.SetIterationTime(upex_bench::WallSeconds() - start);
    }
    fs::remove(copy);
    SetBytes(state, shape);
}

// File Close of the document just opened, its Graph and Table with it, until the messages
// the close leaves have run.
void CloseProject(benchmark::State& state, int shape) {
    const std::u16string path = upex_bench::Wide(DocumentFile(shape));
    int rebuilds = 0;
    for (auto _ : state) {
        auto* doc = dynamic_cast<CVexloraDoc*>(g_app->OpenDocumentFile(path.c_str()));
        if (CWnd* frame = g_app->m_pMainWnd)
            frame->UpdateWindow();
        AfxPumpWaitingMessages();
        if (!doc || doc->GetEngineDoc().GetItemCount() != kShapes[shape].items) {
            state.SkipWithError("the document did not open");
            return;
        }
        CMainFrame* frame = g_app->GetMainFrame();
        const int before = frame ? frame->m_wndToolBar.RebuildCount() : 0;
        const double start = upex_bench::WallSeconds();
        g_app->CloseAllDocuments(true);
        AfxPumpWaitingMessages();
        state.SetIterationTime(upex_bench::WallSeconds() - start);
        rebuilds = frame ? frame->m_wndToolBar.RebuildCount() - before : 0;
    }
    // How often the tool bar was made again by one close.
    state.counters["toolbar_rebuilds"] = rebuilds;
    // The windows go with the document: a close may take that much beyond freeing the
    // readings.
    state.counters["goal_extra_seconds"] = 0.02;
}

// Freeing the readings the document holds, as arrays of the same size (each channel's
// values and the time channel's, every page touched before).
void FreePeer(benchmark::State& state, int shape) {
    const std::size_t items = static_cast<std::size_t>(kShapes[shape].items);
    const int arrays = kShapes[shape].channels + 1;
    for (auto _ : state) {
        std::vector<std::unique_ptr<double[]>> stores;
        for (int c = 0; c < arrays; ++c) {
            stores.push_back(std::make_unique<double[]>(items));
            benchmark::DoNotOptimize(stores.back().get());
        }
        const double start = upex_bench::WallSeconds();
        stores.clear();
        state.SetIterationTime(upex_bench::WallSeconds() - start);
    }
}

} // namespace

BENCHMARK_CAPTURE(OpenProject, timed, 0)
    ->Name("FileOpen8x1MWithWindows/project")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(CopyPeer, timed, 0)
    ->Name("FileOpen8x1MWithWindows/peer")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(CloseProject, timed, 0)
    ->Name("FileClose8x1MWithWindows/project")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(FreePeer, timed, 0)
    ->Name("FileClose8x1MWithWindows/peer")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(OpenProject, gapped, 1)
    ->Name("FileOpen8x1MGappedTimeWithWindows/project")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(CopyPeer, gapped, 1)
    ->Name("FileOpen8x1MGappedTimeWithWindows/peer")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(OpenProject, wandering, 2)
    ->Name("FileOpen8x1MWanderingWithWindows/project")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(CopyPeer, wandering, 2)
    ->Name("FileOpen8x1MWanderingWithWindows/peer")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(OpenProject, timed10m, 3)
    ->Name("FileOpen4x10MWithWindows/project")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(CopyPeer, timed10m, 3)
    ->Name("FileOpen4x10MWithWindows/peer")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(OpenProject, gapped10m, 4)
    ->Name("FileOpen4x10MGappedTimeWithWindows/project")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(CopyPeer, gapped10m, 4)
    ->Name("FileOpen4x10MGappedTimeWithWindows/peer")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// The program started as the benchmark's own: `--write-document PATH [KIND]` (a shape's name)
// only writes that document, drawn against time; without a kind, the timed one against item
// numbers, which the start benchmark opens in the running program.
int main(int argc, char** argv) {
    const bool writeOnly = argc > 2 && std::strcmp(argv[1], "--write-document") == 0;
    if (!writeOnly)
        benchmark::Initialize(&argc, argv);
    // A home of its own, as on a first start, and the offscreen display.
    const fs::path home = WorkFolder() / "home";
    fs::create_directories(home / "run");
    fs::permissions(home / "run", fs::perms::owner_all);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // A message box would wait for a user: its text is shown and the default answer taken.
    SetMessageBoxHook([](const MessageBoxRequest& r) {
        std::fprintf(stderr, "message: %s\n", Utf16ToUtf8(r.text).c_str());
        return DefaultMessageBoxAnswer(r.type);
    });
    AfxSetInstanceHandle(UpexMainResources());
    AfxSetResourceHandle(nullptr);
    BenchApp app;
    g_app = &app;
    int programArgc = 1;
    if (!AfxWinInit(programArgc, argv) || !app.InitInstance()) {
        std::fprintf(stderr, "the program did not start\n");
        return 1;
    }
    // Written alone, the timed recording unless a kind follows the path; the others are
    // written as their benchmarks first ask for them.
    for (int k = 0; k < kShapeCount && writeOnly; ++k) {
        if (!(argc > 3 ? std::strcmp(argv[3], kShapes[k].name) == 0 : k == 0))
            continue;
        g_documents[k] = argv[2];
        if (!WriteDocument(app, g_documents[k], kShapes[k], argc > 3)) {
            std::fprintf(stderr, "the document was not written\n");
            return 1;
        }
    }
    if (!writeOnly) {
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    return 0;
}
