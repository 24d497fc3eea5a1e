// Commands: tables with single ids and ranges, the route view, document, frame, application,
// update handlers on menu items, and accelerator keys, on a frame built from the resource
// script's menu and accelerator tables.
#include "platform/qt/WindowTestSupport.h"

#include "platform/windows/Accelerators.h"
#include "platform/docview/CDocument.h"
#include "platform/docview/CFrameWnd.h"
#include "platform/docview/CView.h"
#include "resources/resource.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <string>

namespace {

// Follows a command id from a menu item, a key or a direct message to the handler that takes it.
// The target classes chain their own command table to their base's, and their command handlers
// append to g_log, so its entries show who ran and in what order. The table test asks a lone
// target through OnCmdMsg; the fixture tests build a frame with a view, a document and an
// application and send commands along that route. The log is shared by all tests, so it is emptied
// before each one starts.
std::vector<std::string> g_log;

class Target : public CCmdTarget {
public:
    // The lambda fills the table once, on the first call. The table is a function static, so the
    // address DerivedTarget passes to its own table stays valid.
    static const CCommandMap& ClassCommandMap() {
        static const CCommandMap map = [] {
            CCommandMap m(&CCmdTarget::ClassCommandMap());
            m.On(10, &Target::OnTen);
            // One handler serves the whole range and learns the id from its argument: 57123 is
            // logged as popup57123, while 57500 lies outside and is refused.
            m.OnRange(57000, 57499, &Target::OnPopup);
            // An OnEx handler can decline by returning FALSE; the command then counts as not
            // handled although the handler ran.
            m.OnEx(11, &Target::OnMaybe);
            m.OnUpdate(10, &Target::OnUpdateTen);
            return m;
        }();
        return map;
    }
    // The dispatch gets the table through this virtual call. A class with its own table needs the
    // override, or its entries would not be found.
    const CCommandMap& GetCommandMap() const override { return ClassCommandMap(); }

    bool takeEleven = false;
    void OnTen() { g_log.push_back("ten"); }
    void OnPopup(UINT id) { g_log.push_back("popup" + std::to_string(id)); }
    BOOL OnMaybe(UINT) {
        g_log.push_back("maybe");
        return takeEleven;
    }
    void OnUpdateTen(CCmdUI* ui) { ui->Enable(FALSE); }
};

// Replaces the command handler for 10 alone. The range, id 11 and the update handler for 10 are
// still found in Target's table through the chain.
class DerivedTarget : public Target {
public:
    static const CCommandMap& ClassCommandMap() {
        static const CCommandMap map = [] {
            CCommandMap m(&Target::ClassCommandMap());
            m.On(10, &DerivedTarget::OnTenHere); // a derived table is searched first
            return m;
        }();
        return map;
    }
    const CCommandMap& GetCommandMap() const override { return ClassCommandMap(); }
    void OnTenHere() { g_log.push_back("derived ten"); }
};

} // namespace

