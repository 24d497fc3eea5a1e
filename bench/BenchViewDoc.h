// What the benchmarks that run the program's windows in their own process share: the
// document they give their views (a framework document that owns an engine document on the
// shared test double's services and dialogs, and answers the views' site with nothing, so
// that only the view's own work is measured), the clocks they time with, the millisecond
// clock in their hand, the scene of a main window with one view as its pane, and their
// program's start.
#pragma once

#include "core/CxxCore.h"
#include "engine/analysis/CjeAnalysis.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeEngine.h"
#include "engine/document/parts/CjeViewHint.h"
#include "framework/CaaFramework.h"
#include "platform/docview/CDocument.h"
#include "platform/docview/CFrameWnd.h"
#include "platform/system/Clock.h"
#include "platform/windows/CWinApp.h"
#include "resources/UpexResources.h"
#include "tests/common/DocDouble.h"
#include "views/window/CvDocSite.h"

#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <utility>

namespace upex_bench {

class ViewDoc : public CDocument, public CjeDocOwner, public CvDocSite {
public:
    explicit ViewDoc(CjeDocPartCreators parts) : seams(std::move(parts)) { engine.SetOwner(this); }
    ~ViewDoc() override { engine.SetOwner(nullptr); }
    void UpdateAllViews(const CjeHintNote& note) override {
        engine.DispatchHint(note);
        UpdateViews(note);
    }
    void UpdateViews(const CjeHintNote& note) override {
        CjeViewHint wrapped(note);
        CDocument::UpdateAllViews(nullptr, static_cast<LPARAM>(note.hint), &wrapped);
    }
    bool SaveCopyAs() override { return false; }
    bool SaveAs() override { return false; }
    bool SaveSelectionAs() override { return false; }
    using CDocument::UpdateAllViews;
    using CjeDocOwner::UpdateAllViews;
    CjeDoc& GetEngineDoc() override { return engine; }
    void OnWindowPosChange(CWnd*, const WINDOWPOS*) override {}
    bool AreWindowsTiled() const override { return false; }
    void BroadcastPrinterDC(CDC*, CPrintInfo*) override {}
    void OnPopupMenuCommand(unsigned) override {}
    void ShowScopeMenu(POINT) override {}
    void ShowCursorPaneText(const std::u16string&) override {}
    void UpdateScopeBars() override {}
    void OpenLink(const std::u16string&) override {}
    void RecalcMainLayout() override {}

    DocDouble seams;
    CjeDoc engine{seams.services, seams.dialogs};
};

// The seconds of processor time this thread has used: the window benchmarks time their own
// work with it, since the display's and the other programs' work on the core is not theirs.
inline double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Seconds on a steady clock, for work whose waits are part of what the user waits for.
inline double WallSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The iteration's time: the processor time this thread spends in `work`.
template <class Work>
void CpuTimed(benchmark::State& state, Work&& work) {
    const double start = ThreadCpuSeconds();
    work();
    state.SetIterationTime(ThreadCpuSeconds() - start);
}

// The program's millisecond clock in the benchmark's hand: it stands still until moved, so
// that throttles and timers see the time the benchmark says.
struct HandClock {
    static inline DWORD now = 1000;
    static DWORD Now() { return now; }
};

// The benchmark's main window, shown with room for a view of the given size.
inline void ShowMainFrame(CWinApp& app, CFrameWnd& main, int width, int height) {
    main.Create(nullptr, u"uPEXa", WS_OVERLAPPEDWINDOW, CRect(0, 0, width + 40, height + 60));
    app.m_pMainWnd = &main;
    main.ShowWindow(SW_SHOW);
}

// The view as the main window's pane, at the given size.
inline void CreatePane(CWnd& view, CFrameWnd& main, int width, int height) {
    view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, width, height), &main,
                AFX_IDW_PANE_FIRST);
}

// One data window as the program shows it: the application's main window, the view as its
// pane over the document, first updated and painted. Gone in the order the program closes
// them; the application and the document outlive it.
template <class View>
class ViewScene {
public:
    ViewScene(CWinApp& application, ViewDoc& document, int width, int height)
        : app(application), doc(document) {
        ShowMainFrame(app, main, width, height);
        view = std::make_unique<View>();
        doc.AddView(view.get());
        CreatePane(*view, main, width, height);
        view->OnInitialUpdate();
        Repaint();
    }
    ~ViewScene() {
        app.m_pMainWnd = nullptr;
        view->DestroyWindow();
        doc.RemoveView(view.get());
        view.reset();
        main.DestroyWindow();
    }
    ViewScene(const ViewScene&) = delete;
    ViewScene& operator=(const ViewScene&) = delete;
    // What is invalid painted, and the messages that follow handled.
    void Repaint() {
        view->UpdateWindow();
        AfxPumpWaitingMessages();
    }

    CWinApp& app;
    CFrameWnd main;
    ViewDoc& doc;
    std::unique_ptr<View> view;
};

// The window benchmarks' program: offscreen, the C locale, the program's resources and the
// classes every document needs, the millisecond clock given (the hand clock unless told;
// null: the system's); `registerMore` adds the classes of the window measured.
inline int RunWindowBenchmarks(int argc, char** argv, MillisecondClock clock = &HandClock::Now,
                               void (*registerMore)() = nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::setlocale(LC_ALL, "C");
    AfxSetInstanceHandle(UpexMainResources());
    AfxSetResourceHandle(nullptr);
    CxxRegisterCoreClasses();
    CaaRegisterFrameworkClasses();
    RegisterEngineDocumentClasses();
    RegisterEngineAnalysisClasses();
    if (registerMore)
        registerMore();
    SetMillisecondClock(clock);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace upex_bench
