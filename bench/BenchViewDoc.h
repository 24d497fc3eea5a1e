// The document the window benchmarks give their views: a framework document that owns an
// engine document on the shared test double's services and dialogs, and answers the views'
// site with nothing, so that only the view's own work is measured.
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

// The window benchmarks' program: offscreen, the C locale, the program's resources and the
// classes every document needs, the benchmark's own clock; `registerMore` adds the classes
// of the window measured.
inline int RunWindowBenchmarks(int argc, char** argv, MillisecondClock clock,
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
