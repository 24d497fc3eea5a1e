// The document's command hub: every document command of the menus, bars and keys, what it
// runs and when its menu item or button is enabled and ticked. A handler does little
// itself; it hands the command to the engine document or one of its parts, or to the
// document's window and output operations.
#include "framework/graph/CaaToolMode.h"
#include "app/CMainFrame.h"
#include "app/CVexloraApp.h"
#include "app/CVexloraDoc.h"
#include "app/CVexloraDocHub.h"
#include "core/CxxMsg.h"
#include "engine/acquisition/CjeDigits.h"
#include "engine/acquisition/CjeLogger.h"
#include "engine/acquisition/CjePanel.h"
#include "engine/acquisition/CjeScope.h"
#include "engine/acquisition/CjeSenser.h"
#include "engine/acquisition/CjeTimer.h"
#include "engine/analysis/CjeChart.h"
#include "engine/analysis/CjeCursor.h"
#include "engine/analysis/CjeGraph.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/settings/CjeGlobal.h"
#include "engine/document/parts/CjeNotes.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeTable.h"
#include "engine/document/parts/CjeTableColumn.h"
#include "engine/document/parts/CjeUpdateHint.h"
#include "engine/driver/CjeFace.h"
#include "engine/driver/CjeInterface.h"
#include "platform/docview/CView.h"
#include "platform/windows/CCmdUI.h"
#include "platform/windows/CWnd.h"
#include "resources/resource.h"
#include "views/window/CvNotes.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr UINT kFirstListEntry = 57000;
constexpr UINT kLastListEntry = 57499;

using Run = void (*)(CVexloraDoc& doc, UINT id);
using Update = void (*)(CVexloraDoc& doc, UINT id, HubState& state);

struct HubCommand {
    UINT first;
    UINT last;
    Run run;
    // Null: the framework enables the command because the document handles it.
    Update update = nullptr;
};

// --- the Notes window's pages ---------------------------------------------------------------------

// The page commands are the Notes view's own; the document only passes them on. A view
// that does not take them routes them back here, which must not send them round again.
void RunNotesPage(CVexloraDoc& d, UINT id) {
    static bool s_passing = false;
    CView* view = d.FindViewOfKind(WindowKind::Notes);
    if (!view || s_passing)
        return;
    s_passing = true;
    view->SendMessage(WM_COMMAND, id, 0);
    s_passing = false;
}

void UpdateNotesPage(CVexloraDoc& d, UINT id, HubState& s) {
    const auto* notes = dynamic_cast<const CjeNotes*>(&d.GetEngineDoc().GetNotes());
    if (!notes) {
        s.enabled = false;
        return;
    }
    const int page = notes->m_pages.m_currentPage;
    s.enabled = id == 35234 ? page > 0 : page < notes->m_pages.PageCount() - 1;
}

// --- what the rules read -------------------------------------------------------------------------

CjeDoc& Engine(CVexloraDoc& d) {
    return d.GetEngineDoc();
}

CjeLoggerState LoggerState(CVexloraDoc& d) {
    const CjeLoggerPart* logger = Engine(d).GetActiveLogger();
    return logger ? logger->GetState() : CjeLoggerState::Idle;
}

bool Replaying(CVexloraDoc& d) {
    const CjeLoggerPart* logger = Engine(d).GetActiveLogger();
    return logger && logger->IsReplayArmed();
}

bool IsIdle(CVexloraDoc& d) {
    return LoggerState(d) == CjeLoggerState::Idle;
}

bool IdleNotReplaying(CVexloraDoc& d) {
    return IsIdle(d) && !Replaying(d);
}

CjeDocMode Mode(CVexloraDoc& d) {
    return Engine(d).GetMode();
}

CjeCursor* Cursor(CVexloraDoc& d) {
    return dynamic_cast<CjeCursor*>(&Engine(d).GetCursor());
}

CjeGraph* Graph(CVexloraDoc& d) {
    return dynamic_cast<CjeGraph*>(&Engine(d).GetGraph());
}

CjeChart* Chart(CVexloraDoc& d) {
    return dynamic_cast<CjeChart*>(&Engine(d).GetChart());
}

CjePanel* Panel(CVexloraDoc& d) {
    return dynamic_cast<CjePanel*>(&Engine(d).GetPanel());
}

CjeDigits* Digits(CVexloraDoc& d) {
    return dynamic_cast<CjeDigits*>(&Engine(d).GetDigits());
}

CjeTimer* Timer(CVexloraDoc& d) {
    return dynamic_cast<CjeTimer*>(&Engine(d).GetTimer());
}

CjeSenser* Senser(CVexloraDoc& d) {
    return dynamic_cast<CjeSenser*>(&Engine(d).GetSenser());
}

CjeScope* Scope(CVexloraDoc& d) {
    return dynamic_cast<CjeScope*>(&Engine(d).GetScope());
}

int ScopeState(CVexloraDoc& d) {
    return Engine(d).GetScope().GetState();
}

bool InterfaceCan(int capability) {
    const CjeFace* face = GetInterfaceLink();
    return face && (face->m_spec.m_faceInfo.capabilities & capability) != 0;
}

// The active logger can begin a run now: the interface is ready and what the mode needs
// is there. A finished replay may always be replayed again.
bool CanStartRun(CVexloraDoc& d, int which) {
    const CjeLoggerPart* logger = Engine(d).GetActiveLogger();
    if (!logger)
        return false;
    // A running snapshot (or a single timing run) takes its next store through the step.
    if (logger->GetState() != CjeLoggerState::Idle)
        return which == 2 && !logger->IsReplayArmed() && logger->CanStep();
    if (which == 0 && logger->IsReplayArmed())
        return true;
    switch (which) {
    case 0:
        return logger->CanStart();
    case 1:
        return logger->CanTest();
    default:
        return logger->CanStep();
    }
}

