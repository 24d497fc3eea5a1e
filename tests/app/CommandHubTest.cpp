// The document's command hub: the update rules of its commands over states of the engine
// document, and the commands whose work the hub does itself.
#include "engine/document/parts/CjeViewHint.h"
#include "engine/analysis/CjeCursor.h"
#include "engine/analysis/CjeGraph.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeUpdateHint.h"
#include "framework/CaaPopupMenu.h"
#include "resources/resource.h"
#include "tests/app/CommandTestSupport.h"
#include "app/CVexloraWindows.h"
#include "app/CMainFrame.h"
#include "app/CcfBase.h"

#include <algorithm>

namespace {

class CommandHub : public CommandTest {
protected:
    CommandHub() : doc(NewDocument(CjeDocMode::Sensing)) {}
    CjeDoc& Engine() { return doc->GetEngineDoc(); }
    CjeCursor& Cursor() { return dynamic_cast<CjeCursor&>(Engine().GetCursor()); }
    CjeGraphParam& GraphParams() { return dynamic_cast<CjeGraph&>(Engine().GetGraph()).GetParams(); }
    int CountOfKind(CjeSOBKind kind) {
        return static_cast<int>(std::count_if(Engine().GetSys()->GetAll().begin(),
                                              Engine().GetSys()->GetAll().end(),
                                              [kind](const CjeSOB* o) { return o->GetKind() == kind; }));
    }

