// A stored layout puts a frame back as it was: bars docked and floating, shown and hidden,
// and the document windows where they stood. The layout goes through its stored bytes, as it
// does through a document file.
#include "framework/CaaWins.h"

#include "platform/docview/CControlBar.h"
#include "platform/docview/CDockState.h"
#include "platform/docview/CMDIFrameWnd.h"
#include "platform/windows/CWinApp.h"
#include "tests/core/VectorArchive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// Five passes rather than one, because handling a message can post further ones that a single pass
// may leave queued. Call it after a batch of moves and before reading positions back.
void Settle() {
    for (int i = 0; i < 5; ++i)
        AfxPumpWaitingMessages();
}

// A main window with four dockable bars, a status bar and two document windows, built in the
// constructor and shown before a test runs. Bars 7, 8 and 23 keep these ids in the stored dock
// state, so the tests look them up by number.
struct Frame {
    Frame() {
        EXPECT_TRUE(main.Create(nullptr, u"Layout", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1100, 800)));
        main.EnableDocking(CBRS_ALIGN_ANY);
        EXPECT_TRUE(tool.Create(&main, WS_CHILD | WS_VISIBLE | CBRS_TOP, AFX_IDW_TOOLBAR));
        EXPECT_TRUE(status.Create(&main));
        const UINT panes[] = {ID_SEPARATOR};
        status.SetIndicators(panes, 1);
        EXPECT_TRUE(bars.Create(u"Bars", &main, CSize(180, 120), TRUE, 7));
        EXPECT_TRUE(digits.Create(u"Digits", &main, CSize(300, 90), TRUE, 8));
        EXPECT_TRUE(panel.Create(u"Control", &main, CSize(160, 200), TRUE, 23));
        for (CControlBar* bar : {static_cast<CControlBar*>(&tool), static_cast<CControlBar*>(&bars),
                                 static_cast<CControlBar*>(&digits), static_cast<CControlBar*>(&panel)})
            bar->EnableDocking(CBRS_ALIGN_ANY);
        // Three sides get one bar, the left side stays empty and the panel floats. The restore
        // test later moves a bar to that empty side.
        main.DockControlBar(&tool, AFX_IDW_DOCKBAR_TOP);
        main.DockControlBar(&bars, AFX_IDW_DOCKBAR_RIGHT);
        main.DockControlBar(&digits, AFX_IDW_DOCKBAR_BOTTOM);
        main.FloatControlBar(&panel, CPoint(400, 300));
        main.ShowWindow(SW_SHOW);
        for (int i = 0; i < 2; ++i) {
            // Child 0 lands at (20, 10)-(320, 260) and child 1 at (220, 40)-(520, 290), so mixing
            // up the two would show in their rectangles.
            children[i] = std::make_unique<CMDIChildWnd>();
            EXPECT_TRUE(children[i]->Create(
                nullptr, i ? u"Table" : u"Graph", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                CRect(20 + 200 * i, 10 + 30 * i, 320 + 200 * i, 260 + 30 * i), &main));
        }
        Settle();
    }
    // The children's windows go before the frame's, which is their ancestor. The C++ objects are
    // freed after this body, as members.
    ~Frame() {
        for (auto& child : children)
            child->DestroyWindow();
        main.DestroyWindow();
    }

    // Declared first so that it is destructed last, after the bars and child windows that refer to
    // it.
    CMDIFrameWnd main;
    CToolBar tool;
    CStatusBar status;
    CSizingControlBarG bars, digits, panel;
    std::unique_ptr<CMDIChildWnd> children[2];
};

struct BarPlace {
    UINT dockBar;
    bool visible;
    CRect rect;
};

BarPlace PlaceOf(CControlBar& bar) {
    CRect r;
    // Screen coordinates, so docked and floating bars can be compared in the same way.
    bar.GetWindowRect(&r);
    return BarPlace{bar.GetDockBarID(), bar.IsVisible() != FALSE, r};
}

// The slack applies to each edge by itself: with 4, a left edge of 400 may come back anywhere from
// 396 to 404.
void ExpectNear(const RECT& a, const RECT& b, int slack, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_LE(std::abs(a.left - b.left), slack);
    EXPECT_LE(std::abs(a.top - b.top), slack);
    EXPECT_LE(std::abs(a.right - b.right), slack);
    EXPECT_LE(std::abs(a.bottom - b.bottom), slack);
}

// What the main window stores of itself: the dock state and the data windows.
CaaWins Capture(Frame& f) {
    CaaWins wins;
    CDockState state;
    f.main.GetDockState(state);
    wins.m_dockState.FromDockState(state);
    wins.m_screenWidth = GetScreenWidth();
    wins.m_screenHeight = GetScreenHeight();
    for (auto& child : f.children) {
        CaaWin win;
        // The kind is the key by which Apply finds the record again, so the two children must get
        // different ones.
        win.m_kind = child.get() == f.children[0].get() ? WindowKind::Graph : WindowKind::Table;
        // The rectangle of a maximised or minimised window is not its normal place, so such a
        // record is not marked as placed.
        win.m_placed = !child->IsZoomed() && !child->IsIconic();
        win.m_visible = child->IsWindowVisible() != FALSE;
        child->GetWindowRect(&win.m_rectWindow);
        wins.m_wins.push_back(win);
    }
    return wins;
}