TEST(CommandTable, IdsRangesDeclinedCommandsAndUpdates) {
    g_log.clear();
    DerivedTarget t;
    EXPECT_TRUE(t.OnCmdMsg(10, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(t.OnCmdMsg(57123, CN_COMMAND, nullptr, nullptr));
    EXPECT_FALSE(t.OnCmdMsg(57500, CN_COMMAND, nullptr, nullptr));
    EXPECT_FALSE(t.OnCmdMsg(11, CN_COMMAND, nullptr, nullptr)); // declined: the route goes on
    t.takeEleven = true;
    EXPECT_TRUE(t.OnCmdMsg(11, CN_COMMAND, nullptr, nullptr));
    // The entry maybe appears twice: the declined call logged it too.
    EXPECT_EQ(g_log, (std::vector<std::string>{"derived ten", "popup57123", "maybe", "maybe"}));

    // A question about handlers calls nothing.
    g_log.clear();
    // With an info object passed in, OnCmdMsg reports who would handle the id and leaves the
    // handler uncalled.
    AFX_CMDHANDLERINFO info;
    EXPECT_TRUE(t.OnCmdMsg(57000, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(info.pTarget, &t);
    EXPECT_TRUE(g_log.empty());

    CTestCmdUI ui;
    ui.m_nID = 10;
    // The update handler disables the item even though a command handler for 10 exists.
    EXPECT_TRUE(ui.DoUpdate(&t, FALSE));
    EXPECT_FALSE(ui.m_bEnabled);
    CTestCmdUI unhandled;
    unhandled.m_nID = 12;
    unhandled.DoUpdate(&t, TRUE); // nobody handles 12: disabled
    EXPECT_FALSE(unhandled.m_bEnabled);
    // 57001 has a command handler through the range but no update handler, so the item stays
    // enabled.
    CTestCmdUI handled;
    handled.m_nID = 57001;
    handled.DoUpdate(&t, TRUE);
    EXPECT_TRUE(handled.m_bEnabled);
}

namespace {

// These ids must match the resource script's cursor key table: the accelerator test expects 33593
// from Left and 33594 from Ctrl+Left.
constexpr UINT kCursorLeft = 33593;
constexpr UINT kCursorLeftFar = 33594;
// Handled by both TestFrame and TestApp, to show which of them comes first.
constexpr UINT kTile = 33580;

// Shares Copy with the view, which must win, and Save with the frame, which must lose.
class TestDoc : public CDocument {
public:
    // Read each time the update handler runs, so a change shows in the menu at its next update.
    bool canSave = false;
    static const CCommandMap& ClassCommandMap() {
        static const CCommandMap map = [] {
            CCommandMap m(&CDocument::ClassCommandMap());
            m.On(ID_EDIT_COPY, &TestDoc::OnCopy);
            m.On(ID_FILE_SAVE, &TestDoc::OnSave);
            m.OnUpdate(ID_FILE_SAVE, &TestDoc::OnUpdateSave);
            m.On(kCursorLeft, &TestDoc::OnLeft);
            m.On(kCursorLeftFar, &TestDoc::OnLeftFar);
            return m;
        }();
        return map;
    }
    const CCommandMap& GetCommandMap() const override { return ClassCommandMap(); }
    void OnCopy() { g_log.push_back("doc copy"); }
    void OnSave() { g_log.push_back("doc save"); }
    void OnUpdateSave(CCmdUI* ui) { ui->Enable(canSave); }
    void OnLeft() { g_log.push_back("doc left"); }
    void OnLeftFar() { g_log.push_back("doc left far"); }
};

class TestView : public CView {
public:
    static const CCommandMap& ClassCommandMap() {
        static const CCommandMap map = [] {
            CCommandMap m(&CView::ClassCommandMap());
            m.On(ID_EDIT_COPY, &TestView::OnCopy);
            // The view has an update handler for Paste but no command handler: it sets the text
            // and the check mark, and the frame's handler further on makes the item enabled.
            m.OnUpdate(ID_EDIT_PASTE, &TestView::OnUpdatePaste);
            return m;
        }();
        return map;
    }
    const CCommandMap& GetCommandMap() const override { return ClassCommandMap(); }
    void OnCopy() { g_log.push_back("view copy"); }
    void OnUpdatePaste(CCmdUI* ui) {
        ui->SetText(u"&Paste here\tCtrl+V");
        ui->SetCheck(1);
        ui->ContinueRouting(); // leaves the decision to the others on the route
    }
};

class TestFrame : public CFrameWnd {
public:
    HACCEL cursorKeys = LoadAccelerators(nullptr, MAKEINTRESOURCE(IDR_ACCEL_CURSOR_KEYS));
    static const CCommandMap& ClassCommandMap() {
        static const CCommandMap map = [] {
            CCommandMap m(&CFrameWnd::ClassCommandMap());
            m.On(kTile, &TestFrame::OnTile);
            // The document answers Save earlier on the route, so an entry from this handler in the
            // log would mean the order is broken.
            m.On(ID_FILE_SAVE, &TestFrame::OnSave);
            m.On(ID_EDIT_PASTE, &TestFrame::OnPaste);
            return m;
        }();
        return map;
    }
    const CCommandMap& GetCommandMap() const override { return ClassCommandMap(); }
    void OnTile() { g_log.push_back("frame tile"); }
    void OnSave() { g_log.push_back("frame save"); }
    void OnPaste() { g_log.push_back("frame paste"); }
    // As the main window does with its cursor keys: after the frame's own table.
    BOOL PreTranslateMessage(MSG* pMsg) override {
        if (CFrameWnd::PreTranslateMessage(pMsg))
            return TRUE;
        // The range test lets keyboard messages alone reach the cursor key table.
        return pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST &&
               TranslateAccelerator(m_hWnd, cursorKeys, pMsg);
    }
};

// The last stop of the route. New gets this far because nothing before it takes the command, while
// the frame takes kTile first.
class TestApp : public CWinApp {
public:
    static const CCommandMap& ClassCommandMap() {
        static const CCommandMap map = [] {
            CCommandMap m(&CWinApp::ClassCommandMap());
            m.On(ID_FILE_NEW, &TestApp::OnNew);
            m.On(kTile, &TestApp::OnTile);
            return m;
        }();
        return map;
    }
    const CCommandMap& GetCommandMap() const override { return ClassCommandMap(); }
    void OnNew() { g_log.push_back("app new"); }
    void OnTile() { g_log.push_back("app tile"); }
};

// Matches the start of the text because an item may carry more after its name, such as a tab and
// its key. The first match wins; nullptr means none. A menu of the bar is empty until it is
// prepared, so call PrepareToShow first.
QAction* FindAction(QMenu* menu, const QString& prefix) {
    for (QAction* a : menu->actions())
        if (a->text().startsWith(prefix))
            return a;
    return nullptr;
}

// Needs the exact title, ampersand included, and gives nullptr when no title matches.
QMenu* MenuOfBar(QMainWindow* main, const QString& title) {
    for (QAction* a : main->menuBar()->actions())
        if (a->text() == title)
            return a->menu();
    return nullptr;
}

// Opens a popup of the menu bar the way the toolkit does before showing it.
void PrepareToShow(QMenu* menu) {
    // The direct connection runs the connected slots before the call returns, so the items can be
    // read right after it.
    QMetaObject::invokeMethod(menu, "aboutToShow", Qt::DirectConnection);
}

// The frame and view are heap objects deleted in TearDown. The application and document are
// members, so they are destroyed after both.
struct FrameFixture : ::testing::Test {
    TestApp app;
    TestDoc doc;
    TestFrame* frame = new TestFrame;
    TestView* view = new TestView;
    QMainWindow* main = nullptr;

    void SetUp() override {
        // Qt needs its application object before any widget is made, so this comes before
        // LoadFrame.
        EnsureTestApplication();
        g_log.clear();
        ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW));
        app.m_pMainWnd = frame;
        ASSERT_TRUE(view->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), frame,
                                 AFX_IDW_PANE_FIRST));
        // Attaching the document and making the view active puts both on the frame's route;
        // without this, Copy would find neither of their handlers.
        view->SetDocument(&doc);
        frame->SetActiveView(view);
        frame->MoveWindow(50, 50, 480, 320);
        frame->ShowWindow(SW_SHOW);
        main = qobject_cast<QMainWindow*>(WidgetOfWnd(*frame));
        ASSERT_NE(main, nullptr);
        QWidget* widget = main;
        // The native window exists and is exposed only after the loop has run; the tests that send
        // keys, click or grab a picture need it on screen.
        ASSERT_TRUE(RunUntil([&] { return widget->windowHandle() && widget->windowHandle()->isExposed(); }));
    }
    void TearDown() override {
        app.m_pMainWnd = nullptr; // closing the main window would end the test program's loop
        // TearDown also runs after a failed ASSERT in SetUp, when the frame may have no window
        // yet.
        if (frame->m_hWnd)
            frame->DestroyWindow();
        delete view;
        delete frame;
    }
};

} // namespace

