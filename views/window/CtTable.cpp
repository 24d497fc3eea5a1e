/*
 * Sends each mouse message of the table to one of two tools: one toggles the mark of rows and the
 * selection of columns, the other places and drags the document's cursor. A message first resets a
 * shared position, which the view hit-tests only when someone asks for it; the tools' wrappers
 * then copy it into a field per event before the handler runs. A tool that captured on a press
 * gets the following messages alone until it releases. Otherwise the tools are tried in an order
 * that depends on the event, and the first to return true ends the search. Ticks continue a
 * running drag from the polled pointer.
 */
#include "views/window/CtTable.h"

#include "engine/analysis/CjeCursor.h"
#include "framework/graph/CaaToolMode.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/channels/CjeItemData.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeTableColumn.h"
#include "engine/document/parts/CjeUpdateHint.h"
#include "platform/windows/CWinApp.h"
#include "platform/windows/CWnd.h"
#include "views/table/CdwTable.h"
#include "views/window/CvTable.h"

#include <algorithm>

namespace {

// One source for all tables; null means the system's pointer is read.
CtTable::PointerSource g_pointerSource = nullptr;

bool SystemPointer(CtTable::PointerState& state) {
    if (!GetCursorPos(&state.screen))
        return false;
    // GetKeyState sets the high bit of its result while the key is down, so a held key reads as
    // negative.
    state.control = GetKeyState(VK_CONTROL) < 0;
    state.shift = GetKeyState(VK_SHIFT) < 0;
    return true;
}

// Both ends count and may come in either order: anchor 5 and end 2 cover rows 2 to 5.
bool InRange(int row, int anchor, int end) {
    return row >= std::min(anchor, end) && row <= std::max(anchor, end);
}

} // namespace

// --- the base --------------------------------------------------------------------------------

CvTable* CtTableBase::View() const {
    return m_owner->View();
}

CjeDoc* CtTableBase::Doc() const {
    return View() ? View()->GetEngineDoc() : nullptr;
}

// Null covers three cases, no view, no document and a cursor of another type, so callers need only
// one test.
CjeCursor* CtTableBase::Cursor() const {
    CjeDoc* doc = Doc();
    return doc ? dynamic_cast<CjeCursor*>(&doc->GetCursor()) : nullptr;
}

bool CtTableBase::IsLoggerRunning() const {
    return View() && View()->IsLoggerRunning();
}

void CtTableBase::ShowArrow() {
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
}

// The copy outlives the message: the next BeginEvent overwrites the shared position, but the
// handler's argument stays with the tool for later comparison. The other wrappers work the same
// way.
bool CtTableBase::LButtonDown() {
    m_leftDown = m_owner->GetPosition();
    return OnLButtonDown(m_leftDown);
}

bool CtTableBase::LButtonDblClk() {
    m_leftDouble = m_owner->GetPosition();
    return OnLButtonDblClk(m_leftDouble);
}

bool CtTableBase::LButtonUp() {
    m_leftUp = m_owner->GetPosition();
    return OnLButtonUp(m_leftUp);
}

bool CtTableBase::RButtonDown() {
    m_rightDown = m_owner->GetPosition();
    return OnRButtonDown(m_rightDown);
}

bool CtTableBase::RButtonDblClk() {
    m_rightDouble = m_owner->GetPosition();
    return OnRButtonDblClk(m_rightDouble);
}

bool CtTableBase::RButtonUp() {
    m_rightUp = m_owner->GetPosition();
    return OnRButtonUp(m_rightUp);
}

bool CtTableBase::MouseMove() {
    m_move = m_owner->GetPosition();
    return OnMouseMove(m_move);
}

// Sets both halves of a capture, the window's and the dispatcher's record. IsCapturing needs both,
// so a position without a window registers the tool but never counts as capturing.
void CtTableBase::Capture(const CtTablePos& at) {
    if (at.window) {
        at.window->SetCapture();
        // Paints what is still pending before the drag starts.
        at.window->UpdateWindow();
    }
    ShowArrow();
    m_owner->SetCaptured(this);
}