// A running logger takes its next store now.
bool IsRunningStep(CVexloraDoc& d) {
    const CjeLoggerPart* logger = Engine(d).GetActiveLogger();
    return logger && logger->GetState() != CjeLoggerState::Idle && CanStartRun(d, 2);
}

CjeChannel* MenuChannel(CVexloraDoc& d) {
    return Engine(d).GetContextChannel();
}

void ForwardToEngine(CVexloraDoc& d, UINT id) {
    Engine(d).OnCommand(static_cast<int>(id));
}

void PostToMain(UINT id) {
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd && app->m_pMainWnd->m_hWnd)
        app->m_pMainWnd->PostMessage(WM_COMMAND, id, 0);
}

// --- the rules ---------------------------------------------------------------------------------

void RuleIdle(CVexloraDoc& d, UINT, HubState& s) {
    s.enabled = IsIdle(d);
}

void RuleAlways(CVexloraDoc&, UINT, HubState& s) {
    s.enabled = true;
}

bool HasData(CVexloraDoc& d) {
    CjeCursor* cursor = Cursor(d);
    return cursor && cursor->HasData();
}

// The engine's own answer for the commands whose test lives with their operation.
void RuleEngine(CVexloraDoc& d, UINT id, HubState& s) {
    CjeDoc::CommandState state;
    if (Engine(d).GetCommandState(static_cast<int>(id), state)) {
        s.enabled = state.enabled;
        s.checked = state.checked;
    }
}

void RuleIdleAndEngine(CVexloraDoc& d, UINT id, HubState& s) {
    RuleEngine(d, id, s);
    s.enabled = s.enabled && IsIdle(d);
    s.checked = false;
}

// --- analysis tools ------------------------------------------------------------------------------

int ToolOf(UINT id) {
    switch (id) {
    case 32854:
        return kToolReadings;
    case 32856:
        return kToolChange;
    case 32862:
        return kToolRate;
    case 32855:
        return kToolGradient;
    case 32863:
        return kToolAverage;
    case 32857:
        return kToolRatio;
    case 32858:
        return kToolArea;
    case 32864:
        return kToolDifference;
    case 33507:
        return kToolSteps;
    case 32859:
        return kToolInterval;
    default:
        return kToolOff;
    }
}

void RunTool(CVexloraDoc& d, UINT id) {
    if (CjeCursor* cursor = Cursor(d))
        cursor->SetToolMode(ToolOf(id));
}

void UpdateTool(CVexloraDoc& d, UINT id, HubState& s) {
    s.enabled = HasData(d);
    const CjeCursor* cursor = Cursor(d);
    if (!cursor)
        return;
    const int tool = ToolOf(id);
    const int mode = cursor->toolMode;
    // The tick names the tool the control panel is headed with: the zoom and zone tools carry
    // the gradient's bit, yet their read-out is the readings.
    s.checked = tool == kToolInterval ? (mode & kToolInterval) != 0 : HeadedToolOfMode(mode) == tool;
}

// --- channel menu ----------------------------------------------------------------------------------

void RunChannelAxis(CVexloraDoc& d, UINT id) {
    CjeChannel* channel = MenuChannel(d);
    CjeGraph* graph = Graph(d);
    if (!channel || !graph)
        return;
    if (id == 32837)
        graph->SetLeftChannel(0, channel);
    else if (id == 32838)
        graph->SetRightChannel(0, channel);
    else
        graph->SetXChannel(0, channel);
}

void RunChannelEdit(CVexloraDoc& d, UINT) {
    if (CjeChannel* channel = MenuChannel(d))
        channel->Edit();
}

void RunChannelDelete(CVexloraDoc& d, UINT) {
    if (MenuChannel(d))
        Engine(d).RemoveContextChannel();
}

void UpdateChannelDelete(CVexloraDoc& d, UINT, HubState& s) {
    CjeChannel* channel = MenuChannel(d);
    s.enabled = !IsIdle(d) && channel && channel->CanRemove();
}

void RunCursorLock(CVexloraDoc& d, UINT) {
    CjeChannel* channel = MenuChannel(d);
    CjeCursor* cursor = Cursor(d);
    if (channel && cursor)
        cursor->SelectChannel(true, channel);
}

// --- chart and digits --------------------------------------------------------------------------

void RunChartFlag(CVexloraDoc& d, UINT id) {
    CjeChart* chart = Chart(d);
    if (!chart)
        return;
    CjeChartParam& params = chart->GetParams();
    bool& flag = id == 33603 ? params.labels : id == 33604 ? params.scales : params.grid;
    flag = !flag;
    Engine(d).SetModified();
    d.UpdateAllViews(nullptr, CjeHint::ChartParameters, CjeChangedPart{chart});
}

void UpdateChartFlag(CVexloraDoc& d, UINT id, HubState& s) {
    if (CjeChart* chart = Chart(d)) {
        const CjeChartParam& params = chart->GetParams();
        s.checked = id == 33603 ? params.labels : id == 33604 ? params.scales : params.grid;
    }
}

void RunChartOrientation(CVexloraDoc& d, UINT id) {
    CjeChart* chart = Chart(d);
    if (!chart)
        return;
    const bool vertical = id == 33630;
    if (chart->GetParams().vertical == vertical)
        return;
    if (CjeCursor* cursor = Cursor(d); cursor && cursor->IsChartCaptionMode())
        cursor->Clear();
    if (vertical)
        chart->SetVertical();
    else
        chart->SetHorizontal();
}

