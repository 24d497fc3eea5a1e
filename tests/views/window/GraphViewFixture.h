// A Graph window over a real engine document: a program document double that records the
// hints, window moves and printer broadcasts, a main window that records the commands
// posted to it, and the view in it over a time channel and two channels in volts.
#pragma once

#include "engine/analysis/CjeCursor.h"
#include "engine/analysis/CjeGraph.h"
#include "engine/document/objects/CjeCaption.h"
#include "engine/document/objects/CjeSOBFactory.h"
#include "engine/document/parts/CjeViewHint.h"
#include "platform/docview/CFrameWnd.h"
#include "platform/gdi/PrinterDC.h"
#include "platform/windows/CWinApp.h"
#include "platform/windows/WindowCapture.h"
#include "tests/engine/analysis/AnalysisDocFixture.h"
#include "tests/views/graph/GraphFakes.h"
#include "views/window/CtGraph.h"
#include "views/window/CvDocSite.h"
#include "views/window/CvGraph.h"
#include "tests/common/DocDouble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

// Supplies a real engine document, a recording main window and a live graph view for tests of what
// the view draws and sends. The document double stands between engine and views: notes come in
// through its owner interface, go into one log and pass on to the attached views, while the view
// reaches the same engine through the site interface. The fixture makes channels and graph
// parameters first, then creates and attaches the window, delivers a first hint and paints, so a
// test starts from a painted view and an empty hint log. Teardown destroys the view before the
// document it is attached to.
class GraphTestDoc : public CDocument, public CjeDocOwner, public CvDocSite {
public:
    // A document of the analysis library's real graph, chart, monitor and cursor, or of the
    // parts given.
    explicit GraphTestDoc(CjeDocPartCreators parts = AnalysisCreators()) : seams(std::move(parts)) {
        // Both seams and engine are constructed by now, so what the engine reports from here on
        // reaches a complete object.
        engine.SetOwner(this);
    }
    // The body runs while the members still exist. Clearing the owner here keeps the engine,
    // destroyed afterwards, from calling into a document that is already half gone.
    ~GraphTestDoc() override { engine.SetOwner(nullptr); }

    // --- CjeDocOwner ---
    void UpdateAllViews(const CjeHintNote& note) override {
        // The engine's parts hear the note before the views do, so a view that reads a part while
        // it updates finds the part's new state.
        engine.DispatchHint(note);
        UpdateViews(note);
    }
    void UpdateViews(const CjeHintNote& note) override {
        // Logged before the views run, so a hint that a view raises in answer comes later in the
        // vector. Repeated hints are kept, which lets Count tell one from two.
        hints.push_back(note.hint);
        // The wrapper lives on the stack for this one synchronous call, so a view must not keep
        // its address. The null sender below means that no view is skipped.
        CjeViewHint wrapped(note);
        CDocument::UpdateAllViews(nullptr, HintNumber(note.hint), &wrapped);
    }
    bool SaveCopyAs() override { return false; }
    bool SaveAs() override { return false; }
    bool SaveSelectionAs() override { return false; }
    using CDocument::UpdateAllViews;
    using CjeDocOwner::UpdateAllViews;

    // --- CvDocSite ---
    CjeDoc& GetEngineDoc() override { return engine; }
    void OnWindowPosChange(CWnd*, const WINDOWPOS* position) override {
        // Calls with a null position are counted too, but they leave the tiled state alone.
        ++positionChanges;
        // Both flags together mean that neither size nor place changes, as in a pure z-order
        // change, and tiling survives. A resize that carries just SWP_NOMOVE gives 2 out of the
        // mask's 3, so it ends the tiling.
        if (position && (position->flags & (SWP_NOSIZE | SWP_NOMOVE)) != (SWP_NOSIZE | SWP_NOMOVE))
            tiled = false;
    }
    bool AreWindowsTiled() const override { return tiled; }
    // Without a context: none, or (with `printerDefaults`) as the program's document, the
    // one the print dialog will start on.
    void BroadcastPrinterDC(CDC* dc, CPrintInfo* info) override {
        // Counted before a context is looked for, so a broadcast that finds none still shows in
        // the count.
        ++printerBroadcasts;
        // Declared at function level because dc may point to it below: the context has to live
        // until the broadcast has returned.
        CDC layout;
        if (!dc && printerDefaults && layout.Attach(CreatePrinterDC(GetPrintLayoutDefaults())))
            dc = &layout;
        const CjePrinterDC printerDC{dc, info};
        if (dc)
            UpdateAllViews(nullptr, CjeHint::PrinterDC, &printerDC);
    }
    void OnPopupMenuCommand(unsigned id) override { popupCommands.push_back(id); }
    void ShowScopeMenu(POINT point) override { scopeMenus.push_back(point); }
    void ShowCursorPaneText(const std::u16string& text) override { cursorTexts.push_back(text); }
    void UpdateScopeBars() override { ++scopeBarUpdates; }
    void OpenLink(const std::u16string& address) override { links.push_back(address); }
    void RecalcMainLayout() override { ++mainLayouts; }