// Each half is given up on its own condition: the window's capture only if this window has it, the
// dispatcher's record only if it names this tool. A stale record can thus be dropped after the
// window has already lost the mouse.
void CtTableBase::Release(const CtTablePos& at) {
    if (at.window && CWnd::GetCapture() == at.window)
        ReleaseCapture();
    ShowArrow();
    if (m_owner->GetCaptured() == this)
        m_owner->SetCaptured(nullptr);
}

bool CtTableBase::IsCapturing(const CtTablePos& at) const {
    return at.window && CWnd::GetCapture() == at.window && m_owner->GetCaptured() == this;
}

// Builds a position from the polled pointer as if a mouse message had come. Success starts a new
// event and so replaces the dispatcher's shared position; on failure that position and the
// caller's stay untouched.
bool CtTableBase::PointerPosition(CWnd* window, CtTablePos& at) {
    CtTable::PointerState state;
    if (!window || !window->m_hWnd || !CtTable::ReadPointer(state))
        return false;
    POINT point = state.screen;
    window->ScreenToClient(&point);
    RECT client{};
    window->GetClientRect(&client);
    // Right and bottom are exclusive: a client area 200 wide takes x from 0 to 199.
    if (point.x < client.left || point.x >= client.right || point.y < client.top || point.y >= client.bottom)
        return false;
    // Over one of the view's own children (the editor) is not over the table.
    const HWND under = WindowFromPoint(state.screen);
    if (under && under != window->m_hWnd)
        return false;
    // Only the two modifier keys are rebuilt; a polled position carries no mouse button flags.
    const UINT flags = (state.control ? MK_CONTROL : 0u) | (state.shift ? MK_SHIFT : 0u);
    m_owner->BeginEvent(window, flags, point);
    at = m_owner->GetPosition();
    return true;
}

// --- the selection tool ----------------------------------------------------------------------

void CtTableSelect::ToggleItem(int item) {
    CvTable* view = View();
    CjeItemData* rows = view ? view->Drawing().GetRows() : nullptr;
    CjeDoc* doc = Doc();
    if (!rows || item < 0 || item >= rows->items.Count())
        return;
    CjeTableItem& row = rows->items.items[static_cast<std::size_t>(item)];
    row.Set(CjeTableItem::kMarked, !row.Has(CjeTableItem::kMarked));
    if (doc)
        doc->UpdateAllViews(view, CjeHint::TableEdit1, CjeHintItem{item});
}

void CtTableSelect::SelectColumnExclusively(int column) {
    CvTable* view = View();
    CjeTableColumns* columns = view ? view->Drawing().GetColumns() : nullptr;
    CjeDoc* doc = Doc();
    // The index may come straight from a hit test, so one outside the columns is ignored.
    if (!columns || column < 0 || column >= columns->Count())
        return;
    // Columns already unselected are skipped, so one hint goes out per column that really changes.
    for (int c = 0; c < columns->Count(); ++c) {
        if (c == column || !columns->At(c)->IsSelected())
            continue;
        columns->At(c)->SetSelected(false);
        // The column's index travels where an item's would: the view reads it as the column.
        if (doc)
            doc->UpdateAllViews(view, CjeHint::TableEdit3, CjeHintItem{c});
    }
    CjeTableColumn* target = columns->At(column);
    // The target is flipped, not set. With columns 1 and 3 selected, a click on 3 clears 1 and
    // then 3 as well, leaving none selected.
    target->SetSelected(!target->IsSelected());
    if (doc)
        doc->UpdateAllViews(view, CjeHint::TableEdit3, CjeHintItem{column});
}

bool CtTableSelect::OnLButtonDown(const CtTablePos& at) {
    CvTable* view = View();
    if (!view)
        return false;
    // An open cell edit is closed before the click changes marks or selection.
    view->EndEdit();
    switch (at.area) {
    case 3:
        // Returning false lets Dispatch offer the press to the cursor tool.
        if (at.item < 0)
            return false;
        m_last = at;
        // The pressed row is toggled right here, so the span starts as that single row. ExtendDrag
        // relies on this and never toggles the anchor again.
        m_anchorRow = m_previousRow = at.row;
        m_dragging = false;
        Capture(at);
        ToggleItem(at.item);
        return true;
    case 1:
    case 2:
        SelectColumnExclusively(at.column);
        return true;
    case 4:
        // Taken only if the view accepts the cell click; otherwise the cursor tool gets the press.
        return at.item >= 0 && view->OnCellClick(view->Drawing().ChannelOfColumn(at.column), at.item);
    default:
        return false;
    }
}