    CVexloraDoc* doc;
};

TEST_F(CommandHub, ToolTicksFollowTheToolModeBits) {
    ASSERT_TRUE(Engine().SetItemCount(5));
    struct Case {
        int mode;
        UINT id;
        bool ticked;
    };
    const Case cases[] = {
        {1, 32854, true},   {1024, 32854, true}, {1040, 32854, true}, {2, 32854, false},
        {3, 32855, false},  {7, 32855, false},   {3, 32854, true},    {7, 32854, true},
        {18, 32855, true},  {2, 32855, true},    {16, 32859, true},   {1040, 32859, true},
        {64, 32859, false}, {128, 32856, true},  {256, 32862, true},  {512, 32863, true},
        {32, 32857, true},  {64, 32858, true},   {2048, 32864, true}, {4096, 33507, true},
        {0, 33507, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " command " << c.id);
        Cursor().toolMode = c.mode;
        const ItemState state = Shown(c.id);
        EXPECT_TRUE(state.enabled);
        EXPECT_EQ(state.checked, c.ticked);
    }
    Cursor().toolMode = 0;
    Cursor().lock = true;
    EXPECT_TRUE(Shown(32860).checked);
    Cursor().lock = false;
    EXPECT_FALSE(Shown(32860).checked);
}

TEST_F(CommandHub, DataToolsNeedItemsAndNoRunAndIdleCommandsNeedAnIdleLogger) {
    const UINT tools[] = {32854, 32856, 32862, 32855, 32863, 32857, 32858, 32864, 33507, 32859, 32860};
    const UINT idle[] = {32861, 33501, 33508, 32839, 32836, 32837, 33502, 33627, 33534, 33539,          33518,
                         32841, 32840, 33542, 33605, 33562, 35004, 33543, 33612, 32848, ID_FILE_SAVE_AS};
    // Handled without a rule of their own: always there.
    const UINT plain[] = {32777, 32801, 33593, 35310, 32779, 32794, 33503, 33517, 35257, 33628};

    Engine().SetItemCount(0);
    for (UINT id : tools)
        EXPECT_FALSE(Shown(id).enabled) << id;
    ASSERT_TRUE(Engine().SetItemCount(3));
    for (UINT id : tools)
        EXPECT_TRUE(Shown(id).enabled) << id;
    for (UINT id : idle)
        EXPECT_TRUE(Shown(id).enabled) << id;

    ActiveLogger()->SetState(CjeLoggerState::Running);
    for (UINT id : tools)
        EXPECT_FALSE(Shown(id).enabled) << id;
    for (UINT id : idle)
        EXPECT_FALSE(Shown(id).enabled) << id;
    for (UINT id : plain)
        EXPECT_TRUE(Shown(id).enabled) << id;
    // Stop stays available while the run goes on.
    ActiveLogger()->m_stopEnabled = true;
    EXPECT_TRUE(Shown(32825).enabled);
    ActiveLogger()->m_stopEnabled = false;
    EXPECT_FALSE(Shown(32825).enabled);
    ActiveLogger()->SetState(CjeLoggerState::Idle);
}

TEST_F(CommandHub, StartTestAndSnapshotFollowTheLoggersStartQueries) {
    const UINT start[] = {32771, 32824};
    const UINT others[] = {32818, 32826, 32805, 32806, 32832};
    // No interface: nothing can start, and GetOneKey is grey whatever happens.
    for (UINT id : start)
        EXPECT_FALSE(Shown(id).enabled) << id;
    for (UINT id : others)
        EXPECT_FALSE(Shown(id).enabled) << id;
    EXPECT_FALSE(Shown(33565).enabled);

    // A replay that has ended may be started again; testing and snapshots still need the
    // interface.
    ActiveLogger()->ArmReplay();
    for (UINT id : start)
        EXPECT_TRUE(Shown(id).enabled) << id;
    for (UINT id : others)
        EXPECT_EQ(Shown(id).enabled,
                  id == 32818 || id == 32826 ? ActiveLogger()->CanTest() : ActiveLogger()->CanStep())
            << id;
    EXPECT_FALSE(Shown(33565).enabled);
    // While it replays nothing starts.
    ActiveLogger()->SetState(CjeLoggerState::Running);
    for (UINT id : start)
        EXPECT_FALSE(Shown(id).enabled) << id;
    ActiveLogger()->SetState(CjeLoggerState::Idle);
    ActiveLogger()->CancelReplay();
}

TEST_F(CommandHub, CyclePanesStepsTheLayoutAndDropsTheRightAxisOnceSplit) {
    struct Case {
        int layout;
        int format;
        int active;
        int newLayout;
        int newFormat;
        int newActive;
    };
    const Case cases[] = {
        {0, 2, 0, 1, 0, 0}, {0, 4, 0, 1, 1, 0}, {0, 5, 0, 1, 1, 0}, {0, 1, 0, 1, 1, 0},  {0, 3, 0, 1, 3, 0},
        {1, 2, 1, 2, 2, 1}, {2, 4, 2, 3, 4, 0}, {3, 2, 1, 0, 2, 0}, {7, 2, -1, 0, 2, 0},
    };
    // A second value channel of its own quantity, as the user makes one, for the layouts with
    // a right axis (the new document's empty timing channel is no use to a sensing document).
    Command(33562);
    HintRecorder view;
    doc->AddView(&view);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout << " format " << c.format);
        CjeGraphParam& params = GraphParams();
        params.paneLayout = c.layout;
        params.format = ChartFormatOfStored(c.format);
        params.activePane = c.active;
        Engine().m_modified = false;
        view.hints.clear();
        Command(35310);
        EXPECT_EQ(params.paneLayout, c.newLayout);
        EXPECT_EQ(StoredChartFormat(params.format), c.newFormat);
        EXPECT_EQ(params.activePane, c.newActive);
        EXPECT_TRUE(Engine().IsModified());
        EXPECT_EQ(view.Count(CjeHint::AxisChannelChanged), 1);
    }
    doc->RemoveView(&view);
}

TEST_F(CommandHub, TimeUnitCommandsPassTheirUnits) {
    CjeChannel* time = Engine().GetSys()->GetTimeChannel();
    ASSERT_NE(time, nullptr);
    const int units[] = {-1000000, -1000, 1, 60, 3600, 86400};
    // From the last back to the first, so that each command changes the unit.
    for (int i = 5; i >= 0; --i) {
        Command(33534 + static_cast<UINT>(i));
        EXPECT_EQ(time->GetTimeUnit(), units[i]) << i;
    }
}

