// The main tool bar: its button sets for the document's windows, the pictures that follow the
// document's settings, the eight sizes, the right-click commands and the drag-out of the
// tool-bar base. With UPEX_SCREENSHOT_DIR set the bar is also written there at two sizes.
#include "tests/app/AppTestSupport.h"

#include "app/CVexloraToolSite.h"
#include "app/bars/CbarTool.h"
#include "engine/analysis/CjeAnalysis.h"
#include "engine/analysis/CjeGraph.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocParts.h"
#include "engine/document/parts/CjeNotes.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/ImageCodec.h"
#include "platform/windows/WindowCapture.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>

namespace {

// The negated separator width marks a gap in the expected lists below, so picture numbers and
// separators can share one vector of ints.
constexpr int S = -CbarTool::kSeparatorWidth;

// A frame of its own that records the commands its bars send.
class RecordingFrame : public CFrameWnd {
public:
    // Ids stay in the order they arrived. Tests that check several steps clear the vector before
    // each one.
    std::vector<UINT> commands;

protected:
    // Returns TRUE without calling the base, so a command is recorded and goes no further: a click
    // in a test can't start the program's real action. The high word, which holds the notification
    // code, is dropped.
    BOOL OnCommand(WPARAM wParam, LPARAM) override {
        commands.push_back(LOWORD(wParam));
        return TRUE;
    }
};

// Counts how often the bar is made and its buttons built.
class CountingBar : public CbarTool {
public:
    using CbarTool::CbarTool;
    int builds = 0;
    int creations = 0;
    // Counts before the base runs, so a failed attempt would count as well. A bar that is made
    // again calls this override too, which is how the size test tells a remake from a mere change
    // of pictures.
    BOOL Create(CWnd* parent) override {
        ++creations;
        return CbarTool::Create(parent);
    }
    bool BuildButtons() override {
        ++builds;
        return CbarTool::BuildButtons();
    }
};

// A bar of the base that holds the Model window's create pictures, which drag out.
class CreateBar : public CbarTool {
public:
    using CbarTool::CbarTool;
    // Gives the five buttons that the drag test walks through. The base's BuildButtons isn't
    // called, so none of the document's usual buttons join them.
    bool BuildButtons() override {
        static const CbarButtonEntry list[] = {{true, 57}, {true, 58}, {true, 59},
                                               {true, 60}, {true, 61}, {true, -1}};
        return ApplyButtonList(list, false);
    }
};

// Reads the bar from left to right. Separators are not filtered out, so their ids stand in the
// result too.
std::vector<UINT> Commands(const CToolBar& bar) {
    std::vector<UINT> ids;
    for (int i = 0; i < bar.GetCount(); ++i)
        ids.push_back(bar.GetItemID(i));
    return ids;
}

// The command must be on the bar. CommandToIndex gives a negative index for an absent one, and
// that index is passed on here unchecked.
int ImageOf(const CToolBar& bar, UINT command) {
    UINT id = 0;
    UINT style = 0;
    int image = -1;
    bar.GetButtonInfo(bar.CommandToIndex(command), id, style, image);
    return image;
}

UINT StyleOf(const CToolBar& bar, UINT command) {
    return bar.GetButtonStyle(bar.CommandToIndex(command));
}

// In the bar's client coordinates, as the mouse button and move messages want them. A button from
// 10 to 40 across gives 25. WM_CONTEXTMENU takes screen coordinates, so the right-click test
// converts the point first.
CPoint CentreOf(const CToolBar& bar, UINT command) {
    RECT r;
    bar.GetItemRect(bar.CommandToIndex(command), &r);
    return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// Packs a point as mouse messages carry it. Going through SHORT keeps negative values: -5 becomes
// 0xFFFB, which a handler reading signed words gets back as -5. Dragging upwards from a button can
// leave the bar's top edge and needs this.
LPARAM At(CPoint p) {
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(p.x)), static_cast<WORD>(static_cast<SHORT>(p.y)));
}

