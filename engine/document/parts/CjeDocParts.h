// The parts of the engine document that are made above the engine (model-view data, the
// framework document) or by later parts of the engine (loggers, scope, monitor, cursors,
// graph, chart, table, dialogs, movies), reduced to what the document and its system part
// call. Each is a class with neutral answers, so that a plain object of it stands in a
// slot until the real part is installed through the document's part creators.
#pragma once

#include "framework/graph/CaaToolMode.h"
#include "engine/document/parts/CjeDocRoot.h"
#include "media/CaaMediaManager.h"
#include "platform/base/WinDef.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CaaPopupMenu;
class CjeChannel;
struct CjeGraphAxes;
struct CjeTimingEntry;
class CjeSOB;
class CjeSys;
class CxxArchive;

// The Model window's box of one model object, owned by the object.
class CjeVisualObject {
public:
    virtual ~CjeVisualObject() = default;
    virtual void Serialize(CxxArchive& ar) = 0;
    // The box is drawn usable or greyed; told only when that changes.
    virtual void SetEnabled(bool) {}
    // The box's two rectangles in the model drawing's units; false for a box without them.
    virtual bool GetRects(RECT&, RECT&) const { return false; }
    virtual void SetRects(const RECT&, const RECT&) {}
};

// The framework document that embeds the engine document.
class CjeDocOwner {
public:
    virtual ~CjeDocOwner() = default;
    // The framework document's own broadcast: the engine document's parts, then the views.
    virtual void UpdateAllViews(const CjeHintNote& note) = 0;
    void UpdateAllViews(const void* sender, CjeHint hint, CjeHintPayload payload = {}) {
        UpdateAllViews(CjeHintNote{hint, sender, payload});
    }
    // The views alone.
    virtual void UpdateViews(const CjeHintNote& note) = 0;
    // Writes a copy of the whole document to a file the user chooses; false on Cancel or
    // failure.
    virtual bool SaveCopyAs() = 0;
    // The plain Save As, and the Save As of the selection (the document written while its
    // save part's item test is on); false on Cancel or failure.
    virtual bool SaveAs() = 0;
    virtual bool SaveSelectionAs() = 0;
    // Hands a model object's box to the Model view; false when there is no Model view to
    // take it.
    virtual bool PassToModelView(CjeVisualObject*) { return false; }
    // Fills the popup menu with the commands that act on the menu channel; false when it
    // could not, and the menu is then not to be shown.
    virtual bool LoadChannelMenu(CaaPopupMenu&) { return false; }
};

// The media list: a media manager that is also a document part.
class CjeMediaPart : public CaaMediaManager {
public:
    virtual void SetDoc(CjeDoc* doc) { m_doc = doc; }
    virtual void OnUpdate(const CjeHintNote&) {}
    // As the parts' own (CjeDocRoot::HearsItemHints).
    virtual bool HearsItemHints() const { return true; }
    virtual bool InitNewDocument() { return true; }
    // Deletes every item: the document's reset, and before the parts are destroyed.
    virtual void Empty();
    // The step that follows a load, once every part has been read.
    virtual void AfterLoad() {}
    CjeDoc* GetDoc() const { return m_doc; }

protected:
    CjeDoc* m_doc = nullptr;
};

// What a logger is doing. The number is stored in documents with the logger, so the values
// never change. A stored number outside these is kept as it was read: every test below
// asks only whether the logger is idle or which of these it is.
enum class CjeLoggerState : std::int32_t {
    Idle = 0,
    Running = 1,  // a timed recording, a repeated timing run, a model run, a replay
    Stepping = 2, // each Step command records one item: snapshots, a single timing run
    Testing = 3,  // readings shown and not recorded: live values, a timing or model test
};

class CjeLoggerPart : public CjeDocRoot {
public:
    virtual CjeLoggerState GetState() const { return m_state; }
    // Virtual logging from stored data is armed: the document then leaves its has-data
    // and modified marks alone.
    virtual bool IsReplayArmed() const { return m_replayArmed; }
    virtual int GetItemsDone() const { return m_itemsDone; }

