// The multiple-document frame with its bars: child frames in the MDI area with the command
// route through the active one and its menu, the tool bar's buttons and their states, the
// status line, and a picture of the whole frame to look at.
#include "platform/qt/WindowTestSupport.h"
#include "platform/qt/LazyIconStyle.h"
#include "platform/qt/QtApplication.h"

#include "platform/docview/CControlBar.h"
#include "platform/gdi/CDC.h"
#include "platform/docview/CDialogBar.h"
#include "platform/docview/CDockState.h"
#include "platform/docview/CDocument.h"
#include "platform/base/WinCtrls.h"
#include "platform/docview/CMDIFrameWnd.h"
#include "platform/docview/CView.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/system/Profile.h"
#include "platform/windows/WindowPlacement.h"
#include "resources/resource.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

#include <QAction>
#include <QDockWidget>
#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QIcon>
#include <QDir>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QToolBar>

#include <memory>
#include <string>

namespace frame_bars_test {

namespace {

// Builds real frames, child windows and bars, sends them messages, and checks both the MFC-style
// state and the Qt widgets beneath. The tests share three command ids, each with its own part:
// LogView handles kCmdHandled and writes it to g_log, handles and checks kCmdChecked, and has no
// entry for kCmdNobody. A button's state or a log line therefore shows whether a command went
// through the main frame to the active child. Activation and button clicks are waited for with
// RunUntil, which runs up to a time limit, so a check follows each wait.
constexpr UINT kCmdHandled = 33001;
constexpr UINT kCmdNobody = 33002;
constexpr UINT kCmdChecked = 33003;

// Each handled command adds "<view name> handled". The log is shared by the whole program, so a
// test that reads it clears it first: an entry left over would end a wait for a non-empty log too
// early and spoil the comparison.
std::vector<std::string> g_log;

class LogView : public CView {
public:
    // The map is built once, on the first call, and is given the address of CView's map as its
    // parent. GetCommandMap hands out this same object for every LogView, so entries belong to the
    // class and not to one view.
    static const CCommandMap& ClassCommandMap() {
        static const CCommandMap map = [] {
            CCommandMap m(&CView::ClassCommandMap());
            m.On(kCmdHandled, &LogView::OnHandled);
            m.OnUpdate(kCmdChecked, &LogView::OnUpdateChecked);
            m.On(kCmdChecked, &LogView::OnChecked);
            return m;
        }();
        return map;
    }
    const CCommandMap& GetCommandMap() const override { return ClassCommandMap(); }
    void OnHandled() { g_log.push_back(m_name + " handled"); }
    // Empty because the tests look at this command's check mark, which OnUpdateChecked sets, and
    // not at what running it does.
    void OnChecked() {}
    void OnUpdateChecked(CCmdUI* ui) { ui->SetCheck(1); }
    // Paints the whole client area and writes the view's name on it, so that a grabbed picture
    // tells the children apart.
    void OnDraw(CDC* dc) override {
        CRect r;
        GetClientRect(&r);
        dc->FillSolidRect(&r, RGB(255, 255, 255));
        dc->TextOut(8, 8, std::u16string(m_name.begin(), m_name.end()));
    }
    std::string m_name;
};

// One document window with its view and document. The view gets its name and document before its
// window is created, and becomes the active view before the layout is done. The checks are EXPECT
// and not ASSERT because a constructor cannot use GoogleTest's fatal assertions.
struct Child {
    Child(CMDIFrameWnd& main, const char* name, CRect rect) {
        // The name is widened character by character, which is right for ASCII names only. The
        // temporary string lives until Create returns, so the pointer from c_str() is good for the
        // whole call.
        EXPECT_TRUE(frame.Create(nullptr, std::u16string(name, name + std::strlen(name)).c_str(),
                                 WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, rect, &main));
        view.m_name = name;
        view.SetDocument(&doc);
        // In MFC a frame's layout stretches the window with the id AFX_IDW_PANE_FIRST over the
        // area the bars leave, so 10 x 10 is just a starting size until RecalcLayout.
        EXPECT_TRUE(view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &frame,
                                AFX_IDW_PANE_FIRST));
        frame.SetActiveView(&view);
        frame.RecalcLayout();
    }
    // The view's window goes before the frame that holds it, while all three members still exist.
    // Where a Child is a plain local of a test, this runs after main.DestroyWindow(), so both
    // calls must also cope with windows that went with their parent.
    ~Child() {
        view.DestroyWindow();
        frame.DestroyWindow();
    }
    CMDIChildWnd frame;
    LogView view;
    CDocument doc;
};

// Gives null when the window's widget is not a QMainWindow. The callers use the result unchecked,
// so pass a main frame whose window exists.
QMainWindow* MainWidget(CWnd& frame) {
    return qobject_cast<QMainWindow*>(winqt::WidgetOf(frame.m_hWnd));
}

TEST(MDIFrame, ActiveChildTakesCommandsAndShowsItsMenu) {
    g_log.clear();
    CMDIFrameWnd main;
    ASSERT_TRUE(main.LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW));
    CMenu graphMenu;
    graphMenu.CreateMenu();
    graphMenu.AppendMenu(MF_STRING, 2, u"&Graph");
    graphMenu.AppendMenu(MF_STRING, 3, u"&Axes");
    main.ShowWindow(SW_SHOW);
    // The Graph menu has two entries. The frame's own menu must have more, or the counts below
    // could not tell which of the two menus is showing.
    const auto ownItems = MainWidget(main)->menuBar()->actions().size();
    ASSERT_GT(ownItems, 2);

