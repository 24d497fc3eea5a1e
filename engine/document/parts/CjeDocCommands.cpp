/*
 * Carries out the document's commands: creating objects, deleting data and rows, changing time
 * settings, switching the graph display, handling the cursor and supplying prompt texts. A command
 * usually checks its conditions, changes the model, graph or cursor, and then tells the views what
 * happened by passing a hint to UpdateAllViews. Commands that would destroy data ask
 * ConfirmDataLoss before they change anything. The menu method stores the context channel, and the
 * later context commands act on that stored channel. Whether a logger is running decides several
 * paths, so those commands share one test for it.
 */
#include "framework/graph/CaaToolMode.h"
#include "core/CxxGlobal.h"
#include "core/CxxMsg.h"
#include "core/CxxNumberFormat.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/objects/CjeChannelList.h"
#include "engine/document/channels/CjeChannelTime.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocDialogs.h"
#include "engine/document/parts/CjeDocRequests.h"
#include "engine/document/parts/CjeDocServices.h"
#include "engine/document/settings/CjeGlobal.h"
#include "engine/document/channels/CjeOrder.h"
#include "engine/document/objects/CjeSOBList.h"
#include "core/CxxSentinel.h"
#include "engine/document/objects/CjeSys.h"
#include "resources/resource.h"

#include <algorithm>
#include <cmath>

namespace {

// The base text followed by the first number from 2 on that no object of the list uses;
// far enough is far enough, so 99 is taken whatever it finds.
CxxTString NumberedText(const CxxTString& base, bool (CjeSOBList::*find)(const CxxTString&, CjeSOB*&) const,
                        const CjeSOBList& list) {
    CxxTString text;
    // The loop has no upper limit and ends at the first text the lookup does not find. With base T
    // and T2 and T3 in use, the result is T4. The lookup is passed in so that symbols and names
    // can share this loop.
    for (int n = 2;; ++n) {
        text = CxxFormat(u"%s%d", base, n);
        CjeSOB* found = nullptr;
        if (!(list.*find)(text, found))
            return text;
    }
}

} // namespace

// Any state other than Idle counts as running, and having no active logger counts as not running.
// A true result therefore also guarantees that m_activeLogger is set, which DeleteLastItemRunning
// relies on.
bool CjeDoc::IsLoggerRunning() const {
    return m_activeLogger && m_activeLogger->GetState() != CjeLoggerState::Idle;
}

// --- new objects ---

void CjeDoc::NewModelObject(CjeSOBKind kind, CjeHint hint) {
    // A failed creation leaves the document unmodified and the views untold.
    if (!m_sys->CreateSOB(kind))
        return;
    // A new box is part of the document even while it is empty: closing must ask about it.
    m_modified = true;
    UpdateAllViews(nullptr, hint, nullptr);
}

void CjeDoc::NewVariable() {
    NewModelObject(CjeSOBKind::Variable, CjeHint::ChannelCreated);
}

void CjeDoc::NewFormula() {
    NewModelObject(CjeSOBKind::Formula, CjeHint::FormulaCreated);
}

void CjeDoc::NewConstant() {
    NewModelObject(CjeSOBKind::Constant, CjeHint::ConstantCreated);
}

void CjeDoc::NewGroup() {
    NewModelObject(CjeSOBKind::Group, CjeHint::GroupCreated);
}

void CjeDoc::NewRule() {
    NewModelObject(CjeSOBKind::Rule, CjeHint::RuleCreated);
}

// Only these two kinds can become columns. Any other kind gets nullptr before anything is created,
// while a failed creation is also reported to the user.
CjeChannel* CjeDoc::AddColumn(CjeSOBKind kind) {
    if (kind != CjeSOBKind::Variable && kind != CjeSOBKind::TextChannel)
        return nullptr;
    CxxMsg& messages = CxxMessages();
    CxxTString symbol;
    CxxTString name =
        messages.GetText(kind == CjeSOBKind::TextChannel ? IDS_DEFAULT_TEXT_NAME : IDS_NEW_CHANNEL_NAME);
    // Symbol and name are settled before the object is created, so the new object's own texts
    // cannot count as taken.
    CjeSOBList& all = m_sys->GetAll();
    all.PickFreeSymbol(symbol, messages.GetText(IDS_CHANNEL_SYMBOLS));
    all.MakeUniqueName(name);
    // The cast also turns a null result into null, so the single test below covers both a failed
    // creation and an object that is not a channel.
    auto* channel = dynamic_cast<CjeChannel*>(m_sys->CreateSOB(kind));
    if (!channel) {
        CjeGlobal::ReportOutOfMemory();
        return nullptr;
    }
    channel->SetName(name);
    channel->SetSymbol(symbol);
    channel->SetUnits(CxxTString());
    channel->m_decimals = 1;
    // The span is read, changed in one field and written back, so its other settings survive.
    CjeSpan span = channel->GetSpan();
    span.originText = u"0";
    channel->SetSpan(span, true);
    UpdateAllViews(nullptr, CjeHint::ChannelCreated, channel);
    return channel;
}