void UpdateChartOrientation(CVexloraDoc& d, UINT id, HubState& s) {
    if (CjeChart* chart = Chart(d))
        s.checked = chart->GetParams().vertical == (id == 33630);
}

// The Notes window's inner width in the current layout (0 when the layout has none) and the
// layout's resolution.
int NotesLayoutWidth(const CVexloraDoc& d) {
    const int at = d.m_currentLayout.FindById(WindowKind::Notes);
    if (at < 0)
        return 0;
    const RECT& inner = d.m_currentLayout.m_wins[static_cast<std::size_t>(at)].m_rectClient;
    return inner.right > inner.left && inner.bottom > inner.top ? inner.right - inner.left : 0;
}

void OpenWindowOfKind(CVexloraDoc& d, WindowKind kind) {
    const bool existed = d.FindViewOfKind(kind) != nullptr;
    const int notesWidth = kind == WindowKind::Notes ? NotesLayoutWidth(d) : 0;
    if (!d.OpenWindowOfTemplate(GetTemplateOfKind(kind)))
        return;
    if (kind == WindowKind::Notes)
        if (auto* notes = dynamic_cast<CvNotes*>(d.FindViewOfKind(WindowKind::Notes)))
            if (CFrameWnd* frame = notes->GetParentFrame(); frame && !frame->IsZoomed())
                notes->FitFrameWidth(existed ? 0 : notesWidth, d.m_currentLayout.m_dpiX);
    CVexloraApp* app = GetVexloraApp();
    if (CMainFrame* main = app ? app->GetMainFrame() : nullptr)
        main->TileUnlessZoomed();
    if (kind == WindowKind::Table)
        d.FitTableFrame();
}

void RunChartCommand(CVexloraDoc& d, UINT) {
    if (CjeChart* chart = Chart(d)) {
        // The column the user marked in the Table, else the chart's own first channel.
        CjeChannel* channel = nullptr;
        if (auto* table = dynamic_cast<CjeTable*>(&Engine(d).GetTable())) {
            CjeTableColumns& columns = table->GetColumns();
            const int flagged = columns.FindFirstFlagged();
            if (flagged >= 0 && flagged < columns.Count() && columns.At(flagged))
                channel = columns.At(flagged)->GetChannel();
        }
        if (!channel || channel->GetKind() == CjeSOBKind::TextChannel)
            channel = chart->GetParams().GetChannelA();
        if (channel && channel->GetKind() != CjeSOBKind::TextChannel)
            chart->SetFirstChannel(channel);
    }
    OpenWindowOfKind(d, WindowKind::Chart);
}

void RunDigitsFlag(CVexloraDoc& d, UINT id) {
    CjeDigits* digits = Digits(d);
    if (!digits)
        return;
    if (id == 33645)
        digits->ToggleName();
    else if (id == 33646)
        digits->ToggleUnit();
    else
        digits->ToggleLabel();
}

void UpdateDigitsFlag(CVexloraDoc& d, UINT id, HubState& s) {
    if (CjeDigits* digits = Digits(d))
        s.checked = id == 33645 ? digits->m_showName : id == 33646 ? digits->m_showUnit : digits->m_showLabel;
}

// --- the window commands --------------------------------------------------------------------------

WindowKind KindOfWindowCommand(UINT id) {
    switch (id) {
    case 32852:
    case 33519:
        return WindowKind::Graph;
    case 32853:
        return WindowKind::Table;
    case 32850:
        return WindowKind::Model;
    case 32846:
        return WindowKind::Chart;
    case 33514:
        return WindowKind::Notes;
    default:
        return WindowKind::None;
    }
}

void RunWindowCommand(CVexloraDoc& d, UINT id) {
    OpenWindowOfKind(d, KindOfWindowCommand(id));
}

// --- logging -----------------------------------------------------------------------------------

void UpdateMode(CVexloraDoc& d, UINT id, HubState& s) {
    s.enabled = IsIdle(d);
    const CjeDocMode wanted = id == 32828   ? CjeDocMode::Sensing
                              : id == 32829 ? CjeDocMode::Timing
                                            : CjeDocMode::Modelling;
    s.checked = Mode(d) == wanted;
}

void UpdateStart(CVexloraDoc& d, UINT, HubState& s) {
    s.enabled = CanStartRun(d, 0);
}

void UpdateTest(CVexloraDoc& d, UINT, HubState& s) {
    s.enabled = CanStartRun(d, 1);
}

void UpdateStep(CVexloraDoc& d, UINT, HubState& s) {
    s.enabled = CanStartRun(d, 2);
}

void UpdateStop(CVexloraDoc& d, UINT, HubState& s) {
    const auto* logger = dynamic_cast<const CjeLogger*>(Engine(d).GetActiveLogger());
    s.enabled = logger && logger->IsStopEnabled();
}

void RunDownload(CVexloraDoc&, UINT) {
    // The download step fetches nothing; the wizard depth says to drivers that the program
    // is inside one of its own operations meanwhile.
    if (CjeGlobal* global = CjeGlobal::Get()) {
        global->SetQuietDepth(global->GetQuietDepth() + 1);
        global->SetQuietDepth(global->GetQuietDepth() - 1);
    }
}

void UpdateDownload(CVexloraDoc& d, UINT, HubState& s) {
    s.enabled = IdleNotReplaying(d) && InterfaceCan(4);
}