    // The children are held by pointer so that the test can destroy them before the main frame's
    // window.
    auto graph = std::make_unique<Child>(main, "graph", CRect(0, 0, 300, 200));
    graph->frame.m_hMenuShared = graphMenu.m_hMenu;
    auto table = std::make_unique<Child>(main, "table", CRect(50, 50, 350, 250));
    // The window created last becomes the active one, but perhaps only once events have run.
    // RunUntil gives up after its limit without failing the test, hence the ASSERT after it.
    RunUntil([&] { return main.MDIGetActive() == &table->frame; }, 2000);
    ASSERT_EQ(main.MDIGetActive(), &table->frame);
    EXPECT_EQ(main.GetActiveDocument(), &table->doc);
    EXPECT_EQ(main.GetActiveFrame(), &table->frame);

    // The same command goes to the main frame twice, with a different child active each time. The
    // order of the two log entries shows that the active child, and not the first or last one
    // created, receives it.
    main.SendMessage(WM_COMMAND, kCmdHandled, 0);
    main.MDIActivate(&graph->frame);
    RunUntil([&] { return main.MDIGetActive() == &graph->frame; }, 2000);
    main.SendMessage(WM_COMMAND, kCmdHandled, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"table handled", "graph handled"}));
    EXPECT_EQ(MainWidget(main)->menuBar()->actions().size(), 2) << "the Graph window's menu";
    main.MDIActivate(&table->frame);
    RunUntil([&] { return main.MDIGetActive() == &table->frame; }, 2000);
    EXPECT_EQ(MainWidget(main)->menuBar()->actions().size(), ownItems) << "the frame's own menu again";

    // Tiling leaves no child over another and all inside the client area.
    main.MDITile();
    CRect a, b, client;
    graph->frame.GetWindowRect(&a);
    table->frame.GetWindowRect(&b);
    main.GetMDIClient()->GetWindowRect(&client);
    // IntersectRect reports true only for an overlap with an area, so tiled windows may share an
    // edge. All the rectangles come from GetWindowRect and can be compared directly.
    CRect overlap;
    EXPECT_FALSE(overlap.IntersectRect(a, b));
    EXPECT_TRUE(client.PtInRect(a.TopLeft()));
    EXPECT_EQ(main.GetMDIChildren().size(), 2u);

    // A document window's status texts show on the main frame's status line.
    CStatusBar status;
    ASSERT_TRUE(status.Create(&main));
    const UINT panes[] = {ID_SEPARATOR};
    status.SetIndicators(panes, 1);
    // The text goes to the child's frame although the status bar belongs to the main frame, so the
    // child has to pass it on. The single pane is ID_SEPARATOR, the one that shows messages.
    graph->frame.SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(u"Page 3"));
    EXPECT_EQ(status.GetPaneText(0), u"Page 3");
    status.DestroyWindow();
    // Both children are destroyed while the main frame's window still exists.
    table.reset();
    graph.reset();
    main.DestroyWindow();
}