class ToolBar : public AppTest {
protected:
    // The size setting belongs to the global profile and not to this fixture, so the value found
    // here is kept and the destructor puts it back. Without that, one test's size would leak into
    // the next.
    ToolBar() {
        MakeMainFrame();
        m_previousSize = Setting();
    }
    ~ToolBar() override {
        Setting() = m_previousSize;
        if (own.m_hWnd)
            own.DestroyWindow();
        AfxPumpWaitingMessages();
    }
    // Returns a reference, so a test can write Setting() = 5. The assignment alone changes no bar:
    // the size is taken up by Create, RecreateForImageMode or RelayoutBars, and a test must call
    // one of them afterwards.
    static std::int32_t& Setting() { return CjeGlobal::Get()->GetProfile()->m_user.m_toolbarSize; }
    CVexloraDoc* NewDocument(CjeDocMode mode) {
        // The mode has to be set before OnFileNew, which makes the document in that mode. IDNO
        // answers a message box that may come up on the way, and clearing the answers keeps a
        // leftover one from answering a later box.
        app.DocServices().SetDocumentMode(mode);
        boxAnswers = {IDNO};
        app.OnFileNew();
        boxAnswers.clear();
        return GetCurrentDocument();
    }
    // The frame that holds the bars whose commands a test reads.
    RecordingFrame& OwnFrame() {
        // Made at the first call and shared by later ones, so a test that never asks for it has no
        // second frame. Docking is enabled here because the size test docks its bar at the left
        // side.
        if (!own.m_hWnd) {
            EXPECT_TRUE(own.Create(nullptr, u"bars", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 300)));
            own.EnableDocking(CBRS_ALIGN_ANY);
            own.ShowWindow(SW_SHOW);
        }
        return own;
    }
    void IdleUpdate(CWnd& bar) {
        // TRUE asks for commands without a handler to be disabled. The message is sent, not
        // posted, so the update has run when the call returns; the pump then deals with whatever
        // it posted.
        bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
        AfxPumpWaitingMessages();
    }

    RecordingFrame own;
    // The program's document as the bars of a test see it.
    CVexloraToolSite site;

private:
    std::int32_t m_previousSize = 0;
};