    virtual void ItemCountSet(int) {}
    virtual void Reserve(int) {}
    virtual void ItemDeleted(int) {}
    virtual void ItemDeletedAlt(int) {}
    virtual void ItemsRemoved(int) {}
    virtual void ClearItems() {}
    virtual void GetDatum(int) {}
    virtual bool PrepareForDocument() { return true; }
    // False when nothing was armed.
    virtual bool CancelReplay() {
        const bool armed = m_replayArmed;
        m_replayArmed = false;
        return armed;
    }
    // False when the replay did not start.
    virtual bool StartReplay() { return false; }
    virtual void StopReplay() {}
    virtual void Start() {}
    virtual void Stop() {}
    virtual void Test() {}
    virtual void Step() {}
    virtual void Pause() {}
    virtual void Pause2() {}
    // False after a failure.
    virtual bool ReplayTick() { return true; }
    // Whether the Start, Test and Snapshot commands can begin a run now.
    virtual bool CanStart() const { return false; }
    virtual bool CanTest() const { return false; }
    virtual bool CanStep() const { return false; }
    virtual void Poll() {}
    virtual void ReservedEmpty33() {}
    // The modeller's start of a model run, when a recalculation is refused.
    virtual void BeginRun() {}
    // Whether the logger's channel list takes the channel, which is then in use (the in-use
    // mark that the exports, the merge and the displays' choices read).
    virtual bool IsChannelUsable(const CjeChannel*) const { return true; }
    // The clock tick of the item recorded last (a snapshot's time).
    virtual std::int32_t GetLastItemTick() const { return 0; }
    // The modeller's stepping channel: the channel a model run steps along; null for
    // every other logger and while the modeller steps along none.
    virtual CjeChannel* GetSteppingChannel() const { return nullptr; }
    // The graph's active pane changes during a run: the run stops, the pane is set and the
    // run starts again.
    virtual void SwitchPane(int) {}
    // The channel a model run plots against (the model logger's); none for the others.
    virtual CjeChannel* GetXChannel() { return nullptr; }
    // The modeller's repair of what it read, once the whole document is in.
    virtual void FixAfterLoad() {}
    // The sensing logger's input labels follow the interface's inputs after a load.
    virtual void FillLabelsFromInputs() {}

    // What the timing channels ask of the timing logger, which computes every value from
    // the stored times with the current set-up. Every other logger answers as no timing:
    // the quantity time (0), no results, set-up type 0, no entry, nine figures.
    virtual int TimingQuantity() const { return 0; }
    // The stored result of a quantity and result kind at an item.
    virtual double TimingStoredResult(int quantity, int resultKind, int item) const;
    // The current result for a channel during a timing run.
    virtual double TimingCurrentResult(const CjeChannel* channel) const;
    virtual int TimingSetupType() const { return 0; }
    // The units and decimals the timing set-up shows a quantity in.
    virtual bool TimingEntry(int, CjeTimingEntry&) const { return false; }
    // The significant figures timing values are rounded to.
    virtual int TimingFigures() const { return 9; }
    // The stored event time of a result kind at an item: the time channel's value.
    virtual double TimingStoredTime(int resultKind, int item) const;

    CjeLoggerState m_state = CjeLoggerState::Idle;
    bool m_replayArmed = false;
    int m_itemsDone = 0;
};

class CjeScopePart : public CjeDocRoot {
public:
    // 0 idle, 1 stopped, 2 ready, 3 capturing.
    virtual int GetState() const { return m_state; }
    virtual void StartFromStopped() {}
    virtual void RestartCapture() {}
    virtual void Reset() {}
    // Forgets that the inputs were chosen and the duration checked: a document stored
    // without the scope part carries neither.
    virtual void ClearRememberedChoices() {}
    // The scope's step after the document was stored or read, in both directions.
    virtual void AfterSerialize(CxxArchive&) {}
    int m_state = 0;
};

class CjeCursorPart : public CjeDocRoot {
public:
    // Takes the cursors off the graph: no tool, no adjusted variable.
    virtual void Clear() {
        m_toolMode = kToolOff;
        m_adjustedVariable = nullptr;
    }
    // The tool the cursors work with and the second one they remember (ToolMode);
    // kToolVariable is the adjustment of a model variable.
    virtual int GetToolMode() const { return m_toolMode; }
    virtual int GetToolMode2() const { return m_toolMode2; }
    virtual void SetToolMode(int mode) { m_toolMode = mode; }
    // Shows a tool at an item (-1: where the tool starts by itself); 0 when refused.
    virtual int SetMode(int mode, int) {
        m_toolMode = mode;
        return 1;
    }
    virtual void SetToolMode2(int mode) { m_toolMode2 = mode; }
    bool IsVariableMode() const { return GetToolMode() == kToolVariable; }
    virtual CjeChannel* GetAdjustedVariable() const { return m_adjustedVariable; }
    virtual void SetAdjustedVariable(CjeChannel* variable) { m_adjustedVariable = variable; }
    // The step after the document was stored or read, in both directions.
    virtual void AfterArchive(CxxArchive&) {}
    // The cursor keys: along the items, or within the zone (the Graph window's forms).
    virtual void NudgeLeft(bool) {}
    virtual void NudgeRight(bool) {}
    virtual void NudgeLeftInZone(bool) {}
    virtual void NudgeRightInZone(bool) {}
    // The item of the first cursor position; -1 while no cursor is placed.
    virtual int GetCursorItem() { return -1; }
    // Playback: one step backward or forward, each with its enable test, and the move to
    // the item under the progress bar's thumb (a fraction from 0 to 1 of the items).
    virtual bool CanStepBack() const { return false; }
    virtual bool CanStepForward() { return false; }
    virtual void StepBack() {}
    virtual void StepForward() {}
    virtual void GoToFraction(double) {}
    // The graph's active pane changes under the cursor's analysis: the tool is saved and
    // hidden around the change.
    virtual void SwitchPaneQuiet(int) {}
    // Whether the tool mode is the chart's caption mode.
    virtual bool IsChartCaptionMode() { return false; }
    // The input whose readings the analysis follows.
    virtual void SetMonitoredInput(int) {}
    // The two analysis settings that travel with a logging regime to the interface.
    virtual void GetRegimeSettings(std::int32_t& mode, double& factor) {
        mode = kToolOff;
        factor = 0;
    }