// --- deletions and rows ---

void CjeDoc::DeleteAllData() {
    // The question is asked only when there is data to lose. A refusal leaves the document as it
    // was.
    if (HasData() && !ConfirmDataLoss(0))
        return;
    ClearData();
    m_modified = true;
    UpdateAllViews(nullptr, CjeHint::AllDataDeleted, nullptr);
}

void CjeDoc::DeleteLastItemAny() {
    if (IsLoggerRunning())
        DeleteLastItemRunning();
    else
        DeleteLastItem();
}

// Needs an active logger, which DeleteLastItemAny ensures by testing IsLoggerRunning first. Unlike
// DeleteLastItem, it clears the item's values and does not call DeleteItem.
void CjeDoc::DeleteLastItemRunning() {
    const int done = m_activeLogger->GetItemsDone();
    if (done <= 0)
        return;
    // The count is one more than the last index: with 5 items done, item 4 is cleared.
    ClearItemValues(done - 1);
    m_modified = true;
    UpdateAllViews(nullptr, CjeHint::LastLoggerItemDeleted, nullptr);
}

void CjeDoc::DeleteLastItem() {
    CjeChannel* items = m_sys->GetItemChannel();
    if (!items)
        return;
    // Last means last in the displayed order, which can differ from the highest item index. The
    // order must be valid before it is read, hence the rebuild.
    CjeOrder& order = items->GetOrder();
    if (!order.IsValid())
        order.Rebuild();
    if (order.GetVisibleCount() == 0)
        return;
    // Positions count from 0, so with 3 visible rows position 2 is translated into its item index.
    const int item = order.ItemAtPosition(order.GetVisibleCount() - 1);
    if (item < 0)
        return;
    DeleteItem(item);
    m_modified = true;
    UpdateAllViews(nullptr, CjeHint::LastItemDeleted, nullptr);
}

bool CjeDoc::AddRow() {
    // The limit is tested first because adding 1 to the largest int would overflow. The short
    // circuit then keeps SetItemCount from being called.
    if (m_itemCount == 2147483647 || !SetItemCount(m_itemCount + 1))
        return false;
    // Read after SetItemCount has succeeded, so the new row is included among the recorded items.
    m_itemsRecorded = m_itemCount;
    m_modified = true;
    UpdateAllViews(this, CjeHint::RowAdded, nullptr);
    return true;
}

void CjeDoc::ToggleCompactTable() {
    m_modified = true;
    UpdateAllViews(this, CjeHint::TableCompacted, nullptr);
}

void CjeDoc::NotifyTableChanged() {
    m_modified = true;
    UpdateAllViews(this, CjeHint::TableRows, nullptr);
}

// --- logging switches ---

bool CjeDoc::CanToggleLoggingFlags() const {
    return m_mode == CjeDocMode::Sensing && !IsLoggerRunning();
}

// Overlay has the same conditions as the other logging switches, and additionally must not change
// during a replay.
bool CjeDoc::CanToggleOverlay() const {
    return CanToggleLoggingFlags() && !IsReplaying();
}

void CjeDoc::TogglePauseLogging() {
    // The condition is tested again here, so a command that arrives at the wrong moment does
    // nothing.
    if (CanToggleLoggingFlags())
        SetPauseLogging(!m_pauseLogging);
}

void CjeDoc::ToggleHideLogging() {
    if (CanToggleLoggingFlags())
        SetHideLogging(!m_hideLogging);
}

void CjeDoc::ToggleOverlay() {
    if (CanToggleOverlay())
        m_overlay = !m_overlay;
}

// --- time and timespan ---

void CjeDoc::SetTimeUnit(int unit) {
    // Views are told only when the system reports success for the new unit.
    if (m_sys->SetTimeUnit(unit))
        UpdateAllViews(nullptr, CjeHint::TimeUnitChanged, nullptr);
}