TEST(MDIFrame, WindowPlacementsOfTheFrameAndItsChildrenRoundTrip) {
    CMDIFrameWnd main;
    ASSERT_TRUE(main.Create(nullptr, u"Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 700)));
    main.ShowWindow(SW_SHOW);
    Child graph(main, "graph", CRect(30, 40, 330, 240));
    Child table(main, "table", CRect(100, 120, 400, 300));

    WINDOWPLACEMENT place;
    ASSERT_TRUE(GetWindowPlacement(graph.frame.m_hWnd, &place));
    EXPECT_EQ(place.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
    // The rectangle given to Create comes back as it was, 300 x 200 at (30, 40), and is not
    // shifted by where the main frame stands on the screen.
    EXPECT_EQ(CRect(place.rcNormalPosition), CRect(30, 40, 330, 240)) << "in the MDI area's coordinates";

    // Moves the window away from the saved place first. The rectangle read back at the end can
    // then be (30, 40, 330, 240) only if SetWindowPlacement put it there; had it done nothing, (0,
    // 0, 100, 80) would be found.
    graph.frame.MoveWindow(0, 0, 100, 80);
    // Same normal rectangle, other show state: the window must become maximised and still keep the
    // place it returns to when the unchanged record is applied next.
    WINDOWPLACEMENT maximised = place;
    maximised.showCmd = SW_SHOWMAXIMIZED;
    ASSERT_TRUE(SetWindowPlacement(graph.frame.m_hWnd, &maximised));
    EXPECT_TRUE(graph.frame.IsZoomed());
    ASSERT_TRUE(SetWindowPlacement(graph.frame.m_hWnd, &place));
    EXPECT_FALSE(graph.frame.IsZoomed());
    WINDOWPLACEMENT back;
    GetWindowPlacement(graph.frame.m_hWnd, &back);
    EXPECT_EQ(CRect(back.rcNormalPosition), CRect(30, 40, 330, 240));

    WINDOWPLACEMENT top;
    // The record is read first so that changing the rectangle leaves its other fields as the
    // window reported them. The new one is 800 x 600, and GetWindowRect must give the same four
    // numbers.
    GetWindowPlacement(main.m_hWnd, &top);
    top.rcNormalPosition = RECT{50, 60, 850, 660};
    ASSERT_TRUE(SetWindowPlacement(main.m_hWnd, &top));
    CRect now;
    main.GetWindowRect(&now);
    EXPECT_EQ(now, CRect(50, 60, 850, 660));
    main.DestroyWindow();
}

// A strip of three 16 x 15 images in red, green and blue on a grey background.
void MakeStrip(CBitmap& strip) {
    strip.CreateBitmap(48, 15, 1, 32, nullptr);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(&strip);
    dc.FillSolidRect(0, 0, 48, 15, RGB(192, 192, 192));
    const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 160, 0), RGB(0, 0, 255)};
    // Image i starts at x = 16 * i, and its colour is inset by 3: the first covers columns 3 to 12
    // and rows 3 to 11, the second starts at column 19. The tests rely on this when they take
    // pixel (8, 7) as colour and (0, 0) as background.
    for (int i = 0; i < 3; ++i)
        dc.FillSolidRect(16 * i + 3, 3, 10, 9, colours[i]);
    // The strip is taken out of the device context before the caller hands it on, since GDI allows
    // a bitmap to be selected into one context at a time.
    dc.SelectObject(old);
}

TEST(ControlBars, ToolBarButtonsFollowTheCommandRouteAndSendCommands) {
    g_log.clear();
    CMDIFrameWnd main;
    ASSERT_TRUE(main.Create(nullptr, u"Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 700, 500)));
    CToolBar tool;
    ASSERT_TRUE(tool.Create(&main));
    // The separator counts as an entry, so kCmdNobody has index 2 and the count is 4. It uses no
    // image, which is why a strip of three is enough.
    const UINT buttons[] = {kCmdHandled, ID_SEPARATOR, kCmdNobody, kCmdChecked};
    tool.SetButtons(buttons, 4);
    CBitmap strip;
    MakeStrip(strip);
    ASSERT_TRUE(tool.SetBitmap(strip));
    main.ShowWindow(SW_SHOW);
    Child child(main, "view", CRect(0, 0, 300, 200));
    RunUntil([&] { return main.MDIGetActive() == &child.frame; }, 2000);

    EXPECT_EQ(tool.GetCount(), 4);
    EXPECT_EQ(tool.CommandToIndex(kCmdNobody), 2);
    EXPECT_EQ(tool.GetButtonStyle(1), TBBS_SEPARATOR);
    // The update is sent by hand so that the states are settled at the checks below instead of
    // depending on when the program is next idle. TRUE as the first argument asks, as in MFC, for
    // commands without a handler to be disabled.
    main.SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE);
    EXPECT_FALSE(tool.GetButtonStyle(0) & TBBS_DISABLED);
    EXPECT_TRUE(tool.GetButtonStyle(2) & TBBS_DISABLED) << "nobody handles it";
    EXPECT_TRUE(tool.GetButtonStyle(3) & TBBS_CHECKED);

    QToolBar* bar = qobject_cast<QToolBar*>(winqt::WidgetOf(tool.m_hWnd));
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().size(), 4);
    // Asked for at the size of one image in the strip, so nothing is scaled and single pixels can
    // be compared exactly.
    const QImage icon = bar->actions()[0]->icon().pixmap(16, 15).toImage();
    EXPECT_EQ(QColor(icon.pixel(8, 7)), QColor(255, 0, 0)) << "the first image of the strip";
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << "the strip's background is transparent";
    bar->actions()[0]->trigger();
    RunUntil([] { return !g_log.empty(); }, 2000);
    EXPECT_EQ(g_log, (std::vector<std::string>{"view handled"}));

    // Bar and frame must both allow docking before DockControlBar is called.
    tool.EnableDocking(CBRS_ALIGN_ANY);
    main.EnableDocking(CBRS_ALIGN_ANY);
    main.DockControlBar(&tool, AFX_IDW_DOCKBAR_LEFT);
    EXPECT_EQ(bar->orientation(), Qt::Vertical) << "upright on a side";
    main.FloatControlBar(&tool, CPoint(300, 300));
    EXPECT_EQ(bar->orientation(), Qt::Horizontal);

    // Image lists given and taken back by message, as the tool-bar image sets do.
    CImageList list;
    list.Create(16, 15, ILC_COLOR24 | ILC_MASK, 0, 3);
    // Grey is the mask colour here, so the background is what turns transparent. The one 48-pixel
    // bitmap supplies three images of 16.
    list.Add(&strip, RGB(192, 192, 192));
    const HIMAGELIST previous = reinterpret_cast<HIMAGELIST>(
        tool.SendMessage(TB_SETDISABLEDIMAGELIST, 0, reinterpret_cast<LPARAM>(list.m_hImageList)));
    EXPECT_EQ(previous, nullptr);
    // The disabled and hot pictures are each list's own: lists keyed on red show the
    // background where the normal picture is red.
    CImageList keyedOnRed;
    keyedOnRed.Create(16, 15, ILC_COLOR24 | ILC_MASK, 0, 3);
    keyedOnRed.Add(&strip, RGB(255, 0, 0));
    // Keying on red reverses the normal picture: (8, 7) becomes transparent and (0, 0) stays solid
    // grey. Each round puts back what the message returned, which is the grey-keyed list for the
    // disabled pictures and null for the hot ones.
    for (auto [message, mode] : {std::pair{TB_SETDISABLEDIMAGELIST, QIcon::Disabled},
                                 std::pair{TB_SETHOTIMAGELIST, QIcon::Active}}) {
        const LRESULT before =
            tool.SendMessage(message, 0, reinterpret_cast<LPARAM>(keyedOnRed.m_hImageList));
        const QImage picture = bar->actions()[0]->icon().pixmap(QSize(16, 15), mode).toImage();
        EXPECT_EQ(qAlpha(picture.pixel(8, 7)), 0) << mode;
        EXPECT_EQ(QColor(picture.pixel(0, 0)), QColor(192, 192, 192)) << mode;
        const QImage normal = bar->actions()[0]->icon().pixmap(QSize(16, 15), QIcon::Normal).toImage();
        EXPECT_EQ(QColor(normal.pixel(8, 7)), QColor(255, 0, 0)) << mode;
        tool.SendMessage(message, 0, before);
    }
    // Sending null takes the list away and returns it. Getting the grey-keyed list here shows that
    // the first round of the loop did put it back.
    EXPECT_EQ(reinterpret_cast<HIMAGELIST>(tool.SendMessage(TB_SETDISABLEDIMAGELIST, 0, 0)),
              list.m_hImageList);
    tool.DestroyWindow();
    main.DestroyWindow();
}

TEST(ControlBars, DialogBarControlsFromATemplateTalkToTheFrame) {
    g_log.clear();
    static const ResDialogItem items[] = {
        {WC_BUTTONW, u"Go", 0, false, kCmdHandled, 4, 4, 40, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0,
         0},
        {WC_BUTTONW, u"Never", 0, false, kCmdNobody, 50, 4, 40, 14, WS_VISIBLE | BS_PUSHBUTTON, 0, 0},
        {WC_STATICW, u"Label", 0, false, 0xFFFF, 4, 22, 60, 8, WS_VISIBLE | SS_LEFT, 0, 0},
    };
    // The size of 120 x 40 is in dialog units, and the 3 at the end goes with the three entries of
    // items. The template itself is not marked visible; WS_VISIBLE is passed to CreateIndirect.
    static const ResDialog tmpl = {21193, false,   0, 0,   120,   40, WS_CHILD,        0,     0, nullptr,
                                   0,     nullptr, 8, 400, false, 0,  u"MS Shell Dlg", items, 3};
    CMDIFrameWnd main;
    ASSERT_TRUE(main.Create(nullptr, u"Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 700, 500)));
    CDialogBar bar;
    ASSERT_TRUE(bar.CreateIndirect(&main, &tmpl, WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_BORDER_ANY, 21193));
    main.ShowWindow(SW_SHOW);
    Child child(main, "view", CRect(0, 0, 300, 200));
    RunUntil([&] { return main.MDIGetActive() == &child.frame; }, 2000);

    EXPECT_GT(bar.m_sizeDefault.cx, 120) << "dialog units become pixels";
    CWnd* go = bar.GetDlgItem(kCmdHandled);
    CWnd* never = bar.GetDlgItem(kCmdNobody);
    ASSERT_NE(go, nullptr);
    ASSERT_NE(never, nullptr);
    EXPECT_EQ(go->GetWindowText(), u"Go");
    EXPECT_TRUE(bar.IsVisible());
    // The handler of "Go" is in the view and not in the bar, so the button is enabled only if the
    // question travels through the frame to the active child.
    main.SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE);
    EXPECT_TRUE(go->IsWindowEnabled());
    EXPECT_FALSE(never->IsWindowEnabled()) << "a button nobody handles is disabled";
    EXPECT_TRUE(bar.GetDlgItem(0xFFFF)->IsWindowEnabled()) << "labels are left alone";
    go->SendMessage(BM_CLICK);
    RunUntil([] { return !g_log.empty(); }, 2000);
    EXPECT_EQ(g_log, (std::vector<std::string>{"view handled"}));
    bar.DestroyWindow();
    main.DestroyWindow();
}

TEST(ControlBars, ResizableBarsKeepTheirSizesInTheProfile) {
    TempDir dir;
    // The profile is shared by the whole program. Its path is pointed at a temporary folder here
    // and put back at the end, so that the sizes do not land in the profile used before.
    const std::string oldPath = AfxGetProfile().GetPath();
    AfxGetProfile().SetPath(dir.file("profile.ini"));
    CWinApp app;
    CFrameWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, u"Sizes", WS_OVERLAPPEDWINDOW, CRect(0, 0, 600, 400)));
    CSizingControlBarG bars;
    ASSERT_TRUE(bars.Create(u"Bars", &frame, CSize(100, 50), TRUE, 7));
    bars.m_szHorz = CSize(300, 60);
    bars.m_szVert = CSize(120, 400);
    bars.m_szFloat = CSize(220, 180);
    ASSERT_TRUE(bars.SaveState(u"uPEXa"));
    // The bar's id, 7, is part of the section name. The default of -1 cannot be mistaken for the
    // stored height of 400.
    EXPECT_EQ(static_cast<int>(AfxGetProfile().GetInt(u"uPEXa-SCBar-7", u"sizeVertCY", -1)), 400);

    // Wipes the sizes in memory, so the values checked next must have come from the profile.
    bars.m_szHorz = bars.m_szVert = bars.m_szFloat = CSize(1, 1);
    ASSERT_TRUE(bars.LoadState(u"uPEXa"));
    EXPECT_EQ(bars.m_szHorz, CSize(300, 60));
    EXPECT_EQ(bars.m_szVert, CSize(120, 400));
    EXPECT_EQ(bars.m_szFloat, CSize(220, 180));
    // Its id is 8, so it looks for a section that was not written. LoadState still reports
    // success, and the size given to Create remains.
    CSizingControlBarG other;
    ASSERT_TRUE(other.Create(u"Digits", &frame, CSize(90, 40), TRUE, 8));
    ASSERT_TRUE(other.LoadState(u"uPEXa"));
    EXPECT_EQ(other.m_szFloat, CSize(90, 40)) << "nothing stored: the sizes stay";
    bars.DestroyWindow();
    other.DestroyWindow();
    frame.DestroyWindow();
    AfxGetProfile().SetPath(oldPath);
}