TEST(ToolBarButtons, SetsFollowTheDocumentsWindowsAndNotes) {
    // The pictures that open the expected lists, ending in a separator. Notes that hold text
    // change 17 to 56 inside this part, so that case writes its list out in full instead of using
    // the helper.
    const std::vector<int> head = {0, 1, 2, 3, S, 4, 6, 7, 17, S};
    auto with = [&](std::vector<int> tail) {
        std::vector<int> all = head;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    // The program's data windows give the Graph, Table, Chart and Notes buttons.
    ToolBarDocState none;
    // Filled from the site before the doc lambda copies this state, so the cases all share one set
    // of window buttons.
    none.windowButtons = CVexloraToolSite().WindowButtonImages();
    // Starts from a fresh copy of the state without a document, sets the document flag and then
    // applies the case's change. No case sees what another one set.
    auto doc = [&](auto change) {
        ToolBarDocState state = none;
        state.document = true;
        change(state);
        return state;
    };
    struct Case {
        const char* what;
        ToolBarDocState state;
        std::vector<int> images;
    };
    // The cases pin down how the groups combine. Picture 16 comes with a graph, a chart or a
    // model, but not with a table alone. Picture 24 serves both table and chart: it stands once
    // when both are open, directly after 16 for a chart alone, and behind its own separator when a
    // graph is open beside the chart.
    const Case cases[] = {
        {"no document", none, head},
        {"a document without windows", doc([](auto&) {}), with({55, 41})},
        {"notes holding text",
         doc([](auto& s) { s.notesHaveText = true; }),
         {0, 1, 2, 3, S, 4, 6, 7, 56, S, 55, 41}},
        {"graph", doc([](auto& s) { s.graph = true; }), with({55, 41, 16, S, 9, 10, 11})},
        {"table", doc([](auto& s) { s.table = true; }), with({55, 41, S, 20, 21, 22, 23, 24})},
        {"chart alone", doc([](auto& s) { s.chart = true; }), with({55, 41, 16, 24})},
        {"graph and chart", doc([](auto& s) { s.graph = s.chart = true; }),
         with({55, 41, 16, S, 9, 10, 11, S, 24})},
        {"table and chart", doc([](auto& s) { s.table = s.chart = true; }),
         with({55, 41, 16, S, 20, 21, 22, 23, 24})},
        {"model", doc([](auto& s) { s.model = true; }), with({55, 41, 16})},
        {"notes of one page, not active", doc([](auto& s) {
             s.notes = true;
             s.notesPages = 1;
         }),
         with({55, 41})},
        {"notes of two pages, not active", doc([](auto& s) {
             // Pictures 51 and 52 depend on the page count and not on the notes being active: two
             // pages bring them here, while one page adds nothing in the case before.
             s.notes = true;
             s.notesPages = 2;
         }),
         with({51, 52, S, 55, 41})},
        {"active locked notes of one page: one button, no separator", doc([](auto& s) {
             // The lock isn't set in this case, so it relies on notesLocked being true by default.
             // The unlocked cases below clear it explicitly.
             s.notes = s.notesActive = true;
             s.notesPages = 1;
         }),
         with({49, 55, 41})},
        {"active locked notes of two pages", doc([](auto& s) {
             s.notes = s.notesActive = true;
             s.notesPages = 2;
         }),
         with({51, 52, 49, S, 55, 41})},
        {"active unlocked notes of one page", doc([](auto& s) {
             // Unlocking puts 50 in the place of 49 and adds the groups from 53 on. With two
             // pages, the next case also gains 51 and 52 in front and 54 after 53.
             s.notes = s.notesActive = true;
             s.notesLocked = false;
             s.notesPages = 1;
         }),
         with({50, 53, S, 42, 43, 44, S, 48, 45, 46, 47, S, 55, 41})},
        {"active unlocked notes of two pages", doc([](auto& s) {
             s.notes = s.notesActive = true;
             s.notesLocked = false;
             s.notesPages = 2;
         }),
         with({51, 52, 50, 53, 54, S, 42, 43, 44, S, 48, 45, 46, 47, S, 55, 41})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CbarTool::MakeButtonImages(c.state), c.images);
    }
}

TEST(ToolBarButtons, SizeSettingsAndPointsLinePictures) {
    struct Size {
        int setting;
        CSize button, image;
        bool lists;
    };
    // In each row the button is the image plus 7 both ways, such as 23 x 20 in 30 x 27 and 48 x 48
    // in 55 x 55. Settings 6 and 7 repeat the sizes of 0 and 4 without image lists. Values outside
    // 0 to 7, here 8 and -1, fall back to setting 0.
    for (const Size& c : {Size{0, {30, 27}, {23, 20}, true}, Size{1, {31, 31}, {24, 24}, true},
                          Size{2, {39, 39}, {32, 32}, true}, Size{3, {43, 43}, {36, 36}, true},
                          Size{4, {53, 47}, {46, 40}, true}, Size{5, {55, 55}, {48, 48}, true},
                          Size{6, {30, 27}, {23, 20}, false}, Size{7, {53, 47}, {46, 40}, false},
                          Size{8, {30, 27}, {23, 20}, true}, Size{-1, {30, 27}, {23, 20}, true}}) {
        SCOPED_TRACE(c.setting);
        const ToolBarSizeSetting s = CbarTool::SizeOf(c.setting);
        EXPECT_EQ(s.button, c.button);
        EXPECT_EQ(s.image, c.image);
        EXPECT_EQ(s.plain == 0, c.lists);
        // For a setting without lists this asks that at least one of the two ids is zero, not that
        // both are.
        EXPECT_EQ(s.normal != 0 && s.disabled != 0, c.lists);
    }
    struct Points {
        bool joined;
        int style, size, image;
    };
    // Unjoined points give 25 + size whatever the style, so style 3 with size 1 is 26. Joined
    // points give 28 + size for style 0 and 31 + size for the other styles, so style 1 with size 2
    // is 33. A size outside 0 to 2 returns the last argument, here 99, which lets a caller keep
    // the picture it has.
    for (const Points& c :
         {Points{false, 0, 0, 25}, Points{false, 3, 1, 26}, Points{false, 0, 2, 27}, Points{true, 0, 0, 28},
          Points{true, 0, 1, 29}, Points{true, 0, 2, 30}, Points{true, 1, 0, 31}, Points{true, 2, 1, 32},
          Points{true, 1, 2, 33}, Points{true, 0, 3, 99}, Points{false, 0, -1, 99}}) {
        SCOPED_TRACE(testing::Message() << c.joined << " " << c.style << " " << c.size);
        EXPECT_EQ(CbarTool::PointsLineImage(c.joined, c.style, c.size, 99), c.image);
    }
}

// A bar holding the pictures that follow the document's settings.
class PictureBar : public CbarTool {
public:
    using CbarTool::CbarTool;
    bool BuildButtons() override {
        static const CbarButtonEntry list[] = {{true, 11}, {true, 10}, {true, 12},
                                               {true, 13}, {true, 19}, {true, -1}};
        // This override replaces the base's building, so it records the key of the current button
        // set itself. The idle update goes by that key when it decides whether the buttons must be
        // built again.
        m_key = ReadButtonSetKey();
        return ApplyButtonList(list, false);
    }
};

TEST_F(ToolBar, ButtonsFollowOpenWindowsAtTheNextIdleUpdateAndOnlyWhenTheyChange) {
    CVexloraDoc* doc = NewDocument(CjeDocMode::Sensing);
    ASSERT_NE(doc, nullptr);
    // The bar reads the program's document through the site but has the recording frame as its
    // parent, so it is independent of the main window's own tool bar.
    CountingBar bar{site};
    ASSERT_TRUE(bar.Create(&OwnFrame()));
    AfxPumpWaitingMessages();
    auto has = [&](UINT command) { return bar.CommandToIndex(command) >= 0; };
    EXPECT_TRUE(has(33627)) << "the Graph's tools";
    EXPECT_FALSE(has(33517)) << "no Table yet";

    // The count is taken after creation and the first pump, so builds that belong to making the
    // bar don't disturb the comparison.
    int builds = bar.builds;
    IdleUpdate(bar);
    IdleUpdate(bar);
    EXPECT_EQ(bar.builds, builds) << "an unchanged window set never rebuilds";

    ASSERT_TRUE(doc->ShowWindowKind(WindowKind::Table, true, false));
    IdleUpdate(bar);
    // Asks for more builds than before, not for exactly one: opening a window may bring more than
    // one change of the set.
    EXPECT_GT(bar.builds, builds);
    EXPECT_TRUE(has(33517)) << "the Table's tools";
    EXPECT_TRUE(has(35309));

    ASSERT_TRUE(doc->CloseWindowOfKind(WindowKind::Table));
    IdleUpdate(bar);
    EXPECT_FALSE(has(33517));

    builds = bar.builds;
    auto* logger = doc->m_engine.GetActiveLogger();
    ASSERT_NE(logger, nullptr);
    // Written straight into the logger, with no notification to the bar. The rebuild therefore has
    // to come from the key that the idle update reads, and exactly one is expected.
    logger->m_state = CjeLoggerState::Running;
    IdleUpdate(bar);
    EXPECT_EQ(bar.builds, builds + 1) << "a busy logger changes the key";
    EXPECT_TRUE(bar.GetButtonSetKey().loggerBusy);
    // Put back so that the teardown doesn't close a document whose logger still counts as running.
    logger->m_state = CjeLoggerState::Idle;
}

TEST_F(ToolBar, PicturesAndTicksFollowTheGraphsSettings) {
    PictureBar bar{site};
    ASSERT_TRUE(bar.Create(&OwnFrame()));
    IdleUpdate(bar);
    for (UINT command : {33503u, 33541u, 33505u, 33506u, 33516u})
        EXPECT_TRUE(StyleOf(bar, command) & TBBS_DISABLED) << command << " without a document";

    // The graph part with its parameters, where the join style lives.
    CjeDocPartCreators withGraph = CjeDocPartCreators::StandIns();
    InstallAnalysisParts(withGraph);
    app.m_docServices.SetPartCreators(withGraph);
    CVexloraDoc* doc = NewDocument(CjeDocMode::Sensing);
    app.m_docServices.SetPartCreators(CjeDocPartCreators::StandIns());
    ASSERT_NE(doc, nullptr);
    CjeGraphPart& graph = doc->m_engine.GetGraph();
    auto* params = dynamic_cast<CjeGraph*>(&graph);
    ASSERT_NE(params, nullptr);
    struct Case {
        bool join, smooth;
        int style, size;
        int image;
        bool joinTick, bestTick;
    };
    // The order matters for the last two cases: size 7 has no picture, so the button keeps 32 from
    // the case before. Elsewhere the picture follows from the settings, as in joined, style 0,
    // size 2, which gives 28 + 2 = 30. Joined and smooth together tick the best-fit button and
    // leave the join button unticked.
    for (const Case& c :
         {Case{false, false, 0, 0, 25, false, false}, Case{false, false, 0, 2, 27, false, false},
          Case{true, false, 0, 1, 29, true, false}, Case{true, true, 0, 2, 30, false, true},
          Case{true, false, 2, 0, 31, true, false}, Case{true, true, 1, 1, 32, false, true},
          Case{true, true, 1, 7, 32, false, true}}) {
        SCOPED_TRACE(testing::Message() << c.join << c.smooth << " style " << c.style << " size " << c.size);
        graph.SetJoinDisplay(c.join, c.smooth);
        params->GetParams().joinStyle = c.style;
        graph.SetPointStyle(c.size);
        IdleUpdate(bar);
        EXPECT_EQ(ImageOf(bar, 33503), c.image);
        EXPECT_EQ((StyleOf(bar, 33505) & TBBS_CHECKED) != 0, c.joinTick);
        EXPECT_EQ((StyleOf(bar, 33506) & TBBS_CHECKED) != 0, c.bestTick);
    }
    // On comes first and off second, so both the change to picture 36 with its tick and the way
    // back to 35 are seen.
    for (bool zoom : {true, false}) {
        graph.SetZoomFlag(zoom);
        IdleUpdate(bar);
        EXPECT_EQ(ImageOf(bar, 33541), zoom ? 36 : 35);
        EXPECT_EQ((StyleOf(bar, 33541) & TBBS_CHECKED) != 0, zoom);
    }
    // The picture and tick expected below hold for a compact table, so the new document's state is
    // checked first.
    ASSERT_TRUE(doc->m_engine.GetTable().IsCompact());
    EXPECT_EQ(ImageOf(bar, 33516), 37);
    EXPECT_TRUE(StyleOf(bar, 33516) & TBBS_CHECKED);
    EXPECT_FALSE(StyleOf(bar, 33516) & TBBS_DISABLED) << "Compact/Expand is always enabled";
}

TEST_F(ToolBar, SizesLoadTheirPicturesAndOnlyAChangeOfImageKindRemakesTheBarWhereItStood) {
    // Set before Create, which chooses between image lists and plain pictures from this value.
    Setting() = 5;
    RecordingFrame& owner = OwnFrame();
    CountingBar bar{site};
    ASSERT_TRUE(bar.Create(&owner));
    EXPECT_TRUE(bar.HoldsImageLists());
    EXPECT_EQ(bar.GetImageSize(), CSize(48, 48));
    EXPECT_EQ(bar.GetButtonSize(), CSize(55, 55));
    // The left side is chosen because it isn't where a bar starts out at the top. A remake that
    // forgot the docked place would show in the dock bar's id.
    owner.DockControlBar(&bar, AFX_IDW_DOCKBAR_LEFT);
    AfxPumpWaitingMessages();
    ASSERT_EQ(bar.GetDockBarID(), AFX_IDW_DOCKBAR_LEFT);
    const int count = bar.GetCount();

    Setting() = 6;
    bar.RecreateForImageMode();
    AfxPumpWaitingMessages();
    // One creation by the test and one by the change from lists (5) to plain pictures (6).
    EXPECT_EQ(bar.creations, 2);
    EXPECT_FALSE(bar.HoldsImageLists());
    EXPECT_EQ(bar.GetImageSize(), CSize(23, 20));
    EXPECT_EQ(bar.GetDockBarID(), AFX_IDW_DOCKBAR_LEFT) << "made again in its docked place";
    EXPECT_TRUE(bar.IsVisible());
    EXPECT_EQ(bar.GetCount(), count);
    // The same bar object is made again with a new window, so the frame must still find it under
    // its id.
    EXPECT_EQ(owner.GetControlBar(CbarTool::kBarId), &bar);

    // From 6 to 1 the kind changes back to lists and the bar is made a third time. From 1 to 2
    // both settings use lists, so the count stays at 3 while the image grows from 24 to 32.
    Setting() = 1;
    bar.RecreateForImageMode();
    EXPECT_EQ(bar.creations, 3);
    Setting() = 2;
    bar.RecreateForImageMode();
    EXPECT_EQ(bar.creations, 3) << "between two list sizes only the pictures change";
    EXPECT_TRUE(bar.HoldsImageLists());
    EXPECT_EQ(bar.GetImageSize(), CSize(32, 32));
    EXPECT_EQ(bar.GetButtonSize(), CSize(39, 39));
}

// A button and the menu item of the same command are one command to the user: both ask the
// whole route (view, document, child frame, main frame, application), so New and Open, which
// the application answers, and Key, which the main frame answers, are live on the bar too.
TEST_F(ToolBar, EveryButtonIsEnabledExactlyWhenItsMenuItemIs) {
    CMenu menu;
    // This is a copy loaded by the test, not the menu on the frame. Its items get their state only
    // when the frame handles WM_INITMENUPOPUP for each popup, which the walk below sends by hand.
    ASSERT_TRUE(menu.LoadMenu(128));
    auto compare = [&](const char* state) {
        SCOPED_TRACE(state);
        CbarTool& bar = frame->m_wndToolBar;
        IdleUpdate(bar);
        IdleUpdate(bar); // a changed window set rebuilds the buttons at the first update
        // A std::function because the lambda calls itself for nested popups. A popup is updated
        // before its submenus, as when a user opens them one after another.
        std::function<void(CMenu&)> open = [&](CMenu& popup) {
            frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup.m_hMenu), 0);
            for (int i = 0; i < static_cast<int>(popup.GetMenuItemCount()); ++i)
                if (CMenu* sub = popup.GetSubMenu(i))
                    open(*sub);
        };
        for (int i = 0; i < static_cast<int>(menu.GetMenuItemCount()); ++i)
            if (CMenu* popup = menu.GetSubMenu(i))
                open(*popup);
        int compared = 0;
        for (int i = 0; i < bar.GetCount(); ++i) {
            const UINT id = bar.GetItemID(i);
            // Separators have id 0, and GetMenuState returns -1 for a command the menu doesn't
            // hold. Neither has a menu item to compare with, so both are passed over.
            const UINT item = menu.GetMenuState(id, MF_BYCOMMAND);
            if (id == 0 || item == static_cast<UINT>(-1))
                continue;
            ++compared;
            const bool buttonOn = (bar.GetButtonStyle(i) & TBBS_DISABLED) == 0;
            const bool itemOn = (item & (MF_GRAYED | MF_DISABLED)) == 0;
            EXPECT_EQ(buttonOn, itemOn) << "command " << id;
        }
        // Without a lower limit the comparison would also pass if no button had matched a menu
        // item.
        EXPECT_GT(compared, 4);
    };
    compare("no document");
    for (UINT id : {57600u, 57601u})
        EXPECT_EQ(frame->m_wndToolBar.GetButtonStyle(frame->m_wndToolBar.CommandToIndex(id)) & TBBS_DISABLED,
                  0u)
            << "New and Open with no document, command " << id;

    CVexloraDoc* doc = NewDocument(CjeDocMode::Sensing);
    ASSERT_NE(doc, nullptr);
    AfxPumpWaitingMessages();
    compare("the Graph window active");
    const int key = frame->m_wndToolBar.CommandToIndex(33671);
    ASSERT_GE(key, 0);
    EXPECT_EQ(frame->m_wndToolBar.GetButtonStyle(key) & TBBS_DISABLED, 0u) << "Key";

    ASSERT_TRUE(doc->ShowWindowKind(WindowKind::Table, true, false));
    AfxPumpWaitingMessages();
    compare("the Table window active");

    ASSERT_TRUE(doc->CloseWindowOfKind(WindowKind::Table));
    // Closing both data windows leaves the document open without them, so commands take their
    // route through its own frame.
    ASSERT_TRUE(doc->CloseWindowOfKind(WindowKind::Graph));
    AfxPumpWaitingMessages();
    compare("no data window: the document's own frame active");
}