TEST_F(CommandHub, ModelObjectCommandsCreateTheirKindsWithTheirHintsAndMarkTheDocumentChanged) {
    struct Case {
        UINT id;
        CjeSOBKind kind;
        CjeHint hint;
    };
    const Case cases[] = {{33562, CjeSOBKind::Variable, CjeHint::ChannelCreated},
                          {33563, CjeSOBKind::Formula, CjeHint::FormulaCreated},
                          {33564, CjeSOBKind::Constant, CjeHint::ConstantCreated},
                          {35003, CjeSOBKind::Group, CjeHint::GroupCreated},
                          {35004, CjeSOBKind::Rule, CjeHint::RuleCreated}};
    HintRecorder view;
    doc->AddView(&view);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const int before = CountOfKind(c.kind);
        view.hints.clear();
        doc->SetModifiedFlag(FALSE);
        Command(c.id);
        EXPECT_EQ(CountOfKind(c.kind), before + 1);
        EXPECT_EQ(view.Count(c.hint), 1);
        // A new box, empty as it is, is part of the document: closing must ask about it.
        EXPECT_TRUE(doc->IsModified());
    }
    doc->RemoveView(&view);
}

TEST_F(CommandHub, ChannelMenuCommandsNeedTheMenuChannel) {
    CjeChannel* time = Engine().GetSys()->GetTimeChannel();
    ASSERT_NE(time, nullptr);
    const CjeGraphParam before = GraphParams();
    const int objects = Engine().GetSys()->GetAll().Count();
    Engine().m_modified = false;
    for (UINT id : {32836u, 32837u, 32838u, 33622u, 33623u, 35406u, 35407u, 35405u, 32839u})
        Command(id);
    EXPECT_EQ(GraphParams().left, before.left);
    EXPECT_EQ(GraphParams().right, before.right);
    EXPECT_EQ(GraphParams().x, before.x);
    EXPECT_EQ(Engine().GetSys()->GetAll().Count(), objects);
    EXPECT_FALSE(Engine().IsModified());
    EXPECT_FALSE(Shown(35405).enabled);

    // The menu channel goes with its object: a later command finds none.
    Engine().SetContextChannel(time);
    doc->UpdateAllViews(nullptr, CjeHint::ObjectDeleted, static_cast<CjeSOB*>(time));
    EXPECT_EQ(Engine().GetContextChannel(), nullptr);
}

// What a right click on a channel row, a Key bar slot or a Table heading opens: the engine asks
// the framework document for its channel menu, Edit... first.
TEST_F(CommandHub, TheChannelMenuOfAChannelListsTheMenuChannelCommands) {
    CjeChannel* time = Engine().GetSys()->GetTimeChannel();
    ASSERT_NE(time, nullptr);
    CaaPopupMenu menu;
    menu.Create();
    ASSERT_TRUE(Engine().ShowObjectMenu(&menu, time));
    EXPECT_EQ(Engine().GetContextChannel(), time);
    std::vector<UINT> ids;
    for (int i = 0; i < static_cast<int>(menu.GetMenuItemCount()); ++i)
        ids.push_back(menu.GetMenuItemID(i));
    EXPECT_EQ(ids, (std::vector<UINT>{32836, 32837, 32838, 33622, 0, 33623, 35406, 35407, 0, 32839, 35405}));
    EXPECT_TRUE(Shown(32836).enabled) << "Edit... acts on the menu channel";
}

TEST_F(CommandHub, DrawingMenuEntriesEndTheDrawingTool) {
    Cursor().toolMode = 10;
    Cursor().shown = true;
    EXPECT_TRUE(Shown(33632).checked);
    const int objects = Engine().GetSys()->GetAll().Count();
    Command(34000);
    EXPECT_FALSE(Cursor().shown);
    EXPECT_EQ(Engine().GetSys()->GetAll().Count(), objects);
}

TEST_F(CommandHub, PromptsFollowTheLoggingMode) {
    struct Case {
        CjeDocMode mode;
        UINT command;
        UINT text;
    };
    const Case cases[] = {
        {CjeDocMode::Sensing, 32824, 6553},   {CjeDocMode::Timing, 32824, 6555},
        {CjeDocMode::Modelling, 32824, 6557}, {CjeDocMode::Sensing, 32825, 6554},
        {CjeDocMode::Timing, 32825, 6556},    {CjeDocMode::Modelling, 32825, 6558},
        {CjeDocMode::Timing, 33627, 33502},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << DocModeNumber(c.mode) << " command " << c.command);
        Engine().m_mode = c.mode;
        CxxTString text;
        ASSERT_TRUE(doc->GetCommandPrompt(c.command, text));
        EXPECT_EQ(text, CxxMessages().GetText(c.text));
    }
    CxxTString text;
    EXPECT_FALSE(doc->GetCommandPrompt(33502, text));
    EXPECT_FALSE(doc->GetCommandPrompt(32771, text));
}

