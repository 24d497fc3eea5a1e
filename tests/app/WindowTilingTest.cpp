// The data windows over the main frame: opening through the templates and tiling.
#include "tests/app/AppTestSupport.h"

#include "app/CVexloraWindows.h"
#include "app/CVexloraPlate.h"
#include "app/CcfBase.h"
#include "resources/resource.h"

namespace {

// Checks how the main frame tiles a document's data windows and when it leaves them alone. The
// fixture opens a Modelling document, adds a Graph to the Table and Chart the tests expect there,
// and works in MDI client coordinates, unlike screen positions from GetWindowRect. Tests put a
// window somewhere, tile through TileViewWindows, TileUnlessZoomed or the menu command, and
// compare places and the layout's tiled flag and kind. A window passed to TileViewWindows is held
// only if it spans a full side of the area.
class WindowTiling : public AppTest {
protected:
    WindowTiling() {
        MakeMainFrame();
        app.DocServices().SetDocumentMode(CjeDocMode::Modelling);
        app.OnFileNew();
        doc = GetCurrentDocument();
        EXPECT_NE(doc, nullptr);
        EXPECT_TRUE(doc->OpenWindowOfTemplate(GetTemplateOfKind(WindowKind::Graph)));
        AfxPumpWaitingMessages();
    }
    ~WindowTiling() override { boxAnswers = {IDNO, IDNO}; }
    RECT Area() {
        RECT r{};
        frame->GetMDIClientRect(&r);
        return r;
    }
    // The kind's frame in MDI-client coordinates.
    RECT Placed(WindowKind kind) {
        RECT r{};
        CFrameWnd* f = doc->FindFrameOfKind(kind);
        EXPECT_NE(f, nullptr);
        // The expectation above does not stop the test, so this return avoids using a null frame;
        // the zero rectangle then fails Inside as well.
        if (!f)
            return r;
        f->GetWindowRect(&r);
        frame->GetMDIClient()->ScreenToClient(&r);
        return r;
    }
    // SetWindowPos on a child window takes coordinates relative to its parent's client area, so
    // the values match those Placed returns. The frame must already be open.
    void Place(WindowKind kind, const RECT& r) {
        doc->FindFrameOfKind(kind)->SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                                 SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Also requires a positive width and height, so an empty rectangle never counts as inside.
    static bool Inside(const RECT& r, const RECT& area) {
        return r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom &&
               r.left < r.right && r.top < r.bottom;
    }
    // Strict comparisons let neighbours share an edge: a rectangle ending at 100 and one starting
    // at 100 do not overlap.
    static bool Overlap(const RECT& a, const RECT& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    }

    CVexloraDoc* doc = nullptr;
};

TEST_F(WindowTiling, AHeldWindowAcrossTheWholeWidthKeepsTheTopAndTheOthersShareTheRest) {
    const RECT area = Area();
    ASSERT_GT(area.right, 300);
    ASSERT_GT(area.bottom, 300);
    // A strip of full width, 100 high, starting at 60. Tiling keeps its height and moves it to the
    // top, so it ends at 100 and the others get the area from there down.
    Place(WindowKind::Graph, RECT{0, 60, area.right, 160});
    frame->TileViewWindows(doc->FindFrameOfKind(WindowKind::Graph));
    EXPECT_EQ(Placed(WindowKind::Graph), (RECT{0, 0, area.right, 100}));
    const RECT rest{0, 100, area.right, area.bottom};
    for (WindowKind kind : {WindowKind::Table, WindowKind::Chart}) {
        SCOPED_TRACE(StoredWindowKind(kind));
        EXPECT_TRUE(Inside(Placed(kind), rest));
    }
    EXPECT_FALSE(Overlap(Placed(WindowKind::Table), Placed(WindowKind::Chart)));
    EXPECT_TRUE(doc->m_currentLayout.m_tiled);
    EXPECT_EQ(doc->m_currentLayout.m_tiledKind, WindowKind::Graph);
}

TEST_F(WindowTiling, AHeldWindowOnNoFullSideIsTiledWithTheOthers) {
    const RECT area = Area();
    Place(WindowKind::Graph, RECT{40, 40, 140, 140});
    frame->TileViewWindows(doc->FindFrameOfKind(WindowKind::Graph));
    const RECT graph = Placed(WindowKind::Graph);
    // The corner rectangle with the old 100 by 100 size is what holding the window would have
    // given.
    EXPECT_NE(graph, (RECT{0, 0, 100, 100})) << "not kept as it was";
    for (WindowKind kind : {WindowKind::Graph, WindowKind::Table, WindowKind::Chart})
        EXPECT_TRUE(Inside(Placed(kind), area)) << StoredWindowKind(kind);
    EXPECT_FALSE(Overlap(Placed(WindowKind::Graph), Placed(WindowKind::Table)));
    EXPECT_FALSE(Overlap(Placed(WindowKind::Graph), Placed(WindowKind::Chart)));
    EXPECT_FALSE(Overlap(Placed(WindowKind::Table), Placed(WindowKind::Chart)));
}

TEST_F(WindowTiling, AMaximisedActiveWindowStopsTheRetilingButNotTheTileCommand) {
    auto* table = dynamic_cast<CMDIChildWnd*>(doc->FindFrameOfKind(WindowKind::Table));
    ASSERT_NE(table, nullptr);
    table->MDIActivate();
    table->MDIMaximize();
    AfxPumpWaitingMessages();
    ASSERT_TRUE(table->IsZoomed());
    // Cleared by hand so that any tiling done by TileUnlessZoomed would show in the flag.
    doc->m_currentLayout.m_tiled = false;
    frame->TileUnlessZoomed();
    EXPECT_TRUE(table->IsZoomed());
    EXPECT_FALSE(doc->m_currentLayout.m_tiled);

    frame->SendMessage(WM_COMMAND, ID_WINDOW_TILE_DATA);
    EXPECT_FALSE(table->IsZoomed());
    EXPECT_TRUE(doc->m_currentLayout.m_tiled);
    // The command holds no window, so the kind is None.
    EXPECT_EQ(doc->m_currentLayout.m_tiledKind, WindowKind::None);
}

TEST_F(WindowTiling, WithoutDataWindowsTileMovesNothing) {
    for (WindowKind kind : {WindowKind::Graph, WindowKind::Table, WindowKind::Chart})
        EXPECT_TRUE(doc->CloseWindowOfKind(kind));
    AfxPumpWaitingMessages();
    // Found by view class, since this frame is none of the three data windows closed above. It
    // must stay where it is, and it shows that the document still has a frame.
    CFrameWnd* hidden = doc->FindFrameByClass(CvJSM::RuntimeClass());
    ASSERT_NE(hidden, nullptr);
    RECT before{};
    hidden->GetWindowRect(&before);
    doc->m_currentLayout.m_tiled = false;
    frame->SendMessage(WM_COMMAND, ID_WINDOW_TILE_DATA);
    RECT after{};
    hidden->GetWindowRect(&after);
    EXPECT_EQ(after, before);
    EXPECT_FALSE(doc->m_currentLayout.m_tiled);
    EXPECT_EQ(GetCurrentDocument(), doc);
}

TEST_F(WindowTiling, OpeningAnOpenWindowOnlyActivatesIt) {
    CFrameWnd* graph = doc->FindFrameOfKind(WindowKind::Graph);
    // Makes another window active first; otherwise the final check on the active kind could pass
    // without the call doing anything.
    doc->FindFrameOfKind(WindowKind::Table)->ActivateFrame();
    ASSERT_NE(doc->GetActiveWindowKind(), WindowKind::Graph);
    const std::size_t views = doc->GetViews().size();
    EXPECT_TRUE(doc->OpenWindowOfTemplate(GetTemplateOfKind(WindowKind::Graph)));
    // The same frame pointer and an unchanged view count show that no second window was made.
    EXPECT_EQ(doc->FindFrameOfKind(WindowKind::Graph), graph);
    EXPECT_EQ(doc->GetViews().size(), views);
    EXPECT_EQ(doc->GetActiveWindowKind(), WindowKind::Graph);
}

} // namespace