TEST_F(ToolBar, TheOptionsRelayoutMakesTheMainWindowsBarFollowTheSetting) {
    CbarTool& main = frame->m_wndToolBar;
    // The reference stays good through the changes below, as the bar is a member of the frame and
    // a remake replaces its window, not the object.
    Setting() = 1;
    app.DocServices().RelayoutBars();
    ASSERT_TRUE(main.HoldsImageLists());
    EXPECT_EQ(main.GetImageSize(), CSize(24, 24));
    // Going from 1 to 7 changes from lists to plain pictures, the case that makes the bar again.
    // Its place at the top and its buttons must survive that.
    Setting() = 7;
    app.DocServices().RelayoutBars();
    AfxPumpWaitingMessages();
    EXPECT_FALSE(main.HoldsImageLists());
    EXPECT_EQ(main.GetImageSize(), CSize(46, 40));
    EXPECT_EQ(main.GetDockBarID(), AFX_IDW_DOCKBAR_TOP);
    EXPECT_GT(main.GetCount(), 0);
}

TEST_F(ToolBar, RightClicksSendTheSecondCommandToTheOwner) {
    Setting() = 0;
    ASSERT_NE(NewDocument(CjeDocMode::Sensing), nullptr);
    RecordingFrame& owner = OwnFrame();
    owner.MoveWindow(0, 0, 1400, 300);
    CbarTool bar{site};
    ASSERT_TRUE(bar.Create(&owner));
    AfxPumpWaitingMessages();
    // Clears the record, then sends the context menu message for the button's centre in screen
    // coordinates. It returns a copy of what the owner received, so an empty result means that the
    // button has no second command.
    auto rightClick = [&](UINT command) {
        owner.commands.clear();
        CPoint p = CentreOf(bar, command);
        bar.ClientToScreen(&p);
        bar.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(bar.m_hWnd), At(p));
        return owner.commands;
    };
    using Sent = std::vector<UINT>;
    EXPECT_EQ(rightClick(33503), Sent{33561});
    EXPECT_EQ(rightClick(33541), Sent{33504});
    EXPECT_EQ(rightClick(33627), Sent{32823}) << "sensing mode";
    EXPECT_EQ(rightClick(57600), Sent{});

    CVexloraDoc* timing = NewDocument(CjeDocMode::Timing);
    ASSERT_NE(timing, nullptr);
    // The bar shows 33627 only while a Graph window is open. The index check after the idle update
    // makes sure the button is there, so that the empty answer comes from the mode and not from a
    // missing button.
    ASSERT_TRUE(timing->ShowWindowKind(WindowKind::Graph, true, false));
    IdleUpdate(bar);
    ASSERT_GE(bar.CommandToIndex(33627), 0);
    EXPECT_EQ(rightClick(33627), Sent{}) << "the timespan belongs to sensing only";
    EXPECT_EQ(rightClick(33503), Sent{33561});
}