void RunRemote(CVexloraDoc& d, UINT) {
    if (auto* logger = dynamic_cast<CjeLogger*>(Engine(d).GetActiveLogger()))
        logger->SetUpRemote();
}

void UpdateRemote(CVexloraDoc& d, UINT, HubState& s) {
    s.enabled = IdleNotReplaying(d) && Mode(d) == CjeDocMode::Sensing && InterfaceCan(2);
}

void UpdateLoggingFlag(CVexloraDoc& d, UINT id, HubState& s) {
    CjeDoc& e = Engine(d);
    s.enabled = e.CanToggleLoggingFlags();
    s.checked = Mode(d) == CjeDocMode::Sensing && (id == 32834 ? e.m_pauseLogging : e.m_hideLogging);
}

void UpdateOverlay(CVexloraDoc& d, UINT, HubState& s) {
    s.enabled = IdleNotReplaying(d) && Mode(d) == CjeDocMode::Sensing;
    s.checked = Mode(d) == CjeDocMode::Sensing && Engine(d).m_overlay;
}

void UpdateSensingSetup(CVexloraDoc& d, UINT id, HubState& s) {
    s.enabled = IdleNotReplaying(d) && Mode(d) == CjeDocMode::Sensing;
    CjeSenser* senser = Senser(d);
    if (senser && Mode(d) == CjeDocMode::Sensing) {
        if (id == 32821)
            s.checked = senser->m_start.m_block.enabled != 0;
        else if (id == 32822)
            s.checked = senser->m_control.IsEnabled();
    }
}

void RunSensingSetup(CVexloraDoc& d, UINT id) {
    CjeSenser* senser = Senser(d);
    if (!senser)
        return;
    if (id == 32821)
        senser->EditStartCondition();
    else
        senser->EditControl();
}

void RunTimerSetup(CVexloraDoc& d, UINT id) {
    CjeTimer* timer = Timer(d);
    if (!timer)
        return;
    switch (id) {
    case 32810:
        timer->EditUnits();
        break;
    case 32811:
        timer->EditParameters();
        break;
    default:
        break;
    }
}

int TimerQuantityOf(UINT id) {
    switch (id) {
    case 32865:
        return 0;
    case 32866:
        return 1;
    case 32812:
        return 2;
    case 32813:
        return 3;
    case 32815:
        return 4;
    case 32814:
        return 5;
    default:
        return -1;
    }
}

int TimerSetupOf(UINT id) {
    switch (id) {
    case 32867:
        return 0;
    case 32868:
        return 1;
    case 32816:
        return 2;
    case 32817:
        return 3;
    case 32819:
        return 4;
    default:
        return -1;
    }
}

void RunTimerQuantity(CVexloraDoc& d, UINT id) {
    if (CjeTimer* timer = Timer(d))
        timer->ChangeSetting(TimerQuantityOf(id));
}

void RunTimerGates(CVexloraDoc& d, UINT id) {
    if (CjeTimer* timer = Timer(d))
        timer->SetSetupType(TimerSetupOf(id));
}

void UpdateTimerSetup(CVexloraDoc& d, UINT id, HubState& s) {
    s.enabled = IdleNotReplaying(d) && Mode(d) == CjeDocMode::Timing;
    CjeTimer* timer = Timer(d);
    if (!timer)
        return;
    if (TimerQuantityOf(id) >= 0)
        s.checked = timer->m_setup.m_quantity == TimerQuantityOf(id);
    else if (TimerSetupOf(id) >= 0)
        s.checked = timer->m_setup.m_type == TimerSetupOf(id);
}

void UpdateSensingIdle(CVexloraDoc& d, UINT, HubState& s) {
    s.enabled = IdleNotReplaying(d) && Mode(d) == CjeDocMode::Sensing;
}

// --- scope -----------------------------------------------------------------------------------------

void UpdateScope(CVexloraDoc& d, UINT, HubState& s) {
    s.enabled = Mode(d) == CjeDocMode::Sensing && IdleNotReplaying(d);
    s.checked = Mode(d) == CjeDocMode::Sensing && ScopeState(d) >= 1;
}

void RunSpace(CVexloraDoc& d, UINT) {
    if (CjeScope* scope = Scope(d))
        scope->ToggleCapture();
}

void UpdateAboveStopped(CVexloraDoc& d, UINT, HubState& s) {
    s.enabled = ScopeState(d) > 1;
}

bool GeneratorShown(CVexloraDoc& d) {
    CjeScope* scope = Scope(d);
    return scope && scope->m_generator.Function().on;
}

void RunGenerator(CVexloraDoc& d, UINT) {
    CjeScope* scope = Scope(d);
    if (!scope || Mode(d) != CjeDocMode::Sensing || !IdleNotReplaying(d))
        return;
    CjeScopeSGFunction settings = scope->m_generator.GetFunction();
    if (scope->GetState() >= 1 && GeneratorShown(d)) {
        settings.on = false;
        scope->m_generator.SetFunction(settings);
        scope->Reset();
    } else {
        settings.on = true;
        scope->m_generator.SetFunction(settings);
        scope->Restart();
    }
}

void UpdateGenerator(CVexloraDoc& d, UINT id, HubState& s) {
    UpdateScope(d, id, s);
    s.checked = Mode(d) == CjeDocMode::Sensing && ScopeState(d) >= 1 && GeneratorShown(d);
}

void UpdateScopeReady(CVexloraDoc& d, UINT, HubState& s) {
    s.enabled = ScopeState(d) >= 2;
}