// A main window shown with a tool bar docked at its top.
bool ShowFrameWithToolBarDockedAtTop(CMDIFrameWnd& main, CToolBar& tool) {
    // Reports failure by its result, since ASSERT works only in functions returning void; callers
    // wrap the call in ASSERT_TRUE. The bar is docked before the frame is shown, so it is in place
    // when the window first appears. The caller destroys the bar and then the frame.
    if (!main.Create(nullptr, u"Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 700, 500)))
        return false;
    main.EnableDocking(CBRS_ALIGN_ANY);
    if (!tool.Create(&main))
        return false;
    tool.EnableDocking(CBRS_ALIGN_ANY);
    main.DockControlBar(&tool, AFX_IDW_DOCKBAR_TOP);
    main.ShowWindow(SW_SHOW);
    return true;
}

// A dock state read from a document taken on another screen comes with its places scaled to
// this one. Handed back unchanged, it is this screen's state: said to be the other screen's,
// the places would be scaled again at every open and save.
TEST(ControlBars, ADockStateGivenAndTakenBackBelongsToThisScreen) {
    CMDIFrameWnd main;
    CToolBar tool;
    ASSERT_TRUE(ShowFrameWithToolBarDockedAtTop(main, tool));
    const SIZE screen{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};

    CDockState given;
    main.GetDockState(given);
    ASSERT_FALSE(given.m_arrBarInfo.empty());
    // Claims a screen twice as wide and high as the real one: with a real width of 960 the state
    // says 1920, and the state taken back must say 960 again.
    given.SetScreenSize(SIZE{screen.cx * 2, screen.cy * 2});
    main.SetDockState(given);
    CDockState taken;
    main.GetDockState(taken);
    EXPECT_EQ(taken.GetScreenSize().cx, screen.cx);
    EXPECT_EQ(taken.GetScreenSize().cy, screen.cy);
    // Must hold before the loop, which uses one index for both arrays.
    ASSERT_EQ(taken.m_arrBarInfo.size(), given.m_arrBarInfo.size());
    for (std::size_t i = 0; i < taken.m_arrBarInfo.size(); ++i) {
        // ScalePoint changes the point it is given, so it works on a copy. For a state that
        // belongs to this screen the scaling changes nothing, and the place must equal the one
        // handed in.
        POINT at = taken.m_arrBarInfo[i]->m_pointPos;
        taken.ScalePoint(at);
        EXPECT_EQ(at.x, given.m_arrBarInfo[i]->m_pointPos.x) << "bar " << i;
        EXPECT_EQ(at.y, given.m_arrBarInfo[i]->m_pointPos.y) << "bar " << i;
    }
    tool.DestroyWindow();
    main.DestroyWindow();
}

// Restoring a dock state, as every open of a document does, leaves a bar already docked
// where the state puts it as it is: telling the toolkit to dock it again hid and showed it,
// which laid the main window out and painted the bar anew. A floating bar is docked again.
TEST(ControlBars, ADockStateLeavesABarDockedWhereItIsShownAndDocksAFloatingOne) {
    CMDIFrameWnd main;
    CToolBar tool;
    ASSERT_TRUE(ShowFrameWithToolBarDockedAtTop(main, tool));
    // Delivers the events left from showing the frame before the counter is installed, so that
    // they are not counted as the work of SetDockState.
    QCoreApplication::processEvents();
    QDockWidget* dock = nullptr;
    // The tool bar's widget lies somewhere inside its dock widget, so the parents are climbed
    // until one is a QDockWidget. If there is none, the climb ends with null and the ASSERT stops
    // the test.
    for (QWidget* w = WidgetOfWnd(tool); w && !dock; w = w->parentWidget())
        dock = qobject_cast<QDockWidget*>(w);
    ASSERT_NE(dock, nullptr);
    auto* window = qobject_cast<QMainWindow*>(dock->parentWidget());
    ASSERT_NE(window, nullptr);

    // Counts the dock's hides and shows.
    struct Visibility : QObject {
        int changes = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            // The two comparisons are joined before the choice of 1 or 0, so a hide followed by a
            // show counts 2. Returning false lets each event go on to the dock as usual.
            changes += e->type() == QEvent::Hide || e->type() == QEvent::Show ? 1 : 0;
            return false;
        }
    } visibility;
    dock->installEventFilter(&visibility);
    CDockState state;
    main.GetDockState(state);
    main.SetDockState(state);
    QCoreApplication::processEvents();
    EXPECT_EQ(visibility.changes, 0);
    EXPECT_TRUE(dock->isVisible());
    EXPECT_FALSE(dock->isFloating());
    EXPECT_EQ(window->dockWidgetArea(dock), Qt::TopDockWidgetArea);

    // The state was taken while the bar was docked at the top, so applying it again must bring the
    // floating bar back there. Hides and shows are not checked in this part, since docking needs
    // them.
    main.FloatControlBar(&tool, CPoint(50, 50), CBRS_ALIGN_TOP);
    ASSERT_TRUE(dock->isFloating());
    main.SetDockState(state);
    QCoreApplication::processEvents();
    EXPECT_FALSE(dock->isFloating());
    EXPECT_EQ(window->dockWidgetArea(dock), Qt::TopDockWidgetArea);
    // From here on, the hiding that comes with destroying the windows no longer reaches the
    // counter.
    dock->removeEventFilter(&visibility);
    tool.DestroyWindow();
    main.DestroyWindow();
}

TEST(ControlBars, StatusLineShowsMessagesAndPanesFollowTheirHandlers) {
    CFrameWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, u"Status", WS_OVERLAPPEDWINDOW, CRect(0, 0, 500, 300)));
    CStatusBar status;
    ASSERT_TRUE(status.Create(&frame));
    // Text is looked up for each id except the separator. 64999 has none, so the whole call fails,
    // and the next call sets the panes afresh.
    const UINT unknown[] = {ID_SEPARATOR, 64999};
    EXPECT_FALSE(status.SetIndicators(unknown, 2)) << "a pane needs the text of its id";
    const UINT panes[] = {ID_SEPARATOR};
    ASSERT_TRUE(status.SetIndicators(panes, 1));
    frame.SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(u"Page 2"));
    EXPECT_EQ(status.GetPaneText(0), u"Page 2");
    // Create was given no id, so this also shows that a status bar gets AFX_IDW_STATUS_BAR by
    // default.
    EXPECT_EQ(frame.GetControlBar(AFX_IDW_STATUS_BAR), &status);
    status.DestroyWindow();
    frame.DestroyWindow();
}

