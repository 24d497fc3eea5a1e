/*
 * Draws a spin button as two flat black triangles on a dark face and shifts the pressed one by a
 * pixel. The step notification tells which arrow is down, and releasing the mouse clears that
 * state; both ask for a repaint, where Paint draws the halves from the stored flags. The stepping
 * itself is left to the parent.
 */
#include "app/bars/CbarSpin.h"

#include "app/bars/CbarPanel.h"
#include "platform/gdi/CDC.h"
#include "platform/windows/CPaintDC.h"

namespace {

// Rows of one pixel, each two narrower and one further in than the one before; the base
// row is at the bottom for the upper arrow and at the top for the lower one.
void Triangle(CDC* dc, int left, int top, int width, int half, bool pointingUp, bool pressed) {
    // The base is odd, so rows shrinking by two end in a single pixel: a base of 13 gives 7 rows,
    // from 13 down to 1.
    const int base = CbarSpin::BaseWidth(width, half);
    if (base <= 0)
        return;
    const int rows = (base + 1) / 2;
    const int x0 = left + (width - base) / 2 + (pressed ? 1 : 0);
    const int y0 = top + (half - rows) / 2 + (pressed ? 1 : 0);
    for (int k = 0; k < rows; ++k) {
        const int y = pointingUp ? y0 + rows - 1 - k : y0 + k;
        dc->FillSolidRect(x0 + k, y, base - 2 * k, 1, kPanelBlack);
    }
}

} // namespace

int CbarSpin::BaseWidth(int width, int halfHeight) {
    int base = width - 3;
    if (base % 2 == 0)
        --base;
    // A triangle too tall for its half is narrowed to leave two pixels free: width 16 gives base
    // 13, but with a half height of 6 the base becomes 7 with 4 rows. Tiny sizes give zero or
    // less, and nothing is drawn.
    if ((base + 1) / 2 > halfHeight - 2) {
        base = 2 * halfHeight - 5;
        if (base % 2 == 0)
            --base;
    }
    return base;
}

void CbarSpin::Paint(CDC* dc, const RECT& client, bool upperPressed, bool lowerPressed) {
    if (!dc)
        return;
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    dc->FillSolidRect(&client, kPanelDarkFace);
    const int half = height / 2;
    Triangle(dc, client.left, client.top, width, half, true, upperPressed);
    // The lower half takes the odd pixel: a height of 21 splits into 10 and 11.
    Triangle(dc, client.left, client.top + half, width, height - half, false, lowerPressed);
}

BOOL CbarSpin::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (message == WM_NOTIFY && header && header->code == UDN_DELTAPOS) {
        const auto* step = reinterpret_cast<const NMUPDOWN*>(lParam);
        m_upperPressed = step->iDelta < 0;
        m_lowerPressed = step->iDelta > 0;
        m_pressed = m_upperPressed || m_lowerPressed;
        Invalidate(FALSE);
        // FALSE marks the notification as unhandled, so it still reaches the parent.
        return FALSE; // the parent steps
    }
    return CSpinButtonCtrl::OnChildNotify(message, wParam, lParam, result);
}

void CbarSpin::OnLButtonUp(UINT flags, CPoint point) {
    m_upperPressed = m_lowerPressed = m_pressed = false;
    Invalidate(FALSE);
    CSpinButtonCtrl::OnLButtonUp(flags, point);
}

void CbarSpin::OnPaint() {
    // Constructed before the early returns, because it validates the window; otherwise WM_PAINT
    // would keep coming.
    CPaintDC dc(this);
    if (!(GetStyle() & WS_VISIBLE))
        return;
    CbarPaletteScope palette(this, &dc);
    if (palette.Changed())
        return;
    CRect client;
    GetClientRect(&client);
    Paint(&dc, client, m_upperPressed, m_lowerPressed);
}

BOOL CbarSpin::OnEraseBkgnd(CDC*) {
    // Paint fills the whole client area, so erasing first would only add flicker.
    return TRUE;
}
