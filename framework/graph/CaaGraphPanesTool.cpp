/*
 * Routes mouse messages over a pane set to its tools and turns axis drags into scale changes. Each
 * message passes through Dispatch, which marks the cached hit stale; the first caller that needs a
 * hit fills it, and later callers in the same message share it. A tool copies that hit into its
 * own record before its handler runs, so a drag can compare the press with the latest move. A left
 * press on an axis zone makes the axis tool the capturing one, and messages go straight to it
 * until EndCapture. Scale changes and the end of a drag return to the dispatcher, which has the
 * window redrawn.
 */
#include "framework/graph/CaaGraphPanesTool.h"

#include "framework/graph/CaaGraphAxis.h"
#include "framework/graph/CaaGraphPanes.h"
#include "framework/graph/CaaGraphScale.h"
#include "platform/windows/CWnd.h"
#include "platform/system/Resources.h"
#include "platform/base/WinUser.h"

UINT CaaGraphPanesTool::s_pointerIds[kPointerCount] = {};

// --- hit record --------------------------------------------------------------------------------

void CaaGraphPanesHit::Reset() {
    m_value = m_leftValue = m_rightValue = m_bottomValue = kMissingValue;
    m_point = POINT{};
    m_keys = 0;
    m_wnd = nullptr;
    m_type = kNothing;
    m_zone = 0;
    m_panes = nullptr;
    m_axis = nullptr;
}

// Unlike Reset, this carries the pane too. The pointers are copied as they stand; a hit owns none
// of the objects they name.
void CaaGraphPanesHit::CopyFrom(const CaaGraphPanesHit& o) {
    m_point = o.m_point;
    m_keys = o.m_keys;
    m_wnd = o.m_wnd;
    m_type = o.m_type;
    m_zone = o.m_zone;
    m_value = o.m_value;
    m_leftValue = o.m_leftValue;
    m_rightValue = o.m_rightValue;
    m_bottomValue = o.m_bottomValue;
    m_panes = o.m_panes;
    m_pane = o.m_pane;
    m_axis = o.m_axis;
}

bool HasMouseCapture(const CaaGraphPanesHit& hit) {
    // The null test matters: GetCapture gives null when no window of this thread has the capture,
    // which would otherwise match a hit without a window.
    return hit.m_wnd && CWnd::GetCapture() == hit.m_wnd;
}

// --- tool base ---------------------------------------------------------------------------------

CaaGraphPanesHit& CaaGraphPanesToolBase::HitTest(CWnd* wnd, UINT keys, POINT point) {
    return m_tool->GetHit(wnd, keys, point);
}

CaaGraphPanesHit& CaaGraphPanesToolBase::GetCurrentHit() {
    return m_tool->GetCurrentHit();
}

void CaaGraphPanesToolBase::RefreshPointer(const CaaGraphPanesHit* hit) {
    if (!m_tool)
        return;
    // A null hit stands for the dispatcher's current one. The busy flag overrides either.
    m_tool->ApplyPointer(CaaGraphPanesTool::PointerFor(hit ? *hit : m_tool->GetCurrentHit(), m_tool->m_busy));
}

bool CaaGraphPanesToolBase::Take(Record record, CWnd* wnd, UINT keys, POINT point,
                                 bool (CaaGraphPanesToolBase::*handler)()) {
    if (!m_tool)
        return false;
    // The record is filled before the handler runs, because handlers take no arguments and read it
    // through GetLDown, GetMove and the like. A second tool offered the same message gets the
    // cached hit, not a new test.
    m_hits[record].CopyFrom(HitTest(wnd, keys, point));
    return (this->*handler)();
}

