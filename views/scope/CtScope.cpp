/*
 * Lets a click in the spectrum pane place or remove a readings cross-hair, and pointer moves drag
 * it along the spectrum's points. A press goes through the pane checks, positions the cursor data,
 * draws the cross-hair and then joins the path that moves take: Track moves the cross-hair, and
 * UpdateReadout words the values at the data's item. The text goes both to the scope's spectrum
 * and to the host. The dispatcher at the end wires this tool and the axis tool to one set of
 * panes, which must be set before a cursor can be found without a hit.
 */
#include "views/scope/CtScope.h"

#include "engine/acquisition/CjeScope.h"
#include "framework/graph/CaaGraphScale.h"
#include "platform/windows/CPaintDC.h"
#include "views/scope/CdwScope.h"

// --- cursor tool ---------------------------------------------------------------------------------

CdwScopePane* CtScopeCursor::SpectrumPaneOf(const CaaGraphPanesHit& hit) const {
    auto* pane = dynamic_cast<CdwScopePane*>(hit.m_pane);
    if (!pane || pane->m_index != CdwScope::kSpectrumPane || !pane->GetCursor() ||
        !pane->GetCursor()->GetData())
        return nullptr;
    // Testing the window here lets the callers open a client context on it without a test of their
    // own.
    if (!m_host || !m_host->GetScopeWindow())
        return nullptr;
    return pane;
}

// Finds the pane through the dispatcher's panes, so it works without a hit; before SetPanes the
// result is null.
CdwScopePane* CtScopeCursor::SpectrumPane() const {
    auto* panes = m_tool ? dynamic_cast<CdwScope*>(m_tool->m_panes) : nullptr;
    return panes ? &panes->SpectrumPane() : nullptr;
}

bool CtScopeCursor::IsShown() const {
    CdwScopePane* pane = SpectrumPane();
    return pane && pane->Cursor().IsShown();
}

void CtScopeCursor::SetReadout(const CxxTString& text) {
    // The scope keeps the text even when no host is set to show it.
    if (CdwScopePane* pane = SpectrumPane(); pane && pane->GetScope())
        pane->GetScope()->m_spectrum.cursorText = text;
    if (m_host)
        m_host->ShowCursorText(text);
}

void CtScopeCursor::Remove(CWnd* wnd) {
    CdwScopePane* pane = SpectrumPane();
    if (!pane)
        return;
    CaaGraphPanesCursor& cursor = pane->Cursor();
    if (cursor.IsShown()) {
        if (wnd && wnd->m_hWnd) {
            CClientDC dc(wnd);
            cursor.Hide(&dc);
        }
        // Without a window nothing can be erased, so the flag is cleared directly and later moves
        // stop tracking.
        cursor.m_shown = false;
    }
    pane->CursorData().Deactivate();
    SetReadout(CxxTString());
}

bool CtScopeCursor::OnLButtonDown() {
    const CaaGraphPanesHit& hit = GetLDown();
    CdwScopePane* pane = SpectrumPaneOf(hit);
    if (!pane)
        return false;
    CWnd* wnd = m_host->GetScopeWindow();
    CaaGraphPanesCursor& cursor = pane->Cursor();
    // A second click in the pane takes the cursor away and counts as handled.
    if (cursor.IsShown()) {
        Remove(wnd);
        return true;
    }
    CaaGraphScale* frequencies = pane->GetBottomAxis() ? pane->GetBottomAxis()->GetScale() : nullptr;
    if (!frequencies || !frequencies->IsAvailable())
        return false;
    CaaGraphPanesCurData& data = pane->CursorData();
    data.SetMode(kToolReadings, -1);
    // The mode is read back because the data may not have taken it; then nothing has been drawn
    // yet.
    if (data.m_mode != kToolReadings)
        return false;
    CaaGraphPanesCurDataPosition placed = data.m_position;
    cursor.PositionFromHit(placed, hit);
    data.SetPosition(true, &placed);
    {
        CClientDC dc(wnd);
        cursor.Show(&dc);
    }
    data.Show();
    // The cross-hair already stands at this hit, so the forced call is there for the first
    // readout.
    Track(hit, true);
    return true;
}

bool CtScopeCursor::OnMouseMove() {
    const CaaGraphPanesHit& hit = GetMove();
    if (!SpectrumPaneOf(hit) || !IsShown())
        return false;
    Track(hit, false);
    // The move is passed on as unhandled even after tracking.
    return false;
}

void CtScopeCursor::Track(const CaaGraphPanesHit& hit, bool forced) {
    CdwScopePane* pane = SpectrumPaneOf(hit);
    if (!pane)
        return;
    CaaGraphPanesCursor& cursor = pane->Cursor();
    if (forced || cursor.IsShown()) {
        CaaGraphPanesCurData& data = pane->CursorData();
        // The old position is copied before SetPosition overwrites it, since Move needs both ends.
        const CaaGraphPanesCurDataPosition before = data.m_position;
        CaaGraphPanesCurDataPosition wanted = before;
        cursor.PositionFromHit(wanted, hit);
        if (data.SetPosition(forced, &wanted)) {
            // Drawing the same cross-hair twice would take it away.
            if (data.Differs(before, data.m_position)) {
                CClientDC dc(m_host->GetScopeWindow());
                cursor.Move(&dc, before, data.m_position);
            }
            UpdateReadout();
        }
    }
    RefreshPointer(&hit);
    m_lastHit.CopyFrom(hit);
}

void CtScopeCursor::UpdateReadout() {
    CdwScopePane* pane = SpectrumPane();
    if (!pane || !pane->GetCursor())
        return;
    const int item = pane->CursorData().m_position.m_item;
    auto part = [item](CaaGraphAxis* axis) {
        CxxTString text;
        CaaGraphScale* scale = axis ? axis->GetScale() : nullptr;
        if (scale && scale->IsAvailable()) {
            FormatValueOrMark(text, scale->GetValue(item), scale->GetDecimals());
            text.TrimLeft();
        }
        return text;
    };
    const CxxTString frequency = part(pane->GetBottomAxis());
    const CxxTString magnitude = part(pane->GetLeftAxis());
    const CxxTString second = part(pane->GetRightAxis());
    CxxTString readout = frequency;
    // With frequency 50, magnitude 0.2 and second value 0.1 this reads "50 , 0.2 , 0.1"; if one of
    // the two is empty, "50 , 0.2".
    if (!magnitude.empty() && !second.empty()) {
        readout += u" , ";
        readout += magnitude;
        readout += u" , ";
        readout += second;
    } else {
        readout += u" , ";
        readout += magnitude.empty() ? second : magnitude;
    }
    SetReadout(readout);
}

// --- dispatcher ----------------------------------------------------------------------------------

CtScope::CtScope(CdwScope* panes) {
    m_axis.SetDispatcher(this);
    m_cursor.SetDispatcher(this);
    m_toolA = &m_axis;
    m_toolB = &m_cursor;
    SetPanes(panes);
}

void CtScope::SetPanes(CdwScope* panes) {
    // The base's pointer is the one the cursor tool casts back, so both are set together.
    m_scopePanes = panes;
    m_panes = panes;
}
