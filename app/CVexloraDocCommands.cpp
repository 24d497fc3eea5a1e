// The document's command hub: every document command of the menus, bars and keys, what it
// runs and when its menu item or button is enabled and ticked. A handler does little
// itself; it hands the command to the engine document or one of its parts, or to the
// document's window and output operations.
#include "framework/graph/CaaToolMode.h"
#include "app/CMainFrame.h"
#include "app/CVexloraApp.h"
#include "app/CVexloraDoc.h"
#include "app/CVexloraDocHub.h"
#include "app/CVexloraWindows.h"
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
#include "platform/docview/CView.h"
#include "platform/windows/CCmdUI.h"
#include "platform/windows/CWnd.h"
#include "resources/resource.h"
#include "views/window/CvNotes.h"

#include <algorithm>
#include <iterator>

namespace {

// This range has its own treatment: AddHubCommands registers it through OnRangeEx with a handler
// that can decline, and skips the matching row of kHub, which remains for lookups by
// FindHubCommand.
constexpr UINT kFirstListEntry = ID_LIST_ENTRY_FIRST;
constexpr UINT kLastListEntry = ID_LIST_ENTRY_LAST;

using Run = void (*)(CVexloraDoc& doc, UINT id);
using Update = void (*)(CVexloraDoc& doc, UINT id, HubState& state);

// One row of the hub: a run of consecutive command numbers, both ends included, that share a
// handler and an update rule. A single command has first equal to last. The handlers get the
// actual number, so one row can serve several commands that differ only by number.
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
    // The flag is static because the second entry comes from inside the first call: the view
    // routes the command back, this function runs again, sees the flag set and returns at once,
    // which ends the loop.
    static bool s_passing = false;
    CView* view = d.FindViewOfKind(WindowKind::Notes);
    if (!view || s_passing)
        return;
    s_passing = true;
    // The command must be sent, not posted. SendMessage returns only after the view has dealt with
    // it, so the flag is still set while the command may come back; a posted one would arrive
    // after the flag was cleared.
    view->SendMessage(WM_COMMAND, id, 0);
    s_passing = false;
}

// Pages count from zero. With three pages, page 0 allows only the next command, page 1 both and
// page 2 only the previous one. With a single page both are disabled, since 0 > 0 and 0 < 0 are
// false.
void UpdateNotesPage(CVexloraDoc& d, UINT id, HubState& s) {
    const auto* notes = dynamic_cast<const CjeNotes*>(&d.GetEngineDoc().GetNotes());
    if (!notes) {
        s.enabled = false;
        return;
    }
    const int page = notes->m_pages.m_currentPage;
    s.enabled = id == ID_NOTES_PAGE_PREV ? page > 0 : page < notes->m_pages.PageCount() - 1;
}

// --- what the rules read -------------------------------------------------------------------------

CjeDoc& Engine(CVexloraDoc& d) {
    return d.GetEngineDoc();
}

// A document without an active logger counts as idle, so the rules built on IsIdle treat it like
// one whose logger has stopped.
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

// Both tests are needed because a logger can be idle and still have a replay armed. Commands that
// set up or fetch a new run use this stricter test, while plain editing commands use IsIdle alone.
bool IdleNotReplaying(CVexloraDoc& d) {
    return IsIdle(d) && !Replaying(d);
}

CjeDocMode Mode(CVexloraDoc& d) {
    return Engine(d).GetMode();
}

// The engine hands out its parts as references, and the cast yields null when the part is not of
// the concrete type wanted here. The same holds for the part getters below, so callers test the
// pointer before they use it.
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

// Reads the state through the engine's own reference, so no cast is needed. The rules below
// compare it by threshold: from 1 the scope counts as on, and from 2 its picture, spectrum and
// sound commands can be enabled.
int ScopeState(CVexloraDoc& d) {
    return Engine(d).GetScope().GetState();
}

// The capability is a bit mask, not an index. With capabilities of 6, the masks 2 (remote logging)
// and 4 (download) both pass; with 1 neither does. Without an interface the answer is false.
bool InterfaceCan(CVexloraDoc& d, int capability) {
    const CjeFace* face = CjeFaceOf(&Engine(d));
    return face && (face->m_spec.m_faceInfo.capabilities & capability) != 0;
}

// The active logger can begin a run now: the interface is ready and what the mode needs
// is there. A finished replay may always be replayed again.
bool CanStartRun(CVexloraDoc& d, int which) {
    // The argument which chooses the kind of run: 0 for start, 1 for test and any other value for
    // a step. UpdateStart, UpdateTest and UpdateStep pass 0, 1 and 2.
    const CjeLoggerPart* logger = Engine(d).GetActiveLogger();
    if (!logger)
        return false;
    // A running snapshot (or a single timing run) takes its next store through the step.
    if (logger->GetState() != CjeLoggerState::Idle)
        return which == 2 && !logger->IsReplayArmed() && logger->CanStep();
    // This comes after the running check, so it applies only to an idle logger. An armed replay
    // skips CanStart and the conditions that go with it; test and step still have to ask the
    // logger even then.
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
    // The state is tested here as well because CanStartRun(d, 2) may also be true for an idle
    // logger that could begin with a step. The store key must act only while a run is already on.
    const CjeLoggerPart* logger = Engine(d).GetActiveLogger();
    return logger && logger->GetState() != CjeLoggerState::Idle && CanStartRun(d, 2);
}

// The channel the engine currently holds as the context of the channel menu. It can be null, so
// each channel handler checks it first.
CjeChannel* MenuChannel(CVexloraDoc& d) {
    return Engine(d).GetContextChannel();
}

// The default handler for commands whose work lies in the engine. The engine takes command numbers
// as int, hence the cast.
void ForwardToEngine(CVexloraDoc& d, UINT id) {
    Engine(d).OnCommand(static_cast<int>(id));
}

// Posts rather than sends, so the main window acts on the command after the current handler has
// returned to the message loop. Without an application, a main window or its handle, the request
// is dropped.
void PostToMain(UINT id) {
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd && app->m_pMainWnd->m_hWnd)
        app->m_pMainWnd->PostMessage(WM_COMMAND, id, 0);
}

// --- the rules ---------------------------------------------------------------------------------

void RuleIdle(CVexloraDoc& d, UINT, HubState& s) {
    s.enabled = IsIdle(d);
}

// Not the same as leaving the update rule null: with this rule HubUpdateState returns true and
// reports an enabled state, whereas a null rule makes it return false and leaves the decision to
// the framework.
void RuleAlways(CVexloraDoc&, UINT, HubState& s) {
    s.enabled = true;
}

bool HasData(CVexloraDoc& d) {
    CjeCursor* cursor = Cursor(d);
    return cursor && cursor->HasData();
}

// The engine's own answer for the commands whose test lives with their operation.
void RuleEngine(CVexloraDoc& d, UINT id, HubState& s) {
    // The engine may not know the command. Then the state is left as the caller set it up, which
    // after HubUpdateState means the defaults of HubState.
    CjeDoc::CommandState state;
    if (Engine(d).GetCommandState(static_cast<int>(id), state)) {
        s.enabled = state.enabled;
        s.checked = state.checked;
    }
}