void UpdateSpectrum(CVexloraDoc& d, UINT, HubState& s) {
    CjeScope* scope = Scope(d);
    s.enabled = ScopeState(d) >= 2 && scope && scope->m_spectrum.IsShown();
}

void UpdateWaveSound(CVexloraDoc& d, UINT, HubState& s) {
    s.enabled = ScopeState(d) >= 2 && GeneratorShown(d);
}

void RunScopePrint(CVexloraDoc& d, UINT) {
    if (CVexloraViewOutput* view = d.FindViewOutput(WindowKind::Scope))
        view->PrintView(false);
}

// --- output -----------------------------------------------------------------------------------------

WindowKind KindOfPictureCommand(UINT id) {
    switch (id) {
    case 33584:
    case 33589:
        return WindowKind::Graph;
    case 33585:
    case 33590:
        return WindowKind::Table;
    case 33586:
    case 33591:
        return WindowKind::Model;
    case 33587:
    case 33592:
        return WindowKind::Chart;
    default:
        return WindowKind::Scope;
    }
}

void UpdatePicture(CVexloraDoc& d, UINT id, HubState& s) {
    s.enabled = d.FindViewOfKind(KindOfPictureCommand(id)) != nullptr;
}

void UpdatePrint(CVexloraDoc& d, UINT, HubState& s) {
    s.enabled = IsIdle(d) && (d.FindViewOfKind(WindowKind::Graph) || d.FindViewOfKind(WindowKind::Table) ||
                              d.FindViewOfKind(WindowKind::Model) || d.FindViewOfKind(WindowKind::Chart));
}

void UpdateCopyData(CVexloraDoc& d, UINT, HubState& s) {
    s.enabled = Engine(d).GetItemCount() > 0;
}

// --- the table ------------------------------------------------------------------------------------

void UpdateDeleteSelection(CVexloraDoc& d, UINT, HubState& s) {
    s.enabled = IsIdle(d) || Mode(d) == CjeDocMode::Timing;
}

void UpdateDeleteLast(CVexloraDoc& d, UINT, HubState& s) {
    s.enabled = IsIdle(d) || Mode(d) == CjeDocMode::Timing ||
                (Mode(d) == CjeDocMode::Sensing && LoggerState(d) == CjeLoggerState::Stepping);
}

void UpdateDeleteCalculated(CVexloraDoc& d, UINT, HubState& s) {
    CjeDoc& e = Engine(d);
    s.enabled = IsIdle(d) && IsModellingDocMode(Mode(d)) && (e.m_recalcAsk || !e.m_recalcDone);
}

void UpdateAdjustTimeOrigin(CVexloraDoc& d, UINT, HubState& s) {
    CjeSys* sys = Engine(d).GetSys();
    CjeChannel* time = sys ? sys->GetTimeChannel() : nullptr;
    s.enabled = IsIdle(d) && time && time->m_inUse && Engine(d).GetItemCount() > 0;
}

void UpdateUseTime(CVexloraDoc& d, UINT, HubState& s) {
    CjeSys* sys = Engine(d).GetSys();
    CjeChannel* time = sys ? sys->GetTimeChannel() : nullptr;
    s.enabled = IsIdle(d) && (!time || !time->m_inUse);
}

void UpdateDraw(CVexloraDoc& d, UINT, HubState& s) {
    s.enabled = Mode(d) == CjeDocMode::Sensing || Engine(d).GetItemCount() > 0;
    const CjeCursor* cursor = Cursor(d);
    s.checked = cursor && cursor->toolMode == kToolVariable;
}

void RunDrawEntry(CVexloraDoc& d, UINT id) {
    CjeCursor* cursor = Cursor(d);
    if (cursor && cursor->toolMode == kToolVariable) {
        cursor->Clear();
        return;
    }
    d.RunDrawMenuEntry(static_cast<int>(id - 34000));
}

// --- the table of commands -------------------------------------------------------------------------

