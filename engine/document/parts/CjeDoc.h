// The engine document: one per open document, embedded in the framework document. It
// owns the document's parts (made in a fixed order, destroyed in the reverse order), knows
// how many items the channels hold, holds the logging mode and the active logger, records
// the items the loggers hand over, recalculates the model and announces every change as
// an update hint.
#pragma once

#include "engine/document/objects/CjeSOBKind.h"
#include "engine/document/parts/CjeDocParts.h"
#include "engine/document/parts/CjeUpdateHint.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class CjeChannel;
class CjeDocDialogs;
class CjeDocServices;
class CjeReadingsBlock;
class CjeSOBList;
class CjeSobSobMap;
class CjeSys;
class CxxArchive;
class CxxDynamic;
class CxxTString;

class CjeDoc {
public:
    // The program's services and dialogs serve the document for its whole life; both must
    // outlive it.
    CjeDoc(CjeDocServices& services, CjeDocDialogs& dialogs);
    CjeDoc(const CjeDoc&) = delete;
    CjeDoc& operator=(const CjeDoc&) = delete;
    virtual ~CjeDoc();

    // The document's own object in the file: always written in the current layout, read in
    // every layout since the oldest one still met.
    virtual void Serialize(CxxArchive& ar);
    // Old files carry a trailer after the framework's window layout; a file that ends
    // before it is complete.
    void LoadTrailer(CxxArchive& ar);
    // The steps after the document and its trailer, in both directions.
    void SerializeTail(CxxArchive& ar);
    // Brings a document just read back to states the program can work in.
    void ValidateAfterLoad();
    static CxxDynamic& Creator();

    // --- items and capacity ---
    bool SetItemCount(int n);
    bool EnsureItemCount(int n);
    // Grows the channels' room to at least n in steps of `step`; a grow that fails is
    // retried one item less at a time down to n.
    bool Reserve(int n, int step);
    bool SetCapacity(int n);
    void DeleteItem(int index);
    void ClearItemValues(int index);
    bool DeleteFirstItems(int n);
    void ClearData();

    // --- recording ---
    bool RecordItem(int n);
    // A timed recording's items from `first` on, one for each frame of the readings, as one
    // tick of the recording read them: every object of the evaluation list takes the whole
    // block at once where all can, else the items go one by one as the sample's broadcasts
    // and RecordItem would have them. The parts and views hear one note for the block.
    // False when the room for them could not be had: the items before the failing one stay.
    bool RecordSensedItems(int first, const CjeReadingsBlock& readings);
    // A block of items, first to end - 1, that the active logger makes for every object of
    // the evaluation list at once (a model's due steps). Begin opens the recording at item 0,
    // tells of the items it overwrites and makes room for them: false, recording nothing,
    // when the room could not be had. End counts the items and tells the parts and views
    // once, as RecordSensedItems does for a tick's readings.
    bool BeginItemBlock(int first, int end);
    void EndItemBlock(int first, int end);
    // Non-zero while a recalculation walks the items, a new number for every run: what it
    // computed for earlier items stays as it is until the run ends.
    static unsigned RunningRecalcPass();
    void Recalculate(bool askToRun);
    void CompactRecording();

    // --- mode and loggers ---
    void SelectLogger();
    bool SetLoggerMode(CjeDocMode newMode);
    bool PrepareLoggers();
    void ForwardHintToLoggers(const CjeHintNote& note);
    void StopLoggers();
    void Start();
    void Stop();
    void Test();
    void Step();
    void Pause();
    void Pause2();

    // --- ticks and notification ---
    bool Tick();
    // The idle pass's part of the tick: the views take in what the objects flagged as
    // changed, and a flagged change marks the document modified. Nothing while logging or
    // replaying, where the flags never mark it. A save calls it first: writing leaves the
    // flags standing, and an idle pass after the save would take what was just saved for a
    // new change.
    bool SettleChanges();
    // Tells the parts (DispatchHint), then the views through the owner.
    void UpdateAllViews(const void* sender, CjeHint hint, CjeHintPayload payload = {}) {
        UpdateAllViews(CjeHintNote{hint, sender, payload});
    }
    void UpdateAllViews(const CjeHintNote& note);
    void DispatchHint(const CjeHintNote& note);
    void DispatchHint(const void* sender, CjeHint hint, CjeHintPayload payload = {}) {
        DispatchHint(CjeHintNote{hint, sender, payload});
    }
    void SetModified();