// RuleEngine must run first because it overwrites both fields; the idle test then narrows its
// answer. The tick is cleared on purpose, since these commands perform an action and do not show a
// setting.
void RuleIdleAndEngine(CVexloraDoc& d, UINT id, HubState& s) {
    RuleEngine(d, id, s);
    s.enabled = s.enabled && IsIdle(d);
    s.checked = false;
}

// --- analysis tools ------------------------------------------------------------------------------

int ToolOf(UINT id) {
    switch (id) {
    case ID_ANALYSE_READINGS:
        return kToolReadings;
    case ID_ANALYSE_CHANGE:
        return kToolChange;
    case ID_ANALYSE_RATE:
        return kToolRate;
    case ID_ANALYSE_GRADIENT:
        return kToolGradient;
    case ID_ANALYSE_AVERAGE:
        return kToolAverage;
    case ID_ANALYSE_RATIO:
        return kToolRatio;
    case ID_ANALYSE_AREA:
        return kToolArea;
    case ID_ANALYSE_DIFFERENCE:
        return kToolDifference;
    case ID_ANALYSE_STEPS:
        return kToolSteps;
    case ID_ANALYSE_INTERVAL:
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
    // HasData is false without a cursor, so the early return below leaves the command disabled and
    // unticked.
    s.enabled = HasData(d);
    const CjeCursor* cursor = Cursor(d);
    if (!cursor)
        return;
    // The interval is tested as a bit of the mode, so it can be ticked beside another tool. The
    // other tools are compared with the one tool that HeadedToolOfMode derives from the whole
    // mode.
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
    // The last branch stands for the X axis, which has a row of its own in kHub. A further axis
    // command added to either row would land there too unless it gets its own test.
    if (id == ID_CHANNEL_LEFT_AXIS)
        graph->SetLeftChannel(0, channel);
    else if (id == ID_CHANNEL_RIGHT_AXIS)
        graph->SetRightChannel(0, channel);
    else
        graph->SetXChannel(0, channel);
}

void RunChannelEdit(CVexloraDoc& d, UINT) {
    if (CjeChannel* channel = MenuChannel(d))
        channel->Edit();
}

void RunChannelDelete(CVexloraDoc& d, UINT) {
    // The engine removes the channel it holds as context itself, so the channel is not passed on;
    // the test only keeps the call from being made when there is none.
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
    // The reference binds to the chosen field of the chart's own parameters, so the toggle below
    // changes them in place. A number other than labels or scales means the grid.
    bool& flag = id == ID_CHART_LABELS ? params.labels : id == ID_CHART_SCALES ? params.scales : params.grid;
    flag = !flag;
    // Since the flag is changed directly in the parameters, this handler has to mark the document
    // as modified and tell the views itself. The hint names the chart as the part that changed.
    Engine(d).SetModified();
    d.UpdateAllViews(nullptr, CjeHint::ChartParameters, CjeChangedPart{chart});
}

// Sets only the tick. The enabled field keeps the value that HubUpdateState gave it before the
// call.
void UpdateChartFlag(CVexloraDoc& d, UINT id, HubState& s) {
    if (CjeChart* chart = Chart(d)) {
        const CjeChartParam& params = chart->GetParams();
        s.checked = id == ID_CHART_LABELS   ? params.labels
                    : id == ID_CHART_SCALES ? params.scales
                                            : params.grid;
    }
}

void RunChartOrientation(CVexloraDoc& d, UINT id) {
    CjeChart* chart = Chart(d);
    if (!chart)
        return;
    const bool vertical = id == ID_CHART_VERTICAL;
    // Choosing the orientation already in force must change nothing; without this return it could
    // still clear the cursor below.
    if (chart->GetParams().vertical == vertical)
        return;
    // A cursor in chart caption mode is cleared before the chart turns, while the orientation it
    // was set up in still holds.
    if (CjeCursor* cursor = Cursor(d); cursor && cursor->IsChartCaptionMode())
        cursor->Clear();
    if (vertical)
        chart->SetVertical();
    else
        chart->SetHorizontal();
}

void UpdateChartOrientation(CVexloraDoc& d, UINT id, HubState& s) {
    // One comparison serves both commands: for a horizontal chart the stored flag is false, and
    // the horizontal command also yields false on the right, so the two match and it is ticked.
    if (CjeChart* chart = Chart(d))
        s.checked = chart->GetParams().vertical == (id == ID_CHART_VERTICAL);
}

// The Notes window's inner width in the current layout (0 when the layout has none) and the
// layout's resolution.
int NotesLayoutWidth(const CVexloraDoc& d) {
    // FindById gives an index into the layout's windows, negative when the kind is absent. A
    // rectangle that is empty in either direction also counts as no width: left 10 and right 310
    // give 300, but 0 if top equals bottom.
    const int at = d.m_currentLayout.FindById(WindowKind::Notes);
    if (at < 0)
        return 0;
    const RECT& inner = d.m_currentLayout.m_wins[static_cast<std::size_t>(at)].m_rectClient;
    return inner.right > inner.left && inner.bottom > inner.top ? inner.right - inner.left : 0;
}

void OpenWindowOfKind(CVexloraDoc& d, WindowKind kind) {
    // Both values have to be taken before the window is opened. Afterwards the view exists in
    // either case, and it could no longer be told whether this command created it.
    const bool existed = d.FindViewOfKind(kind) != nullptr;
    const int notesWidth = kind == WindowKind::Notes ? NotesLayoutWidth(d) : 0;
    if (!d.OpenWindowOfTemplate(GetTemplateOfKind(kind)))
        return;
    // A newly created Notes window gets the width stored in the layout together with the layout's
    // resolution; one that was open already passes 0 instead. A maximised frame is left alone, as
    // its size is not its own to choose.
    if (kind == WindowKind::Notes)
        if (auto* notes = dynamic_cast<CvNotes*>(d.FindViewOfKind(WindowKind::Notes)))
            if (CFrameWnd* frame = notes->GetParentFrame(); frame && !frame->IsZoomed())
                notes->FitFrameWidth(existed ? 0 : notesWidth, d.m_currentLayout.m_dpiX);
    CVexloraApp* app = GetVexloraApp();
    if (CMainFrame* main = app ? app->GetMainFrame() : nullptr)
        main->TileUnlessZoomed();
    // The Table's frame is fitted last, after the tiling, because tiling may move and resize
    // frames and would otherwise undo the fit.
    if (kind == WindowKind::Table)
        d.FitTableFrame();
}

void RunChartCommand(CVexloraDoc& d, UINT) {
    if (CjeChart* chart = Chart(d)) {
        // The column the user marked in the Table, else the chart's own first channel.
        CjeChannel* channel = nullptr;
        if (auto* table = dynamic_cast<CjeTable*>(&Engine(d).GetTable())) {
            // Only the first marked column counts. Its index is checked against both ends and the
            // entry against null, so with nothing marked the channel simply stays null and the
            // fallback below applies.
            CjeTableColumns& columns = table->GetColumns();
            const int flagged = columns.FindFirstFlagged();
            if (flagged >= 0 && flagged < columns.Count() && columns.At(flagged))
                channel = columns.At(flagged)->GetChannel();
        }
        // A text channel cannot be charted, so it is replaced as if nothing had been marked.
        if (!channel || channel->GetKind() == CjeSOBKind::TextChannel)
            channel = chart->GetParams().GetChannelA();
        // The fallback may itself be null or a text channel, so the test is repeated; in that case
        // the chart keeps its present first channel and the window is still opened.
        if (channel && channel->GetKind() != CjeSOBKind::TextChannel)
            chart->SetFirstChannel(channel);
    }
    OpenWindowOfKind(d, WindowKind::Chart);
}

void RunDigitsFlag(CVexloraDoc& d, UINT id) {
    CjeDigits* digits = Digits(d);
    if (!digits)
        return;
    if (id == ID_DIGITS_NAME)
        digits->ToggleName();
    else if (id == ID_DIGITS_UNIT)
        digits->ToggleUnit();
    else
        digits->ToggleLabel();
}

void UpdateDigitsFlag(CVexloraDoc& d, UINT id, HubState& s) {
    if (CjeDigits* digits = Digits(d))
        s.checked = id == ID_DIGITS_NAME   ? digits->m_showName
                    : id == ID_DIGITS_UNIT ? digits->m_showUnit
                                           : digits->m_showLabel;
}

// --- the window commands --------------------------------------------------------------------------

void RunWindowCommand(CVexloraDoc& d, UINT id) {
    // Serves both command numbers of a window row. The lookup gives the same row for either, and
    // the row names the kind of window to open.
    if (const DataWindowRow* row = DataWindowRowOfWindowCommand(id))
        OpenWindowOfKind(d, row->kind);
}

// --- logging -----------------------------------------------------------------------------------

void UpdateMode(CVexloraDoc& d, UINT id, HubState& s) {
    // The mode can be changed only while idle, but the tick is set regardless, so during a run the
    // current mode stays visible on the greyed items. Numbers other than sensing and timing are
    // compared with Modelling.
    s.enabled = IsIdle(d);
    const CjeDocMode wanted = id == ID_MODE_SENSING  ? CjeDocMode::Sensing
                              : id == ID_MODE_TIMING ? CjeDocMode::Timing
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
    // IsStopEnabled belongs to CjeLogger, not to the general logger part, hence the cast. With no
    // logger, or one of another type, stopping is disabled.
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
    s.enabled = IdleNotReplaying(d) && InterfaceCan(d, 4);
}

void RunRemote(CVexloraDoc& d, UINT) {
    if (auto* logger = dynamic_cast<CjeLogger*>(Engine(d).GetActiveLogger()))
        logger->SetUpRemote();
}

void UpdateRemote(CVexloraDoc& d, UINT, HubState& s) {
    s.enabled = IdleNotReplaying(d) && Mode(d) == CjeDocMode::Sensing && InterfaceCan(d, 2);
}

void UpdateLoggingFlag(CVexloraDoc& d, UINT id, HubState& s) {
    CjeDoc& e = Engine(d);
    s.enabled = e.CanToggleLoggingFlags();
    // The engine keeps both flags whatever the mode, but they are shown as ticked only in sensing
    // mode. Outside it the items are unticked even if a flag is still set.
    s.checked =
        Mode(d) == CjeDocMode::Sensing && (id == ID_PAUSE_LOGGING ? e.m_pauseLogging : e.m_hideLogging);
}

void UpdateOverlay(CVexloraDoc& d, UINT, HubState& s) {
    s.enabled = IdleNotReplaying(d) && Mode(d) == CjeDocMode::Sensing;
    s.checked = Mode(d) == CjeDocMode::Sensing && Engine(d).m_overlay;
}

void UpdateSensingSetup(CVexloraDoc& d, UINT id, HubState& s) {
    s.enabled = IdleNotReplaying(d) && Mode(d) == CjeDocMode::Sensing;
    CjeSenser* senser = Senser(d);
    // The ticks need only sensing mode and a senser, not an idle logger, so a start condition or
    // control switch in force remains visible during a run although its command is disabled.
    if (senser && Mode(d) == CjeDocMode::Sensing) {
        if (id == ID_START_CONDITION)
            s.checked = senser->m_start.m_block.enabled != 0;
        else if (id == ID_CONTROL_SWITCH)
            s.checked = senser->m_control.IsEnabled();
    }
}

void RunSensingSetup(CVexloraDoc& d, UINT id) {
    CjeSenser* senser = Senser(d);
    if (!senser)
        return;
    if (id == ID_START_CONDITION)
        senser->EditStartCondition();
    else
        senser->EditControl();
}

void RunTimerSetup(CVexloraDoc& d, UINT id) {
    CjeTimer* timer = Timer(d);
    if (!timer)
        return;
    switch (id) {
    case ID_TIMING_UNITS:
        timer->EditUnits();
        break;
    case ID_TIMING_PARAMETERS:
        timer->EditParameters();
        break;
    default:
        break;
    }
}

// The result is the number stored as the timer's quantity. The -1 for other commands is what lets
// UpdateTimerSetup and the mixed row of kHub tell quantity commands from gate commands.
int TimerQuantityOf(UINT id) {
    switch (id) {
    case ID_TIMING_MEASURE_TIME:
        return 0;
    case ID_TIMING_MEASURE_SPEED:
        return 1;
    case ID_TIMING_MEASURE_VELOCITY:
        return 2;
    case ID_TIMING_MEASURE_ACCELERATION:
        return 3;
    case ID_TIMING_MEASURE_KINETIC_ENERGY:
        return 4;
    case ID_TIMING_MEASURE_MOMENTUM:
        return 5;
    default:
        return -1;
    }
}

// The counterpart for the gate arrangements, numbered from zero as the timer stores its type. The
// two functions use overlapping results, so a number has meaning only together with the function
// that gave it.
int TimerSetupOf(UINT id) {
    switch (id) {
    case ID_TIMING_GATES_A:
        return 0;
    case ID_TIMING_GATES_A_TO_B:
        return 1;
    case ID_TIMING_GATES_A_THEN_B:
        return 2;
    case ID_TIMING_GATES_A_OR_B:
        return 3;
    case ID_TIMING_GATES_SEQUENCE:
        return 4;
    default:
        return -1;
    }
}

// Call this only with a quantity command. The result of TimerQuantityOf is passed on without a
// test, so any other number would hand -1 to the timer.
void RunTimerQuantity(CVexloraDoc& d, UINT id) {
    if (CjeTimer* timer = Timer(d))
        timer->ChangeSetting(TimerQuantityOf(id));
}

void RunTimerGates(CVexloraDoc& d, UINT id) {
    if (CjeTimer* timer = Timer(d))
        timer->SetSetupType(TimerSetupOf(id));
}

// Serves every timing row. For velocity the first function gives 2 and the tick shows whether the
// timer's quantity is 2. The units and parameters commands get -1 from both functions and so stay
// unticked.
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

// True when the generator's function is switched on, whether or not the scope is collecting.
// Callers that care about both also test the scope's state.
bool GeneratorShown(CVexloraDoc& d) {
    CjeScope* scope = Scope(d);
    return scope && scope->m_generator.Function().on;
}

void RunGenerator(CVexloraDoc& d, UINT) {
    CjeScope* scope = Scope(d);
    // These are the same conditions under which UpdateScope enables the command. They are tested
    // again so that a command arriving by another way changes nothing during a run or outside
    // sensing mode.
    if (!scope || Mode(d) != CjeDocMode::Sensing || !IdleNotReplaying(d))
        return;
    // The settings are copied, changed and handed back through SetFunction, so the generator
    // learns of the change in one call. This happens before the scope is reset or restarted, which
    // then works with the new settings.
    CjeScopeSGFunction settings = scope->m_generator.GetFunction();
    // Switching off needs both a scope that is on and a generator that is on. If the scope is
    // collecting without the generator, or the generator is on while the scope is stopped, the
    // command turns the generator on and restarts.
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
    // Takes the enabled state from the scope's rule and then replaces its tick, because a running
    // scope without the generator must not tick the generator command.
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
    // A number without a row gives WindowKind::None, so callers pass a defined kind on and need no
    // null test of their own.
    const DataWindowRow* row = DataWindowRowOfPictureCommand(id);
    return row ? row->kind : WindowKind::None;
}

void UpdatePicture(CVexloraDoc& d, UINT id, HubState& s) {
    s.enabled = d.FindViewOfKind(KindOfPictureCommand(id)) != nullptr;
}

void UpdatePrint(CVexloraDoc& d, UINT, HubState& s) {
    const auto rows = DataWindowRows();
    // Printing needs an idle logger and at least one open window of a kind that is printed. A
    // window whose row is not marked as printed does not enable the command, however many of that
    // kind are open.
    s.enabled = IsIdle(d) && std::any_of(rows.begin(), rows.end(), [&d](const DataWindowRow& row) {
                    return row.IsPrinted() && d.FindViewOfKind(row.kind) != nullptr;
                });
}

void UpdateCopyData(CVexloraDoc& d, UINT, HubState& s) {
    s.enabled = Engine(d).GetItemCount() > 0;
}

// --- the table ------------------------------------------------------------------------------------

void UpdateDeleteSelection(CVexloraDoc& d, UINT, HubState& s) {
    // In timing mode the selection may be deleted even during a run; in other modes only while
    // idle.
    s.enabled = IsIdle(d) || Mode(d) == CjeDocMode::Timing;
}

void UpdateDeleteLast(CVexloraDoc& d, UINT, HubState& s) {
    // Adds one case to the rule above: in sensing mode the last item can also be taken back while
    // the logger is stepping, that is between the single stores of a run.
    s.enabled = IsIdle(d) || Mode(d) == CjeDocMode::Timing ||
                (Mode(d) == CjeDocMode::Sensing && LoggerState(d) == CjeLoggerState::Stepping);
}

void UpdateDeleteCalculated(CVexloraDoc& d, UINT, HubState& s) {
    CjeDoc& e = Engine(d);
    // The last test fails only when the engine need not ask and the recalculation is done. With
    // m_recalcAsk set, or with m_recalcDone still clear, the command is enabled in an idle
    // modelling document.
    s.enabled = IsIdle(d) && IsModellingDocMode(Mode(d)) && (e.m_recalcAsk || !e.m_recalcDone);
}

void UpdateAdjustTimeOrigin(CVexloraDoc& d, UINT, HubState& s) {
    CjeSys* sys = Engine(d).GetSys();
    CjeChannel* time = sys ? sys->GetTimeChannel() : nullptr;
    // The time origin can be moved only if a time channel exists, is in use and there are items to
    // shift.
    s.enabled = IsIdle(d) && time && time->m_inUse && Engine(d).GetItemCount() > 0;
}

void UpdateUseTime(CVexloraDoc& d, UINT, HubState& s) {
    CjeSys* sys = Engine(d).GetSys();
    CjeChannel* time = sys ? sys->GetTimeChannel() : nullptr;
    // The opposite condition to the time origin's: a time variable is offered while there is no
    // time channel or it is not in use, so a second one cannot be asked for.
    s.enabled = IsIdle(d) && (!time || !time->m_inUse);
}

void UpdateDraw(CVexloraDoc& d, UINT, HubState& s) {
    s.enabled = Mode(d) == CjeDocMode::Sensing || Engine(d).GetItemCount() > 0;
    const CjeCursor* cursor = Cursor(d);
    // An exact comparison, not a bit test: the tick shows only when the variable tool is the whole
    // of the cursor's mode. RunDrawEntry uses the same test, so the ticked state and the
    // switch-off agree.
    s.checked = cursor && cursor->toolMode == kToolVariable;
}

void RunDrawEntry(CVexloraDoc& d, UINT id) {
    CjeCursor* cursor = Cursor(d);
    // With the variable tool already active any entry acts as its off switch and the choice itself
    // is ignored. The user has to pick again to draw another entry.
    if (cursor && cursor->toolMode == kToolVariable) {
        cursor->Clear();
        return;
    }
    // Entries are numbered from zero by their distance from the first command, so the third entry
    // passes 2.
    d.RunDrawMenuEntry(static_cast<int>(id - ID_DRAW_ENTRY_FIRST));
}

// --- the table of commands -------------------------------------------------------------------------

const HubCommand kHub[] = {
    // analysis tools and cursor
    {ID_ANALYSE_READINGS, ID_ANALYSE_READINGS, RunTool, UpdateTool},
    {ID_ANALYSE_GRADIENT, ID_ANALYSE_INTERVAL, RunTool, UpdateTool},
    {ID_ANALYSE_RATE, ID_ANALYSE_DIFFERENCE, RunTool, UpdateTool},
    {ID_ANALYSE_STEPS, ID_ANALYSE_STEPS, RunTool, UpdateTool},
    {ID_ANALYSE_LOCK, ID_ANALYSE_LOCK,
     [](CVexloraDoc& d, UINT) {
         if (CjeCursor* cursor = Cursor(d))
             cursor->ToggleLock();
     },
     [](CVexloraDoc& d, UINT, HubState& s) {
         s.enabled = HasData(d);
         const CjeCursor* cursor = Cursor(d);
         s.checked = cursor && cursor->lock;
     }},
    {ID_ANALYSE_SETTINGS, ID_ANALYSE_SETTINGS,
     [](CVexloraDoc& d, UINT) {
         if (CjeCursor* cursor = Cursor(d))
             cursor->RunAnalysisSettings();
     },
     RuleIdle},
    {ID_ANALYSE_ZOOM, ID_ANALYSE_ZOOM, ForwardToEngine,
     [](CVexloraDoc& d, UINT, HubState& s) {
         s.enabled = IsIdle(d);
         const CjeGraph* graph = Graph(d);
         // The tick comes from the graph's parameters and not from the cursor, since the engine
         // carries out this command and the graph holds its result.
         s.checked = graph && graph->GetParams().zoomView;
     }},
    {ID_ANALYSE_ZONE, ID_ANALYSE_ZONE, ForwardToEngine,
     [](CVexloraDoc& d, UINT, HubState& s) {
         s.enabled = IsIdle(d);
         const CjeSys* sys = Engine(d).GetSys();
         s.checked = sys && sys->m_zoneActive;
     }},
    {IDC_PANEL_HIDE_CURSOR, IDC_PANEL_HIDE_CURSOR,
     [](CVexloraDoc& d, UINT) {
         if (CjeCursor* cursor = Cursor(d))
             cursor->Clear();
     }},
    {IDC_PANEL_SHOW_CURSOR, IDC_PANEL_SHOW_CURSOR,
     [](CVexloraDoc& d, UINT) {
         if (CjeCursor* cursor = Cursor(d))
             cursor->SetReadingsMode(-1);
     }},
    {ID_CHANNEL_CURSOR_LOCK, ID_CHANNEL_CURSOR_LOCK, RunCursorLock, RuleIdle},
    {ID_CURSOR_KEY_LEFT, ID_CURSOR_KEY_RIGHT_LARGE, ForwardToEngine},
    {IDS_PANEL_NUDGE_LEFT, IDS_PANEL_NUDGE_LEFT, ForwardToEngine},
    {IDS_PANEL_NUDGE_RIGHT, IDS_PANEL_NUDGE_RIGHT, ForwardToEngine},
    {ID_CURSOR_NUDGE_RIGHT, ID_CURSOR_NUDGE_LEFT, ForwardToEngine},
    {ID_CURSOR_STEP_BACK, ID_CURSOR_STEP_FORWARD, ForwardToEngine, RuleEngine},
    {ID_PROGRESS_THUMB, ID_PROGRESS_THUMB, ForwardToEngine, RuleEngine},
    {ID_GRAPH_CYCLE_PANES, ID_GRAPH_CYCLE_PANES, [](CVexloraDoc& d, UINT) { d.CyclePanes(); }},
    // control panel
    // The nudge buttons send their cursor steps themselves, at the press and while held
    // (IDS_PANEL_NUDGE_LEFT and IDS_PANEL_NUDGE_RIGHT above); their own clicks do nothing
    // more. Without a handler of their own the bar's update would grey them, and a greyed
    // button takes no press at all.
    {IDC_PANEL_NUDGE_LEFT, IDC_PANEL_NUDGE_RIGHT, [](CVexloraDoc&, UINT) {}},
    {IDC_PANEL_ROW0_BUTTON, IDC_PANEL_ROW7_BUTTON,
     [](CVexloraDoc& d, UINT id) {
         if (CjePanel* panel = Panel(d))
             panel->OnSlotCommand(static_cast<int>(id - IDC_PANEL_ROW0_BUTTON));
     }},
    {IDC_PANEL_ROW7_VALUE, IDC_PANEL_ROW0_VALUE,
     [](CVexloraDoc& d, UINT id) {
         // MON0 is the last number and MON7 the first; MON1 to MON6 run upwards between them.
         const int slot = id == IDC_PANEL_ROW0_VALUE   ? 0
                          : id == IDC_PANEL_ROW7_VALUE ? 7
                                                       : static_cast<int>(id - IDC_PANEL_ROW7_VALUE);
         // The two ends need their own cases because a plain distance from the first number would
         // give slot 0 for row 7. For the numbers between the ends the distance is already the
         // slot: three past the first gives 3.
         if (CjePanel* panel = Panel(d))
             panel->OnSlotButton(slot);
     }},
    {IDC_PANEL_ANALYSIS_HEAD, IDC_PANEL_ANALYSIS_HEAD,
     [](CVexloraDoc& d, UINT) {
         if (CjePanel* panel = Panel(d))
             panel->ShowCursorReadings();
     }},
    {IDC_PANEL_Y_HEAD, IDC_PANEL_Y_HEAD,
     [](CVexloraDoc& d, UINT) {
         if (CjePanel* panel = Panel(d))
             panel->CursorReadingIndices();
     }},
    {IDC_PANEL_Y_TAIL, IDC_PANEL_Y_TAIL,
     [](CVexloraDoc& d, UINT) {
         if (CjePanel* panel = Panel(d))
             panel->OnYReadingButton();
     }},
    {IDC_PANEL_X_HEAD, IDC_PANEL_X_HEAD,
     [](CVexloraDoc& d, UINT) {
         if (CjePanel* panel = Panel(d))
             panel->ToggleCursorFlag();
     }},
    {IDC_PANEL_X_TAIL, IDC_PANEL_X_TAIL,
     [](CVexloraDoc& d, UINT) {
         if (CjePanel* panel = Panel(d))
             panel->OnMonitorButton();
     }},
    // channel menu
    {ID_CHANNEL_EDIT, ID_CHANNEL_EDIT, RunChannelEdit, RuleIdle},
    {ID_CHANNEL_LEFT_AXIS, ID_CHANNEL_RIGHT_AXIS, RunChannelAxis, RuleIdle},
    {ID_CHANNEL_X_AXIS, ID_CHANNEL_X_AXIS, RunChannelAxis},
    {ID_CHANNEL_AUTO_SCALE, ID_CHANNEL_AUTO_SCALE, ForwardToEngine},
    {ID_CHANNEL_AUTO_SCALE_FROM_ZERO, ID_CHANNEL_FULL_SCALE, ForwardToEngine, RuleIdle},
    {ID_CHANNEL_DELETE, ID_CHANNEL_DELETE, RunChannelDelete, UpdateChannelDelete},
    // graph display
    {IDS_AXES_CHANGE_PROMPT, IDS_AXES_CHANGE_PROMPT,
     [](CVexloraDoc& d, UINT) {
         if (CjeGraph* graph = Graph(d))
             graph->RunSettings();
     },
     RuleIdle},
    {IDS_AXES_SENSING_PROMPT, IDS_AXES_SENSING_PROMPT,
     [](CVexloraDoc& d, UINT) {
         if (CjeGraph* graph = Graph(d))
             graph->RunSettings();
     },
     RuleIdle},
    {ID_GRAPH_HIDE_RIGHT_AXIS, ID_GRAPH_HIDE_RIGHT_AXIS,
     [](CVexloraDoc& d, UINT) {
         if (CjeGraph* graph = Graph(d))
             graph->HideRightAxis();
     }},
    {ID_POINTS_LINE, ID_POINTS_LINE, ForwardToEngine},
    {ID_POINT_SIZE, ID_POINT_SIZE, ForwardToEngine},
    {ID_GRAPH_JOIN, ID_GRAPH_BEST_LINE, ForwardToEngine},
    {ID_ZOOM_VIEW, ID_ZOOM_VIEW, ForwardToEngine},
    {ID_AUTO_ZOOM_VIEW, ID_AUTO_ZOOM_VIEW, ForwardToEngine, RuleAlways},
    {ID_TIME_UNIT_MICROSECONDS, ID_TIME_UNIT_DAYS, ForwardToEngine, RuleIdle},
    // chart display
    {ID_CHART_GRID, ID_CHART_SCALES, RunChartFlag, UpdateChartFlag},
    {ID_CHART_HORIZONTAL, ID_CHART_VERTICAL, RunChartOrientation, UpdateChartOrientation},
    {ID_CHART_FROM_TABLE, ID_CHART_FROM_TABLE, RunChartCommand},
    // digits and model display
    {ID_DIGITS_NAME, ID_DIGITS_LABEL, RunDigitsFlag, UpdateDigitsFlag},
    {ID_DIGITS_ALL, ID_DIGITS_ALL,
     [](CVexloraDoc& d, UINT) {
         if (CjeDigits* digits = Digits(d))
             digits->SetChannel(nullptr);
     }},
    {ID_MODEL_ZOOM_TO_FIT, ID_MODEL_ZOOM_TO_FIT,
     [](CVexloraDoc& d, UINT) {
         // The switch lives in the engine's model data, so the views are told here; with no sender
         // given, every view of the document gets the hint.
         Engine(d).GetModelData().ToggleZoomToFit();
         d.UpdateAllViews(nullptr, CjeHint::ModelData2, nullptr);
     }},
    {ID_MODEL_VALUES_OR_LABELS, ID_MODEL_VALUES_OR_LABELS, ForwardToEngine},
    // table and data
    {ID_TABLE_NEW_ROW, ID_TABLE_NEW_ROW, ForwardToEngine},
    {ID_TABLE_NEW_COLUMN, ID_TABLE_NEW_COLUMN, ForwardToEngine, RuleIdle},
    {ID_TABLE_ADD_TEXT_COLUMN, ID_TABLE_ADD_DATA_COLUMN, ForwardToEngine},
    {ID_TABLE_COMPACT, ID_TABLE_COMPACT, ForwardToEngine},
    {ID_TABLE_SORT, ID_TABLE_SEARCH, ForwardToEngine},
    {ID_TABLE_SHOW_ALL, ID_TABLE_CLEAR_SELECTION, ForwardToEngine},
    {ID_DELETE_SELECTION, ID_DELETE_SELECTION, ForwardToEngine, UpdateDeleteSelection},
    {ID_DELETE_LAST_ITEM, ID_DELETE_LAST_ITEM, ForwardToEngine, UpdateDeleteLast},
    {ID_TABLE_DELETE_LAST_ITEM, ID_TABLE_DELETE_LAST_ITEM, ForwardToEngine, UpdateDeleteLast},
    {ID_DELETE_ALL_DATA, ID_DELETE_ALL_DATA, ForwardToEngine, RuleIdle},
    {ID_DELETE_CALCULATED_DATA, ID_DELETE_CALCULATED_DATA, ForwardToEngine, UpdateDeleteCalculated},
    {ID_DUPLICATE_DATA, ID_DUPLICATE_DATA, ForwardToEngine, RuleIdleAndEngine},
    {ID_EDIT_CHANNELS, ID_EDIT_CHANNELS,
     [](CVexloraDoc& d, UINT) {
         if (CjeSys* sys = Engine(d).GetSys())
             sys->EditChannels();
     },
     RuleIdle},
    {ID_EDIT_CONSTANTS, ID_EDIT_CONSTANTS,
     [](CVexloraDoc& d, UINT) {
         if (CjeSys* sys = Engine(d).GetSys())
             sys->EditConstants();
     },
     RuleIdle},
    {ID_EDIT_OPTIONS, ID_EDIT_OPTIONS, ForwardToEngine, RuleIdle},
    {ID_ADJUST_TIME_ORIGIN, ID_ADJUST_TIME_ORIGIN, ForwardToEngine, UpdateAdjustTimeOrigin},
    {ID_TRIAL_FIT, ID_TRIAL_FIT, ForwardToEngine, RuleIdleAndEngine},
    {ID_SMOOTH, ID_SMOOTH, ForwardToEngine, RuleIdleAndEngine},
    // model objects and formulae
    {ID_MODEL_NEW_VARIABLE, ID_MODEL_NEW_CONSTANT, ForwardToEngine, RuleIdle},
    {ID_MODEL_NEW_OBJECT, ID_MODEL_NEW_RULE, ForwardToEngine, RuleIdle},
    {ID_MODEL_NEW_TIME_VARIABLE, ID_MODEL_NEW_TIME_VARIABLE, ForwardToEngine, UpdateUseTime},
    {ID_FORMULA_EDIT, ID_FORMULA_EDIT, ForwardToEngine, RuleIdle},
    {ID_FORMULA_NEW, ID_FORMULA_NEW, ForwardToEngine, RuleIdle},
    {ID_DRAW_VARIABLE, ID_DRAW_VARIABLE, ForwardToEngine, UpdateDraw},
    {ID_DRAW_NEW, ID_DRAW_NEW, ForwardToEngine, UpdateDraw},
    {ID_DRAW_ENTRY_FIRST, ID_DRAW_ENTRY_LAST, RunDrawEntry},
    {ID_LIST_ENTRY_FIRST, ID_LIST_ENTRY_LAST, [](CVexloraDoc& d, UINT id) { d.RunPopupEntry(id); }},
    // application, help and view
    {IDC_PANEL_WELCOME, IDC_PANEL_WELCOME, [](CVexloraDoc&, UINT) { PostToMain(ID_WELCOME); }},
    {IDC_PANEL_QUICK_HELP, IDC_PANEL_QUICK_HELP, [](CVexloraDoc&, UINT) { PostToMain(ID_QUICK_HELP); }},
    // Space: while a snapshot run (or a single timing run) is on, the key stores the next
    // reading as the store button does; the loggers take no other key.
    {ID_STORE_KEY, ID_STORE_KEY,
     [](CVexloraDoc& d, UINT) {
         // Tested again at the press, so the key stores nothing unless a run is waiting for its
         // next store. The step goes straight to the engine and not through its command numbers.
         if (IsRunningStep(d))
             Engine(d).Step();
     },
     [](CVexloraDoc& d, UINT, HubState& s) { s.enabled = IsRunningStep(d); }},
    {ID_NOTES_PAGE_PREV, ID_NOTES_PAGE_NEXT, RunNotesPage, UpdateNotesPage},
    {ID_FILE_THUMBNAIL, ID_FILE_THUMBNAIL, [](CVexloraDoc& d, UINT) { d.EditThumbnail(); }, RuleAlways},
    // logging
    {ID_MODE_SENSING, ID_MODE_MANUAL, ForwardToEngine, UpdateMode},
    {IDC_PANEL_START, IDC_PANEL_START, ForwardToEngine, UpdateStart},
    {ID_LOG_START, ID_LOG_START, ForwardToEngine, UpdateStart},
    {IDC_PANEL_STOP, IDC_PANEL_STOP, ForwardToEngine, UpdateStop},
    {ID_LOG_STOP, ID_LOG_STOP, ForwardToEngine, UpdateStop},
    {IDC_PANEL_STORE, IDC_PANEL_READY, ForwardToEngine, UpdateStep},
    {ID_LOG_SNAPSHOT, ID_LOG_SNAPSHOT, ForwardToEngine, UpdateStep},
    {IDC_PANEL_TEST, IDC_PANEL_TEST, ForwardToEngine, UpdateTest},
    {IDS_PANEL_TEST_SENSORS, IDS_PANEL_TEST_SENSORS, ForwardToEngine, UpdateTest},
    {IDC_PANEL_PAUSE, IDC_PANEL_MOVE, ForwardToEngine},
    {ID_DOWNLOAD, ID_DOWNLOAD, RunDownload, UpdateDownload},
    {ID_REMOTE_LOGGING, ID_REMOTE_LOGGING, RunRemote, UpdateRemote},
    {IDC_PANEL_HIDE, IDC_PANEL_SHOW, [](CVexloraDoc&, UINT) {}},
    {ID_PAUSE_LOGGING, ID_HIDE_LOGGING, ForwardToEngine, UpdateLoggingFlag},
    {ID_OVERLAY, ID_OVERLAY, ForwardToEngine, UpdateOverlay},
    {ID_TIMESPAN, ID_TIMESPAN, ForwardToEngine, UpdateSensingIdle},
    {ID_START_CONDITION, ID_CONTROL_SWITCH, RunSensingSetup, UpdateSensingSetup},
    {ID_TIMING_UNITS, ID_TIMING_PARAMETERS, RunTimerSetup, UpdateTimerSetup},
    {ID_TIMING_MEASURE_VELOCITY, ID_TIMING_GATES_A_OR_B,
     [](CVexloraDoc& d, UINT id) {
         // This range of numbers mixes quantities and gate arrangements. TimerQuantityOf decides:
         // velocity gives 2 and goes to the quantity handler, while a gate command gives -1 and
         // goes to the gate handler.
         if (TimerQuantityOf(id) >= 0)
             RunTimerQuantity(d, id);
         else
             RunTimerGates(d, id);
     },
     UpdateTimerSetup},
    {ID_TIMING_GATES_SEQUENCE, ID_TIMING_GATES_SEQUENCE, RunTimerGates, UpdateTimerSetup},
    {ID_TIMING_MEASURE_TIME, ID_TIMING_MEASURE_SPEED, RunTimerQuantity, UpdateTimerSetup},
    {ID_TIMING_GATES_A, ID_TIMING_GATES_A_TO_B, RunTimerGates, UpdateTimerSetup},
    // scope
    {ID_SCOPE, ID_SCOPE, [](CVexloraDoc& d, UINT) { d.CollectScope(); }, UpdateScope},
    {ID_SCOPE_SPACE, ID_SCOPE_SPACE, RunSpace, UpdateAboveStopped},
    {ID_WAVE_GENERATOR, ID_WAVE_GENERATOR, RunGenerator, UpdateGenerator},
    {ID_SCOPE_PRINT_KEY, ID_SCOPE_PRINT_KEY, RunScopePrint, UpdateScopeReady},
    {ID_SCOPE_PRINT, ID_SCOPE_PRINT, RunScopePrint, UpdateScopeReady},
    {ID_SCOPE_COPY_PICTURE_KEY, ID_SCOPE_COPY_PICTURE_KEY,
     [](CVexloraDoc& d, UINT) { d.CopyPictureOfKind(WindowKind::Scope); }, UpdateScopeReady},
    {ID_SCOPE_COPY_PICTURE, ID_SCOPE_COPY_PICTURE,
     [](CVexloraDoc& d, UINT) { d.CopyPictureOfKind(WindowKind::Scope); }, UpdateScopeReady},
    {ID_SCOPE_SAVE_PICTURE, ID_SCOPE_SAVE_PICTURE,
     [](CVexloraDoc& d, UINT) { d.SavePictureOfKind(WindowKind::Scope); }, UpdateScopeReady},
    {ID_SCOPE_COPY_SPECTRUM, ID_SCOPE_COPY_SPECTRUM, [](CVexloraDoc& d, UINT) { d.CopySpectrumData(); },
     UpdateSpectrum},
    {ID_SCOPE_SAVE_SPECTRUM_KEY, ID_SCOPE_SAVE_SPECTRUM_KEY,
     [](CVexloraDoc& d, UINT) { d.SaveSpectrumData(); }, UpdateSpectrum},
    {ID_SCOPE_SAVE_SPECTRUM, ID_SCOPE_SAVE_SPECTRUM, [](CVexloraDoc& d, UINT) { d.SaveSpectrumData(); },
     UpdateSpectrum},
    {ID_SCOPE_SAVE_WAVE, ID_SCOPE_SAVE_WAVE,
     [](CVexloraDoc& d, UINT) {
         if (CjeScope* scope = Scope(d))
             scope->SaveWaveSound();
     },
     UpdateWaveSound},
    {ID_SCOPE_SET_INPUT, ID_SCOPE_SET_INPUT, [](CVexloraDoc& d, UINT) { d.ApplyScopeSetInput(); }},
    // copy, pictures, print and merge
    {ID_EDIT_COPY_DATA, ID_EDIT_COPY_DATA, [](CVexloraDoc& d, UINT) { d.CopyDataToClipboard(); },
     UpdateCopyData},
    {ID_FILE_PRINT, ID_FILE_PRINT, [](CVexloraDoc& d, UINT) { d.OnPrint(false); }, UpdatePrint},
    {ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_PREVIEW, [](CVexloraDoc& d, UINT) { d.OnPrint(true); },
     UpdatePrint},
    {ID_FILE_MERGE, ID_FILE_MERGE, [](CVexloraDoc& d, UINT) { d.OnMerge(); }, RuleIdle},
};

// The data windows' commands, read from their rows: the window commands open the window,
// the picture commands copy or save its picture.
const HubCommand kOpenWindow{0, 0, RunWindowCommand, RuleAlways};
// A window command's second number runs the first, the framework enabling it.
const HubCommand kOpenWindowAgain{0, 0, RunWindowCommand};
// The zero range here and in the other three rows is never searched. FindHubCommand returns these
// rows by way of the data window lookups, and the handler gets its window kind from the command
// number.
const HubCommand kCopyPicture{
    0, 0, [](CVexloraDoc& d, UINT id) { d.CopyPictureOfKind(KindOfPictureCommand(id)); }, UpdatePicture};
const HubCommand kSavePicture{
    0, 0, [](CVexloraDoc& d, UINT id) { d.SavePictureOfKind(KindOfPictureCommand(id)); }, UpdatePicture};

// The search order is part of the contract: kHub comes first and its first matching row wins, so
// where ranges overlap the earlier row decides. Only numbers not found there are looked up among
// the data windows.
const HubCommand* FindHubCommand(UINT id) {
    const auto found = std::find_if(std::begin(kHub), std::end(kHub),
                                    [id](const HubCommand& c) { return id >= c.first && id <= c.last; });
    if (found != std::end(kHub))
        return &*found;
    // The lookup matches either number of the row. Comparing with the first one chooses between
    // the entry with an update rule and the one that leaves enabling to the framework.
    if (const DataWindowRow* row = DataWindowRowOfWindowCommand(id))
        return id == row->windowCommand ? &kOpenWindow : &kOpenWindowAgain;
    // A picture row carries two numbers as well; the one that is not the copy command is the save
    // command.
    if (const DataWindowRow* row = DataWindowRowOfPictureCommand(id))
        return id == row->copyPicture ? &kCopyPicture : &kSavePicture;
    return nullptr;
}

} // namespace