    // The analysis settings the channels' read-outs and the formulas' rates work with: half
    // the gradient window in items (1 to 500), the spacing of the steps read-out in
    // positions, and the snap width of a channel in its own values. Until the cursor is
    // built, these fields answer with the cursor's defaults.
    virtual int GetGradientSpan() { return m_gradientSpan; }
    virtual int GetStepsDistance() { return m_stepsDistance; }
    // For an item channel or a regularly timed time channel twice the gradient span times
    // the item interval; for any other channel the gradient percentage of its automatic
    // range.
    virtual double GetSnapDistance(CjeChannel* channel);

    int m_gradientSpan = 4;
    int m_stepsDistance = 4;
    double m_gradientPercent = 1.0;
    int m_toolMode = kToolOff;
    int m_toolMode2 = kToolOff;
    CjeChannel* m_adjustedVariable = nullptr;
};

// The Save As run, reduced to the question the channels ask while they are written.
class CjeSavePart : public CjeDocRoot {
public:
    // True while a Save As restricted to the zone writes the document: channels that carry
    // recorded values then write only the items it keeps.
    virtual bool IsSavingZoneOnly() const { return false; }
    // Whether the channel being written keeps its value at the item.
    virtual bool IsItemSaved(CjeChannel*, int) const { return true; }
};

class CjeMonitorPart : public CjeDocRoot {
public:
    virtual bool ResetRate() { return true; }
    // Who feeds the monitor, which is also where every scene source takes its value from:
    // 0 nobody (the model's initial values), 1 a logging run (live values), 2 the cursor.
    virtual int GetSource() { return 0; }
    // The flag the display parts pass to their redraw throttles.
    virtual bool GetDisplayFlag() { return true; }
    // The analysis kind (as GetSource), the flag byte and the rate in milliseconds (99000:
    // no live rate); false when the monitor cannot recalculate.
    virtual bool SetAnalysis(int, int, int) { return true; }
    // No analysis, no live rate.
    virtual void Restart() {}
    virtual int GetFlag() { return 1; }
    // What the channels' labels and units follow: the monitor's first (1) or second (2)
    // slot text, the units it shows for a channel, and whether display factors are shown
    // (not while a ratio is analysed, which has none). The stand-in adds no texts, shows
    // the channel's own units and the factors.
    virtual CxxTString SlotText(int) { return {}; }
    virtual CxxTString SlotUnits(CjeChannel* channel);
    virtual bool ShowsFactorTexts() { return true; }
};

class CjeGraphPart : public CjeDocRoot {
public:
    virtual bool InitNewDocument() { return true; }
    // The graph parameters' two x channels of the join lines and the smooth-join flag.
    virtual void GetJoinChannels(CjeChannel*& first, CjeChannel*& second, bool& smooth) const {
        first = second = nullptr;
        smooth = false;
    }
    virtual void ClearZoomFlag() {}
    // A variable that became stepped becomes the graph's x-axis channel.
    virtual void UseSteppedVariableAsX(CjeChannel*) {}
    virtual void ValidateParams() {}
    // The channels on the active x axes and in the y slots that the operations over all
    // channels start from; the stand-in has none.
    virtual void GetAxes(CjeGraphAxes&) const {}
    // The graph's title text (the first text of its parameters).
    virtual CxxTString GetTitle() const { return {}; }
    // The graph parameters' display switches: joined points, smooth joins, zoom view.
    virtual void SetJoinDisplay(bool join, bool smooth) {
        m_joinDisplay = join;
        m_smooth = smooth;
    }
    virtual bool GetJoinDisplay() const { return m_joinDisplay; }
    virtual bool GetSmoothFlag() const { return m_smooth; }
    virtual void SetSmoothFlag(bool smooth) { m_smooth = smooth; }
    virtual bool GetZoomFlag() const { return m_zoom; }
    virtual void SetZoomFlag(bool zoom) { m_zoom = zoom; }
    // The three-way point display (the point size 0, 1 or 2).
    virtual int GetPointStyle() const { return m_pointStyle; }
    virtual void SetPointStyle(int style) { m_pointStyle = style; }
    // Puts the channel on the first, second or third axis (0-2).
    virtual void SetAxisChannel(int, CjeChannel*) {}
    // The variable the cursors adjust is drawn as the graph's adjusted channel.
    virtual void SetAdjustedChannel(CjeChannel*) {}
    // Whether the channel stands on a Y axis of a pane in use; the stand-in shows none.
    virtual bool ShowsOnYAxis(const CjeChannel*) const { return false; }