const HubCommand kHub[] = {
    // analysis tools and cursor
    {32854, 32854, RunTool, UpdateTool},
    {32855, 32859, RunTool, UpdateTool},
    {32862, 32864, RunTool, UpdateTool},
    {33507, 33507, RunTool, UpdateTool},
    {32860, 32860,
     [](CVexloraDoc& d, UINT) {
         if (CjeCursor* cursor = Cursor(d))
             cursor->ToggleLock();
     },
     [](CVexloraDoc& d, UINT, HubState& s) {
         s.enabled = HasData(d);
         const CjeCursor* cursor = Cursor(d);
         s.checked = cursor && cursor->lock;
     }},
    {32861, 32861,
     [](CVexloraDoc& d, UINT) {
         if (CjeCursor* cursor = Cursor(d))
             cursor->RunAnalysisSettings();
     },
     RuleIdle},
    {33501, 33501, ForwardToEngine,
     [](CVexloraDoc& d, UINT, HubState& s) {
         s.enabled = IsIdle(d);
         const CjeGraph* graph = Graph(d);
         s.checked = graph && graph->GetParams().zoomView;
     }},
    {33508, 33508, ForwardToEngine,
     [](CVexloraDoc& d, UINT, HubState& s) {
         s.enabled = IsIdle(d);
         const CjeSys* sys = Engine(d).GetSys();
         s.checked = sys && sys->m_zoneActive;
     }},
    {32777, 32777,
     [](CVexloraDoc& d, UINT) {
         if (CjeCursor* cursor = Cursor(d))
             cursor->Clear();
     }},
    {32801, 32801,
     [](CVexloraDoc& d, UINT) {
         if (CjeCursor* cursor = Cursor(d))
             cursor->SetReadingsMode(-1);
     }},
    {32839, 32839, RunCursorLock, RuleIdle},
    {33593, 33596, ForwardToEngine},
    {32776, 32776, ForwardToEngine},
    {32778, 32778, ForwardToEngine},
    {33625, 33626, ForwardToEngine},
    {35212, 35213, ForwardToEngine, RuleEngine},
    {35164, 35164, ForwardToEngine, RuleEngine},
    {35310, 35310, [](CVexloraDoc& d, UINT) { d.CyclePanes(); }},
    // control panel
    // The nudge buttons send their cursor steps themselves, at the press and while held
    // (32776 and 32778 above); their own clicks do nothing more. Without a handler of their
    // own the bar's update would grey them, and a greyed button takes no press at all.
    {IDC_PANEL_NUDGE_LEFT, IDC_PANEL_NUDGE_RIGHT, [](CVexloraDoc&, UINT) {}},
    {32779, 32786,
     [](CVexloraDoc& d, UINT id) {
         if (CjePanel* panel = Panel(d))
             panel->OnSlotCommand(static_cast<int>(id - 32779));
     }},
    {32787, 32794,
     [](CVexloraDoc& d, UINT id) {
         // MON0 is the last number and MON7 the first; MON1 to MON6 run upwards between them.
         const int slot = id == 32794 ? 0 : id == 32787 ? 7 : static_cast<int>(id - 32787);
         if (CjePanel* panel = Panel(d))
             panel->OnSlotButton(slot);
     }},
    {32795, 32795,
     [](CVexloraDoc& d, UINT) {
         if (CjePanel* panel = Panel(d))
             panel->ShowCursorReadings();
     }},
    {32797, 32797,
     [](CVexloraDoc& d, UINT) {
         if (CjePanel* panel = Panel(d))
             panel->CursorReadingIndices();
     }},
    {32798, 32798,
     [](CVexloraDoc& d, UINT) {
         if (CjePanel* panel = Panel(d))
             panel->OnYReadingButton();
     }},
    {32799, 32799,
     [](CVexloraDoc& d, UINT) {
         if (CjePanel* panel = Panel(d))
             panel->ToggleCursorFlag();
     }},
    {32800, 32800,
     [](CVexloraDoc& d, UINT) {
         if (CjePanel* panel = Panel(d))
             panel->OnMonitorButton();
     }},
    // channel menu
    {32836, 32836, RunChannelEdit, RuleIdle},
    {32837, 32838, RunChannelAxis, RuleIdle},
    {33622, 33622, RunChannelAxis},
    {33623, 33623, ForwardToEngine},
    {35406, 35407, ForwardToEngine, RuleIdle},
    {35405, 35405, RunChannelDelete, UpdateChannelDelete},
    // graph display
    {33502, 33502,
     [](CVexloraDoc& d, UINT) {
         if (CjeGraph* graph = Graph(d))
             graph->RunSettings();
     },
     RuleIdle},
    {33627, 33627,
     [](CVexloraDoc& d, UINT) {
         if (CjeGraph* graph = Graph(d))
             graph->RunSettings();
     },
     RuleIdle},
    {35257, 35257,
     [](CVexloraDoc& d, UINT) {
         if (CjeGraph* graph = Graph(d))
             graph->HideRightAxis();
     }},
    {33503, 33503, ForwardToEngine},
    {33561, 33561, ForwardToEngine},
    {33505, 33506, ForwardToEngine},
    {33541, 33541, ForwardToEngine},
    {33504, 33504, ForwardToEngine, RuleAlways},
    {33534, 33539, ForwardToEngine, RuleIdle},
    // chart display
    {33602, 33604, RunChartFlag, UpdateChartFlag},
    {33629, 33630, RunChartOrientation, UpdateChartOrientation},
    {33520, 33520, RunChartCommand},
    // digits and model display
    {33645, 33647, RunDigitsFlag, UpdateDigitsFlag},
    {33628, 33628,
     [](CVexloraDoc& d, UINT) {
         if (CjeDigits* digits = Digits(d))
             digits->SetChannel(nullptr);
     }},
    {35005, 35005,
     [](CVexloraDoc& d, UINT) {
         Engine(d).GetModelData().ToggleZoomToFit();
         d.UpdateAllViews(nullptr, CjeHint::ModelData2, nullptr);
     }},
    {35131, 35131, ForwardToEngine},
    // table and data
    {33517, 33517, ForwardToEngine},
    {33518, 33518, ForwardToEngine, RuleIdle},
    {35229, 35230, ForwardToEngine},
    {33516, 33516, ForwardToEngine},
    {33521, 33522, ForwardToEngine},
    {33569, 33572, ForwardToEngine},
    {33575, 33575, ForwardToEngine, UpdateDeleteSelection},
    {33568, 33568, ForwardToEngine, UpdateDeleteLast},
    {35309, 35309, ForwardToEngine, UpdateDeleteLast},
    {32841, 32841, ForwardToEngine, RuleIdle},
    {33624, 33624, ForwardToEngine, UpdateDeleteCalculated},
    {35259, 35259, ForwardToEngine, RuleIdleAndEngine},
    {32840, 32840,
     [](CVexloraDoc& d, UINT) {
         if (CjeSys* sys = Engine(d).GetSys())
             sys->EditChannels();
     },
     RuleIdle},
    {33542, 33542,
     [](CVexloraDoc& d, UINT) {
         if (CjeSys* sys = Engine(d).GetSys())
             sys->EditConstants();
     },
     RuleIdle},
    {33605, 33605, ForwardToEngine, RuleIdle},
    {35311, 35311, ForwardToEngine, UpdateAdjustTimeOrigin},
    {33581, 33581, ForwardToEngine, RuleIdleAndEngine},
    {33599, 33599, ForwardToEngine, RuleIdleAndEngine},
    // model objects and formulae
    {33562, 33564, ForwardToEngine, RuleIdle},
    {35003, 35004, ForwardToEngine, RuleIdle},
    {33607, 33607, ForwardToEngine, UpdateUseTime},
    {33543, 33543, ForwardToEngine, RuleIdle},
    {33612, 33612, ForwardToEngine, RuleIdle},
    {33632, 33632, ForwardToEngine, UpdateDraw},
    {33634, 33634, ForwardToEngine, UpdateDraw},
    {34000, 34999, RunDrawEntry},
    {57000, 57499, [](CVexloraDoc& d, UINT id) { d.RunPopupEntry(id); }},
    // application, help and view
    {33665, 33665, [](CVexloraDoc&, UINT) { PostToMain(33649); }},
    {33669, 33669, [](CVexloraDoc&, UINT) { PostToMain(33670); }},
    // Space: while a snapshot run (or a single timing run) is on, the key stores the next
    // reading as the store button does; the loggers take no other key.
    {33565, 33565,
     [](CVexloraDoc& d, UINT) {
         if (IsRunningStep(d))
             Engine(d).Step();
     },
     [](CVexloraDoc& d, UINT, HubState& s) { s.enabled = IsRunningStep(d); }},
    {35234, 35235, RunNotesPage, UpdateNotesPage},
    {33666, 33666, [](CVexloraDoc& d, UINT) { d.EditThumbnail(); }, RuleAlways},
    // windows
    {32852, 32852, RunWindowCommand, RuleAlways},
    {32853, 32853, RunWindowCommand, RuleAlways},
    {32846, 32846, RunWindowCommand, RuleAlways},
    {32850, 32850, RunWindowCommand, RuleAlways},
    {33514, 33514, RunWindowCommand, RuleAlways},
    {33519, 33519, RunWindowCommand},
    // logging
    {32828, 32831, ForwardToEngine, UpdateMode},
    {32771, 32771, ForwardToEngine, UpdateStart},
    {32824, 32824, ForwardToEngine, UpdateStart},
    {32772, 32772, ForwardToEngine, UpdateStop},
    {32825, 32825, ForwardToEngine, UpdateStop},
    {32805, 32806, ForwardToEngine, UpdateStep},
    {32832, 32832, ForwardToEngine, UpdateStep},
    {32818, 32818, ForwardToEngine, UpdateTest},
    {32826, 32826, ForwardToEngine, UpdateTest},
    {32807, 32808, ForwardToEngine},
    {32833, 32833, RunDownload, UpdateDownload},
    {33621, 33621, RunRemote, UpdateRemote},
    {32803, 32804, [](CVexloraDoc&, UINT) {}},
    {32834, 32835, ForwardToEngine, UpdateLoggingFlag},
    {33600, 33600, ForwardToEngine, UpdateOverlay},
    {32823, 32823, ForwardToEngine, UpdateSensingIdle},
    {32821, 32822, RunSensingSetup, UpdateSensingSetup},
    {32810, 32811, RunTimerSetup, UpdateTimerSetup},
    {32812, 32817,
     [](CVexloraDoc& d, UINT id) {
         if (TimerQuantityOf(id) >= 0)
             RunTimerQuantity(d, id);
         else
             RunTimerGates(d, id);
     },
     UpdateTimerSetup},
    {32819, 32819, RunTimerGates, UpdateTimerSetup},
    {32865, 32866, RunTimerQuantity, UpdateTimerSetup},
    {32867, 32868, RunTimerGates, UpdateTimerSetup},
    // scope
    {35312, 35312, [](CVexloraDoc& d, UINT) { d.CollectScope(); }, UpdateScope},
    {35313, 35313, RunSpace, UpdateAboveStopped},
    {35321, 35321, RunGenerator, UpdateGenerator},
    {35392, 35392, RunScopePrint, UpdateScopeReady},
    {35396, 35396, RunScopePrint, UpdateScopeReady},
    {35393, 35393, [](CVexloraDoc& d, UINT) { d.CopyPictureOfKind(WindowKind::Scope); }, UpdateScopeReady},
    {35397, 35397, [](CVexloraDoc& d, UINT) { d.CopyPictureOfKind(WindowKind::Scope); }, UpdateScopeReady},
    {35401, 35401, [](CVexloraDoc& d, UINT) { d.SavePictureOfKind(WindowKind::Scope); }, UpdateScopeReady},
    {35399, 35399, [](CVexloraDoc& d, UINT) { d.CopySpectrumData(); }, UpdateSpectrum},
    {35394, 35394, [](CVexloraDoc& d, UINT) { d.SaveSpectrumData(); }, UpdateSpectrum},
    {35400, 35400, [](CVexloraDoc& d, UINT) { d.SaveSpectrumData(); }, UpdateSpectrum},
    {35402, 35402,
     [](CVexloraDoc& d, UINT) {
         if (CjeScope* scope = Scope(d))
             scope->SaveWaveSound();
     },
     UpdateWaveSound},
    {35403, 35403, [](CVexloraDoc& d, UINT) { d.ApplyScopeSetInput(); }},
    // copy, pictures, print and merge
    {33583, 33583, [](CVexloraDoc& d, UINT) { d.CopyDataToClipboard(); }, UpdateCopyData},
    {33584, 33587, [](CVexloraDoc& d, UINT id) { d.CopyPictureOfKind(KindOfPictureCommand(id)); },
     UpdatePicture},
    {33589, 33592, [](CVexloraDoc& d, UINT id) { d.SavePictureOfKind(KindOfPictureCommand(id)); },
     UpdatePicture},
    {57607, 57607, [](CVexloraDoc& d, UINT) { d.OnPrint(false); }, UpdatePrint},
    {57609, 57609, [](CVexloraDoc& d, UINT) { d.OnPrint(true); }, UpdatePrint},
    {32848, 32848, [](CVexloraDoc& d, UINT) { d.OnMerge(); }, RuleIdle},
};