    // --- commands ---
    void NewVariable();
    void NewFormula();
    void NewConstant();
    void NewGroup();
    void NewRule();
    CjeChannel* AddColumn(CjeSOBKind kind);
    void DeleteAllData();
    void DeleteLastItemAny();
    void DeleteLastItemRunning();
    void DeleteLastItem();
    bool AddRow();
    void ToggleCompactTable();
    void NotifyTableChanged();
    void TogglePauseLogging();
    void ToggleHideLogging();
    void ToggleOverlay();
    // Whether the pause, hide and overlay commands may run: sensing, nothing running.
    bool CanToggleLoggingFlags() const;
    bool CanToggleOverlay() const;
    void SetTimeUnit(int unit);
    bool EditTimespan(int flag);
    bool ShiftTimeOrigin(double origin, int unit);
    bool CutBeforeTimeOrigin(double origin, int unit);
    void JoinPoints();
    void BestLine();
    void ToggleZoomView();
    void SetZone();
    void ZoomAll();
    void ShowTimeChannel();
    void DeleteCalculatedData();
    void DrawNewVariable();
    void AdjustVariable(CjeChannel* variable);
    // The context channel goes onto the graph's first, second or third axis (0-2).
    void SetAxisChannelFromContext(int slot);
    // The cursor keys; `command` is the menu or accelerator command that was given.
    void OnCursorKey(int command);
    // Remembers the channel whose menu is opened, for the channel-menu commands, and has the
    // owner fill `menu` (when given) with those commands; true when the menu is to be shown.
    // Refused while a logger runs: the channel list may change under the menu.
    bool ShowObjectMenu(CaaPopupMenu* menu, CjeChannel* object);
    void AutoScaleContext();
    void RemoveContextChannel();
    // The prompt and tooltip of the commands whose texts follow the mode.
    bool GetCommandText(int command, CxxTString& text) const;

    // --- Table rows ---
    // The marked rows go, after the data-loss question when there is data.
    void DeleteSelection();
    void SearchTable();
    void SortTable();
    // 0 every row, 1 only the marked rows, 2 the marked rows hidden.
    void SetRowVisibility(int mode);
    void ClearRowSelection();

    // --- time origin, duplicates, options ---
    void AdjustTimeOrigin();
    void DuplicateData();
    bool CanDuplicateData();
    bool EditOptions();

    // --- graph and model display ---
    void ToggleJoinDisplay();
    void CycleGraphPoints();
    void ToggleModelData();
    void AutoScaleFromZeroContext();
    void FullScaleContext();
    // The join lines follow a change of one of the graph's x channels.
    void RefreshAxes(CjeChannel* object);

    // --- playback ---
    void PlaybackStep(bool forward);
    bool CanPlaybackStep(bool forward);
    // The cursors go to the item under the progress bar's thumb.
    void FollowPlaybackThumb();
    bool CanFollowPlaybackThumb();

    // --- the command table ---
    // Runs the engine's handler of a menu, tool-bar or key command; false for a command
    // the engine does not handle.
    bool OnCommand(int command);
    struct CommandState {
        bool enabled = true;
        bool checked = false;
    };
    // Whether the command is enabled and shown ticked; false for a command the engine does
    // not handle.
    bool GetCommandState(int command, CommandState& state);
    // --- merge ---
    // Copies the model objects of another document, read already, into this one; reports
    // its failures itself, and a merge that fails leaves this document as it was.
    bool MergeDataFile(CjeDoc* source);
    bool MergeCopyObjects(CjeDoc* source, CjeSobSobMap& map);
    bool MergeRangeSources(CjeDoc* source, CjeSobSobMap& map);
    bool MergeFormulas(CjeDoc* source, CjeSobSobMap& map);
    bool MergeRules(CjeDoc* source, CjeSobSobMap& map);
    bool MergeGroups(CjeDoc* source, CjeSobSobMap& map);
    bool MergeModelViews(CjeDoc* source, CjeSobSobMap& map, const RECT& extent, int firstView);

    // --- questions ---
    bool ConfirmDataLoss(int reason);
    bool ConfirmDiscardData();

    // --- interface changes and document life ---
    void ClearForInterfaceChange();
    void ClearForNewSensors();
    void ClearForCalibrationChange();
    bool InitNewDocument();
    void AfterOpen();
    void AfterPathChange();
    void ResetContents();