TEST_F(ToolBar, DraggingACreateButtonOutSendsItsDragCommandOnce) {
    Setting() = 0;
    RecordingFrame& owner = OwnFrame();
    CreateBar bar{site};
    ASSERT_TRUE(bar.Create(&owner));
    AfxPumpWaitingMessages();
    const int dx = GetSystemMetrics(SM_CXDRAG);
    const int dy = GetSystemMetrics(SM_CYDRAG);
    ASSERT_GT(dx, 0);
    ASSERT_GT(dy, 0);
    using Sent = std::vector<UINT>;

    // Past the distance sideways: the command once, and the press is over.
    CPoint p = CentreOf(bar, 33564);
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(p));
    // The press already settles which command a drag would send. Button 33564 stands second in the
    // list below, so its command is 35051 + 1.
    EXPECT_EQ(bar.GetArmedDragCommand(), 35052u);
    bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(p + CSize(dx, 0)));
    EXPECT_EQ(owner.commands, Sent{}) << "moving the drag distance itself is not yet a drag";
    // With a drag distance of 4, a move of 4 sends nothing and a move of 5 sends the command. That
    // ends the press, so the further move and the release add no second one.
    bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(p + CSize(dx + 1, 0)));
    bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(p + CSize(dx + 40, 0)));
    bar.SendMessage(WM_LBUTTONUP, 0, At(p + CSize(dx + 40, 0)));
    EXPECT_EQ(owner.commands, Sent{35052});

    // Upwards past the distance, on each of the create buttons.
    const UINT buttons[] = {33562, 33564, 33607, 35003, 35004};
    // Command and button go by position: 33562 sends 35051 and 35004 sends 35055. No release is
    // sent between the turns, because the drag itself has ended the press.
    for (int i = 0; i < 5; ++i) {
        owner.commands.clear();
        p = CentreOf(bar, buttons[i]);
        bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(p));
        bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(p - CSize(0, dy + 1)));
        EXPECT_EQ(owner.commands, Sent{static_cast<UINT>(35051 + i)});
    }

    // A release where the press was disarms: moving later drags nothing.
    owner.commands.clear();
    p = CentreOf(bar, 33562);
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(p));
    bar.SendMessage(WM_LBUTTONUP, 0, At(p));
    // Zero means that no button is armed. The large move after it still reports the left button as
    // down, so the disarmed state alone must keep it quiet.
    EXPECT_EQ(bar.GetArmedDragCommand(), 0u);
    bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(p + CSize(100, 100)));
    EXPECT_EQ(owner.commands, Sent{});

    // The main bar's own buttons drag nothing out.
    CbarTool main{site};
    // The ids tried here include those of separators, which must have no drag command either.
    ASSERT_TRUE(main.Create(&owner));
    for (UINT command : Commands(main))
        EXPECT_EQ(main.GetDragCommand(command), 0u) << command;
}