    // Counts since the log was last cleared, which the fixture does at the end of its setup and a
    // test may do again before the step it measures.
    int Count(CjeHint hint) const { return static_cast<int>(std::count(hints.begin(), hints.end(), hint)); }

    // Must stay declared before the engine, whose initializer takes the services and dialogs out
    // of it.
    DocDouble seams;
    CjeDoc engine{seams.services, seams.dialogs};
    std::vector<CjeHint> hints;
    bool printerDefaults = false;
    bool tiled = false;
    int positionChanges = 0;
    int printerBroadcasts = 0;
    std::vector<unsigned> popupCommands;
    std::vector<POINT> scopeMenus;
    std::vector<std::u16string> cursorTexts;
    int scopeBarUpdates = 0;
    std::vector<std::u16string> links;
    int mainLayouts = 0;
};

class RecordingMain : public CFrameWnd {
public:
    BOOL OnCommand(WPARAM wParam, LPARAM) override {
        // The low word of wParam is the command id; the high word holds a notification code and is
        // cut off. Returning TRUE ends the routing here.
        commands.push_back(static_cast<UINT>(wParam & 0xFFFF));
        return TRUE;
    }
    std::vector<UINT> commands;
};

// A channel menu that only remembers how it was opened.
class RecordingMenu : public CtChannelMenu {
public:
    void Open(CWnd*, POINT, const std::vector<CjeChannel*>& channels, bool timeChannel) override {
        // Nothing is popped up, so no menu loop holds the test; the channels offered stay readable
        // afterwards.
        m_channels = channels;
        ++opened;
        wasTime = timeChannel;
    }
    int opened = 0;
    bool wasTime = false;
};

class GraphViewFixture : public testing::Test {
protected:
    // Items 0 to 20, which makes the time values run exactly over the 0 to 20 range given to the
    // time channel.
    static constexpr int kItems = 21;
    static constexpr int kWidth = 600;
    static constexpr int kHeight = 400;

    // Delivers a hint to the view as the document does.
    void Hint(const CjeHintNote& note) {
        CjeViewHint wrapped(note);
        view->OnUpdate(nullptr, HintNumber(note.hint), &wrapped);
    }

