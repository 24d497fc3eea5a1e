/*
 * Captures a window's normal rectangle and show state, and applies them again through the window's
 * CWnd; the minimised and maximised positions and the flags are neither filled in from the window
 * nor applied.
 */
#include "platform/windows/WindowPlacement.h"

#include "platform/windows/CWnd.h"
#include "platform/qt/QtWindow.h"

using namespace winqt;

namespace {

// QRect's right() and bottom() name the last pixel inside, RECT's the first outside: left 10 and
// width 100 give right() 109, stored as 110, so right - left is 100 again.
RECT ToRect(const QRect& r) {
    return RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

} // namespace

BOOL GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* lpwndpl) {
    WindowRecord* r = Record(hWnd);
    if (!r || !r->widget || !lpwndpl)
        return FALSE;
    QWidget* w = r->widget;
    *lpwndpl = WINDOWPLACEMENT{};
    lpwndpl->showCmd = w->isMinimized()   ? SW_SHOWMINIMIZED
                       : w->isMaximized() ? SW_SHOWMAXIMIZED
                                          : SW_SHOWNORMAL;
    if (r->IsChild()) {
        // In the parent's client coordinates, whatever frame the toolkit gives the parent.
        QRect g = w->isMaximized() || w->isMinimized() ? w->normalGeometry() : w->geometry();
        if (!g.isValid())
            g = w->geometry();
        WindowRecord* p = Record(r->parent);
        // Widget geometry counts from the parent widget's corner, so a client area starting at 2
        // turns x = 12 into 10.
        const QPoint origin = p ? p->ClientOrigin() : QPoint();
        lpwndpl->rcNormalPosition = ToRect(g.translated(-origin));
    } else {
        QRect g = w->isMaximized() || w->isMinimized() ? w->normalGeometry() : w->frameGeometry();
        if (!g.isValid())
            g = w->frameGeometry();
        lpwndpl->rcNormalPosition = ToRect(g);
    }
    return TRUE;
}

BOOL SetWindowPlacement(HWND hWnd, const WINDOWPLACEMENT* lpwndpl) {
    CWnd* wnd = CWnd::FromHandle(hWnd);
    if (!wnd || !lpwndpl)
        return FALSE;
    const RECT& rc = lpwndpl->rcNormalPosition;
    // Restored first, so that the rectangle lands on the normal state; showCmd is applied last, on
    // top of it.
    if (wnd->IsZoomed() || wnd->IsIconic())
        wnd->ShowWindow(SW_RESTORE);
    wnd->SetWindowPos(nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                      SWP_NOZORDER | SWP_NOACTIVATE);
    wnd->ShowWindow(static_cast<int>(lpwndpl->showCmd));
    return TRUE;
}
