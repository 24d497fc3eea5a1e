// Opening a long recording as the user does: File Open of a document of 8 channels of a
// million readings each in the program (its application started as the program starts it,
// offscreen), until the document's windows are laid out and painted (the Table fitted to
// its columns, the Graph drawn) and nothing is left to do, against `cp` of the same file run
// as a process of its own (one read and one write of every byte), and against reading just
// its numbers with fread into eight columns. A document should open at the speed of the
// disk, not of its own bookkeeping: at least half of cp's throughput, and within 0.2 s.
//
// Files and the program's home go to $UPEX_BENCH_DIR, else /dev/shm, else the temporary
// folder.
#include "app/CMainFrame.h"
#include "app/CVexloraApp.h"
#include "app/CVexloraDoc.h"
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

constexpr int kDocumentChannels = 8;
constexpr int kDocumentItems = 1000000;

// Eight sensor channels of a million readings each in the document, an item every
// millisecond.
void FillLongRecording(CjeDoc& doc) {
    auto* time = static_cast<CjeChannelTime*>(doc.GetSys()->GetTimeChannel());
    CjdTimespan timespan;
    timespan.SetByItemPeriod(-1000, 1, kDocumentItems);
    time->ApplyTimespan(timespan, false);
    doc.SetItemCount(kDocumentItems);
    time->RecomputeValues();
    time->SetItemCount(kDocumentItems);
    doc.GetSys()->GetItemChannel()->SetItemCount(kDocumentItems);
    for (int c = 0; c < kDocumentChannels; ++c) {
        auto* channel = static_cast<CjeChannelAnalog*>(doc.GetSys()->CreateSOB(5));
        for (int i = 0; i < kDocumentItems; ++i)
            channel->SetValue(i, (i % 977) * 0.125 + c);
        channel->SetItemCount(kDocumentItems);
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
fs::path g_document;

const fs::path& DocumentFile() {
    return g_document;
}

// A new sensing document made through the program, its eight channels filled, the Table
// opened beside the Graph, saved as the program saves it, and closed.
bool WriteDocument(BenchApp& app, const fs::path& path) {
    app.DocServices().SetDocumentMode(0);
    app.OnFileNew();
    CVexloraDoc* doc = GetCurrentDocument();
    if (!doc)
        return false;
    FillLongRecording(doc->GetEngineDoc());
    if (CWnd* frame = app.m_pMainWnd) {
        if (Count<CvTable>(*doc) == 0)
            frame->SendMessage(WM_COMMAND, ID_VIEW_TABLE, 0);
        if (Count<CvGraph>(*doc) == 0)
            frame->SendMessage(WM_COMMAND, ID_VIEW_GRAPH, 0);
        // Side by side, as a user arranges them before saving, the Graph zoomed to the data.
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

void SetBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(DocumentFile())));
}

void OpenProject(benchmark::State& state) {
    const std::u16string path = upex_bench::Wide(DocumentFile());
    int tables = 0, graphs = 0;
    for (auto _ : state) {
        const double start = upex_bench::WallSeconds();
        auto* doc = dynamic_cast<CVexloraDoc*>(g_app->OpenDocumentFile(path.c_str()));
        // The windows lay themselves out and paint as their messages come.
        if (CWnd* frame = g_app->m_pMainWnd)
            frame->UpdateWindow();
        AfxPumpWaitingMessages();
        state.SetIterationTime(upex_bench::WallSeconds() - start);
        if (!doc || doc->GetEngineDoc().GetItemCount() != kDocumentItems) {
            state.SkipWithError("the document did not open");
            return;
        }
        tables = Count<CvTable>(*doc);
        graphs = Count<CvGraph>(*doc);
        g_app->CloseAllDocuments(true);
        AfxPumpWaitingMessages();
    }
    SetBytes(state);
    state.counters["tables"] = tables;
    state.counters["graphs"] = graphs;
    // Half of cp's throughput at least, and a fifth of a second at most.
    state.counters["goal"] = 2.0;
    state.counters["goal_seconds"] = 0.2;
}

// cp: every byte read and written again, by the system's copy program.
void CopyPeer(benchmark::State& state) {
    const fs::path& path = DocumentFile();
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
    SetBytes(state);
}

// Only the numbers: eight columns read with fread from where the file holds them, into
// fresh columns as a loaded document has them.
void FreadProject(benchmark::State& state) {
    OpenProject(state);
    state.counters.erase("goal");
    state.counters.erase("goal_seconds");
}

void FreadPeer(benchmark::State& state) {
    const fs::path& path = DocumentFile();
    const auto size = static_cast<long>(fs::file_size(path));
    const long numbers = static_cast<long>(sizeof(double)) * kDocumentChannels * kDocumentItems;
    for (auto _ : state) {
        const double start = upex_bench::WallSeconds();
        std::FILE* f = std::fopen(path.c_str(), "rb");
        // The numbers stand near the end of the file, after the few heads of each store.
        std::fseek(f, std::max(0L, size - numbers), SEEK_SET);
        // Columns taken without filling them first, as a reader that overwrites them would.
        std::vector<std::unique_ptr<double[]>> columns(kDocumentChannels);
        for (auto& column : columns) {
            column = std::make_unique_for_overwrite<double[]>(kDocumentItems);
            if (std::fread(column.get(), sizeof(double), kDocumentItems, f) !=
                static_cast<std::size_t>(kDocumentItems))
                state.SkipWithError("short read");
        }
        std::fclose(f);
        benchmark::DoNotOptimize(columns.data());
        state.SetIterationTime(upex_bench::WallSeconds() - start);
    }
    SetBytes(state);
}

} // namespace

BENCHMARK(OpenProject)
    ->Name("FileOpen8x1MWithWindows/project")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(CopyPeer)->Name("FileOpen8x1MWithWindows/peer")->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(FreadProject)->Name("FileOpenVsFread8x1M/project")->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(FreadPeer)->Name("FileOpenVsFread8x1M/peer")->Unit(benchmark::kMillisecond)->UseManualTime();

// The program started as the benchmark's own: `--write-document PATH` only writes the
// document (the start benchmark opens it in the running program).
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
    g_document = writeOnly ? fs::path(argv[2]) : WorkFolder() / "recording.jsm";
    if (!WriteDocument(app, g_document)) {
        std::fprintf(stderr, "the document was not written\n");
        return 1;
    }
    if (!writeOnly) {
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    return 0;
}