// Bars go back before the windows: the window rectangles are converted through the MDI client
// area, whose position depends on the bars docked round it.
void Apply(Frame& f, const CaaWins& wins) {
    CDockState state;
    wins.m_dockState.MakeDockState(state);
    f.main.SetDockState(state);
    for (int i = 0; i < 2; ++i) {
        const int index = wins.FindById(i == 0 ? WindowKind::Graph : WindowKind::Table);
        ASSERT_GE(index, 0);
        // Capture stored screen coordinates, while MoveWindow on a child expects its parent's,
        // hence the conversion below.
        CRect r = wins.m_wins[static_cast<std::size_t>(index)].m_rectWindow;
        f.main.GetMDIClient()->ScreenToClient(&r);
        f.children[i]->MoveWindow(r);
    }
    Settle();
}

// Takes a non-const reference because the one Serialize method both reads and writes.
std::vector<unsigned char> Bytes(CaaWins& wins) {
    VectorArchive out(true);
    wins.Serialize(out);
    return out.bytes;
}

TEST(FrameLayout, CapturedLayoutPutsBarsAndWindowsBackAfterEverythingMoved) {
    Frame f;
    // This order is shared with the before list and the names array; the comparison loop pairs
    // them by index.
    CControlBar* all[] = {&f.tool, &f.bars, &f.digits, &f.panel};
    ASSERT_EQ(f.panel.GetDockBarID(), AFX_IDW_DOCKBAR_FLOAT);
    ASSERT_EQ(f.bars.GetDockBarID(), AFX_IDW_DOCKBAR_RIGHT);
    std::vector<BarPlace> before;
    for (CControlBar* bar : all)
        before.push_back(PlaceOf(*bar));
    CRect childBefore[2];
    for (int i = 0; i < 2; ++i)
        f.children[i]->GetWindowRect(&childBefore[i]);

    CaaWins captured = Capture(f);
    const auto stored = Bytes(captured);

    // Everything somewhere else: the docked bars float or change side, the floating one
    // docks, one is hidden, the windows move.
    f.main.FloatControlBar(&f.bars, CPoint(600, 200));
    f.main.DockControlBar(&f.digits, AFX_IDW_DOCKBAR_LEFT);
    f.main.DockControlBar(&f.panel, AFX_IDW_DOCKBAR_RIGHT);
    f.main.ShowControlBar(&f.tool, FALSE, FALSE);
    f.children[0]->MoveWindow(400, 300, 200, 150);
    f.children[1]->MoveWindow(0, 0, 500, 100);
    Settle();
    // Shows that the layout really was disturbed; otherwise the comparisons below could pass
    // without anything having been restored.
    ASSERT_EQ(f.digits.GetDockBarID(), AFX_IDW_DOCKBAR_LEFT);
    ASSERT_FALSE(f.tool.IsVisible());

    // Loads into a fresh object, so nothing but the stored bytes can carry the layout across.
    VectorArchive in(stored);
    CaaWins loaded;
    loaded.Serialize(in);
    Apply(f, loaded);

    const char* names[] = {"tool bar", "Bars", "Digits", "control panel"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        const BarPlace now = PlaceOf(*all[i]);
        EXPECT_EQ(now.dockBar, before[static_cast<std::size_t>(i)].dockBar);
        EXPECT_EQ(now.visible, before[static_cast<std::size_t>(i)].visible);
        ExpectNear(now.rect, before[static_cast<std::size_t>(i)].rect, 4, names[i]);
    }
    for (int i = 0; i < 2; ++i) {
        CRect now;
        f.children[i]->GetWindowRect(&now);
        ExpectNear(now, childBefore[i], 2, i ? "Table window" : "Graph window");
    }

    // Stored again at once, the layout is the one that was read, byte for byte.
    CaaWins again = Capture(f);
    // With the screen size copied, the comparison rests on the dock state and window records. It
    // is stricter than the slack above, as one pixel of drift in a stored rectangle changes the
    // bytes.
    again.m_screenWidth = loaded.m_screenWidth;
    again.m_screenHeight = loaded.m_screenHeight;
    EXPECT_EQ(Bytes(again), stored);
}

TEST(FrameLayout, DockStateNamesEverySideAndTheBarsItHolds) {
    Frame f;
    CDockState state;
    f.main.GetDockState(state);
    int dockBars = 0;
    const CControlBarInfo* panel = nullptr;
    const CControlBarInfo* right = nullptr;
    for (const auto& info : state.m_arrBarInfo) {
        // Adds the flag itself, so the sum counts the dock bar records: one for each side. The
        // floating panel adds none to it.
        dockBars += info->m_bDockBar;
        if (!info->m_bDockBar && info->m_nBarID == 23)
            panel = info.get();
        if (info->m_bDockBar && info->m_nBarID == AFX_IDW_DOCKBAR_RIGHT)
            right = info.get();
    }
    EXPECT_EQ(dockBars, 4);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->m_bFloating);
    EXPECT_TRUE(panel->m_bDocking);
    ASSERT_NE(right, nullptr);
    // The id of the bar docked on the right, then a zero, which separates rows in a dock bar's
    // list.
    EXPECT_EQ(right->m_arrBarID, (std::vector<int>{7, 0}));

    // The status bar is no docking bar: it has no record.
    for (const auto& info : state.m_arrBarInfo)
        EXPECT_NE(info->m_nBarID, AFX_IDW_STATUS_BAR);
}

} // namespace