bool CaaGraphPanesToolBase::LButtonDown(CWnd* wnd, UINT keys, POINT point) {
    return Take(kLDown, wnd, keys, point, &CaaGraphPanesToolBase::OnLButtonDown);
}
bool CaaGraphPanesToolBase::LButtonDownWithHit(const CaaGraphPanesHit& hit) {
    m_hits[kLDown].CopyFrom(hit);
    return OnLButtonDown();
}
bool CaaGraphPanesToolBase::LButtonDblClk(CWnd* wnd, UINT keys, POINT point) {
    return Take(kLDbl, wnd, keys, point, &CaaGraphPanesToolBase::OnLButtonDblClk);
}
bool CaaGraphPanesToolBase::LButtonUp(CWnd* wnd, UINT keys, POINT point) {
    return Take(kLUp, wnd, keys, point, &CaaGraphPanesToolBase::OnLButtonUp);
}
bool CaaGraphPanesToolBase::RButtonDown(CWnd* wnd, UINT keys, POINT point) {
    return Take(kRDown, wnd, keys, point, &CaaGraphPanesToolBase::OnRButtonDown);
}
bool CaaGraphPanesToolBase::RButtonDblClk(CWnd* wnd, UINT keys, POINT point) {
    return Take(kRDbl, wnd, keys, point, &CaaGraphPanesToolBase::OnRButtonDblClk);
}
bool CaaGraphPanesToolBase::RButtonUp(CWnd* wnd, UINT keys, POINT point) {
    return Take(kRUp, wnd, keys, point, &CaaGraphPanesToolBase::OnRButtonUp);
}
bool CaaGraphPanesToolBase::MouseMove(CWnd* wnd, UINT keys, POINT point) {
    return Take(kMove, wnd, keys, point, &CaaGraphPanesToolBase::OnMouseMove);
}

// --- axis tool ---------------------------------------------------------------------------------

bool CaaGraphPanesToolAxis::AbsorbOnZone() {
    // Clicks on an axis zone never reach the cursor tool.
    return m_tool && GetCurrentHit().m_zone != 0;
}

bool CaaGraphPanesToolAxis::OnLButtonDown() {
    if (!m_tool || GetCurrentHit().m_zone == 0)
        return false;
    // The press counts as the previous move, so a first move message at the same point changes
    // nothing.
    GetPrevMove().CopyFrom(GetLDown());
    if (CWnd* wnd = GetLDown().m_wnd) {
        wnd->SetCapture();
        wnd->UpdateWindow();
    }
    // From here Dispatch sends each message to this tool alone, so tool B sees none until
    // EndCapture clears the field.
    m_tool->m_capturing = this;
    RefreshPointer(nullptr);
    return true;
}

void CaaGraphPanesToolAxis::EndCapture(const CaaGraphPanesHit& hit) {
    // Also reached on plain hovering, so both steps are guarded: the mouse is released only if the
    // hit's window holds it, and the dispatcher's field is cleared only if it names this tool.
    if (HasMouseCapture(hit))
        ReleaseCapture();
    if (m_tool && m_tool->m_capturing == this)
        m_tool->m_capturing = nullptr;
    RefreshPointer(nullptr);
}

bool CaaGraphPanesToolAxis::OnMouseMove() {
    CaaGraphPanesHit& move = GetMove();
    if (!HasMouseCapture(move)) {
        // Hovering, or the capture went to another window: the drag is over.
        EndCapture(move);
        return false;
    }
    // The drag keeps the zone it started in, wherever the pointer goes.
    const CaaGraphPanesHit& down = GetLDown();
    // The zone, pane and axis are changed in this tool's record only; the dispatcher's hit still
    // tells what lies under the pointer.
    move.m_zone = down.m_zone;
    move.m_pane = down.m_pane;
    move.m_axis = down.m_axis;
    CaaGraphAxis* axis = move.m_axis;
    if (!axis || !axis->GetScale())
        return true;
    // Read from the axis at each move, while the press value stays the reference for the whole
    // drag. A press at 10 and a pointer now at 12 give Pan(10, 12), whatever moves came between.
    move.m_value = axis->PixelToValue(move.m_point.x, move.m_point.y);
    CaaGraphPanesHit& previous = GetPrevMove();
    if (move.m_point.x == previous.m_point.x && move.m_point.y == previous.m_point.y)
        return true;
    CaaGraphScale* scale = axis->GetScale();
    bool changed = false;
    if (move.m_zone == CaaGraphAxis::kZoneCaption) {
        // The value grabbed stays under the pointer.
        changed = scale->Pan(down.m_value, move.m_value);
    } else if (move.m_zone == CaaGraphAxis::kZoneFigures && move.m_pane) {
        double cross = axis->CrossValue(*move.m_pane->GetLeftAxis());
        changed = scale->Zoom(cross, down.m_value, move.m_value);
    }
    if (changed)
        m_tool->OnScaleChanged();
    // The press hit is passed so that the drag keeps its pointer shape even when the pointer has
    // left the axis.
    RefreshPointer(&down);
    previous.CopyFrom(move);
    return true;
}