bool CtTableSelect::OnLButtonDblClk(const CtTablePos& at) {
    if (IsLoggerRunning() || (at.area != 1 && at.area != 2))
        return false;
    // The first press of the double click already flipped this column, so this second flip gives
    // it back its earlier state before the channel is edited. Other columns stay cleared.
    SelectColumnExclusively(at.column);
    CvTable* view = View();
    if (CjeChannel* channel = view ? view->Drawing().ChannelOfColumn(at.column) : nullptr)
        channel->Edit();
    return true;
}

bool CtTableSelect::OnRButtonUp(const CtTablePos& at) {
    if (IsLoggerRunning())
        return false;
    if (at.area == 1 || at.area == 2) {
        CvTable* view = View();
        CjeDoc* doc = Doc();
        CjeChannel* channel = view ? view->Drawing().ChannelOfColumn(at.column) : nullptr;
        if (doc && channel) {
            m_menu.Create();
            m_menu.SetPosition(at.window, at.point);
            // The menu is shown only if the document agreed and put at least one item in it.
            if (doc->ShowObjectMenu(&m_menu, channel) && m_menu.GetMenuItemCount() > 0) {
                m_menu.m_pOwner = AfxGetMainWnd();
                m_menu.Track();
            }
        }
    }
    // Taken wherever the button came up, so without a capture the cursor tool sees this event only
    // while the logger runs.
    return true;
}

void CtTableSelect::ExtendDrag(const CtTablePos& at) {
    CvTable* view = View();
    CjeDoc* doc = Doc();
    // A pointer over no row leaves the span as it was.
    if (!view || at.row < 0)
        return;
    int item = at.item;
    if (doc)
        doc->UpdateAllViews(view, CjeHint::TableEdit2, CjeHintItem{item});
    // With anchor 5, previous row 8 and current row 3, the loop runs from 3 to 8: rows 3 and 4
    // enter the span and are toggled, 5 stays inside, and 6 to 8 leave it and are toggled back.
    const int current = at.row;
    // A row changes when it comes into or leaves the span from the anchor: dragging back
    // over rows gives them back their state.
    for (int row = std::min(m_previousRow, current); row <= std::max(m_previousRow, current); ++row)
        if (InRange(row, m_anchorRow, m_previousRow) != InRange(row, m_anchorRow, current))
            ToggleItem(view->Drawing().ItemIndexAtRow(row));
    // Must follow the loop, which still compares against the old end.
    m_previousRow = current;
}

bool CtTableSelect::OnMouseMove(const CtTablePos& at) {
    // Another window took the capture: the drag is over.
    if (m_owner->GetCaptured() == this && !IsCapturing(at)) {
        // Clears the dispatcher's record, so the next message is offered to both tools again.
        Release(at);
        m_dragging = false;
        return false;
    }
    if (!IsCapturing(at))
        return false;
    if (m_dragging) {
        ExtendDrag(at);
        return true;
    }
    // The drag starts only when the pointer reaches another row than the pressed one; until then
    // the press remains a toggle of one row.
    if (at.window == m_last.window && at.row != m_last.row) {
        m_dragging = true;
        ExtendDrag(at);
        m_last = at;
    }
    return true;
}

bool CtTableSelect::OnLButtonUp(const CtTablePos& at) {
    if (!IsCapturing(at)) {
        Release(at);
        return false;
    }
    // Brings the span to the row of the release, which no move message may have reported.
    if (m_dragging) {
        ExtendDrag(at);
        m_dragging = false;
    }
    ShowArrow();
    m_last = at;
    Release(at);
    return true;
}

