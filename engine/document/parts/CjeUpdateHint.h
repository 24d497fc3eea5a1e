// The numbered update hints through which the engine document tells its parts and the
// views what changed. The numbers are stored nowhere but are part of the program's
// behaviour (views, bars and dialogs switch on them, and the receivers' tables group them
// by number): never renumber.
#pragma once

#include "engine/document/parts/CjeDocMode.h"

#include <cstddef>
#include <variant>

class CDC;
class CPrintInfo;
class CView;
class CjeChannel;
class CjeSOB;
class CjeCursorPosition;

enum class CjeHint : int {
    None = 0, // also the framework's first update of a new view
    NewDocument = 1,
    DocumentLoaded = 2,
    PathChanged = 3,
    // 4, 5, 20, 79, 80, 117, 120 and 126 are sent by nothing; the receivers' tables still name them
    // among the codes they ignore or rebuild on, so they keep their places here.
    Reserved4 = 4,
    Reserved5 = 5,
    ResetBegin = 6,
    ResetEnd = 7,
    ClearedForInterface = 8,
    ClearedForSensors = 9, // followed by ZoomReset
    ClearedForCalibration = 10,
    TimespanChanged = 11,
    StartEdited = 12,
    ControlEdited = 13,
    TimingUnits = 14,
    TimingParameters = 15,
    TimingSetting = 16,
    TimingSetupType = 17,
    ObjectDeleted = 18,        // object: the model object
    TimeChannelWithdrawn = 19, // object: the time channel; handled like ObjectDeleted
    Reserved20 = 20,
    ObjectRemoved = 21, // handled like ObjectDeleted; nothing in the engine sends it
    ObjectHidden = 22,  // object: the model object
    ObjectShown = 23,   // object: the model object
    IdleTick = 24,
    ModeChangeRequested = 25, // object: CjeModeChange, whose veto a receiver may set
    ModeChanging = 26,
    ModeChanged = 27,
    Modified = 28,
    VariableEdited = 29, // also: a channel about to be removed from its context menu
    DisplayChanged = 30,
    ChannelsChanged = 31,
    AllDataDeleted = 32,
    CalculatedDeleted = 33,
    LastLoggerItemDeleted = 34,
    LastItemDeleted = 35,
    RowsDeleted = 36,
    LoggerStarted = 37,
    RunningTick = 38,
    LoggerStopped = 39,
    LoggerStoppedMonitor = 40,
    PanelChanged = 41,
    // 42 to 55: the analysis cursor.
    CursorEmptied = 42, // its pane emptied and the monitor restarted
    CursorMonitorSet = 43,
    CursorRecalculated = 44,
    CursorMoved = 45, // object: the old and the new position
    CursorShown = 46,
    CursorHidden = 47,
    CursorCleared = 48,
    CursorDragBegun = 49,
    CursorDragEnded = 50,
    CursorReset = 51,         // the anchor moved onto the moving end
    CursorAnchorMoved = 52,   // the anchor moved to an item of a chosen channel
    CursorIntervalFixed = 53, // fixed or freed
    ZoneSet = 54,             // the zone rectangle applied, or cleared by the document
    ZoomSet = 55,             // the zoom rectangle applied
    ScalesChanged = 56,
    AxisChannelChanged = 57,
    TimeUnitChanged = 58,
    ViewDisplay = 59, // a view's own display changed (its palette among them)
    ConstantsEdited = 60,
    ConstantChanged = 61,
    ConstantDeleted = 62,
    GroupEdited = 63,
    GroupEdited2 = 64,
    RuleEditorEdited = 65,
    RuleEditorDeleted = 66,
    RuleChanged = 71, // a rule or a formula changed (a formula's output among them)
    JoinDisplay = 72,
    PointStyle = 73,
    ChannelCreated = 74,
    FormulaCreated = 75,
    ConstantCreated = 76,
    GroupCreated = 77,
    RuleCreated = 78,
    Reserved79 = 79,
    Reserved80 = 80,
    PrinterDC = 81, // object: a record holding the printer device context
    ModellerChanged = 82,
    TableRows = 83,
    RowAdded = 84,
    TableCompacted = 85,
    OpenModelObject = 86, // object: the visual object, for the Model view
    RepaintModelBox = 87,
    ScrollToModelBox = 88,
    DeleteSelectionBegin = 89, // object: the selection list
    DeleteSelectionEnd = 90,
    ModelData = 91,
    ModelWindow1 = 92,
    ModelWindow2 = 93,
    TableEdit1 = 94,
    TableEdit2 = 95,
    ZoomView = 96,
    TableEdit3 = 97,
    ValueEdited = 98, // object: {variable, anchor item, item} when a cursor or editor wrote it
    TextChannelChanged = 99,
    RangeSet = 100,
    ItemOverwrite = 101, // sender the document, object: the item index
    ItemRecorded = 102,  // sender the document, object: the item index
    CompactBegin = 103,
    CompactEnd = 104,
    SimpleJoins = 105,
    SmoothJoins = 106,
    FitApplied = 107,
    AnalysisSettings = 108,
    AnalysisSettingsRates = 109, // as 108, and a model variable's formula holds a rate
    ChartParameters = 110,
    ChartPosition = 111,
    OptionsChanged = 112,
    NotesStoring = 114,
    CaptionEdited = 116,
    Reserved117 = 117,
    CursorTracking = 118, // object: the caption being placed
    ModelData2 = 119,
    Reserved120 = 120,
    ModelDataFlag = 123,
    ZoomReset = 124,
    NewVariableDrawn = 125,
    Reserved126 = 126,
    VariableAdjusted = 127, // object: {variable, anchor item, item}
    RecordingBegins = 128,  // goes out through the framework document
    ViewActivated = 129,    // object: the view to activate and the activation's arguments
    AxisChannelsSet = 130,
    // 30001 to 30006: the Movie window's own.
    MovieSelection = 30001, // the player is about to change its selection
    MovieObjectChanged = 30003,
    MovieChanged = 30004,
    MoviePictureGoing = 30006, // object: the picture
};