TEST_F(CommandHub, PauseLoggingAndHideClearEachOtherOnlyInSensing) {
    Command(32834);
    EXPECT_TRUE(Shown(32834).checked);
    Command(32835);
    EXPECT_TRUE(Shown(32835).checked);
    EXPECT_FALSE(Shown(32834).checked);
    Command(32834);
    EXPECT_TRUE(Shown(32834).checked);
    EXPECT_FALSE(Shown(32835).checked);

    Command(32829);
    EXPECT_EQ(Engine().GetMode(), CjeDocMode::Timing);
    EXPECT_FALSE(Shown(32834).enabled);
    EXPECT_FALSE(Shown(32835).enabled);
    EXPECT_FALSE(Shown(32834).checked);
}

TEST_F(CommandHub, ModeCommandsChangeTheOpenDocumentsMode) {
    const int untitled = GetCurrentDocument() ? 1 : 0;
    ASSERT_EQ(untitled, 1);
    Command(32831);
    EXPECT_EQ(GetCurrentDocument(), doc);
    EXPECT_EQ(Engine().GetMode(), CjeDocMode::Modelling);
    EXPECT_TRUE(Shown(32830).checked);
    EXPECT_TRUE(Shown(32831).checked);
    EXPECT_FALSE(Shown(32828).checked);
    Command(32828);
    EXPECT_EQ(GetCurrentDocument(), doc);
    EXPECT_EQ(Engine().GetMode(), CjeDocMode::Sensing);
    EXPECT_TRUE(Shown(32828).checked);
    // A run holds the mode.
    ActiveLogger()->SetState(CjeLoggerState::Running);
    EXPECT_FALSE(Shown(32829).enabled);
    ActiveLogger()->SetState(CjeLoggerState::Idle);
}

} // namespace

namespace {

TEST_F(CommandHub, TheDrawButtonWithFewVariablesDrawsANewOneAtOnce) {
    // At most one variable: its menu and "New" are not worth a menu.
    ASSERT_LE(doc->MenuVariables().size(), 1u);
    const int variables = CountOfKind(CjeSOBKind::Variable);
    doc->ShowDrawMenu(POINT{10, 10});
    EXPECT_EQ(CountOfKind(CjeSOBKind::Variable), variables + 1);
    EXPECT_EQ(Cursor().toolMode, 10);
    EXPECT_EQ(CaaPopupMenu::GetTrackedMenu(), nullptr);
    // Pressed again while drawing: the drawing ends, nothing new is made.
    Cursor().shown = true;
    doc->ShowDrawMenu(POINT{10, 10});
    EXPECT_EQ(CountOfKind(CjeSOBKind::Variable), variables + 1);
    EXPECT_FALSE(Cursor().shown);
}

} // namespace