const HubCommand* FindHubCommand(UINT id) {
    const auto found = std::find_if(std::begin(kHub), std::end(kHub),
                                    [id](const HubCommand& c) { return id >= c.first && id <= c.last; });
    return found == std::end(kHub) ? nullptr : &*found;
}

} // namespace

bool HubHandles(UINT id) {
    return FindHubCommand(id) != nullptr;
}

bool HubUpdateState(CVexloraDoc& doc, UINT id, HubState& state) {
    const HubCommand* command = FindHubCommand(id);
    if (!command || !command->update)
        return false;
    state = HubState();
    command->update(doc, id, state);
    return true;
}

void CVexloraDoc::AddHubCommands(CCommandMap& map) {
    // List menus of other owners number their entries alike: the document takes an entry
    // only while one of its own menus is the one tracked.
    map.OnRangeEx(kFirstListEntry, kLastListEntry, &CVexloraDoc::OnPopupCommand);
    for (const HubCommand& command : kHub) {
        if (command.first == kFirstListEntry)
            continue;
        map.OnRange(command.first, command.last, &CVexloraDoc::OnHubCommand);
        if (command.update)
            map.OnUpdateRange(command.first, command.last, &CVexloraDoc::OnUpdateHubCommand);
    }
    map.OnUpdate(ID_FILE_SAVE_AS, &CVexloraDoc::OnUpdateHubCommand);
}

