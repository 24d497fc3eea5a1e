// The document's commands on the Table's rows, the time origin, duplicates and options, the
// graph's and model's display switches and playback, with the dialogs they run.
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/objects/CjeChannelList.h"
#include "engine/document/channels/CjeChannelTime.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocDialogs.h"
#include "engine/document/parts/CjeDocRequests.h"
#include "engine/document/parts/CjeDocServices.h"
#include "engine/document/settings/CjeGlobal.h"
#include "engine/document/channels/CjeItemData.h"
#include "engine/document/settings/CjeProfileUser.h"
#include "engine/document/channels/CjeScale.h"
#include "core/CxxSentinel.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeTable.h"
#include "engine/document/parts/CjeTableColumn.h"

#include <cmath>

// --- Table rows ---

namespace {

// Gives null when there is no item channel or when that channel does not hold item data, so
// callers must test the result. The pointer refers to data inside the channel and must not be
// deleted.
CjeItemData* ItemRows(CjeSys& sys) {
    auto* owner = dynamic_cast<CjeItemDataOwner*>(sys.GetItemChannel());
    return owner ? &owner->GetItemData() : nullptr;
}

// The Table part's columns; while the part is a stand-in, the columns it would show.
const CjeTableColumns& TableColumns(CjeDoc& doc, CjeTableColumns& scratch) {
    // The result may refer to scratch, so the caller has to keep scratch alive for as long as it
    // uses the columns.
    if (auto* table = dynamic_cast<CjeTable*>(&doc.GetTable()))
        return table->GetColumns();
    scratch.Rebuild(doc.GetSys()->GetChannels());
    return scratch;
}

} // namespace

// Deletes the marked items from the last one backwards, so the indices of marks still waiting do
// not shift. With items 2, 5 and 7 marked, the order is 7, 5, 2.
void CjeDoc::DeleteSelection() {
    CjeItemData* rows = ItemRows(*m_sys);
    int item = rows ? rows->items.FindLastMarked() : -1;
    if (HasData()) {
        // With data but no marks there is nothing to confirm, yet the views are still refreshed.
        if (item < 0) {
            m_modified = true;
            UpdateAllViews(nullptr, CjeHint::RowsDeleted, nullptr);
            return;
        }
        if (!ConfirmDataLoss(1))
            return;
    }
    // An item of 0 or more can only have come from rows, so rows is not null inside the loop. The
    // count is read again on every pass because deletions change it.
    while (item >= 0 && item < m_itemCount) {
        DeleteItem(item);
        const int next = rows->items.FindLastMarked();
        // Rows after a deleted item move down; a mark that did not would never let go.
        if (next >= item)
            break;
        item = next;
    }
    m_modified = true;
    UpdateAllViews(nullptr, CjeHint::RowsDeleted, nullptr);
}

void CjeDoc::SearchTable() {
    CjeItemData* rows = ItemRows(*m_sys);
    if (!rows)
        return;
    // The dialog starts with the previous search text and edits a copy, so cancelling changes
    // nothing.
    CxxTString text = rows->searchText;
    if (!m_dialogs.Search(text))
        return;
    CjeTableColumns scratch;
    // A search that finds nothing leaves the user's marks and rows as they were.
    if (rows->Find(TableColumns(*this, scratch), text)) {
        rows->items.MarkFound();
        rows->SetRowFilter(1);
    }
    // Runs whether or not anything was found, so a completed search marks the document modified in
    // both cases.
    NotifyTableChanged();
}

void CjeDoc::SortTable() {
    CjeItemData* rows = ItemRows(*m_sys);
    if (!rows)
        return;
    CjeTableColumns scratch;
    const CjeTableColumns& columns = TableColumns(*this, scratch);
    // The first flagged column is offered as the sort key. A negative index means none is flagged,
    // and the previous sort channel is offered instead.
    const int flagged = columns.FindFirstFlagged();
    CjeSortRequest request;
    request.sys = m_sys.get();
    request.channel = flagged >= 0 ? columns.At(flagged)->GetChannel() : rows->sortChannel;
    request.ascending = rows->ascending;
    // The chosen channel is checked against the system's list after the dialog closes, so only a
    // channel that belongs to the document reaches Sort.
    if (!m_dialogs.Sort(request) || !m_sys->GetChannels().Contains(request.channel))
        return;
    rows->Sort(request.channel, request.ascending);
    NotifyTableChanged();
}

void CjeDoc::SetRowVisibility(int mode) {
    if (CjeItemData* rows = ItemRows(*m_sys)) {
        rows->SetRowFilter(mode);
        NotifyTableChanged();
    }
}

void CjeDoc::ClearRowSelection() {
    if (CjeItemData* rows = ItemRows(*m_sys)) {
        rows->items.ClearMarks();
        NotifyTableChanged();
    }
}

// --- time origin, duplicates, options ---