bool CjeDoc::EditTimespan(int flag) {
    auto* time = dynamic_cast<CjeChannelTime*>(m_sys->GetTimeChannel());
    if (!time)
        return false;
    // The dialog edits the request, not the channel. Both the dialog and the data question come
    // before the first change, so refusing either leaves loggers, data and timespan alone.
    CjeTimespanRequest request;
    request.timespan = time->GetTimespan();
    request.flag = flag;
    request.face = Services().Face();
    if (!m_dialogs.Timespan(request))
        return false;
    if (HasData() && !ConfirmDataLoss(0))
        return false;
    // The order matters: loggers are stopped first, then the old data goes, and only then does the
    // new timespan apply.
    StopLoggers();
    ClearData();
    time->ApplyTimespan(request.timespan, true);
    m_modified = true;
    UpdateAllViews(nullptr, CjeHint::TimespanChanged, nullptr);
    return true;
}

// Returns -1 without a time channel, leaving converted untouched, and m_itemCount when no item is
// late enough. Otherwise it returns the first matching index: times 0, 0.5, 1 and 1.5 with a
// converted origin of 1 give 2. The scan runs in item order and does not need sorted times.
int CjeDoc::FirstItemAtOrAfter(double origin, int unit, double& converted) const {
    CjeChannel* time = m_sys->GetTimeChannel();
    if (!time)
        return -1;
    converted = ScaleByRatio(origin, unit, time->GetTimeUnit());
    for (int item = 0; item < m_itemCount; ++item) {
        const double value = time->GetValue(item);
        if (!IsMissingOrNonFinite(value) && value >= converted)
            return item;
    }
    return m_itemCount;
}

// Adds a new variable holding the time since the origin, and leaves the time channel's values
// alone. CutBeforeTimeOrigin is the counterpart that deletes the earlier items.
bool CjeDoc::ShiftTimeOrigin(double origin, int unit) {
    CjeChannel* time = m_sys->GetTimeChannel();
    double converted = 0.0;
    const int first = FirstItemAtOrAfter(origin, unit, converted);
    // A result of m_itemCount is refused too, since the new variable would hold nothing but
    // missing values. This also covers a document without items, where both numbers are 0.
    if (!time || first < 0 || first >= m_itemCount) {
        CxxGlobal::ErrorBoxById(IDS_TIME_OUT_OF_RANGE);
        return false;
    }
    const CjeSOBList& all = m_sys->GetAll();
    const CxxTString symbol = NumberedText(time->GetSymbol(), &CjeSOBList::FindBySymbol, all);
    const CxxTString name = NumberedText(time->GetName(), &CjeSOBList::FindByName, all);
    auto* shifted = dynamic_cast<CjeChannel*>(m_sys->CreateSOB(CjeSOBKind::Variable));
    if (!shifted) {
        CjeGlobal::ReportOutOfMemory();
        return false;
    }
    shifted->SetName(name);
    shifted->SetSymbol(symbol);
    shifted->SetUnits(time->GetUnits());
    // The new variable shows between 0 and 4 decimals, so a time channel with 6 gives 4.
    shifted->m_decimals = std::clamp<std::int32_t>(time->m_decimals, 0, 4);
    CjeSpan span = shifted->GetSpan();
    span.originText = u"0";
    shifted->SetSpan(span, true);
    UpdateAllViews(nullptr, CjeHint::ChannelCreated, shifted);
    for (int item = 0; item < m_itemCount; ++item) {
        const double value = time->GetValue(item);
        // With times 0, 1, 2 and 3 and an origin of 2, the new values are missing, missing, 0 and
        // 1. Gaps in the time channel stay gaps.
        shifted->SetValue(item, !IsMissingOrNonFinite(value) && value >= converted ? value - converted
                                                                                   : kMissingValue);
    }
    // The scale is fitted only after the values are filled in, because it is taken from the data.
    shifted->GetScale().ShowDataRange();
    UpdateAllViews(nullptr, CjeHint::ScalesChanged, nullptr);
    m_graph->SetAxisChannel(0, shifted);
    return true;
}