    bool m_joinDisplay = false;
    bool m_smooth = false;
    bool m_zoom = false;
    int m_pointStyle = 1;
};

class CjeTablePart : public CjeDocRoot {
public:
    virtual bool InitNewDocument() { return true; }
    virtual void Reset() {}
    virtual void AddColumn(CjeSOB*) {}
    // Whether the table shows its compact columns; a stand-in counts as compact, so that
    // opening a document leaves it alone.
    virtual bool IsCompact() const { return true; }
    virtual void SetCompact(bool) {}
};

class CjeChartPart : public CjeDocRoot {
public:
    virtual bool InitNewDocument() { return true; }
};

class CjeDialogPart : public CjeDocRoot {
public:
    virtual void CloseWindows() {}
    // Opens the group editor on the group.
    virtual void OpenGroup(CjeSOB*) {}
    // Whether the value setter shows the channel (its live value is then the user's).
    virtual bool IsValueSetterChannel(const CjeChannel*) const { return false; }
};

class CjeMoviePart : public CjeDocRoot {
public:
    virtual bool InitNewDocument() { return true; }
    virtual void Reset() {}
    // The movies' check once a document is read.
    virtual void CheckAfterLoad() {}
};

class CjeModelDataPart : public CjeDocRoot {
public:
    // Makes the visual object of a new model object.
    virtual void CreateVOB(CjeSOB*) {}
    // Puts the object's visual object into the drawing, or takes it out.
    virtual void ShowVOB(CjeSOB*, bool) {}
    virtual void HideVOB(CjeSOB*, bool) {}
    // The flag the model-data command switches.
    virtual bool GetDataFlag() const { return m_dataFlag; }
    virtual void SetDataFlag(bool flag) { m_dataFlag = flag; }

    bool m_dataFlag = false;
    // The union rectangle of the drawing's objects.
    virtual RECT GetExtent() { return {}; }
    // The drawing's objects in stacking order, first drawn first, and their new order.
    virtual std::vector<CjeVisualObject*> GetDrawing() { return {}; }
    virtual void SetDrawing(const std::vector<CjeVisualObject*>&) {}
    // The model objects of the boxes selected in the Model window, in selection order.
    virtual std::vector<CjeSOB*> GetSelectedObjects() { return {}; }
    // Whether the Model window fits the model into itself; the model tool bar's command
    // turns it over before it announces the change.
    virtual bool GetZoomToFit() const { return false; }
    virtual void ToggleZoomToFit() {}
};

// How the document makes its parts (the document's services give them). Every slot must be
// filled: a document made with an empty one throws std::logic_error naming the slot. The
// program gives the real parts (its start-up's ProgramDocumentParts), tests their doubles,
// and a test that wants the stand-ins asks for them by name (StandIns).
struct CjeDocPartCreators {
    // Every slot filled with what a document of this library alone is made of: the neutral
    // stand-in (the slot's class itself, which acts on no hint) of each part that a library
    // above makes, and this library's own system, dialog, save, options and notes parts.
    static CjeDocPartCreators StandIns();
    // The names of the slots left empty, in the order of the members; empty when all are
    // filled.
    std::vector<std::string> EmptySlots() const;

    template <class T>
    using Make = std::function<std::unique_ptr<T>()>;
    Make<CjeMediaPart> media;
    Make<CjeDocRoot> face;
    Make<CjeLoggerPart> timer;
    Make<CjeLoggerPart> senser;
    Make<CjeLoggerPart> modeller;
    Make<CjeSys> sys;
    Make<CjeMonitorPart> monitor;
    Make<CjeCursorPart> cursor;
    Make<CjeGraphPart> graph;
    Make<CjeTablePart> table;
    Make<CjeChartPart> chart;
    Make<CjeDocRoot> panel;
    Make<CjeDocRoot> bars;
    Make<CjeDocRoot> digits;
    Make<CjeModelDataPart> modelData;
    Make<CjeDialogPart> dialog;
    Make<CjeSavePart> save;
    Make<CjeDocRoot> options;
    Make<CjeDocRoot> notes;
    Make<CjeMoviePart> movie;
    Make<CjeScopePart> scope;
};