// Tells only that the hub knows the command. Whether it is enabled at the moment is a matter for
// HubUpdateState.
bool HubHandles(UINT id) {
    return FindHubCommand(id) != nullptr;
}

// False means the hub has no opinion, either because the command is unknown or because it has no
// update rule. In both cases the caller's state is left untouched.
bool HubUpdateState(CVexloraDoc& doc, UINT id, HubState& state) {
    const HubCommand* command = FindHubCommand(id);
    if (!command || !command->update)
        return false;
    // The state is reset first because several rules set only one field or return early; without
    // the reset an earlier command's tick could carry over to this one.
    state = HubState();
    command->update(doc, id, state);
    return true;
}

void CVexloraDoc::AddHubCommands(CCommandMap& map) {
    // List menus of other owners number their entries alike: the document takes an entry
    // only while one of its own menus is the one tracked.
    map.OnRangeEx(kFirstListEntry, kLastListEntry, &CVexloraDoc::OnPopupCommand);
    for (const HubCommand& command : kHub) {
        // The list entries were registered above with a handler that can decline them. Registering
        // their row here as well would let OnHubCommand take entries that belong to another
        // owner's menu.
        if (command.first == kFirstListEntry)
            continue;
        map.OnRange(command.first, command.last, &CVexloraDoc::OnHubCommand);
        // Without a rule no update handler is registered, which leaves the framework to enable the
        // command because the document handles it.
        if (command.update)
            map.OnUpdateRange(command.first, command.last, &CVexloraDoc::OnUpdateHubCommand);
    }
    for (const DataWindowRow& row : DataWindowRows())
        for (UINT id : {row.windowCommand, row.windowCommandAgain, row.copyPicture, row.savePicture})
            if (id != 0) {
                // A zero in a row means that the window has no such command. The others are
                // registered one by one because a row's numbers need not follow each other.
                map.OnRange(id, id, &CVexloraDoc::OnHubCommand);
                // The result is used without a null test, so each nonzero number in a data window
                // row has to be one that FindHubCommand can find.
                if (FindHubCommand(id)->update)
                    map.OnUpdate(id, &CVexloraDoc::OnUpdateHubCommand);
            }
    // Save As gets only its enabled state from here. It has no run handler in this map, and
    // OnUpdateHubCommand treats it apart before it asks the table.
    map.OnUpdate(ID_FILE_SAVE_AS, &CVexloraDoc::OnUpdateHubCommand);
}