// The base style, counting how often it is asked for a picture.
class CountingStyle : public QProxyStyle {
public:
    CountingStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("fusion"))) {}
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override {
        // standardIcon is const, so the counter has to be mutable.
        ++asked;
        return QProxyStyle::standardIcon(which, option, widget);
    }
    mutable int asked = 0;
};

QImage Painted(const QIcon& icon, int side, QIcon::Mode mode) {
    // Leaves 2 pixels on each side: a 16-pixel icon is painted at (2, 2) in a 20 x 20 image, so
    // paint that strays outside its rectangle shows up in the comparison. The image starts with
    // undefined contents and must be cleared first.
    QImage image(side + 4, side + 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, QRect(2, 2, side, side), Qt::AlignCenter, mode);
    return image;
}

TEST(ControlBars, HiddenButtonPicturesAreMadeWhenAskedAndAreTheStylesOwn) {
    EnsureQtApplication();
    ASSERT_NE(dynamic_cast<LazyIconStyle*>(QApplication::style()), nullptr)
        << "the application's style makes the bars' button pictures on first use";

    // lazy is built on base and takes it along when it is reset, so base is not used after that
    // point.
    auto* base = new CountingStyle;
    auto lazy = std::make_unique<LazyIconStyle>(base);
    QStyleOption rtl;
    rtl.direction = Qt::RightToLeft;
    for (const QStyle::StandardPixmap which :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton,
          QStyle::SP_TitleBarCloseButton, QStyle::SP_TitleBarNormalButton,
          QStyle::SP_DockWidgetCloseButton}) {
        for (const QStyleOption* option :
             {static_cast<const QStyleOption*>(nullptr), static_cast<const QStyleOption*>(&rtl)}) {
            SCOPED_TRACE(testing::Message() << "picture " << which << (option ? " right to left" : ""));
            base->asked = 0;
            const QIcon deferred = lazy->standardIcon(which, option);
            EXPECT_EQ(base->asked, 0) << "nothing is made before it is asked about";
            // The qualified call goes past CountingStyle's override, so fetching the picture to
            // compare with is not counted. The count of 1 below comes from deferred.isNull(),
            // which has to make the real picture to answer, and the sizes and modes tried after
            // that must not raise it.
            const QIcon own = base->QProxyStyle::standardIcon(which, option);
            EXPECT_EQ(deferred.isNull(), own.isNull());
            EXPECT_EQ(base->asked, 1);
            for (const int side : {10, 16, 24})
                for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active}) {
                    EXPECT_EQ(deferred.actualSize(QSize(side, side), mode),
                              own.actualSize(QSize(side, side), mode));
                    EXPECT_EQ(deferred.pixmap(QSize(side, side), 1.0, mode).toImage(),
                              own.pixmap(QSize(side, side), 1.0, mode).toImage())
                        << side << " px, mode " << mode;
                    EXPECT_EQ(Painted(deferred, side, mode), Painted(own, side, mode))
                        << side << " px, mode " << mode;
                }
            EXPECT_EQ(deferred.availableSizes(), own.availableSizes());
            EXPECT_EQ(base->asked, 1) << "the picture is made once and kept";
        }
    }
    // Pictures the bars do not keep hidden come from the style as they stand.
    base->asked = 0;
    const QIcon folder = lazy->standardIcon(QStyle::SP_DirIcon);
    // Already 1 on return, before the icon has been asked anything: this picture is not deferred.
    EXPECT_EQ(base->asked, 1);
    EXPECT_FALSE(folder.isNull());

    // A picture outlives the style it came from (a new application style deletes the old
    // one): it is then made by the application's style.
    const QIcon orphan = lazy->standardIcon(QStyle::SP_TitleBarCloseButton);
    // orphan has not been asked for a picture yet, so it makes its first one after both lazy and
    // base are gone.
    lazy.reset();
    EXPECT_EQ(orphan.pixmap(QSize(16, 16), 1.0).toImage(), QApplication::style()
                                                               ->standardIcon(QStyle::SP_TitleBarCloseButton)
                                                               .pixmap(QSize(16, 16), 1.0)
                                                               .toImage());
}