namespace {

TEST_F(CommandHub, ListMenuEntriesOfOtherOwnersPassTheDocumentBy) {
    // No menu of the document's is tracked: the entry goes on along the route.
    EXPECT_FALSE(doc->OnCmdMsg(57000, CN_COMMAND, nullptr, nullptr));
    EXPECT_FALSE(doc->OnCmdMsg(57499, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(doc->OnCmdMsg(35310, CN_COMMAND, nullptr, nullptr));
}

} // namespace

namespace {

// A window that refuses every change of the logging mode, as one with unsaved edits may.
class VetoingView : public CView {
public:
    void OnDraw(CDC*) override {}
    void OnUpdate(CView*, LPARAM hint, CObject* object) override {
        const CjeHintNote note = CjeViewHint::NoteOf(hint, object);
        if (note.hint == CjeHint::ModeChangeRequested)
            note.ModeChange()->veto = true;
    }
};

TEST_F(CommandHub, AVetoedModeCommandKeepsTheModeAndTheDocument) {
    VetoingView view;
    doc->AddView(&view);
    for (UINT id : {32829u, 32830u, 32831u}) {
        Command(id);
        EXPECT_EQ(GetCurrentDocument(), doc) << id;
        EXPECT_EQ(Engine().GetMode(), CjeDocMode::Sensing) << id;
        EXPECT_TRUE(Shown(32828).checked) << id;
    }
    doc->RemoveView(&view);
    Command(32829);
    EXPECT_EQ(Engine().GetMode(), CjeDocMode::Timing);
}

// The control panel's nudge buttons step the cursor themselves while held: the bar's update
// keeps them pressable, although their own ids run nothing.
TEST_F(CommandHub, ThePanelsNudgeButtonsStayPressable) {
    CbarCtrl& panel = frame->m_wndCtrlBar;
    ASSERT_NE(panel.m_hWnd, nullptr);
    panel.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    for (int id : {IDC_PANEL_NUDGE_LEFT, IDC_PANEL_NUDGE_RIGHT}) {
        SCOPED_TRACE(id);
        CWnd* button = panel.GetDlgItem(id);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->IsWindowEnabled());
    }
}

} // namespace

// The data windows as the menus and the tool bar reach them: each window command (the
// Graph's second number too) opens its window, made of the view its template binds, whose
// frame and template name the kind back; the Copy and Save Picture commands follow whether
// that window is open. The kinds without a data window have no template.
TEST_F(CommandHub, EachDataWindowsCommandsOpenItAndItsPicturesFollowIt) {
    struct Case {
        WindowKind kind;
        std::vector<UINT> open;
        UINT copy, save;
        CRuntimeClass* view;
    };
    const Case cases[] = {
        {WindowKind::Graph, {32852, 33519}, 33584, 33589, CvGraph::RuntimeClass()},
        {WindowKind::Table, {32853}, 33585, 33590, CvTable::RuntimeClass()},
        {WindowKind::Model, {32850}, 33586, 33591, CvModel::RuntimeClass()},
        {WindowKind::Chart, {32846}, 33587, 33592, CvChart::RuntimeClass()},
        {WindowKind::Notes, {33514}, 0, 0, CvNotes::RuntimeClass()},
    };
    for (const Case& c : cases)
        for (UINT id : c.open) {
            SCOPED_TRACE(testing::Message() << "command " << id);
            doc->CloseWindowOfKind(c.kind);
            ASSERT_EQ(doc->FindViewOfKind(c.kind), nullptr);
            if (c.copy) {
                EXPECT_FALSE(Shown(c.copy).enabled);
                EXPECT_FALSE(Shown(c.save).enabled);
            }
            Command(id);
            CView* view = doc->FindViewOfKind(c.kind);
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(doc->FindViewByClass(c.view), view);
            EXPECT_EQ(doc->GetKindOfFrame(view->GetParentFrame()), c.kind);
            EXPECT_EQ(CVexloraDoc::GetKindOfTemplate(GetTemplateOfKind(c.kind)), c.kind);
            if (c.copy) {
                EXPECT_TRUE(Shown(c.copy).enabled);
                EXPECT_TRUE(Shown(c.save).enabled);
            }
        }
    for (WindowKind kind : {WindowKind::Movie, WindowKind::Scope})
        EXPECT_EQ(CVexloraDoc::GetKindOfTemplate(GetTemplateOfKind(kind)), kind);
    for (WindowKind kind :
         {WindowKind::None, WindowKind::MainFrame, WindowKind::MdiClient, WindowKind::Digits})
        EXPECT_EQ(GetTemplateOfKind(kind), nullptr);
}

// A new document's layout holds a record for the frame, its client area and each of the six
// windows a layout stores (in the order the windows are stacked), and none for the Scope.
TEST_F(CommandHub, ANewDocumentsLayoutHoldsARecordForEachStoredWindow) {
    std::vector<std::int32_t> kinds;
    for (const CaaWin& win : doc->m_currentLayout.m_wins)
        kinds.push_back(StoredWindowKind(win.m_kind));
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<std::int32_t>{1, 2, 7, 8, 9, 10, 11, 12}));
}