bool CaaGraphPanesToolAxis::OnLButtonUp() {
    CaaGraphPanesHit& up = GetLUp();
    if (!HasMouseCapture(up)) {
        EndCapture(up);
        return false;
    }
    // Paints what the last move invalidated before the drag is closed.
    up.m_wnd->UpdateWindow();
    RefreshPointer(nullptr);
    GetPrevMove().CopyFrom(up);
    // The capture ends before OnDragEnd, so an override of it finds no tool capturing.
    EndCapture(up);
    m_tool->OnDragEnd();
    return true;
}

// --- dispatcher --------------------------------------------------------------------------------

void CaaGraphPanesTool::SetPointerShapes(const UINT ids[kPointerCount]) {
    for (int i = 0; i < kPointerCount; ++i)
        s_pointerIds[i] = ids[i];
}

// Left and right axes share the value shapes. A caption zone needs only the axis type, while a
// figures zone also needs the axis, the pane and its left axis to find the direction: a bottom
// axis pointing toward its maximum gives kPointerBottomToMax, and with one of these absent the
// arrow is used.
int CaaGraphPanesTool::PointerFor(const CaaGraphPanesHit& hit, bool busy) {
    if (busy)
        return kPointerBusy;
    const bool value =
        hit.m_type == CaaGraphPanesHit::kLeftAxis || hit.m_type == CaaGraphPanesHit::kRightAxis;
    const bool bottom = hit.m_type == CaaGraphPanesHit::kBottomAxis;
    if (!value && !bottom)
        return kPointerArrow;
    if (hit.m_zone == CaaGraphAxis::kZoneCaption)
        return value ? kPointerValueCaption : kPointerBottomCaption;
    if (hit.m_zone != CaaGraphAxis::kZoneFigures || !hit.m_axis || !hit.m_pane || !hit.m_pane->GetLeftAxis())
        return kPointerArrow;
    const bool toMax = hit.m_axis->IsTowardMaximum(hit.m_value, *hit.m_pane->GetLeftAxis());
    if (value)
        return toMax ? kPointerValueToMax : kPointerValueToMin;
    return toMax ? kPointerBottomToMax : kPointerBottomToMin;
}

void CaaGraphPanesTool::ApplyPointer(int pointer) {
    m_lastPointer = pointer;
    HCURSOR cursor = nullptr;
    // kPointerArrow is -1 and must not index the table; it falls through to the system arrow, as
    // does a shape whose id is 0.
    if (pointer >= 0 && pointer < kPointerCount && s_pointerIds[pointer]) {
        // The resource library's own shapes first, then the program's.
        for (HINSTANCE module : {AfxGetResourceHandle(), AfxGetInstanceHandle()})
            if (!cursor && module)
                cursor = ::LoadCursor(module, MAKEINTRESOURCE(s_pointerIds[pointer]));
    }
    if (!cursor)
        cursor = ::LoadCursor(nullptr, pointer == kPointerBusy ? IDC_WAIT : IDC_ARROW);
    ::SetCursor(cursor);
}