bool CtTableSelect::OnDragMove(const CtTablePos& at) {
    if (!m_dragging || !at.drawing)
        return false;
    const CdwTableLayout& layout = at.drawing->Layout();
    // Ticks extend the drag only in the strip left of the table body: with the table at 0 and the
    // body at 40, x = 39 extends and x = 40 does not.
    if (at.point.x < layout.GetTableLeft() || at.point.x >= layout.GetBodyLeft())
        return false;
    ExtendDrag(at);
    return true;
}

// A resting mouse sends no messages, so the pointer is polled. The result goes into m_move, as
// MouseMove would store it.
bool CtTableSelect::OnTick(CWnd* window) {
    if (!m_dragging)
        return false;
    CtTablePos at;
    if (!PointerPosition(window, at))
        return false;
    m_move = at;
    return OnDragMove(at);
}

// --- the cursor tool -------------------------------------------------------------------------

bool CtTableCursor::InTable(const CtTablePos& at) const {
    // Without valid metrics each point counts as outside, and the layout is not consulted.
    if (!at.drawing || !at.drawing->HasValidMetrics())
        return false;
    const RECT& whole = at.drawing->Layout().GetWholeRect();
    return at.point.x >= whole.left && at.point.x < whole.right && at.point.y >= whole.top &&
           at.point.y < whole.bottom;
}

bool CtTableCursor::Show(const CtTablePos& at) {
    CjeCursor* cursor = Cursor();
    CjeCursorPosition position;
    // A cell that converts to no cursor position leaves the cursor alone.
    if (!cursor || !at.drawing || !at.drawing->CellToCursorPosition(position, at.column, at.row))
        return false;
    cursor->Show(position);
    return true;
}

void CtTableCursor::Track(const CtTablePos& at, bool final) {
    CjeCursor* cursor = Cursor();
    // For a step that is not final this comes down to the cursor's dragging flag: false != true
    // goes on, false != false returns. A final step always goes on.
    if (!cursor || !(final || final != cursor->dragging))
        return;
    CjeCursorPosition position;
    // If the cell has no position the cursor stays put, though m_last still advances.
    if (at.drawing && at.drawing->CellToCursorPosition(position, at.column, at.row))
        cursor->MoveToPoint(final, &position);
    ShowArrow();
    m_last = at;
}

bool CtTableCursor::OnLButtonDown(const CtTablePos& at) {
    if (!InTable(at))
        return false;
    if (CvTable* view = View())
        view->EndEdit();
    m_last = at;
    // Captured before the cursor is checked. With no cursor shown the press is refused, yet later
    // moves still come to this tool and may turn into a zoom in OnMouseMove.
    Capture(at);
    CjeCursor* cursor = Cursor();
    if (!cursor || !cursor->shown)
        return false;
    const int mode = cursor->toolMode;
    // The cursor gets the pressed cell before Release or Clear is called on it. Modes named in no
    // branch leave it unmoved, but the press still counts as taken.
    if (mode == kToolZoom || mode == kToolZone) {
        Track(at, true);
        cursor->Release();
    } else if (mode == kToolFree) {
        Track(at, true);
        cursor->Clear();
    } else if (mode == kToolCursor || mode == kToolGradient || mode == kToolXReading ||
               mode == kToolXYReading || mode == kToolEnd || mode == kToolVariable ||
               IsAnalysisToolMode(mode)) {
        Show(at);
    }
    return true;
}

// Windows sends this in place of a second button-down, so the placement of a press is repeated
// here, without a capture.
bool CtTableCursor::OnLButtonDblClk(const CtTablePos& at) {
    CjeCursor* cursor = Cursor();
    if (!cursor || !cursor->shown || !InTable(at))
        return false;
    const int mode = cursor->toolMode;
    if (mode == kToolCursor || mode == kToolGradient || mode == kToolXReading || mode == kToolXYReading ||
        mode == kToolEnd || mode == kToolVariable || mode == kToolReadings) {
        Show(at);
    } else if (mode == kToolZoom || mode == kToolZone) {
        Track(at, true);
        cursor->Release();
    } else if (mode == kToolFree) {
        Track(at, true);
        cursor->Clear();
    } else if (mode == kToolDifference || mode == kToolDifference2) {
        // The difference tools go to a data item of the clicked column's channel, so both a
        // channel and an item are needed.
        CvTable* view = View();
        CjeChannel* channel = view ? view->Drawing().ChannelOfColumn(at.column) : nullptr;
        if (channel && at.item >= 0)
            cursor->MoveTo(channel, at.item);
    } else if (IsAnalysisToolMode(mode)) {
        Track(at, true);
        cursor->ResetPosition();
    }
    return true;
}