TEST_F(FrameFixture, MenuCommandsTakeTheRouteAndUpdateHandlersSetTheItems) {
    EXPECT_EQ(frame->GetWindowText(), u"Vexlora Analysis");
    QMenu* edit = MenuOfBar(main, "&Edit");
    QMenu* file = MenuOfBar(main, "&File");
    ASSERT_TRUE(edit && file);

    PrepareToShow(edit);
    QAction* copy = FindAction(edit, "&Copy");
    QAction* paste = FindAction(edit, "&Paste");
    QAction* undo = FindAction(edit, "&Undo");
    ASSERT_TRUE(copy && paste && undo);
    EXPECT_TRUE(copy->isEnabled());
    EXPECT_FALSE(undo->isEnabled()); // nobody on the route handles it
    EXPECT_EQ(paste->text(), "&Paste here\tCtrl+V");
    EXPECT_TRUE(paste->isChecked());
    EXPECT_TRUE(paste->isEnabled()); // the frame handles it further down the route

    // The first target on the route takes the command: the view, not the document.
    copy->trigger();
    paste->trigger();
    // Waits for both entries, since a triggered command need not have run when trigger returns.
    ASSERT_TRUE(RunUntil([] { return g_log.size() >= 2; }));
    EXPECT_EQ(g_log, (std::vector<std::string>{"view copy", "frame paste"}));

    // An update handler disables the item, and the command does not run.
    g_log.clear();
    PrepareToShow(file);
    QAction* save = FindAction(file, "&Save");
    QAction* fileNew = FindAction(file, "&New");
    ASSERT_TRUE(save && fileNew);
    EXPECT_FALSE(save->isEnabled());
    EXPECT_TRUE(fileNew->isEnabled());
    // Sends the command past the menu item, to show that the update handler's answer blocks the
    // command itself and not just the click.
    frame->SendMessage(WM_COMMAND, ID_FILE_SAVE);
    EXPECT_TRUE(g_log.empty());
    doc.canSave = true;
    // The new value of canSave reaches the item through this second update. The pointer found
    // earlier is used again, so items must survive a menu being prepared twice.
    PrepareToShow(file);
    EXPECT_TRUE(save->isEnabled());
    save->trigger();
    fileNew->trigger();
    ASSERT_TRUE(RunUntil([] { return g_log.size() >= 2; }));
    EXPECT_EQ(g_log, (std::vector<std::string>{"doc save", "app new"}));

    // Down the route: the frame comes before the application.
    g_log.clear();
    frame->SendMessage(WM_COMMAND, kTile);
    EXPECT_EQ(g_log, (std::vector<std::string>{"frame tile"}));
}

