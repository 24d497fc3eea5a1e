// Every command the document, its views and the main frame handle must be within a user's
// reach: a menu item, a key, a tool-bar or panel button the program builds sends it, or the
// program's own code posts it. The test walks what the program builds (the menu bar, the
// key tables, the bars, the right-click menus) and names every command nobody sends.
#include "tests/app/CommandTestSupport.h"

#include "app/CMainFrame.h"
#include "app/bars/CbarModel.h"
#include "app/bars/CbarTool.h"
#include "core/CxxFileSpec.h"
#include "engine/analysis/CjeCursor.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeItemData.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeTable.h"
#include "framework/CaaPopupMenu.h"
#include "platform/windows/Accelerators.h"
#include "platform/windows/CMenu.h"
#include "resources/resource.h"
#include "views/window/CcfModel.h"
#include "views/window/CvModel.h"

#include <cmath>
#include <set>
#include <sstream>

namespace command_reach {

struct Range {
    UINT first;
    UINT last;
};

// The command tables: the engine document's and the document's commands, the logging, scope
// and output commands, the Model view's, and the commands the frame and its bars handle.
const Range kTables[] = {
    // analysis tools, cursor and cursor keys
    {32854, 32864},
    {33507, 33507},
    {33501, 33501},
    {33508, 33508},
    {32776, 32778},
    {32801, 32801},
    {32839, 32839},
    {33593, 33596},
    {33625, 33626},
    {35212, 35213},
    {35164, 35164},
    {35310, 35310},
    // control panel
    {32779, 32795},
    {32797, 32800},
    // channel menu
    {32836, 32838},
    {33622, 33623},
    {35405, 35407},
    // graph, chart, digits and model display
    {33502, 33506},
    {33627, 33627},
    {35257, 35257},
    {33561, 33561},
    {33541, 33541},
    {33534, 33539},
    {33602, 33604},
    {33629, 33630},
    {33520, 33520},
    {33645, 33647},
    {33628, 33628},
    {35005, 35005},
    {35131, 35131},
    // table and data
    {33516, 33518},
    {35229, 35230},
    {33521, 33522},
    {33569, 33572},
    {33575, 33575},
    {33568, 33568},
    {35309, 35309},
    {32841, 32841},
    {33624, 33624},
    {35259, 35259},
    {32840, 32840},
    {33542, 33542},
    {33605, 33605},
    {35311, 35311},
    {33581, 33581},
    {33599, 33599},
    // model objects and formulae
    {33562, 33564},
    {35003, 35004},
    {33607, 33607},
    {33543, 33543},
    {33612, 33612},
    {33632, 33632},
    {33634, 33634},
    {34000, 34999},
    {57000, 57499},
    // application, help, notes pages and windows
    {33665, 33665},
    {33669, 33669},
    {35234, 35235},
    {33565, 33565},
    {33666, 33666},
    {57604, 57604},
    {32852, 32853},
    {32846, 32846},
    {32850, 32850},
    {33514, 33514},
    // (33519, the Graph window command's second number, runs what View > Graph's 32852 runs:
    // the Parts give it no sender of its own.)
    // logging
    {32771, 32772},
    {32824, 32826},
    {32805, 32808},
    {32818, 32818},
    {32832, 32833},
    {32803, 32804},
    {32834, 32835},
    {33600, 33600},
    {33621, 33621},
    {32821, 32823},
    {32810, 32817},
    {32819, 32819},
    {32865, 32868},
    {32828, 32831},
    // scope
    {35312, 35313},
    {35321, 35321},
    {35392, 35394},
    {35396, 35397},
    {35399, 35403},
    // copy, pictures, print and merge
    {33583, 33587},
    {33589, 33592},
    {57607, 57607},
    {57609, 57609},
    {32848, 32848},
    // the Model view
    {33606, 33606},
    {35014, 35014},
    {57632, 57632},
    {35076, 35080},
    {35011, 35011},
    {35051, 35055},
    {35261, 35261},
    // the main frame and its tool bar
    {32842, 32844},
    {33580, 33580},
    {33667, 33667},
    {33611, 33611},
    {33635, 33635},
    {33671, 33671},
    {57600, 57601},
    {57603, 57603},
    {57634, 57635},
    {57637, 57637},
    {57643, 57644},
};

// Sent by the program's own code rather than by an item or a key of their own.
const Range kPostedByCode[] = {
    // The control panel's nudge buttons repeat these while held, and send the other way's
    // on a right click (CbarCtrl).
    {32776, 32776},
    {32778, 32778},
    {33625, 33626},
    // The status bar's progress thumb, pointed at while the cursor shows (CaacStatusProgress::PointAt).
    {35164, 35164},
    // The tool bar's right click: point size on Points/Line, automatic zoom on Zoom, the
    // timespan on Axes in sensing mode (CbarTool::OnContextMenu).
    {33561, 33561},
    {33504, 33504},
    {32823, 32823},
    // The picker menus of the Graph, Chart and Digits (CcmChannel::Build): time units, edit
    // channels and constants, no right axis, chart label, scale, grid and direction, the
    // digits' multiple, name, unit and label.
    {33534, 33539},
    {32840, 32840},
    {33542, 33542},
    {35257, 35257},
    {33602, 33604},
    {33629, 33630},
    {33628, 33628},
    {33645, 33647},
    // The document's formula and drawing menus number their channels from 57000 and 34000
    // (CVexloraDoc::ShowFormulaMenu, CVexloraDoc::BuildDrawMenu).
    {57000, 57499},
    {34000, 34999},
    // A scope panel stores its input choice and posts this (CVexloraDoc::PostScopeSetInput).
    {35403, 35403},
};

bool InRanges(UINT id, const Range* begin, const Range* end) {
    return std::any_of(begin, end, [id](const Range& r) { return id >= r.first && id <= r.last; });
}

// Every command of a menu and its popups.
void CollectMenu(HMENU menu, std::set<UINT>& into) {
    CMenu* m = CMenu::FromHandle(menu);
    if (!m)
        return;
    for (UINT i = 0; i < m->GetMenuItemCount(); ++i) {
        if (CMenu* sub = m->GetSubMenu(static_cast<int>(i))) {
            CollectMenu(sub->m_hMenu, into);
            continue;
        }
        if (const UINT id = m->GetMenuItemID(static_cast<int>(i)); id != 0 && id != static_cast<UINT>(-1))
            into.insert(id);
    }
}

void CollectKeys(HACCEL keys, std::set<UINT>& into) {
    const int count = CopyAcceleratorTable(keys, nullptr, 0);
    std::vector<ACCEL> entries(static_cast<std::size_t>(std::max(count, 0)));
    CopyAcceleratorTable(keys, entries.data(), count);
    for (const ACCEL& a : entries)
        into.insert(a.cmd);
}

void CollectBar(const CToolBar& bar, std::set<UINT>& into) {
    for (int i = 0; i < bar.GetCount(); ++i)
        if (const UINT id = bar.GetItemID(i); id != ID_SEPARATOR)
            into.insert(id);
}

void CollectChildren(CWnd& parent, std::set<UINT>& into) {
    for (CWnd* child = parent.GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
        if (const int id = child->GetDlgCtrlID(); id > 0)
            into.insert(static_cast<UINT>(id));
}

class CommandReach : public CommandTest {};

TEST_F(CommandReach, EveryCommandOfTheTablesIsSentByAMenuKeyBarOrTheProgramsCode) {
    CVexloraDoc* doc = NewDocument(CjeDocMode::Sensing);
    ASSERT_NE(doc, nullptr);
    std::set<UINT> sent;

    // The menu bar as the frame shows it: its own menu initialisation runs first.
    ASSERT_NE(frame->GetMenu(), nullptr);
    frame->SendMessage(WM_INITMENU, reinterpret_cast<WPARAM>(frame->GetMenu()->m_hMenu), 0);
    CollectMenu(frame->GetMenu()->m_hMenu, sent);
    // The frame's keys, the cursor keys, the Scope window's and the snapshot's Space.
    CollectKeys(frame->GetDefaultAccelerator(), sent);
    for (HACCEL keys : frame->GetKeyTables())
        CollectKeys(keys, sent);

    // The tool bar with every data window open, and the drag-outs of its buttons.
    for (UINT window : {32852u, 32853u, 32846u, 32850u, 33514u})
        Command(window);
    AfxPumpWaitingMessages();
    frame->RecalcLayout();
    CollectBar(frame->m_wndToolBar, sent);
    // The Notes window's own buttons, while it is active and being edited.
    ToolBarDocState notes;
    notes.document = notes.notes = notes.notesActive = true;
    notes.notesLocked = false;
    notes.notesPages = 2;
    for (bool locked : {false, true}) {
        notes.notesLocked = locked;
        for (int image : CbarTool::MakeButtonImages(notes))
            if (image >= 0)
                sent.insert(frame->m_wndToolBar.GetImageCommands()[image]);
    }
    // The control panel's buttons, and the Model window's create and model tool bars.
    CollectChildren(frame->m_wndCtrlBar, sent);
    auto* model = dynamic_cast<CvModel*>(doc->FindViewOfKind(WindowKind::Model));
    ASSERT_NE(model, nullptr);
    auto* modelFrame = dynamic_cast<CcfModel*>(model->GetParentFrame());
    ASSERT_NE(modelFrame, nullptr);
    auto* runBar = dynamic_cast<CbarModel*>(modelFrame->GetRunBar());
    ASSERT_NE(runBar, nullptr);
    for (CbarBase* bar : {static_cast<CbarBase*>(&runBar->GetCreateBar()),
                          static_cast<CbarBase*>(&runBar->GetModelToolBar())}) {
        CollectBar(*bar, sent);
        for (int i = 0; i < bar->GetCount(); ++i)
            if (const UINT drag = bar->GetDragCommand(bar->GetItemID(i)))
                sent.insert(drag);
    }
    for (int i = 0; i < frame->m_wndToolBar.GetCount(); ++i)
        if (const UINT drag = frame->m_wndToolBar.GetDragCommand(frame->m_wndToolBar.GetItemID(i)))
            sent.insert(drag);

    // The right-click menus: a channel's, the Scope view's and the Model view's background.
    CaaPopupMenu channelMenu;
    ASSERT_TRUE(doc->LoadChannelMenu(channelMenu));
    CollectMenu(channelMenu.m_hMenu, sent);
    CaaPopupMenu scopeMenu;
    ASSERT_TRUE(scopeMenu.LoadFromResource(IDR_SCOPE_MENU));
    CollectMenu(scopeMenu.m_hMenu, sent);
    int modelMenus = 0;
    MenuTrackHook previous = SetMenuTrackHook([&](HMENU menu, UINT, POINT, HWND) -> UINT {
        ++modelMenus;
        CollectMenu(menu, sent);
        return 0;
    });
    CRect client;
    model->GetClientRect(&client);
    const LPARAM corner = MAKELPARAM(client.right - 2, client.bottom - 2);
    model->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, corner);
    model->SendMessage(WM_RBUTTONUP, 0, corner);
    SetMenuTrackHook(std::move(previous));
    EXPECT_EQ(modelMenus, 1) << "a right click on the Model window's background offers its menu";

    std::ostringstream nobody;
    for (const Range& r : kTables)
        for (UINT id = r.first; id <= r.last; ++id)
            if (!sent.count(id) && !InRanges(id, std::begin(kPostedByCode), std::end(kPostedByCode)))
                nobody << ' ' << id;
    EXPECT_EQ(nobody.str(), "") << "commands no menu, key, bar or code sends";
}

// The row commands beside Search, as the menu sends them through the frame: rows marked
// by a search are shown alone, hidden, shown with the rest again, and unmarked.
TEST_F(CommandReach, TheRowCommandsShowHideAndClearTheMarkedRows) {
    CVexloraDoc* doc = NewDocument(CjeDocMode::Sensing);
    CjeDoc& engine = doc->GetEngineDoc();
    ASSERT_TRUE(engine.SetItemCount(5));
    auto* itemChannel = dynamic_cast<CjeItemDataOwner*>(engine.GetSys()->GetItemChannel());
    ASSERT_NE(itemChannel, nullptr);
    CjeItemData& rows = itemChannel->GetItemData();
    rows.RebuildRows();
    for (int item : {1, 3})
        rows.items.items[static_cast<std::size_t>(item)].flags |= CjeTableItem::kMarked;
    rows.SetRowFilter(1);
    ASSERT_EQ(rows.RowCount(), 2) << "as a search leaves them";

    struct Case {
        UINT command;
        std::vector<std::int32_t> shown;
    };
    const Case cases[] = {{ID_TABLE_HIDE_SELECTION, {0, 2, 4}},
                          {ID_TABLE_SHOW_SELECTION, {1, 3}},
                          {ID_TABLE_SHOW_ALL, {0, 1, 2, 3, 4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_TRUE(Shown(c.command).enabled);
        Command(c.command);
        EXPECT_EQ(std::vector<std::int32_t>(rows.rowOrder.entries.begin(), rows.rowOrder.entries.end()),
                  c.shown);
    }
    Command(ID_TABLE_CLEAR_SELECTION);
    for (int item = 0; item < 5; ++item)
        EXPECT_FALSE(rows.items.items[static_cast<std::size_t>(item)].Has(CjeTableItem::kMarked)) << item;
}

// The cursor drives the main frame's status bar: its progress bar shows where the cursor
// stands, clearing the cursor hides it, and a click on the bar moves the cursor there.
TEST_F(CommandReach, TheCursorDrivesTheStatusBarAndAClickOnItsBarMovesTheCursor) {
    const std::u16string sample = CxxFileSpec::GetProgramDataFolder() + u"Samples/Data/Damped pendulum.jsm";
    boxAnswers = {IDNO};
    auto* doc = dynamic_cast<CVexloraDoc*>(app.OpenDocumentFile(sample.c_str()));
    ASSERT_NE(doc, nullptr);
    AfxPumpWaitingMessages();
    CjeDoc& engine = doc->GetEngineDoc();
    auto& cursor = dynamic_cast<CjeCursor&>(engine.GetCursor());
    const int items = engine.GetItemCount();
    ASSERT_GT(items, 20);
    CaacStatusProgress& bar = frame->m_wndStatusBar.m_progress;
    ASSERT_FALSE(bar.m_shown);

    const int item = items / 4;
    cursor.SetReadingsMode(item);
    ASSERT_TRUE(cursor.shown);
    EXPECT_TRUE(bar.m_shown);
    EXPECT_TRUE(bar.IsWindowVisible());
    const long expected =
        std::lround(bar.m_low + (bar.m_high - bar.m_low) * double(item) / double(items - 1));
    EXPECT_EQ(bar.m_pos, expected);

    // Half way along the bar is the middle item.
    CRect client;
    bar.GetClientRect(&client);
    ASSERT_GT(client.Width(), 0);
    const LPARAM middle = MAKELPARAM(client.Width() / 2, client.Height() / 2);
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, middle);
    bar.SendMessage(WM_LBUTTONUP, 0, middle);
    const double fraction = double(client.Width() / 2) / double(client.Width());
    EXPECT_EQ(cursor.position.item, static_cast<int>(std::floor((items - 1) * fraction + 0.5)));

    cursor.Clear();
    EXPECT_FALSE(bar.m_shown);
    EXPECT_FALSE(bar.IsWindowVisible());
}

} // namespace command_reach