void CjeDoc::AdjustTimeOrigin() {
    CjeChannel* time = m_sys->GetTimeChannel();
    if (IsLoggerRunning() || !time || !time->m_inUse)
        return;
    CjeTimeOriginRequest request;
    request.shift = true;
    request.unit = time->GetTimeUnit();
    request.decimals = time->m_decimals;
    const int item = m_cursor->GetCursorItem();
    // The origin offered is the time at the cursor. If the cursor is not on an existing item, the
    // lower end of the shown time scale is used.
    const double origin =
        item >= 0 && item < m_itemCount ? time->GetValue(item) : time->GetScale().GetAscendingShown().min;
    // A missing value is not offered, and the request then keeps its own initial origin.
    if (!IsMissingOrNonFinite(origin))
        request.origin = origin;
    if (!m_dialogs.TimeOrigin(request))
        return;
    // Shifting adds a variable and keeps all items, while cutting deletes those before the origin.
    // The unit goes along because the dialog may return one that differs from the channel's, and
    // both methods convert it.
    if (request.shift)
        ShiftTimeOrigin(request.origin, request.unit);
    else
        CutBeforeTimeOrigin(request.origin, request.unit);
}

void CjeDoc::DuplicateData() {
    CjeDuplicateRequest request;
    request.channels = &m_sys->GetNumeric();
    // The candidates are the numeric channels, and the answer must be one of them before it is
    // duplicated.
    if (!m_dialogs.Duplicate(request) || !request.channels->Contains(request.channel))
        return;
    m_sys->DuplicateAsVariable(request.channel, false, false, true);
}

// Hands the dialogs the same candidates as DuplicateData, so the command's availability and the
// choice it offers rest on one list.
bool CjeDoc::CanDuplicateData() {
    CjeDuplicateRequest request;
    request.channels = &m_sys->GetNumeric();
    return m_dialogs.CanDuplicate(request);
}

bool CjeDoc::EditOptions() {
    CjeGlobal* global = CjeGlobal::Get();
    if (!global)
        return false;
    CjeProfileUser& user = global->GetProfile()->m_user;
    CjeOptionsRequest request;
    // The request points at the live user profile, not at a copy, so the code below reads the
    // options straight from it.
    request.user = &user;
    if (!m_dialogs.Options(request))
        return false;
    // Saving is a separate choice. Without it the options still take effect below, but they are
    // not written here.
    if (request.save)
        user.Save();
    // The time channel has its own no-limit setting, so the profile's value must be handed over
    // for an open document to follow it.
    if (auto* time = dynamic_cast<CjeChannelTime*>(m_sys->GetTimeChannel()))
        time->SetNoLimit(user.m_timespan.m_block.noLimit);
    m_services.RelayoutBars();
    m_modified = true;
    UpdateAllViews(this, CjeHint::OptionsChanged, nullptr);
    return true;
}

// --- graph and model display ---

void CjeDoc::ToggleJoinDisplay() {
    // Both settings go through one call, so the smooth flag is read and passed back unchanged.
    m_graph->SetJoinDisplay(!m_graph->GetJoinDisplay(), m_graph->GetSmoothFlag());
    UpdateAllViews(nullptr, CjeHint::JoinDisplay, nullptr);
}

void CjeDoc::CycleGraphPoints() {
    // A damaged file may have left any value; the cycle brings it back to 0, 1 or 2.
    const int next = ((m_graph->GetPointStyle() + 1) % 3 + 3) % 3;
    m_graph->SetPointStyle(next);
    UpdateAllViews(nullptr, CjeHint::PointStyle, nullptr);
}

void CjeDoc::ToggleModelData() {
    m_modelData->SetDataFlag(!m_modelData->GetDataFlag());
    UpdateAllViews(nullptr, CjeHint::ModelDataFlag, nullptr);
}

// Works on the channel stored by ShowObjectMenu, as AutoScaleContext and FullScaleContext do. They
// differ only in the range they ask the scale to show.
void CjeDoc::AutoScaleFromZeroContext() {
    if (!m_contextChannel)
        return;
    m_contextChannel->GetScale().ShowDataFromZero();
    UpdateAllViews(nullptr, CjeHint::ScalesChanged, nullptr);
}

void CjeDoc::FullScaleContext() {
    if (!m_contextChannel)
        return;
    m_contextChannel->GetScale().ShowDefaultRange();
    UpdateAllViews(nullptr, CjeHint::ScalesChanged, nullptr);
}

void CjeDoc::RefreshAxes(CjeChannel* object) {
    CjeChannel* first = nullptr;
    CjeChannel* second = nullptr;
    bool smooth = false;
    m_graph->GetJoinChannels(first, second, smooth);
    // The join lines depend on just these two channels, so a change to another object needs no new
    // preparation. Testing object first keeps a null from matching an empty join slot.
    if (object && (object == first || object == second))
        m_sys->GetNumeric().PrepareJoinLines(first, second, smooth);
}

// --- playback ---

void CjeDoc::PlaybackStep(bool forward) {
    // Tested again here, so a step that is not possible in that direction is ignored.
    if (!CanPlaybackStep(forward))
        return;
    if (forward)
        m_cursor->StepForward();
    else
        m_cursor->StepBack();
}

bool CjeDoc::CanPlaybackStep(bool forward) {
    return forward ? m_cursor->CanStepForward() : m_cursor->CanStepBack();
}

void CjeDoc::FollowPlaybackThumb() {
    double fraction = 0.0;
    // The thumb is asked for its position only when following is allowed, and the cursor moves
    // only if a position was obtained.
    if (CanFollowPlaybackThumb() && m_services.PlaybackThumbPosition(fraction))
        m_cursor->GoToFraction(fraction);
}

bool CjeDoc::CanFollowPlaybackThumb() {
    // The thumb stands for the cursor's place only while the cursor feeds the monitor.
    return m_monitor->GetSource() == 2;
}