// Whether the hint's number lies from first to last: the receivers' tables group the
// hints by number, as the numbering groups related changes.
constexpr bool IsHintBetween(CjeHint hint, CjeHint first, CjeHint last) {
    return hint >= first && hint <= last;
}

// Whether the hint says that a model object is gone from the document (deleted, a time
// channel withdrawn, or removed): a receiver that only holds the object lets go of it
// alike for the three; the master list and the Model window tell them apart.
constexpr bool IsObjectGoneHint(CjeHint hint) {
    return hint == CjeHint::ObjectDeleted || hint == CjeHint::TimeChannelWithdrawn ||
           hint == CjeHint::ObjectRemoved;
}

// The number of a hint, where it crosses the framework's views or is written to a log.
constexpr int HintNumber(CjeHint hint) {
    return static_cast<int>(hint);
}

// --- what a hint carries ------------------------------------------------------------------

// Hints 25, 26 and 27: the mode before and after; a receiver of 25 may veto the change.
struct CjeModeChange {
    CjeDocMode oldMode = CjeDocMode::Sensing;
    CjeDocMode newMode = CjeDocMode::Sensing;
    bool veto = false;
};

// Hints 101 and 102: the item being overwritten or just recorded. A recording that takes
// the items of one tick at once sends one note for them: `first` is then the block's first
// item and `index` its last.
struct CjeHintItem {
    int index = 0;
    int first = -1;
};

// Hint 45: the cursor's old and new position.
struct CjeCursorMove {
    const CjeCursorPosition* from = nullptr;
    const CjeCursorPosition* to = nullptr;
};

// Hints 98 and 127 from the cursor and the in-place editor: the variable whose values were
// written, the item the writing was anchored at and the item it reached.
struct CjeVariableDrawn {
    CjeChannel* variable = nullptr;
    int anchorItem = 0;
    int item = 0;
};

// Hint 81: the printer's device context and the print job it belongs to (none outside one).
struct CjePrinterDC {
    CDC* dc = nullptr;
    CPrintInfo* info = nullptr;
};

// Hint 129: the view to activate and the arguments of the framework's activation handler.
struct CjeViewActivation {
    CView* view = nullptr;
    int activate = 0;
    CView* activated = nullptr;
    CView* deactivated = nullptr;
};

// The part, bar or view whose own settings a hint announces (the graph and chart parts,
// the Key bar), for receivers that tell their own changes from others'.
struct CjeChangedPart {
    const void* part = nullptr;
};

// The object of a hint: nothing, the model object it is about, or one of the records above.
// A null pointer is nothing, whatever kind of object it stands for.
class CjeHintPayload : public std::variant<std::monostate, CjeSOB*, CjeHintItem, CjeModeChange*,
                                           const CjeCursorMove*, const CjeVariableDrawn*, const CjePrinterDC*,
                                           const CjeViewActivation*, CjeChangedPart> {
public:
    using Base =
        std::variant<std::monostate, CjeSOB*, CjeHintItem, CjeModeChange*, const CjeCursorMove*,
                     const CjeVariableDrawn*, const CjePrinterDC*, const CjeViewActivation*, CjeChangedPart>;
    using Base::Base;
    CjeHintPayload() = default;
    CjeHintPayload(std::nullptr_t) {}
};

// One update as it travels from its sender through the document's parts to the views.
struct CjeHintNote {
    CjeHint hint = CjeHint::None;
    // The part, view or document that sent it, or null; receivers compare it, never use it.
    const void* sender = nullptr;
    CjeHintPayload payload{};

    // The payload of each kind, or null (for the item, -1) when the note carries another.
    CjeSOB* Object() const { return Get<CjeSOB*>(); }
    int Item() const {
        const auto* item = std::get_if<CjeHintItem>(&payload);
        return item ? item->index : -1;
    }
    bool HasItem() const { return std::holds_alternative<CjeHintItem>(payload); }
    // The first item of the note's items (Item() is the last); -1 when it carries none.
    int FirstItem() const {
        const auto* item = std::get_if<CjeHintItem>(&payload);
        if (!item)
            return -1;
        return item->first >= 0 && item->first <= item->index ? item->first : item->index;
    }
    CjeModeChange* ModeChange() const { return Get<CjeModeChange*>(); }
    const CjeCursorMove* CursorMove() const { return Get<const CjeCursorMove*>(); }
    const CjeVariableDrawn* VariableDrawn() const { return Get<const CjeVariableDrawn*>(); }
    const CjePrinterDC* Printer() const { return Get<const CjePrinterDC*>(); }
    const CjeViewActivation* Activation() const { return Get<const CjeViewActivation*>(); }
    const void* ChangedPart() const {
        const auto* part = std::get_if<CjeChangedPart>(&payload);
        return part ? part->part : nullptr;
    }

private:
    template <class T>
    T Get() const {
        const T* held = std::get_if<T>(&payload);
        return held ? *held : nullptr;
    }
};

// Whether the Graph, Table and Chart views rebuild their whole contents after the hint.
bool IsRedrawHint(CjeHint hint);