bool CjeDoc::CutBeforeTimeOrigin(double origin, int unit) {
    double converted = 0.0;
    const int first = FirstItemAtOrAfter(origin, unit, converted);
    // Only -1 is refused here. Zero and m_itemCount are passed on, and DeleteFirstItems decides
    // about them; its failure shows the same message.
    if (first < 0 || !DeleteFirstItems(first)) {
        CxxGlobal::ErrorBoxById(IDS_TIME_OUT_OF_RANGE);
        return false;
    }
    UpdateAllViews(nullptr, CjeHint::ChannelsChanged, nullptr);
    // Either channel may be absent, so each is tested before its scale is refitted to the
    // remaining items.
    for (CjeChannel* channel : {m_sys->GetTimeChannel(), m_sys->GetItemChannel()})
        if (channel)
            channel->GetScale().ShowDataRange();
    UpdateAllViews(nullptr, CjeHint::ScalesChanged, nullptr);
    return true;
}

// --- graph display ---

void CjeDoc::ApplyJoins(bool smooth, CjeHint hint) {
    m_graph->SetJoinDisplay(true, smooth);
    CjeChannelList& numeric = m_sys->GetNumeric();
    if (smooth)
        numeric.SetSmoothJoin();
    else
        numeric.SetSimpleJoin();
    CjeChannel* first = nullptr;
    CjeChannel* second = nullptr;
    // GetJoinChannels also reports a smooth flag, but here the caller's choice decides, so that
    // output goes unused.
    bool ignored = false;
    m_graph->GetJoinChannels(first, second, ignored);
    numeric.PrepareJoinLines(first, second, smooth);
    m_modified = true;
    UpdateAllViews(this, hint, nullptr);
}

void CjeDoc::JoinPoints() {
    ApplyJoins(false, CjeHint::SimpleJoins);
}

void CjeDoc::BestLine() {
    ApplyJoins(true, CjeHint::SmoothJoins);
}

void CjeDoc::ToggleZoomView() {
    const bool zoom = !m_graph->GetZoomFlag();
    // The same new value goes to the ranges and to the graph's flag, which keeps the two in step
    // before the views redraw.
    m_sys->GetNumeric().ApplyRanges(zoom);
    m_graph->SetZoomFlag(zoom);
    UpdateAllViews(nullptr, CjeHint::ZoomView, nullptr);
}

// With an active zone the command drops it and tells the views. Otherwise it only hands the cursor
// the zone tool, and nothing is broadcast yet.
void CjeDoc::SetZone() {
    if (m_sys->m_zoneActive) {
        m_sys->GiveUpZone();
        UpdateAllViews(nullptr, CjeHint::ZoneSet, nullptr);
    } else {
        m_cursor->SetToolMode(kToolZone);
    }
}

void CjeDoc::ZoomAll() {
    CjeGraphAxes axes;
    m_graph->GetAxes(axes);
    CjeChannelList& numeric = m_sys->GetNumeric();
    // The ranges are fitted to the current axes before they are applied. Unlike ToggleZoomView,
    // this always ends with zoom on.
    numeric.ScaleToFit(axes, IsLoggerRunning());
    numeric.ApplyRanges(true);
    m_graph->SetZoomFlag(true);
    UpdateAllViews(nullptr, CjeHint::ZoomView, nullptr);
}

void CjeDoc::ShowTimeChannel() {
    auto* time = dynamic_cast<CjeChannelTime*>(m_sys->GetTimeChannel());
    if (!time) {
        // An existing time channel is reused, so repeating the command creates no second one. If
        // creation fails, the axes stay unchanged.
        time = dynamic_cast<CjeChannelTime*>(m_sys->CreateTimeChannel());
        if (!time)
            return;
        UpdateAllViews(nullptr, CjeHint::ChannelCreated, time);
    }
    // From now on the time channel takes part in the model as its time variable.
    time->m_isTimeVariable = true;
    m_graph->SetAxisChannel(0, time);
    SetModified();
}

void CjeDoc::DeleteCalculatedData() {
    if (IsLoggerRunning() || (m_mode != CjeDocMode::Modelling && m_mode != CjeDocMode::ModellingStored))
        return;
    // A finished recalculation ends the command here unless m_recalcAsk is set. The command clears
    // m_recalcDone below.
    if (!m_recalcAsk && m_recalcDone)
        return;
    if (HasData() && !ConfirmDataLoss(7))
        return;
    m_modeller->BeginRun();
    m_recalcDone = false;
    m_modified = true;
    UpdateAllViews(nullptr, CjeHint::CalculatedDeleted, nullptr);
}

// --- model variables ---