    GraphViewFixture() {
        // The maker registered before is kept in m_previousCaption, and the destructor puts it
        // back, so later tests find the registration as it was.
        CjeRegisterSOBKind(
            CjeSOBKind::GraphCaption, [] { return std::make_unique<CjeCaption>(); }, &m_previousCaption);
        doc = std::make_unique<GraphTestDoc>();
        engine().SetItemCount(kItems);
        std::vector<double> seconds, a, b;
        for (int i = 0; i < kItems; ++i) {
            // Item 10 gives time 10, A 40 and B 60. A runs from 0 to 80 and B from 90 down to 30,
            // so both stay inside their 0 to 100 scales, and they cross between items 12 and 13.
            seconds.push_back(i);
            a.push_back(4.0 * i);
            b.push_back(90.0 - 3.0 * i);
        }
        time = Make(CjeSOBKind::TimeChannel, u"Time", u"s", seconds, 0, 20);
        chA = Make(CjeSOBKind::CalcChannel, u"A", u"V", a, 0, 100);
        chB = Make(CjeSOBKind::CalcChannel, u"B", u"V", b, 0, 100);
        chA->m_colour = 0x020000FF;
        chB->m_colour = 0x02FF0000;
        Params().x = {time, time, time};
        Params().left = {chA, chB, nullptr};
        Params().right = {chB, nullptr, nullptr};
        Params().activePane = 0;
        Params().grid = false;
        Params().title = u"Run";

        main.Create(nullptr, u"Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, kWidth + 40, kHeight + 60));
        app.m_pMainWnd = &main;
        view = std::make_unique<CvGraph>();
        view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), &main,
                     AFX_IDW_PANE_FIRST);
        // The view finds its document through this call, so it has to come before the first hint.
        doc->AddView(view.get());
        view->Tools().SetMenu(&menu);
        // Goes straight to the view and stands in for the first update that a frame would send;
        // the document's log does not see it.
        Hint({CjeHint::None});
        Repaint();
        doc->hints.clear();
    }
    ~GraphViewFixture() override {
        app.m_pMainWnd = nullptr;
        // A test may have destroyed the window itself already.
        if (view->m_hWnd)
            view->DestroyWindow();
        // A view detaches itself from its document when it is destroyed, so the document has to
        // outlive it.
        view.reset();
        main.DestroyWindow();
        doc.reset();
        CjeRegisterSOBKind(CjeSOBKind::GraphCaption, m_previousCaption);
    }

    TestChannel* Make(CjeSOBKind kind, const char16_t* name, const char16_t* units,
                      const std::vector<double>& values, double low, double high) {
        // The cast is unchecked: it holds for kinds that the factory doubles make as a
        // TestChannel.
        auto* c = static_cast<TestChannel*>(engine().GetSys()->CreateSOB(kind));
        c->SetName(name);
        c->SetUnits(units);
        Fill(c, values);
        c->m_decimals = 2;
        c->GetScale().SetDefaultRange(CjeMinMaxReal(low, high));
        c->GetScale().SetRange(CjeMinMaxReal(low, high));
        c->GetScale().Recompute();
        return c;
    }
    static void Fill(TestChannel* c, const std::vector<double>& values) {
        // Cleared first, so that filling with a shorter series leaves no items of the longer one
        // behind. An empty series gives an item count of 0.
        c->m_values.clear();
        for (std::size_t i = 0; i < values.size(); ++i)
            c->m_values[static_cast<int>(i)] = values[i];
        c->SetFirstItem(0);
        c->SetItemCount(static_cast<int>(values.size()));
        c->ResetOrder();
    }

    CjeDoc& engine() { return doc->engine; }
    CjeCursor& Cursor() { return static_cast<CjeCursor&>(engine().GetCursor()); }
    CjeGraph& Graph() { return static_cast<CjeGraph&>(engine().GetGraph()); }
    CjeGraphParam& Params() { return Graph().GetParams(); }

    // Paints whatever is invalid now.
    void Repaint() {
        // UpdateWindow paints at once if anything is invalid; the pump then handles messages that
        // were posted meanwhile.
        view->UpdateWindow();
        AfxPumpWaitingMessages();
    }
    // The client area as the screen shows it.
    std::vector<std::uint32_t> Screen() {
        GraphSurface s(kWidth, kHeight);
        PrintWindow(view->m_hWnd, s.dc.GetSafeHdc(), PW_CLIENTONLY);
        return s.Bits();
    }
    // The client point of a value pair in a pane.
    POINT PointOf(int pane, double x, double yLeft) {
        // The axes' pixel positions come from the layout, so it has to be current before they are
        // read.
        view->EnsureLayout();
        const CdwGraphPane& p = view->Graph().Pane(pane);
        // The values are taken in the units of the channels now on the pane's axes, so the pane
        // needs a channel on its x axis and on its left axis.
        const CdwScale& xs = p.XAxis().GetChannel()->GetScale();
        const CdwScale& ys = p.LeftAxis().GetChannel()->GetScale();
        return POINT{p.XAxis().ValueToPixelIn(x, xs.shownMin, xs.shownMax),
                     p.LeftAxis().ValueToPixelIn(yLeft, ys.shownMin, ys.shownMax)};
    }

    // Declared first, so the doubles are in place before the constructor body makes channels and
    // go away after everything else.
    FactoryDoubles factory;
    CWinApp app{u"graph view tests"};
    RecordingMain main;
    std::unique_ptr<GraphTestDoc> doc;
    std::unique_ptr<CvGraph> view;
    RecordingMenu menu;
    TestChannel* time = nullptr;
    TestChannel* chA = nullptr;
    TestChannel* chB = nullptr;

private:
    CjeSOBCreator m_previousCaption;
};