    // --- parts ---
    CjeMediaPart& GetMedia() { return *m_media; }
    CjeDocRoot& GetFace() { return *m_face; }
    CjeLoggerPart& GetTimer() { return *m_timer; }
    CjeLoggerPart& GetSenser() { return *m_senser; }
    CjeLoggerPart& GetModeller() { return *m_modeller; }
    CjeSys* GetSys() { return m_sys.get(); }
    CjeMonitorPart& GetMonitor() { return *m_monitor; }
    CjeCursorPart& GetCursor() { return *m_cursor; }
    CjeGraphPart& GetGraph() { return *m_graph; }
    CjeTablePart& GetTable() { return *m_table; }
    CjeChartPart& GetChart() { return *m_chart; }
    CjeDocRoot& GetPanel() { return *m_panel; }
    CjeDocRoot& GetBars() { return *m_bars; }
    CjeDocRoot& GetDigits() { return *m_digits; }
    CjeModelDataPart& GetModelData() { return *m_modelData; }
    CjeDialogPart& GetDialog() { return *m_dialog; }
    CjeSavePart& GetSave() { return *m_save; }
    CjeDocRoot& GetOptions() { return *m_options; }
    CjeDocRoot& GetNotes() { return *m_notes; }
    CjeMoviePart& GetMovie() { return *m_movie; }
    CjeScopePart& GetScope() { return *m_scope; }
    CjeLoggerPart* GetActiveLogger() const { return m_activeLogger; }
    // The timing, sensing and modelling loggers, in that order.
    std::array<CjeLoggerPart*, 3> Loggers() const {
        return {m_timer.get(), m_senser.get(), m_modeller.get()};
    }

    // The runs of parts the document walks, each in the order it has always kept for it:
    // stored files and the order in which parts hear of a change depend on them. The
    // media list is no CjeDocRoot; the walks that include it visit it themselves.
    enum class PartSet {
        // Every part but the interface face, which needs no document: told theirs once
        // all are made.
        Attached,
        // The parts that hear every hint after the media list and the loggers. The
        // model-view data comes twice: once among the data parts and once more last.
        Hinted,
        // Monitor, cursors, graph, table and chart, stored in a row after the system part.
        Analysis,
        // Panel, bars, digits, model-view data, dialog part and export part, stored in a
        // row after the analysis parts.
        Windows,
        // The parts that read their share of an old file's trailer.
        WithTrailer,
    };
    template <class Visit>
    void ForEachPart(PartSet set, Visit&& visit) {
        for (PartId id : PartsOf(set))
            visit(Part(id));
    }

    // --- fields ---
    CjeDocMode GetMode() const { return m_mode; }
    int GetCapacity() const { return m_capacity; }
    int GetItemCount() const { return m_itemCount; }
    int GetItemsRecorded() const { return m_itemsRecorded; }
    // A model run starts counting its recorded items again from none.
    void ResetItemsRecorded() { m_itemsRecorded = 0; }
    CjeChannel* GetContextChannel() const { return m_contextChannel; }
    void SetContextChannel(CjeChannel* channel) { m_contextChannel = channel; }
    CjeDocOwner* GetOwner() const { return m_owner; }
    void SetOwner(CjeDocOwner* owner) { m_owner = owner; }
    CjeDocServices& Services() const { return m_services; }
    CjeDocDialogs& Dialogs() const { return m_dialogs; }
    bool IsModified() const { return m_modified; }
    // Whether a clearing command would lose data: a recorded or typed reading in some
    // item, or a run that recorded items since the data was last cleared. The empty grid
    // of a timespan is no data, and a document read from a file holds what it holds.
    bool HasData() const;
    void SetPauseLogging(bool on);
    void SetHideLogging(bool on);

    CjeDocMode m_mode = CjeDocMode::Modelling;
    bool m_reservedFlagA = false;
    bool m_reservedFlagB = false;
    bool m_overlay = false;
    bool m_pauseLogging = false;
    bool m_hideLogging = false;
    bool m_recalcPending = false;
    bool m_recalcDone = true;
    bool m_modified = false;
    bool m_hasData = false;
    bool m_recalcAsk = false;
    bool m_recalcDontAsk = false;
    bool m_recalcSuspended = false;
    // Set by a model run that has just stepped every item as a recalculation would: the
    // recalculation its end asks for then leaves the items as they are. Read once.
    bool m_itemsAsRecalculated = false;
    std::int32_t m_variableWizardPage = 2;
    bool m_variableWizardOption = false;
    std::int32_t m_ruleEditorChoice = 1;

    // The document whose stored form is being read, for the objects the archive creates
    // on the way: their stored document reference must name it.
    static CjeDoc* BeingRead();
    class ReadingScope {
    public:
        explicit ReadingScope(CjeDoc* doc);
        ~ReadingScope();
        ReadingScope(const ReadingScope&) = delete;
        ReadingScope& operator=(const ReadingScope&) = delete;