bool CtTableCursor::OnLButtonUp(const CtTablePos& at) {
    if (!IsCapturing(at)) {
        Release(at);
        return false;
    }
    CjeCursor* cursor = Cursor();
    // Only a rectangle takes its end from the release; the other modes do not move the cursor
    // here.
    if (cursor && (cursor->toolMode == kToolZoom || cursor->toolMode == kToolZone)) {
        Track(at, true);
        cursor->Release();
    }
    ShowArrow();
    m_last = at;
    Release(at);
    return true;
}

bool CtTableCursor::OnRButtonDown(const CtTablePos& at) {
    CjeCursor* cursor = Cursor();
    if (!cursor || !cursor->shown || !InTable(at))
        return false;
    if (CvTable* view = View())
        view->EndEdit();
    const int mode = cursor->toolMode;
    if (mode == kToolCursor || mode == kToolGradient || mode == kToolEnd || mode == kToolVariable ||
        IsAnalysisToolMode(mode)) {
        CvTable* view = View();
        // A column without a channel selects nothing, but the click is still taken.
        if (CjeChannel* channel = view ? view->Drawing().ChannelOfColumn(at.column) : nullptr)
            cursor->SelectChannel(true, channel);
    }
    return true;
}

bool CtTableCursor::OnMouseMove(const CtTablePos& at) {
    if (m_owner->GetCaptured() == this && !IsCapturing(at)) {
        Release(at);
        return false;
    }
    if (!IsCapturing(at))
        return false;
    CjeCursor* cursor = Cursor();
    if (!cursor)
        return false;
    const CtTablePos& press = LeftDown();
    // Leaving the pressed cell, by row or column, tells a drag from a click; movement inside the
    // cell changes nothing.
    if (at.window == press.window && (at.row != press.row || at.column != press.column)) {
        const int mode = cursor->toolMode;
        // In zoom and zone mode the press itself has set the start, so only other modes are
        // switched.
        if (mode != kToolZoom && mode != kToolZone && cursor->IsActive()) {
            CjeDoc* doc = Doc();
            const bool zone = doc && doc->GetSys() && doc->GetSys()->m_zoneActive;
            cursor->SetToolMode(zone ? kToolZone : kToolZoom);
            // The rectangle starts in the cell the button went down in.
            Track(press, true);
            // Same Track and Release pair as a press in zoom mode, so both ways into a rectangle
            // go through the same steps.
            cursor->Release();
        }
    }
    if (!cursor->dragging)
        return false;
    Track(at, false);
    return true;
}

bool CtTableCursor::OnDragMove(const CtTablePos& at) {
    CjeCursor* cursor = Cursor();
    if (!cursor || !cursor->dragging)
        return false;
    Track(at, false);
    return true;
}

bool CtTableCursor::OnTick(CWnd* window) {
    CjeCursor* cursor = Cursor();
    // Tested before polling, so an idle tick does not replace the shared position.
    if (!cursor || !cursor->dragging)
        return false;
    CtTablePos at;
    if (!PointerPosition(window, at))
        return false;
    m_move = at;
    return OnDragMove(at);
}

// --- the dispatcher --------------------------------------------------------------------------

CtTable::CtTable(CvTable* view) : m_view(view), m_select(this), m_cursor(this) {}

CtTable::~CtTable() = default;

// Returns the former source so that the caller can put it back; null goes back to the system's
// pointer.
CtTable::PointerSource CtTable::SetPointerSource(PointerSource source) {
    const PointerSource previous = g_pointerSource;
    g_pointerSource = source;
    return previous;
}