BOOL CVexloraDoc::OnPopupCommand(UINT id) {
    const CaaPopupMenu* tracked = CaaPopupMenu::GetTrackedMenu();
    // The tracked menu is compared by address with the document's own two. With no menu tracked
    // the pointer is null and matches neither; FALSE then reports the entry as not handled, so
    // routing can go on to its real owner.
    if (tracked != &m_formulaMenu && tracked != &m_drawMenu)
        return FALSE;
    RunPopupEntry(id);
    return TRUE;
}

void CVexloraDoc::OnHubCommand(UINT id) {
    // Runs the command without asking its update rule first. A handler that must not act in some
    // state therefore has to test that itself, as RunGenerator and CollectScope do.
    if (const HubCommand* command = FindHubCommand(id))
        command->run(*this, id);
}

void CVexloraDoc::OnUpdateHubCommand(CCmdUI* pCmdUI) {
    HubState state;
    // Save As is allowed only while idle. For other commands without a rule the function returns
    // before it touches the item, so neither its enabled state nor its tick is changed.
    if (pCmdUI->m_nID == ID_FILE_SAVE_AS)
        state.enabled = IsIdle(*this);
    else if (!HubUpdateState(*this, pCmdUI->m_nID, state))
        return;
    pCmdUI->Enable(state.enabled ? TRUE : FALSE);
    pCmdUI->SetCheck(state.checked ? 1 : 0);
}