    private:
        CjeDoc* m_previous;
    };

    // The engine-wide value the model view keeps between documents; cleared by every new
    // engine document.
    static int s_modelScratch;

private:
    // Makes an object of the kind with its box, marks the document changed and tells the
    // views with the hint.
    void NewModelObject(CjeSOBKind kind, CjeHint hint);
    // The recording's first item: its start date is now, and the parts then the views hear it.
    void BeginRecording();
    // SetItemCount; after a sensed block, the channels that stored it up to n themselves
    // are left as they are.
    bool SizeItems(int n, bool afterSensedBlock);

    // The parts the runs name, in the order of their members below.
    enum class PartId : std::uint8_t {
        Sys,
        Monitor,
        Cursor,
        Graph,
        Table,
        Chart,
        Panel,
        Bars,
        Digits,
        ModelData,
        Dialog,
        Save,
        Options,
        Notes,
        Movie,
        Scope,
    };
    static std::span<const PartId> PartsOf(PartSet set);
    CjeDocRoot& Part(PartId id);

    bool IsReplaying() const;
    bool IsLoggerRunning() const;
    void Store(CxxArchive& ar);
    void Load(CxxArchive& ar);
    // The document's own fields; `level` is the oldest layout version that holds them all.
    void ExchangeOwn(CxxArchive& ar, int level, int version);
    void ReadActiveLogger(CxxArchive& ar, int version);
    void ReadContextChannel(CxxArchive& ar, int version);
    void SerializeLogger(CxxArchive& ar, CjeLoggerPart& logger);
    void RepairJoins();
    void ApplyJoins(bool smooth, CjeHint hint);
    // The first item whose time is at or after the origin given in `unit`, or the item
    // count; -1 without a time channel.
    int FirstItemAtOrAfter(double origin, int unit, double& converted) const;

    // A logger the reading of an old layout created that nobody may own: kept while the
    // document is read, as later references may name it.
    std::unique_ptr<CjeLoggerPart> m_strayLogger;

    void MarkChangedUnlessReplaying();

    CjeDocServices& m_services;
    CjeDocDialogs& m_dialogs;
    // The parts, declared in the order the document makes them and destroyed, as members
    // are, in the reverse: a later part may use an earlier one to its end, and the media
    // list goes last.
    std::unique_ptr<CjeMediaPart> m_media;
    std::unique_ptr<CjeDocRoot> m_face;
    std::unique_ptr<CjeLoggerPart> m_timer;
    std::unique_ptr<CjeLoggerPart> m_senser;
    std::unique_ptr<CjeLoggerPart> m_modeller;
    std::unique_ptr<CjeSys> m_sys;
    std::unique_ptr<CjeMonitorPart> m_monitor;
    std::unique_ptr<CjeCursorPart> m_cursor;
    std::unique_ptr<CjeGraphPart> m_graph;
    std::unique_ptr<CjeTablePart> m_table;
    std::unique_ptr<CjeChartPart> m_chart;
    std::unique_ptr<CjeDocRoot> m_panel;
    std::unique_ptr<CjeDocRoot> m_bars;
    std::unique_ptr<CjeDocRoot> m_digits;
    std::unique_ptr<CjeModelDataPart> m_modelData;
    std::unique_ptr<CjeDialogPart> m_dialog;
    std::unique_ptr<CjeSavePart> m_save;
    std::unique_ptr<CjeDocRoot> m_options;
    std::unique_ptr<CjeDocRoot> m_notes;
    std::unique_ptr<CjeMoviePart> m_movie;
    std::unique_ptr<CjeScopePart> m_scope;

    // The parts by PartId, for the walks.
    std::array<CjeDocRoot*, static_cast<std::size_t>(PartId::Scope) + 1> m_partOf{};
    // Who hears the hints of every recorded item: the media list when it says so, then the
    // loggers and the hinted parts that do, in the order of every other hint.
    bool m_mediaHearsItemHints = true;
    std::vector<CjeDocRoot*> m_itemHintReceivers;

    CjeLoggerPart* m_activeLogger = nullptr;
    CjeChannel* m_contextChannel = nullptr;
    CjeDocOwner* m_owner = nullptr;
    std::int32_t m_capacity = 0;
    std::int32_t m_itemCount = 0;
    std::int32_t m_itemsRecorded = 0;
};

// The system part's master list of a document; null without a document.
CjeSOBList* CjeMasterList(CjeDoc* doc);