// Counts the real pictures of the document windows' standard menu button the style makes.
class MenuPictureCountingStyle : public QProxyStyle {
public:
    // The count is kept in the test's own variable because the application owns the style and
    // deletes it when another is set. That variable must outlive the style.
    MenuPictureCountingStyle(int& made)
        : QProxyStyle(QStyleFactory::create(QStringLiteral("fusion"))), m_made(made) {}
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override {
        // Adds 1 for the menu button's picture and 0 for every other.
        m_made += which == SP_TitleBarMenuButton;
        return QProxyStyle::standardIcon(which, option, widget);
    }

private:
    int& m_made;
};

TEST(MDIFrame, DocumentWindowsShowABlankPictureWithoutMakingTheStylesMenuPicture) {
    EnsureQtApplication();
    // The style's own menu picture is read from a file whose loading scans the image
    // plugins and keeps them loaded for as long as the program runs.
    int made = 0;
    // Set before the windows exist, so that their first request for a menu picture is counted. The
    // inner block ends the windows' lives before the style is replaced again.
    QApplication::setStyle(new LazyIconStyle(new MenuPictureCountingStyle(made)));
    {
        CMDIFrameWnd main;
        ASSERT_TRUE(main.Create(nullptr, u"Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 700, 500)));
        main.ShowWindow(SW_SHOW);
        Child graph(main, "graph", CRect(10, 10, 300, 200));
        Child table(main, "table", CRect(40, 40, 330, 230));
        RunUntil([&] { return main.MDIGetActive() == &table.frame; }, 2000);
        // Maximised, the active window's menu picture stands in the frame's menu bar.
        main.MDIMaximize(&table.frame);
        for (Child* child : {&graph, &table}) {
            QWidget* window = winqt::WidgetOf(child->frame.m_hWnd);
            ASSERT_NE(window, nullptr);
            (void)window->grab();
            // The icon must exist and yet have nothing on it: the picture is not null, but one
            // pixel that is not fully transparent fails the check. The grab before it makes the
            // window paint, so a request made only while drawing is counted too.
            const QImage picture = window->windowIcon().pixmap(QSize(16, 16), 1.0).toImage();
            ASSERT_FALSE(picture.isNull()) << child->view.m_name;
            bool clear = true;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    clear = clear && qAlpha(picture.pixel(x, y)) == 0;
            EXPECT_TRUE(clear) << child->view.m_name << "'s title bar shows no picture";
        }
        (void)MainWidget(main)->grab();
        EXPECT_EQ(made, 0);
        main.DestroyWindow();
    }
    // Gives later tests the usual style again and deletes the counting one while made still
    // exists.
    QApplication::setStyle(new LazyIconStyle);
}

TEST(ControlBars, PictureOfTheFrameWithItsBars) {
    CMDIFrameWnd main;
    ASSERT_TRUE(main.Create(nullptr, u"uPEXa", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 620)));
    main.EnableDocking(CBRS_ALIGN_ANY);
    CToolBar tool;
    ASSERT_TRUE(tool.Create(&main));
    const UINT buttons[] = {kCmdHandled, ID_SEPARATOR, kCmdNobody, kCmdChecked};
    tool.SetButtons(buttons, 4);
    CBitmap strip;
    MakeStrip(strip);
    tool.SetBitmap(strip);
    tool.EnableDocking(CBRS_ALIGN_ANY);
    CStatusBar status;
    ASSERT_TRUE(status.Create(&main));
    const UINT panes[] = {ID_SEPARATOR};
    status.SetIndicators(panes, 1);
    CSizingControlBarG panel, digits, bars;
    ASSERT_TRUE(panel.Create(u"Control", &main, CSize(150, 200), TRUE, 23));
    ASSERT_TRUE(digits.Create(u"Digits", &main, CSize(300, 80), TRUE, 8));
    ASSERT_TRUE(bars.Create(u"Bars", &main, CSize(160, 200), TRUE, 7));
    for (CControlBar* bar : {static_cast<CControlBar*>(&panel), static_cast<CControlBar*>(&digits),
                             static_cast<CControlBar*>(&bars)})
        bar->EnableDocking(CBRS_ALIGN_ANY);
    main.DockControlBar(&tool, AFX_IDW_DOCKBAR_TOP);
    main.DockControlBar(&panel, AFX_IDW_DOCKBAR_LEFT);
    main.DockControlBar(&bars, AFX_IDW_DOCKBAR_RIGHT);
    main.DockControlBar(&digits, AFX_IDW_DOCKBAR_BOTTOM);
    main.ShowWindow(SW_SHOW);
    Child graph(main, "Graph", CRect(10, 10, 300, 220));
    Child table(main, "Table", CRect(200, 90, 480, 300));
    main.SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(u"For Help, press F1"));
    main.SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE);
    // The condition is never true, so this runs the event loop for the full 100 ms and lets layout
    // and painting settle before the picture is taken.
    RunUntil([] { return false; }, 100);

    QMainWindow* widget = MainWidget(main);
    const QImage shot = widget->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // The picture is written only when the variable names a folder; the checks below do not depend
    // on it.
    if (const char* folder = std::getenv("UPEX_SCREENSHOT_DIR"))
        shot.save(QDir(folder).filePath("upex-frame-bars.png"));
    // The bars stand around the MDI area: left, right and bottom docks and the tool bar on top.
    CRect frameRect, panelRect, barsRect, digitsRect, toolRect, client;
    main.GetWindowRect(&frameRect);
    panel.GetWindowRect(&panelRect);
    bars.GetWindowRect(&barsRect);
    digits.GetWindowRect(&digitsRect);
    tool.GetWindowRect(&toolRect);
    main.GetMDIClient()->GetWindowRect(&client);
    // Each side allows 2 pixels of overlap between a bar and the MDI area.
    EXPECT_LE(panelRect.right, client.left + 2);
    EXPECT_GE(barsRect.left, client.right - 2);
    EXPECT_GE(digitsRect.top, client.bottom - 2);
    EXPECT_LE(toolRect.bottom, client.top + 2);
    // By the sizes asked for, the 900-pixel frame less 150 on the left and 160 on the right leaves
    // about 590, so 300 gives room for borders and still catches docks that squeeze the middle.
    EXPECT_GT(client.Width(), 300);
    EXPECT_GT(client.Height(), 200);
    tool.DestroyWindow();
    main.DestroyWindow();
}

} // namespace

} // namespace frame_bars_test