// Prompt texts come from the engine; the result tells whether it had one for this command.
bool CVexloraDoc::GetCommandPrompt(UINT command, CxxTString& text) {
    return m_engine.GetCommandText(static_cast<int>(command), text);
}

// --- graph panes ---------------------------------------------------------------------------------

void CVexloraDoc::CyclePanes() {
    CjeGraph* graph = Graph(*this);
    if (!graph)
        return;
    // A zoom or zone tool in use is taken off before the panes change, and the tool saved when it
    // began is put back. With nothing saved the cursor is left as it is.
    if (CjeCursor* cursor = Cursor(*this);
        cursor && (cursor->IsZoomOn() || cursor->IsZoneOn()) && cursor->savedMode != kToolOff) {
        cursor->Hide();
        cursor->Restore();
    }
    // A reference to the graph's own parameters: the changes below take effect in place, so the
    // modified mark and the hint have to follow once all of them are made.
    CjeGraphParam& params = graph->GetParams();
    const int old = params.paneLayout;
    params.paneLayout = NextPaneLayout(old);
    // Only the step away from the single pane drops the right axis from the format. Later steps
    // keep the format as it is, and the return to the single pane does not bring the right axis
    // back.
    if (old == 0 && params.paneLayout >= 1 && params.paneLayout <= 3)
        params.format = FormatWithoutRightAxis(params.format);
    params.ShareXChannel(0);
    const int panes = PaneCountOfLayout(params.paneLayout);
    // The active pane must exist in the new layout. Going from layout 2 with three panes to layout
    // 3 with two, an active pane of 2 is out of range and becomes 0, while 1 stays.
    if (params.activePane < 0 || params.activePane >= panes)
        params.activePane = 0;
    m_engine.SetModified();
    UpdateAllViews(nullptr, CjeHint::AxisChannelChanged, CjeChangedPart{graph});
}