BOOL CVexloraDoc::OnPopupCommand(UINT id) {
    const CaaPopupMenu* tracked = CaaPopupMenu::GetTrackedMenu();
    if (tracked != &m_formulaMenu && tracked != &m_drawMenu)
        return FALSE;
    RunPopupEntry(id);
    return TRUE;
}

void CVexloraDoc::OnHubCommand(UINT id) {
    if (const HubCommand* command = FindHubCommand(id))
        command->run(*this, id);
}

void CVexloraDoc::OnUpdateHubCommand(CCmdUI* pCmdUI) {
    HubState state;
    if (pCmdUI->m_nID == ID_FILE_SAVE_AS)
        state.enabled = IsIdle(*this);
    else if (!HubUpdateState(*this, pCmdUI->m_nID, state))
        return;
    pCmdUI->Enable(state.enabled ? TRUE : FALSE);
    pCmdUI->SetCheck(state.checked ? 1 : 0);
}

bool CVexloraDoc::GetCommandPrompt(UINT command, CxxTString& text) {
    return m_engine.GetCommandText(static_cast<int>(command), text);
}

// --- graph panes ---------------------------------------------------------------------------------

void CVexloraDoc::CyclePanes() {
    CjeGraph* graph = Graph(*this);
    if (!graph)
        return;
    if (CjeCursor* cursor = Cursor(*this);
        cursor && (cursor->IsZoomOn() || cursor->IsZoneOn()) && cursor->savedMode != kToolOff) {
        cursor->Hide();
        cursor->Restore();
    }
    CjeGraphParam& params = graph->GetParams();
    const int old = params.paneLayout;
    params.paneLayout = NextPaneLayout(old);
    if (old == 0 && params.paneLayout >= 1 && params.paneLayout <= 3)
        params.format = FormatWithoutRightAxis(params.format);
    params.ShareXChannel(0);
    const int panes = PaneCountOfLayout(params.paneLayout);
    if (params.activePane < 0 || params.activePane >= panes)
        params.activePane = 0;
    m_engine.SetModified();
    UpdateAllViews(nullptr, CjeHint::AxisChannelChanged, CjeChangedPart{graph});
}

int NextPaneLayout(int layout) {
    switch (layout) {
    case 0:
        return 1;
    case 1:
        return 2;
    case 2:
        return 3;
    default:
        return 0;
    }
}

ChartFormat FormatWithoutRightAxis(ChartFormat format) {
    // A stored number above every format's is read as a format from zero.
    if (format > ChartFormat::TwoAxesFromZero)
        return ChartFormat::OneAxisFromZero;
    return WithoutSecondAxis(format);
}

int PaneCountOfLayout(int layout) {
    switch (layout) {
    case 1:
    case 3:
        return 2;
    case 2:
        return 3;
    default:
        return 1;
    }
}

// --- scope -----------------------------------------------------------------------------------------

void CVexloraDoc::CollectScope() {
    CjeScope* scope = Scope(*this);
    if (!scope || Mode(*this) != CjeDocMode::Sensing || !IdleNotReplaying(*this))
        return;
    if (scope->GetState() >= 1)
        scope->Reset();
    else
        scope->Restart();
}

void CVexloraDoc::PostScopeSetInput(int slot, int value) {
    m_scopeInputSlot = slot;
    m_scopeInputValue = value;
    PostToMain(35403);
}

void CVexloraDoc::ApplyScopeSetInput() {
    if (CjeScope* scope = Scope(*this))
        scope->SetInput(m_scopeInputSlot, m_scopeInputValue);
}
