// The window layout: the mapping of stored rectangles onto this screen, what a capture
// records, and what a restore puts back on screen.
#include "tests/app/AppTestSupport.h"

#include "app/CVexloraWindows.h"
#include "app/CVexloraPlate.h"
#include "app/CcfBase.h"
#include "app/bars/CbarBars.h"
#include "resources/resource.h"

#include <climits>

namespace {

// Checks how stored window rectangles are turned into places on the present screen, first as plain
// arithmetic and then on a live main frame. The arithmetic tests feed MapLayoutRect and
// ClampLayoutRect from tables of cases. The fixture tests build a CaaWins record list by hand or
// through CaptureLayout, pass it to RestoreLayout, pump the waiting messages and then measure the
// frames in screen coordinates. The list order matters throughout, since it carries the stacking
// from bottom to top. Restored windows are measured against the MDI client area as it stands after
// the restore, because bars and the main frame may have changed it.
TEST(LayoutMapping, RectanglesScaleByTheSourceAndTargetExtentsRoundedHalfUp) {
    struct Case {
        const char* what;
        RECT rect, source, target, expected;
    };
    // An edge maps to target origin + (edge - source origin) * target extent / source extent. In
    // "moved origin" the right edge is 5 + (110 - 10) * 800 / 400 = 205. In "no overflow inside"
    // the product 2000000000 * 1000 needs more than 32 bits, while the quotient 931.3 rounds to
    // 931 and the right edge's 977.9 to 978.
    const Case cases[] = {
        {"twice the size", {10, 20, 110, 70}, {0, 0, 400, 300}, {0, 0, 800, 600}, {20, 40, 220, 140}},
        {"moved origin", {10, 20, 110, 70}, {10, 20, 410, 320}, {5, 7, 805, 607}, {5, 7, 205, 107}},
        // 3 * 1.5 + 0.5 = 5: floor(value + 0.5) rounds the halves up, also below zero.
        {"halves", {3, -3, 5, 1}, {0, 0, 2, 2}, {0, 0, 3, 3}, {5, -4, 8, 2}},
        {"zero source extents keep the rectangle",
         {1, 2, 3, 4},
         {0, 0, 0, 300},
         {0, 0, 800, 600},
         {1, 2, 3, 4}},
        // Products beyond 32 bits neither wrap nor leave the integer range.
        {"hostile",
         {-INT_MAX, -INT_MAX, INT_MAX, INT_MAX},
         {0, 0, 1, 1},
         {0, 0, 1920, 1080},
         {-INT_MAX, -INT_MAX, INT_MAX, INT_MAX}},
        {"no overflow inside",
         {2000000000, 0, 2100000000, 10},
         {0, 0, 2147483647, 100},
         {0, 0, 1000, 100},
         {931, 0, 978, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MapLayoutRect(c.rect, c.source, c.target), c.expected);
    }
}

TEST(LayoutMapping, ClampedRectanglesStayInTheAreaWithAMinimumSize) {
    const RECT area{100, 50, 900, 650};
    struct Case {
        RECT rect, expected;
    };
    // Size is settled before position. The second case is 1000 wide and is cut to the area's 800,
    // then shifted to the corner at 100, 50 with its height of 100 kept. The last is 110 by 60 and
    // fits, so only its position changes: right edge 900 gives left 790, bottom edge 650 gives top
    // 590. The extreme case has a width of 2 * INT_MAX, which does not fit a 32-bit int.
    const Case cases[] = {
        {{200, 100, 400, 300}, {200, 100, 400, 300}},        // inside: unchanged
        {{-5000, -5000, -4000, -4900}, {100, 50, 900, 150}}, // moved in, cut to the width
        {{800, 600, 801, 601}, {800, 600, 880, 640}},        // grown to the minimum
        {{-INT_MAX, -INT_MAX, INT_MAX, INT_MAX}, area},      // cut to the area
        {{880, 640, 990, 700}, {790, 590, 900, 650}},        // moved back inside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.rect));
        EXPECT_EQ(ClampLayoutRect(c.rect, area, 80, 40), c.expected);
    }
}

// Gives each test a main frame with one new Sensing document, whose Graph window the tests expect
// to be open already; Table, Chart and other windows are opened by the tests or by the restore.
class WindowLayout : public AppTest {
protected:
    WindowLayout() {
        MakeMainFrame();
        app.DocServices().SetDocumentMode(CjeDocMode::Sensing);
        app.OnFileNew();
        doc = GetCurrentDocument();
        EXPECT_NE(doc, nullptr);
        // Lets the windows created by OnFileNew settle before a test measures them.
        AfxPumpWaitingMessages();
    }
    // This destructor runs before AppTest's, so the No answers are already queued when the base
    // class tears the application down.
    ~WindowLayout() override { boxAnswers = {IDNO, IDNO}; }
    // The MDI client area on the screen.
    RECT Client() {
        RECT r{};
        frame->GetMDIClientRect(&r);
        // GetMDIClientRect yields client coordinates, while the stored records and GetWindowRect
        // use screen coordinates, so both corners are converted here.
        frame->GetMDIClient()->ClientToScreen(&r);
        return r;
    }
    // Gives an all-zero rectangle when the document has no frame of that kind, so a missing window
    // fails a size check instead of crashing the test.
    RECT OnScreen(WindowKind kind) {
        RECT r{};
        if (CFrameWnd* f = doc->FindFrameOfKind(kind))
            f->GetWindowRect(&r);
        return r;
    }
    // Builds a record that counts as placed. m_rectClient is left at its default, and LayoutFrom
    // fills it in for the MDI client record.
    static CaaWin Record(WindowKind kind, RECT window, bool visible = true) {
        CaaWin win;
        win.m_kind = kind;
        win.m_placed = true;
        win.m_visible = visible;
        win.m_rectWindow = window;
        return win;
    }
    // A layout taken on a screen whose client area was `client`, with the main frame's
    // record where it stands now.
    CaaWins LayoutFrom(const RECT& client) {
        CaaWins layout;
        // With the present screen's extents as the source, the main frame's record maps onto
        // itself, so only the client rectangle passed in decides how the document windows scale.
        layout.m_workWidth = GetFullScreenWidth();
        layout.m_workHeight = GetFullScreenHeight();
        RECT main{};
        frame->GetWindowRect(&main);
        layout.m_wins.push_back(Record(WindowKind::MainFrame, main));
        CaaWin area = Record(WindowKind::MdiClient, client);
        area.m_rectClient = client;
        layout.m_wins.push_back(area);
        return layout;
    }

    CVexloraDoc* doc = nullptr;
};

TEST_F(WindowLayout, ALayoutFromAScreenOfHalfTheSizeComesBackTwiceAsLarge) {
    // The client area's extents are made even, so that half of it is exact.
    RECT client = Client();
    RECT main{};
    frame->GetWindowRect(&main);
    // Takes off the remainder, 0 or 1 pixel in each direction: a client width of 801 makes the
    // frame one pixel narrower and the client 800. With an odd extent, w / 2 would be truncated
    // and the scale would not be exactly 2.
    frame->SetWindowPos(nullptr, 0, 0, main.right - main.left - (client.right - client.left) % 2,
                        main.bottom - main.top - (client.bottom - client.top) % 2, SWP_NOZORDER | SWP_NOMOVE);
    AfxPumpWaitingMessages();
    client = Client();
    const int w = client.right - client.left;
    const int h = client.bottom - client.top;
    ASSERT_EQ(w % 2, 0);
    ASSERT_EQ(h % 2, 0);
    // Called after the resize, so the main record holds the frame's new rectangle and the restore
    // does not undo the even extents.
    CaaWins layout = LayoutFrom(RECT{0, 0, w / 2, h / 2});
    layout.m_wins.push_back(Record(WindowKind::Table, RECT{15, 11, 115, 81}));
    layout.m_wins.push_back(Record(WindowKind::Graph, RECT{3, 5, 103, 65}));
    doc->RestoreLayout(layout);
    AfxPumpWaitingMessages();
    // The source origin is 0, 0 and the scale is 2, so the Table's left edge 15 becomes
    // client.left + 30 and its bottom edge 81 becomes client.top + 162.
    EXPECT_EQ(OnScreen(WindowKind::Table),
              (RECT{client.left + 30, client.top + 22, client.left + 230, client.top + 162}));
    EXPECT_EQ(OnScreen(WindowKind::Graph),
              (RECT{client.left + 6, client.top + 10, client.left + 206, client.top + 130}));
    // Placed in list order: the last record's window is on top.
    const auto children = frame->GetMDIChildren();
    ASSERT_FALSE(children.empty());
    EXPECT_EQ(children.front(), doc->FindFrameOfKind(WindowKind::Graph));
    EXPECT_FALSE(doc->m_currentLayout.m_tiled) << "the layout was not tiled";
}

TEST_F(WindowLayout, ALayoutStoredAndReopenedOnTheSameScreenComesBackUnmoved) {
    ASSERT_TRUE(doc->OpenWindowOfTemplate(GetTemplateOfKind(WindowKind::Table)));
    // Both inside the client area, which the docked bars narrow.
    RECT client{};
    frame->GetMDIClientRect(&client);
    // Graph spans 10 to half - 10 and Table half + 5 to 2 * half - 15, so the two stand side by
    // side without touching. The check that half exceeds 200 keeps both widths above 180.
    const int half = (client.right - client.left) / 2;
    ASSERT_GT(half, 200);
    doc->FindFrameOfKind(WindowKind::Graph)->SetWindowPos(nullptr, 10, 30, half - 20, 200, SWP_NOZORDER);
    doc->FindFrameOfKind(WindowKind::Table)
        ->SetWindowPos(nullptr, half + 5, 30, half - 20, 220, SWP_NOZORDER);
    AfxPumpWaitingMessages();
    doc->CaptureLayout();
    // A copy, because tiling below writes to the document's own m_currentLayout.
    const CaaWins stored = doc->m_currentLayout;
    const RECT graph = OnScreen(WindowKind::Graph);
    const RECT table = OnScreen(WindowKind::Table);
    frame->TileViewWindows(nullptr);
    // Proves that tiling really moved the Graph; otherwise the comparison after the restore would
    // hold even if RestoreLayout did nothing.
    ASSERT_NE(OnScreen(WindowKind::Graph), graph);
    RECT mainBefore{};
    frame->GetWindowRect(&mainBefore);
    doc->RestoreLayout(stored);
    AfxPumpWaitingMessages();
    RECT mainAfter{};
    frame->GetWindowRect(&mainAfter);
    EXPECT_EQ(mainAfter, mainBefore);
    EXPECT_EQ(OnScreen(WindowKind::Graph), graph);
    EXPECT_EQ(OnScreen(WindowKind::Table), table);
}

TEST_F(WindowLayout, CapturedRecordsFollowTheStackingAndKeepTheLastNormalPlace) {
    ASSERT_TRUE(doc->OpenWindowOfTemplate(GetTemplateOfKind(WindowKind::Table)));
    ASSERT_TRUE(doc->OpenWindowOfTemplate(GetTemplateOfKind(WindowKind::Chart)));
    // Each activation raises its window, so the stacking from bottom to top ends as Chart, Graph,
    // Table. A restore places records in list order, so a capture must write them in this order
    // for the stacking to survive.
    for (WindowKind kind : {WindowKind::Chart, WindowKind::Graph, WindowKind::Table}) {
        doc->FindFrameOfKind(kind)->ActivateFrame();
        AfxPumpWaitingMessages();
    }
    doc->CaptureLayout();
    std::vector<WindowKind> order;
    for (const CaaWin& win : doc->m_currentLayout.m_wins)
        if (win.m_kind == WindowKind::Graph || win.m_kind == WindowKind::Table ||
            win.m_kind == WindowKind::Chart)
            order.push_back(win.m_kind);
    EXPECT_EQ(order, (std::vector<WindowKind>{WindowKind::Chart, WindowKind::Graph, WindowKind::Table}))
        << "the topmost window's record last";

    auto* graph = dynamic_cast<CMDIChildWnd*>(doc->FindFrameOfKind(WindowKind::Graph));
    // Measured before maximising: the record must keep this rectangle beside the maximised flag,
    // so that the window has a normal size to go back to.
    const RECT normal = OnScreen(WindowKind::Graph);
    graph->MDIMaximize();
    AfxPumpWaitingMessages();
    doc->CaptureLayout();
    // Refers into m_currentLayout, so it has to be taken after the second capture, not before it.
    const CaaWin& win = doc->m_currentLayout.m_wins[doc->m_currentLayout.FindById(WindowKind::Graph)];
    EXPECT_TRUE(win.m_maximised);
    EXPECT_EQ(win.m_rectWindow, normal);
}

TEST_F(WindowLayout, RestoreOpensGraphTableChartAndNotesOnlyAndClosesWhatWasNotVisible) {
    const RECT client = Client();
    CaaWins layout = LayoutFrom(client);
    // The layout is taken over the present client area, so the scale is 1 and this rectangle would
    // be used as it stands.
    const RECT somewhere{client.left + 10, client.top + 10, client.left + 210, client.top + 160};
    layout.m_wins.push_back(Record(WindowKind::Model, somewhere));
    layout.m_wins.push_back(Record(WindowKind::Movie, somewhere));
    layout.m_wins.push_back(Record(WindowKind::Chart, somewhere, false));
    layout.m_wins.push_back(Record(WindowKind::Table, somewhere));
    doc->RestoreLayout(layout);
    AfxPumpWaitingMessages();
    EXPECT_EQ(doc->FindFrameOfKind(WindowKind::Model), nullptr) << "Model";
    EXPECT_EQ(doc->FindFrameOfKind(WindowKind::Movie), nullptr) << "Movie";
    EXPECT_EQ(doc->FindFrameOfKind(WindowKind::Chart), nullptr) << "not visible: opened and closed again";
    EXPECT_NE(doc->FindFrameOfKind(WindowKind::Table), nullptr);
    EXPECT_NE(doc->FindFrameOfKind(WindowKind::Graph), nullptr) << "an open window without a record stays";
}

TEST_F(WindowLayout, AModelDocumentBringsBackItsModelWindow) {
    const RECT client = Client();
    CaaWins layout = LayoutFrom(client);
    layout.m_wins.push_back(Record(
        WindowKind::Model, RECT{client.left + 10, client.top + 10, client.left + 310, client.top + 210}));
    // The fixture made a Sensing document, for which a Model record opens nothing. Changing the
    // mode alone makes the same kind of record open its window.
    doc->GetEngineDoc().m_mode = CjeDocMode::Modelling;
    doc->RestoreLayout(layout);
    AfxPumpWaitingMessages();
    EXPECT_NE(doc->FindFrameOfKind(WindowKind::Model), nullptr) << "modelling: the Model window opens";
}

TEST_F(WindowLayout, AnEmptyRectangleOnlyShowsOrHides) {
    const RECT before = OnScreen(WindowKind::Graph);
    CaaWins layout = LayoutFrom(Client());
    // The record is visible and placed but its rectangle is all zeros, which means no stored
    // position: the window is shown where it is, not moved or shrunk.
    layout.m_wins.push_back(Record(WindowKind::Graph, RECT{}));
    doc->RestoreLayout(layout);
    AfxPumpWaitingMessages();
    EXPECT_EQ(OnScreen(WindowKind::Graph), before);
    EXPECT_TRUE(doc->FindFrameOfKind(WindowKind::Graph)->IsWindowVisible());
}

TEST_F(WindowLayout, DraggingClearsTheTiledFlagAndRestackingKeepsIt) {
    ASSERT_TRUE(doc->OpenWindowOfTemplate(GetTemplateOfKind(WindowKind::Table)));
    frame->TileViewWindows(nullptr);
    ASSERT_TRUE(doc->m_currentLayout.m_tiled);
    // With SWP_NOMOVE and SWP_NOSIZE the four zeros are ignored and only the stacking order
    // changes.
    doc->FindFrameOfKind(WindowKind::Table)->SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    AfxPumpWaitingMessages();
    EXPECT_TRUE(doc->m_currentLayout.m_tiled) << "restacking";
    // Here the position changes and the size stays. A move made in code is enough to clear the
    // flag; no mouse is involved.
    doc->FindFrameOfKind(WindowKind::Table)->SetWindowPos(nullptr, 5, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    AfxPumpWaitingMessages();
    EXPECT_FALSE(doc->m_currentLayout.m_tiled) << "dragged";
}

TEST_F(WindowLayout, RestoreRetilesOnlyATiledLayoutHoldingTheStoredKind) {
    const RECT client = Client();
    // Both passes use the same document. The untiled pass comes first and leaves the flag false,
    // so the true flag in the second pass can only come from the restore.
    for (bool tiled : {false, true}) {
        SCOPED_TRACE(tiled);
        CaaWins layout = LayoutFrom(client);
        layout.m_wins.push_back(Record(
            WindowKind::Table, RECT{client.left + 40, client.top + 40, client.left + 240, client.top + 200}));
        // The Graph spans the full client width, 120 high, and so can be held at the top when
        // retiling. The Table's record overlaps it from 40 down, which shows the difference:
        // untiled the overlap comes back, tiled the Table starts at 120.
        layout.m_wins.push_back(
            Record(WindowKind::Graph, RECT{client.left, client.top, client.right, client.top + 120}));
        layout.m_tiled = tiled;
        layout.m_tiledKind = WindowKind::Graph;
        doc->RestoreLayout(layout);
        AfxPumpWaitingMessages();
        EXPECT_EQ(doc->m_currentLayout.m_tiled, tiled);
        const RECT table = OnScreen(WindowKind::Table);
        if (tiled) {
            EXPECT_EQ(doc->m_currentLayout.m_tiledKind, WindowKind::Graph);
            EXPECT_EQ(OnScreen(WindowKind::Graph),
                      (RECT{client.left, client.top, client.right, client.top + 120}));
            EXPECT_EQ(table.top, client.top + 120) << "the Table shares what the held Graph leaves";
        } else {
            EXPECT_EQ(table, (RECT{client.left + 40, client.top + 40, client.left + 240, client.top + 200}));
        }
    }
}

// A layout whose bars stand wider than the frame's bars stand now: the windows are placed in
// the client area those bars leave, not in the wider one of the moment before.
TEST_F(WindowLayout, WindowsArePlacedInTheClientAreaTheRestoredBarsLeave) {
    CbarBars& bars = frame->m_wndBars;
    ASSERT_NE(bars.m_hWnd, nullptr);
    // The last argument FALSE asks for the bar to be shown at once instead of delayed, so its
    // width takes part in the measurement below.
    frame->ShowControlBar(&bars, TRUE, FALSE);
    bars.m_szVert.cx = 40;
    bars.ApplySizes();
    AfxPumpWaitingMessages();
    const RECT wide = Client();

    CaaWins layout;
    frame->SaveBarLayout(layout);
    ASSERT_TRUE(layout.m_dockState.m_valid);
    // Changed through a reference, so the saved sizes themselves now ask for a bar 200 wider than
    // the one on screen.
    for (CaaSCBBar& record : layout.m_barSizes.m_bars)
        if (record.m_kind == WindowKind::Bars)
            record.m_szVert.cx = 240;
    const CaaWins windows = LayoutFrom(wide);
    // Only the window records are taken over; the dock state and bar sizes saved above stay in the
    // layout.
    layout.m_wins = windows.m_wins;
    layout.m_wins.push_back(Record(WindowKind::Graph, wide)); // the Graph filled the client area
    doc->RestoreLayout(layout);
    AfxPumpWaitingMessages();

    const RECT client = Client();
    // The bar grows from 40 to 240, so the client should lose about 200 pixels; 100 is a loose
    // bound that still shows the bar was restored.
    ASSERT_LT(client.right - client.left, wide.right - wide.left - 100) << "the Bars bar came back wide";
    const RECT graph = OnScreen(WindowKind::Graph);
    // Mapped against the client area from before the bars came back, the Graph would keep its old
    // width and reach beyond the narrowed area.
    EXPECT_TRUE(graph.left >= client.left && graph.top >= client.top && graph.right <= client.right &&
                graph.bottom <= client.bottom)
        << testing::PrintToString(graph) << " in " << testing::PrintToString(client);
}

TEST_F(WindowLayout, AHostileLayoutOpensWithEveryWindowOnScreen) {
    CaaWins layout;
    // Zero work extents and an empty client rectangle give no scale to work with, so the stored
    // values come through unscaled and only clamping can bring the windows back.
    layout.m_workWidth = 0;
    layout.m_workHeight = 0;
    CaaWin main = Record(WindowKind::MainFrame, RECT{-INT_MAX, -INT_MAX, INT_MAX, INT_MAX});
    layout.m_wins.push_back(main);
    CaaWin area = Record(WindowKind::MdiClient, RECT{});
    layout.m_wins.push_back(area);
    layout.m_wins.push_back(Record(WindowKind::Graph, RECT{INT_MAX - 10, INT_MAX - 10, INT_MAX, INT_MAX}));
    layout.m_wins.push_back(Record(WindowKind::Table, RECT{-INT_MAX, -INT_MAX, -INT_MAX + 5, -INT_MAX + 5}));
    // Wider than a 32-bit int can express and only one pixel high, so it needs cutting in one
    // direction and growing in the other.
    layout.m_wins.push_back(Record(WindowKind::Chart, RECT{-INT_MAX, 0, INT_MAX, 1}));
    doc->RestoreLayout(layout);
    AfxPumpWaitingMessages();
    const RECT screen{-32, -32, GetFullScreenWidth() + 32, GetFullScreenHeight() + 32};
    RECT mainNow{};
    frame->GetWindowRect(&mainNow);
    EXPECT_TRUE(mainNow.left >= screen.left && mainNow.top >= screen.top && mainNow.right <= screen.right &&
                mainNow.bottom <= screen.bottom)
        << testing::PrintToString(mainNow);
    const RECT client = Client();
    for (WindowKind kind : {WindowKind::Graph, WindowKind::Table, WindowKind::Chart}) {
        SCOPED_TRACE(StoredWindowKind(kind));
        const RECT r = OnScreen(kind);
        // The minimum of 80 by 40 also catches a window that did not open, as OnScreen then
        // returns zeros.
        EXPECT_TRUE(r.left >= client.left && r.top >= client.top && r.right <= client.right &&
                    r.bottom <= client.bottom && r.right - r.left >= 80 && r.bottom - r.top >= 40)
            << testing::PrintToString(r) << " in " << testing::PrintToString(client);
    }
}

TEST_F(WindowLayout, FillScreenAndALayoutWithoutAMainRecordPutTheFrameOverTheScreen) {
    // Starts from a maximised frame, because filling the screen must end that state and set a
    // normal rectangle instead.
    frame->ShowWindow(SW_SHOWMAXIMIZED);
    AfxPumpWaitingMessages();
    frame->SendMessage(WM_COMMAND, ID_WINDOW_FILL_SCREEN);
    AfxPumpWaitingMessages();
    EXPECT_FALSE(frame->IsZoomed());
    // Over the screen: from its corner at least across the full-screen extents (the
    // frame's borders may add to them).
    auto overTheScreen = [](const RECT& r) {
        return r.left == 0 && r.top == 0 && r.right >= GetFullScreenWidth() &&
               r.bottom >= GetFullScreenHeight() && r.right <= GetFullScreenWidth() + 32 &&
               r.bottom <= GetFullScreenHeight() + 32;
    };
    RECT filled{};
    frame->GetWindowRect(&filled);
    EXPECT_TRUE(overTheScreen(filled)) << testing::PrintToString(filled);

    // Moves the frame away from the filled position first, so the check after the restore cannot
    // pass on what the command left behind.
    frame->SetWindowPos(nullptr, 50, 50, 400, 300, SWP_NOZORDER);
    AfxPumpWaitingMessages();
    // An empty layout has no main frame record, and the frame is then laid over the whole screen,
    // not left at 50, 50.
    doc->RestoreLayout(CaaWins());
    AfxPumpWaitingMessages();
    RECT restored{};
    frame->GetWindowRect(&restored);
    EXPECT_TRUE(overTheScreen(restored)) << testing::PrintToString(restored);
}

} // namespace