// The cycle is 0, 1, 2, 3 and back to 0. Any number outside it, such as a damaged stored one, also
// leads to 0 and so back to the single pane.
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

// The range test relies on TwoAxesFromZero being the highest format. It must come first, so that
// WithoutSecondAxis is given only numbers up to that one.
ChartFormat FormatWithoutRightAxis(ChartFormat format) {
    // A stored number above every format's is read as a format from zero.
    if (format > ChartFormat::TwoAxesFromZero)
        return ChartFormat::OneAxisFromZero;
    return WithoutSecondAxis(format);
}

// The layout number is not the number of panes: layouts 1 and 3 both have two and layout 2 has
// three. Zero and unknown numbers count as one pane, which matches the fallback of NextPaneLayout.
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
    // Matches the enabled test of UpdateScope, so the scope cannot be started or reset during a
    // run, with a replay armed or outside sensing mode.
    if (!scope || Mode(*this) != CjeDocMode::Sensing || !IdleNotReplaying(*this))
        return;
    // One command serves as a toggle: any state from 1 up resets the scope, and state 0 restarts
    // it. The generator's setting is not touched, unlike in RunGenerator.
    if (scope->GetState() >= 1)
        scope->Reset();
    else
        scope->Restart();
}

// Puts the change off until the message loop is reached again. The values are stored before the
// command is posted, since the command carries only its number; ApplyScopeSetInput picks them up.
// There is room for one pair, so a later call replaces values not yet applied.
void CVexloraDoc::PostScopeSetInput(int slot, int value) {
    m_scopeInputSlot = slot;
    m_scopeInputValue = value;
    PostToMain(ID_SCOPE_SET_INPUT);
}

// Runs when the posted command comes back through the hub table, and uses the slot and value
// stored at that moment. Without a scope the request is dropped.
void CVexloraDoc::ApplyScopeSetInput() {
    if (CjeScope* scope = Scope(*this))
        scope->SetInput(m_scopeInputSlot, m_scopeInputValue);
}