bool CtTable::ReadPointer(PointerState& state) {
    return g_pointerSource ? g_pointerSource(state) : SystemPointer(state);
}

void CtTable::BeginEvent(CWnd* window, UINT flags, POINT point) {
    // Starts from an empty position so that no area, row or column of the previous message
    // survives.
    m_position = CtTablePos{};
    m_position.window = window;
    m_position.keyFlags = flags;
    m_position.point = point;
    m_hitTested = false;
}

const CtTablePos& CtTable::GetPosition() {
    if (!m_hitTested) {
        // Set before the hit test, so a call to GetPosition from inside it returns the unfinished
        // position instead of recursing.
        m_hitTested = true;
        if (m_view)
            m_view->HitTest(m_position);
    }
    return m_position;
}

// Goes through the wrappers, not the handlers, so the tool has recorded the position before it
// acts.
bool CtTable::Call(CtTableBase& tool, Event event) {
    switch (event) {
    case Event::LDown:
        return tool.LButtonDown();
    case Event::LDbl:
        return tool.LButtonDblClk();
    case Event::LUp:
        return tool.LButtonUp();
    case Event::RDown:
        return tool.RButtonDown();
    case Event::RDbl:
        return tool.RButtonDblClk();
    case Event::RUp:
        return tool.RButtonUp();
    case Event::Move:
        return tool.MouseMove();
    }
    return false;
}

void CtTable::Dispatch(Event event, CWnd* window, UINT flags, POINT point) {
    BeginEvent(window, flags, point);
    bool taken = false;
    if (m_captured) {
        // A refusal by the captured tool is final; the other tool is not asked.
        taken = Call(*m_captured, event);
    } else {
        switch (event) {
        case Event::LDown:
        case Event::LDbl:
        case Event::RDown:
        case Event::RUp:
            // The selection tool goes first, so the cursor tool gets only the presses it refuses.
            taken = Call(m_select, event) || Call(m_cursor, event);
            break;
        case Event::Move:
            // Without a capture both move handlers refuse, so plain hovering ends at the arrow
            // below; the calls still refresh each tool's m_move.
            taken = Call(m_cursor, event) || Call(m_select, event);
            break;
        // A left release or a right double click means something only to a tool that has captured.
        default:
            break;
        }
    }
    if (!taken) {
        // Makes sure the point is classified even if no tool asked, as after an uncaptured left
        // release.
        GetPosition();
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
    }
}

void CtTable::OnLButtonDown(CWnd* window, UINT flags, POINT point) {
    Dispatch(Event::LDown, window, flags, point);
}

void CtTable::OnLButtonDblClk(CWnd* window, UINT flags, POINT point) {
    Dispatch(Event::LDbl, window, flags, point);
}

void CtTable::OnLButtonUp(CWnd* window, UINT flags, POINT point) {
    Dispatch(Event::LUp, window, flags, point);
}

void CtTable::OnRButtonDown(CWnd* window, UINT flags, POINT point) {
    Dispatch(Event::RDown, window, flags, point);
}

void CtTable::OnRButtonDblClk(CWnd* window, UINT flags, POINT point) {
    Dispatch(Event::RDbl, window, flags, point);
}

void CtTable::OnRButtonUp(CWnd* window, UINT flags, POINT point) {
    Dispatch(Event::RUp, window, flags, point);
}

void CtTable::OnMouseMove(CWnd* window, UINT flags, POINT point) {
    Dispatch(Event::Move, window, flags, point);
}

void CtTable::OnTick(CvTable* view) {
    // The same point may now lie over another cell, so it is classified anew when next asked for.
    m_hitTested = false;
    if (m_captured) {
        m_captured->OnTick(view);
        return;
    }
    // The selection tool polls only if the cursor tool had no drag to continue.
    if (!m_cursor.OnTick(view))
        m_select.OnTick(view);
}

void CtTable::OnCancel() {
    m_hitTested = false;
    // Only a captured tool is told, and clearing the capture record is left to it.
    if (m_captured)
        m_captured->OnCancel(0);
}
