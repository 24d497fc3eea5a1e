#include "framework/CaacStatusProgress.h"

#include "platform/docview/CControlBar.h"
#include "platform/windows/CPaintDC.h"
#include "platform/windows/CWinApp.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

BOOL CaacStatusProgress::Create(CStatusBar* pBar, const std::u16string& label) {
    m_pStatusBar = pBar;
    m_label = label;
    // The label is measured when the bar first shows: measuring loads the status bar's
    // font, which a start with the bar hidden has no use for.
    m_labelWidth = 0;
    m_labelMeasured = false;
    RECT rect;
    ComputeRect(&rect);
    if (!pBar || !CProgressCtrl::Create(WS_CHILD | PBS_SMOOTH, rect, pBar, m_nControlId))
        return FALSE;
    GetWindowRect(&m_placement);
    pBar->ScreenToClient(&m_placement);
    // The whole range: a recording's item count does not fit the short form's 16 bits.
    SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(m_low), m_high);
    SendMessage(PBM_SETSTEP, static_cast<WPARAM>(m_step));
    SendPos(m_pos);
    return TRUE;
}

BOOL CaacStatusProgress::ComputeRect(RECT* out) {
    RECT r{0, 0, 10, 10};
    if (!m_pStatusBar || !m_pStatusBar->m_hWnd || !m_hWnd) {
        if (out)
            *out = r;
        return FALSE;
    }
    if (!m_labelMeasured) {
        m_labelWidth = MeasureLabel(m_label);
        m_labelMeasured = true;
    }
    RECT pane;
    m_pStatusBar->GetItemRect(m_pane, &pane);
    r.right = pane.right;
    r.left = std::min<LONG>(pane.left + m_labelWidth, pane.right - 50);
    int d = GetSystemMetrics(SM_CYBORDER);
    // A border that would take most of a small bar is left out.
    if (3 * d > r.bottom - r.top)
        d = 0;
    r.top = pane.top + d;
    r.bottom = pane.bottom - d;
    if (out)
        *out = r;
    return TRUE;
}

void CaacStatusProgress::UpdatePosition() {
    // A hidden bar is placed when it shows; until then the pane's changes cost nothing.
    if (!m_shown)
        return;
    RECT r;
    if (!ComputeRect(&r))
        return;
    if (r.left == m_placement.left && r.top == m_placement.top && r.right == m_placement.right &&
        r.bottom == m_placement.bottom)
        return;
    m_placement = r;
    MoveWindow(r, TRUE);
    // A position held back as too small to show at the old width may show at the new one,
    // and the positions that show alike are others.
    SendPos(m_pos);
}

void CaacStatusProgress::SendPos(int pos) {
    m_sentPos = pos;
    m_sentLow = m_low;
    m_sentHigh = m_high;
    m_holdFrom = 1;
    m_holdTo = 0;
    const long long width = m_placement.right - m_placement.left;
    const long long span = std::abs(static_cast<long long>(m_high) - m_low);
    const long long offset = std::abs(static_cast<long long>(pos) - m_low);
    if (width > 0 && span > 0 && offset > 0 && offset < span) {
        // The offsets from the low end whose share of the span fills the same whole pixels
        // of the width as this one, short of either end.
        const long long pixels = offset * width / span;
        const long long first = std::max(1LL, (pixels * span + width - 1) / width);
        const long long last = std::min(span - 1, ((pixels + 1) * span + width - 1) / width - 1);
        const bool up = m_high > m_low;
        m_holdFrom = up ? m_low + first : m_low - last;
        m_holdTo = up ? m_low + last : m_low - first;
    }
    SendMessage(PBM_SETPOS, static_cast<WPARAM>(pos));
}

void CaacStatusProgress::SetPosClamped(int pos) {
    pos = std::clamp(pos, std::min(m_low, m_high), std::max(m_low, m_high));
    if (pos == m_pos)
        return;
    m_pos = pos;
    if (!m_hWnd || !m_pStatusBar)
        return;
    // A recording moves the bar at every tick, a few thousand times for each pixel of a long
    // one: the control hears a position only when the bar would draw it otherwise than the
    // one it holds, and always its ends, so that a finished run shows a full bar.
    if (pos >= m_holdFrom && pos <= m_holdTo && m_sentLow == m_low && m_sentHigh == m_high)
        return;
    SendPos(pos);
}

void CaacStatusProgress::SetPosFromValue(double value, double low, double high) {
    double share = high == low ? 0.0 : (value - low) / (high - low);
    if (std::isnan(share))
        share = 0.0;
    const double lo = std::min(m_low, m_high);
    const double hi = std::max(m_low, m_high);
    // Clamped before the conversion, so that a share far outside 0..1 cannot overflow it.
    const double pos = std::clamp(m_low + (m_high - m_low) * share, lo, hi);
    SetPosClamped(static_cast<int>(std::lround(pos)));
}

void CaacStatusProgress::ShowBar(bool show) {
    m_shown = show;
    UpdatePosition();
    if (m_hWnd)
        ShowWindow(show ? SW_SHOWNOACTIVATE : SW_HIDE);
}

int CaacStatusProgress::MeasureLabel(const std::u16string& text) {
    if (!m_pStatusBar || !m_pStatusBar->m_hWnd)
        return 0;
    CClientDC dc(m_pStatusBar);
    if (!dc.GetSafeHdc())
        return 0;
    auto font = reinterpret_cast<HGDIOBJ>(m_pStatusBar->SendMessage(WM_GETFONT));
    HGDIOBJ old = font ? ::SelectObject(dc.GetSafeHdc(), font) : nullptr;
    int width = dc.GetTextExtent(text).cx;
    if (old)
        ::SelectObject(dc.GetSafeHdc(), old);
    return width;
}

void CaacStatusProgress::PointAt(int x) {
    RECT client;
    GetClientRect(&client);
    int width = client.right - client.left;
    m_pointed = width ? static_cast<float>(x - client.left) / static_cast<float>(width) : 0.0f;
    CWnd* frame = m_pStatusBar ? m_pStatusBar->GetParent() : GetParent();
    if (frame)
        frame->SendMessage(WM_COMMAND, m_nCommandId, 0);
}

void CaacStatusProgress::OnLButtonDown(UINT nFlags, CPoint point) {
    if (m_interactive) {
        SetCapture();
        PointAt(point.x);
    }
    CProgressCtrl::OnLButtonDown(nFlags, point);
}

void CaacStatusProgress::OnLButtonDblClk(UINT nFlags, CPoint point) {
    OnLButtonDown(nFlags, point);
}

void CaacStatusProgress::OnMouseMove(UINT nFlags, CPoint point) {
    if (m_interactive && GetCapture() == this)
        PointAt(point.x);
    CProgressCtrl::OnMouseMove(nFlags, point);
}

void CaacStatusProgress::OnLButtonUp(UINT nFlags, CPoint point) {
    if (m_interactive) {
        if (GetCapture() == this)
            ReleaseCapture();
        PointAt(point.x);
    }
    CProgressCtrl::OnLButtonUp(nFlags, point);
}

BOOL CaacStatusProgress::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
    if (m_interactive && m_nCursorId) {
        CWinApp* app = AfxGetApp();
        if (HCURSOR cursor = app ? app->LoadCursor(m_nCursorId) : nullptr) {
            ::SetCursor(cursor);
            return TRUE;
        }
    }
    return CProgressCtrl::OnSetCursor(pWnd, nHitTest, message);
}