// A menu of the bar holds its title alone until the user opens it: it gets its items then,
// after the update handlers have run.
TEST_F(FrameFixture, AMenuOfTheBarGetsItsItemsAsItOpens) {
    QMenu* file = MenuOfBar(main, "&File");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->actions().isEmpty());
    QMenuBar* bar = main->menuBar();
    // A real click on the first title, which is File, rather than the PrepareToShow shortcut.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(bar->actions()[0]).center());
    ASSERT_TRUE(RunUntil([&] { return file->isVisible(); }));
    QAction* save = FindAction(file, "&Save");
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(save->isEnabled());
    EXPECT_NE(FindAction(file, "&New"), nullptr);
    file->close();
}

TEST_F(FrameFixture, AcceleratorsBecomeCommandsBeforeTheKeyArrives) {
    frame->SetFocus();
    // Keys go to the native window, not to a widget, so they pass through the translation that
    // turns accelerators into commands.
    QWindow* window = main->windowHandle();
    QTest::keyClick(window, Qt::Key_Left, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_Left);
    ASSERT_TRUE(RunUntil([] { return g_log.size() >= 2; }));
    // Ctrl+Left gives 33594 and plain Left 33593, and the document handles both, as the view has
    // no entry for them.
    EXPECT_EQ(g_log, (std::vector<std::string>{"doc left far", "doc left"}));

    // Ctrl+S is the frame's key for a command that is disabled now: nothing runs.
    g_log.clear();
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    // Copy is sent after Save on purpose: once its entry is in the log, the earlier key has had
    // its turn.
    QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(RunUntil([] { return !g_log.empty(); }));
    // A condition that is never true keeps the loop running to its limit, so a late Save entry
    // would still be caught by the comparison.
    RunUntil([] { return false; }, 30);
    EXPECT_EQ(g_log, (std::vector<std::string>{"view copy"}));
}

TEST_F(FrameFixture, ScreenshotShowsTheMenuBarOfTheResourceScript) {
    QStringList titles;
    for (QAction* a : main->menuBar()->actions())
        titles << a->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&View", "&Logging", "&Analysis", "&Draw", "&Help"}));
    view->UpdateWindow();
    QImage shot = main->grab().toImage();
    TempDir dir;
    ASSERT_TRUE(shot.save(QString::fromStdString(dir.file("frame.png")), "PNG"));
    // With this variable set, a copy of the picture is kept in that directory. The result is not
    // checked, so a failed copy does not fail the test.
    if (const char* keep = std::getenv("UPEX_SCREENSHOT_DIR"))
        shot.save(QString(keep) + "/frame-with-menu.png", "PNG");
    // Not blank: the menu bar's titles leave ink above the view.
    QRect bar = main->menuBar()->geometry();
    ASSERT_GT(bar.height(), 0);
    // The background is sampled two pixels in from the right edge at mid height, away from the
    // titles on the left.
    QColor background = shot.pixelColor(bar.right() - 2, bar.center().y());
    int ink = 0;
    // Scans the left half of the bar, adding one for each pixel that differs from the background.
    // QRect::bottom is the last row inside, hence the <= below.
    for (int x = bar.left(); x < bar.left() + bar.width() / 2; ++x)
        for (int y = bar.top(); y <= bar.bottom(); ++y)
            ink += shot.pixelColor(x, y) != background;
    EXPECT_GT(ink, 20);
}