// The bar's picture as the screen shows it.
DibPixels Shot(CWnd& bar) {
    RECT client;
    bar.GetClientRect(&client);
    DibPixels out;
    out.width = client.right;
    out.height = client.bottom;
    if (out.width <= 0 || out.height <= 0)
        return out;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = out.width;
    // A negative height makes the bitmap top-down, so the first pixel is the top left one and row
    // y starts at y * width. At 32 bits a row needs no padding, which allows the single copy
    // below.
    info.bmiHeader.biHeight = -out.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP shot = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    HGDIOBJ old = memory.SelectObject(shot);
    PrintWindow(bar.m_hWnd, memory.GetSafeHdc(), PW_CLIENTONLY);
    // GDI may hold drawing calls back in a batch. The flush completes them before the pixels are
    // read directly from memory.
    GdiFlush();
    const auto* px = static_cast<const DWORD*>(bits);
    out.pixels.assign(px, px + static_cast<std::size_t>(out.width) * out.height);
    // GDI drawing generally leaves the top byte at zero, which would make the encoded picture
    // transparent.
    for (auto& p : out.pixels)
        p |= 0xFF000000u;
    // The bitmap has to leave the DC before it can be deleted. The pixels were copied before this,
    // since deleting the section frees the memory behind bits.
    memory.SelectObject(old);
    DeleteObject(shot);
    return out;
}