void CjeDoc::DrawNewVariable() {
    // While a variable is being adjusted the Draw commands only end that.
    if (m_cursor->IsVariableMode()) {
        m_cursor->Clear();
        return;
    }
    auto* variable = dynamic_cast<CjeChannel*>(m_sys->CreateSOB(CjeSOBKind::Variable));
    if (!variable) {
        CjeGlobal::ReportOutOfMemory();
        return;
    }
    // The views learn of the variable before it is adjusted. AdjustVariable called with null comes
    // here, and this method calls it back with a real variable, so the two do not keep calling
    // each other.
    UpdateAllViews(nullptr, CjeHint::NewVariableDrawn, variable);
    AdjustVariable(variable);
}

void CjeDoc::AdjustVariable(CjeChannel* variable) {
    if (m_cursor->IsVariableMode()) {
        m_cursor->Clear();
        return;
    }
    if (!variable) {
        DrawNewVariable();
        return;
    }
    // Clear has to come before SetMode, because it is also what ends variable mode above. The
    // graph and the cursor both receive the variable before the mode starts.
    m_cursor->Clear();
    Recalculate(false);
    m_graph->SetAdjustedChannel(variable);
    m_cursor->SetAdjustedVariable(variable);
    m_cursor->SetMode(kToolVariable, -1);
}

void CjeDoc::SetAxisChannelFromContext(int slot) {
    if (m_contextChannel && slot >= 0 && slot <= 2)
        m_graph->SetAxisChannel(slot, m_contextChannel);
}

// --- cursor keys ---

void CjeDoc::OnCursorKey(int command) {
    // The zone commands carry their flag in the command number, so 33593 passes false and 33594
    // passes true. The plain nudges have two numbers each and read the Ctrl key when they run.
    switch (command) {
    case 33593:
        m_cursor->NudgeLeftInZone(false);
        break;
    case 33594:
        m_cursor->NudgeLeftInZone(true);
        break;
    case 33595:
        m_cursor->NudgeRightInZone(false);
        break;
    case 33596:
        m_cursor->NudgeRightInZone(true);
        break;
    case 32776:
    case 33626:
        m_cursor->NudgeLeft(m_services.IsCtrlKeyDown());
        break;
    case 32778:
    case 33625:
        m_cursor->NudgeRight(m_services.IsCtrlKeyDown());
        break;
    default:
        break;
    }
}

// --- context channel ---

bool CjeDoc::ShowObjectMenu(CaaPopupMenu* menu, CjeChannel* object) {
    if (IsLoggerRunning() || !object)
        return false;
    // The channel is stored before the menu is examined, so a call without a menu simply selects
    // the context channel and succeeds. A refused call above keeps the previous one.
    m_contextChannel = object;
    if (!menu)
        return true;
    return m_owner && m_owner->LoadChannelMenu(*menu);
}

void CjeDoc::AutoScaleContext() {
    if (!m_contextChannel)
        return;
    m_contextChannel->GetScale().ShowDataRange();
    UpdateAllViews(nullptr, CjeHint::ScalesChanged, nullptr);
}

void CjeDoc::RemoveContextChannel() {
    if (!m_contextChannel)
        return;
    // The local copy keeps the notice and the removal on the same channel, even if a view changes
    // m_contextChannel meanwhile. Views are told before Remove, while the channel is still in
    // place.
    CjeChannel* channel = m_contextChannel;
    SetModified();
    UpdateAllViews(nullptr, CjeHint::VariableEdited, channel);
    channel->Remove();
}

// --- command texts ---

bool CjeDoc::GetCommandText(int command, CxxTString& text) const {
    // Unknown commands return false and leave text untouched. A known one overwrites text and
    // returns false if the resource is empty. Command 32825 in Timing mode, for example, gives
    // IDS_STOP_TIMING_PROMPT.
    UINT id = 0;
    if (command == 32824 || command == 32825) {
        const bool start = command == 32824;
        switch (m_mode) {
        case CjeDocMode::Sensing:
            id = start ? IDS_START_LOGGING_PROMPT : IDS_STOP_LOGGING_PROMPT;
            break;
        case CjeDocMode::Timing:
            id = start ? IDS_START_TIMING_PROMPT : IDS_STOP_TIMING_PROMPT;
            break;
        default:
            id = start ? IDS_START_MODEL_PROMPT : IDS_STOP_MODEL_PROMPT;
            break;
        }
    } else if (command == 33627) {
        id = m_mode == CjeDocMode::Sensing ? IDS_AXES_SENSING_PROMPT : IDS_AXES_CHANGE_PROMPT;
    } else {
        return false;
    }
    text = CxxMessages().GetText(id);
    return !text.IsEmpty();
}