CaaGraphPanesHit& CaaGraphPanesTool::GetHit(CWnd* wnd, UINT keys, POINT point) {
    // The arguments are ignored while the hit is valid, so whoever starts a new message must clear
    // m_hitValid first, as Dispatch does.
    if (m_hitValid)
        return m_hit;
    m_hit.Reset();
    m_hit.m_panes = m_panes;
    m_hit.m_point = point;
    m_hit.m_keys = static_cast<int>(keys);
    m_hit.m_wnd = wnd;
    if (m_panes)
        m_panes->HitTest(m_hit);
    m_hitValid = true;
    return m_hit;
}

template <class A, class B>
void CaaGraphPanesTool::Dispatch(CWnd* wnd, UINT keys, POINT point, A capturing, B, bool toA, bool toB) {
    m_hitValid = false;
    // The capturing tool's result is not used: even if it declines, no other tool is asked, and
    // setting the pointer is left to it.
    if (m_capturing) {
        (m_capturing->*capturing)(wnd, keys, point);
        return;
    }
    if (toA && m_toolA && (m_toolA->*capturing)(wnd, keys, point))
        return;
    if (toB && m_toolB && (m_toolB->*capturing)(wnd, keys, point))
        return;
    // Reuses the hit when a tool has already tested the point, and tests it now when neither was
    // asked.
    ApplyPointer(PointerFor(GetHit(wnd, keys, point), m_busy));
}

void CaaGraphPanesTool::OnLButtonDown(CWnd* wnd, UINT keys, POINT point) {
    Dispatch(wnd, keys, point, &CaaGraphPanesToolBase::LButtonDown, nullptr, true, true);
}
void CaaGraphPanesTool::OnLButtonDblClk(CWnd* wnd, UINT keys, POINT point) {
    Dispatch(wnd, keys, point, &CaaGraphPanesToolBase::LButtonDblClk, nullptr, true, true);
}
void CaaGraphPanesTool::OnLButtonUp(CWnd* wnd, UINT keys, POINT point) {
    // Neither tool is offered a left release; it reaches a tool only through the capture, and
    // otherwise just updates the pointer.
    Dispatch(wnd, keys, point, &CaaGraphPanesToolBase::LButtonUp, nullptr, false, false);
}
void CaaGraphPanesTool::OnRButtonDown(CWnd* wnd, UINT keys, POINT point) {
    Dispatch(wnd, keys, point, &CaaGraphPanesToolBase::RButtonDown, nullptr, true, true);
}
void CaaGraphPanesTool::OnRButtonDblClk(CWnd* wnd, UINT keys, POINT point) {
    Dispatch(wnd, keys, point, &CaaGraphPanesToolBase::RButtonDblClk, nullptr, true, true);
}
void CaaGraphPanesTool::OnRButtonUp(CWnd* wnd, UINT keys, POINT point) {
    // Tool B gets a right release only while it is the capturing tool.
    Dispatch(wnd, keys, point, &CaaGraphPanesToolBase::RButtonUp, nullptr, true, false);
}
void CaaGraphPanesTool::OnMouseMove(CWnd* wnd, UINT keys, POINT point) {
    Dispatch(wnd, keys, point, &CaaGraphPanesToolBase::MouseMove, nullptr, true, true);
}

void CaaGraphPanesTool::Cancel() {
    m_hitValid = false;
    if (m_capturing)
        m_capturing->OnCancel();
}

void CaaGraphPanesTool::Refresh() {
    // The panes and the window to redraw are known only from the hit, so without a valid one there
    // is nothing to act on.
    if (!m_hitValid)
        return;
    if (CaaGraphPanes* panes = m_hit.m_panes) {
        panes->SetLaidOut(false);
        panes->GetGraphDC().DeleteGdiObjects();
    }
    // Invalidate only queues the painting, so several changes before the next paint cost one
    // redraw.
    if (m_hit.m_wnd)
        m_hit.m_wnd->Invalidate(TRUE);
}

void CaaGraphPanesTool::OnDragEnd() {
    Refresh();
}

void CaaGraphPanesTool::OnScaleChanged() {
    Refresh();
}

bool CaaGraphPanesTool::OnPopupCommand(UINT, CWnd*) {
    // Tool A is the axis tool, which has no popup commands.
    return false;
}