TEST_F(ToolBar, TheBarDrawsItsPicturesAtTheSmallestAndTheLargestSize) {
    CVexloraDoc* doc = NewDocument(CjeDocMode::Sensing);
    ASSERT_NE(doc, nullptr);
    // Opening the Table adds its tools to the Graph's, so more pictures are drawn.
    ASSERT_TRUE(doc->ShowWindowKind(WindowKind::Table, true, false));
    RecordingFrame& owner = OwnFrame();
    owner.MoveWindow(0, 0, 1600, 300);
    for (int setting : {0, 5}) {
        SCOPED_TRACE(setting);
        Setting() = setting;
        // A new bar for each setting, because Create takes the size. It is destroyed at the end of
        // the turn, before the next one is made on the same frame.
        CbarTool bar{site};
        ASSERT_TRUE(bar.Create(&owner));
        AfxPumpWaitingMessages();
        const DibPixels shot = Shot(bar);
        ASSERT_GT(shot.width, 0);
        EXPECT_GE(shot.height, CbarTool::SizeOf(setting).image.cy);
        const std::set<std::uint32_t> colours(shot.pixels.begin(), shot.pixels.end());
        // A bar with blank buttons shows just a few face and edge colours, so more than 16 is
        // taken as proof that pictures were drawn.
        EXPECT_GT(colours.size(), 16u) << "the pictures are drawn";
        if (const char* folder = std::getenv("UPEX_SCREENSHOT_DIR")) {
            std::vector<unsigned char> png;
            ASSERT_TRUE(ImageCodecEncodePng(shot, png));
            std::ofstream(std::string(folder) + "/main-tool-bar-size-" + std::to_string(setting) + ".png",
                          std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        }
        bar.DestroyWindow();
        AfxPumpWaitingMessages();
    }
}

} // namespace
