// Where a window is and how it shows: showing, moving and sizing, the z-order, coordinates,
// and its state (enabled, focus, activation, text and style).
#include "platform/windows/CWnd.h"

#include "platform/base/WinCtrls.h"
#include "platform/qt/QtWindow.h"

#include <QApplication>
#include <QScreen>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>

using namespace winqt;

namespace {

// A window shown is on the screen when ShowWindow returns, as the program expects: it often
// goes on with work of its own (opening a document, reading a driver's files) before it next
// waits for messages, and the X connection would hold the request to map the window until
// then. Other window systems send it as they go.
void SendWindowRequests() {
    // nativeInterface gives null when the application does not run on X11, and qGuiApp is null
    // before the application exists; in both cases nothing is sent. xcb_flush pushes the buffered
    // requests out without waiting for the server to answer.
    if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        if (xcb_connection_t* connection = x11->connection())
            xcb_flush(connection);
}

} // namespace

// ---- Showing and placing ----------------------------------------------------------------

BOOL CWnd::ShowWindow(int nCmdShow) {
    // The result tells whether the window was shown before the call, not whether the call worked:
    // showing a hidden window gives FALSE. Delivering a message can run a handler that destroys
    // the window, so the record is then looked up again by the handle saved in `h`.
    WindowRecord* r = Record(m_hWnd);
    if (!r || !r->widget)
        return FALSE;
    HWND h = m_hWnd;
    QWidget* w = r->widget;
    // A child counts as shown by its own flag, even while a hidden parent keeps it off the screen.
    BOOL wasVisible = w->isVisible() || (r->IsChild() && !w->isHidden());
    bool show = nCmdShow != SW_HIDE;
    // WM_SHOWWINDOW goes out only on a real change, and before the widget changes, so its handler
    // still finds the old state.
    if (show != static_cast<bool>(wasVisible))
        Deliver(*r, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if (!(r = Record(h)) || !(w = r->widget))
        return wasVisible;
    if (!show) {
        w->hide();
        r->style &= ~WS_VISIBLE;
        return wasVisible;
    }
    bool activate = nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE && nCmdShow != SW_SHOWMINNOACTIVE;
    // Qt reads this attribute while it shows the widget, so it must be set before the switch. It
    // is also cleared for activating commands, or a window once shown with SW_SHOWNA would keep
    // coming up inactive.
    w->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
    switch (nCmdShow) {
    case SW_SHOWMAXIMIZED:
        w->showMaximized();
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
        w->showMinimized();
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        // Only a maximized or minimized window has a state to leave; for the others restoring is a
        // plain show.
        if (w->isMaximized() || w->isMinimized())
            w->showNormal();
        else
            w->show();
        break;
    default:
        w->show();
        break;
    }
    if (!(r = Record(h)))
        return wasVisible;
    r->style |= WS_VISIBLE;
    // A child is left out: showing it neither changes its place among its siblings nor moves the
    // activation.
    if (!r->IsChild() && activate) {
        w->raise();
        w->activateWindow();
        RaiseTopLevel(h);
    }
    ReportPlacement(*r);
    // An area marked invalid earlier is put up for painting now that the window shows. The record
    // is looked up again after the report, and may be gone.
    if ((r = Record(h)) && !r->invalid.isEmpty())
        SchedulePaint();
    if (r && !r->IsChild() && !wasVisible)
        SendWindowRequests();
    return wasVisible;
}

// Qt counts the parents too: a child with its own flag set is not visible here while its parent is
// hidden, though GetStyle still gives it WS_VISIBLE.
BOOL CWnd::IsWindowVisible() const {
    WindowRecord* r = Record(m_hWnd);
    return r && r->widget && r->widget->isVisible();
}

BOOL CWnd::IsIconic() const {
    WindowRecord* r = Record(m_hWnd);
    return r && r->widget && r->widget->isMinimized();
}

BOOL CWnd::IsZoomed() const {
    WindowRecord* r = Record(m_hWnd);
    return r && r->widget && r->widget->isMaximized();
}

// SWP_NOZORDER is needed because SetWindowPos takes a null pWndInsertAfter for the top of the
// z-order; without the flag a plain move would also raise the window.
void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    SetWindowPos(nullptr, x, y, nWidth, nHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

void CWnd::MoveWindow(const RECT& rect, BOOL bRepaint) {
    // The right and bottom edges are exclusive: 10, 20, 110, 70 becomes position 10, 20 and size
    // 100 by 50.
    MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, bRepaint);
}

// Lets the window's handler change the request, then applies geometry, z-order, visibility and
// frame layout in that order, and reports the placement last. For a child x and y count from the
// parent's client origin, for a top-level window from the screen, and there cx and cy include the
// frame. FALSE means there was no widget, or the handler destroyed the window.
BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
    WindowRecord* r = Record(m_hWnd);
    if (!r || !r->widget)
        return FALSE;
    HWND h = m_hWnd;
    WINDOWPOS wp;
    wp.hwnd = h;
    wp.x = x;
    wp.y = y;
    wp.cx = cx;
    wp.cy = cy;
    wp.flags = nFlags;
    // The handler may rewrite `wp`, so the steps below take position, size and flags from it and
    // not from the parameters.
    if (!(nFlags & SWP_NOSENDCHANGING)) {
        Deliver(*r, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
        if (!(r = Record(h)) || !r->widget)
            return FALSE;
    }
    QWidget* w = r->widget;
    if (!(wp.flags & SWP_NOSIZE) || !(wp.flags & SWP_NOMOVE)) {
        if (r->IsChild()) {
            QRect g = w->geometry();
            // Qt places a child in its parent widget's coordinates, which also cover the parent's
            // non-client parts. With a client origin of 2, 20 a move to 10, 10 puts the widget at
            // 12, 30.
            WindowRecord* p = Record(r->parent);
            QPoint origin = p ? p->ClientOrigin() : QPoint();
            if (!(wp.flags & SWP_NOMOVE))
                g.moveTopLeft(origin + QPoint(wp.x, wp.y));
            if (!(wp.flags & SWP_NOSIZE))
                g.setSize(QSize(std::max(wp.cx, 0), std::max(wp.cy, 0)));
            w->setGeometry(g);
        } else {
            if (!(wp.flags & SWP_NOMOVE))
                w->move(wp.x, wp.y);
            if (!(wp.flags & SWP_NOSIZE)) {
                // Qt's resize takes the size without the frame, so the frame's share is taken off
                // first. A frame of 816 by 639 around 800 by 600 adds 16 by 39, so a request for
                // 416 by 339 resizes the widget to 400 by 300.
                QSize frameExtra = w->frameGeometry().size() - w->geometry().size();
                w->resize(std::max(wp.cx - frameExtra.width(), 0), std::max(wp.cy - frameExtra.height(), 0));
            }
        }
    }
    if (!(wp.flags & SWP_NOZORDER)) {
        // The special windows are recognized by their address, before any handle is read. A null
        // pointer means the top, the same as &wndTop.
        HWND after = pWndInsertAfter == &wndBottom                   ? HWND_BOTTOM
                     : pWndInsertAfter == &wndTopMost                ? HWND_TOPMOST
                     : pWndInsertAfter == &wndNoTopMost              ? HWND_NOTOPMOST
                     : pWndInsertAfter && pWndInsertAfter != &wndTop ? pWndInsertAfter->m_hWnd
                                                                     : HWND_TOP;
        if (after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
            bool top = after == HWND_TOPMOST;
            // Qt hides a widget when its window flags change, so a visible one has to be shown
            // again. The comparison avoids that round trip when the hint already has the wanted
            // value.
            if (!r->IsChild() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != top) {
                bool visible = w->isVisible();
                w->setWindowFlag(Qt::WindowStaysOnTopHint, top);
                if (visible)
                    w->show();
            }
            r->exStyle = top ? (r->exStyle | WS_EX_TOPMOST) : (r->exStyle & ~WS_EX_TOPMOST);
            w->raise();
            if (!r->IsChild())
                RaiseTopLevel(h);
        } else if (after == HWND_BOTTOM) {
            w->lower();
            if (!r->IsChild())
                LowerTopLevel(h);
        } else if (after == HWND_TOP) {
            w->raise();
            if (!r->IsChild())
                RaiseTopLevel(h);
        } else if (QWidget* other = WidgetOf(after)) {
            // Inserted after a window means directly beneath it. stackUnder works between widgets
            // of the same parent.
            w->stackUnder(other);
        }
    }
    // When both flags are set, SWP_SHOWWINDOW wins.
    if (wp.flags & SWP_SHOWWINDOW)
        ShowWindow((wp.flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    else if (wp.flags & SWP_HIDEWINDOW)
        ShowWindow(SW_HIDE);
    // Showing or hiding can end the window, so the record is looked up afresh. The frame is laid
    // out first, so that the placement is reported with the new layout in force.
    if ((r = Record(h))) {
        if (wp.flags & SWP_FRAMECHANGED)
            LayoutNonClient(*r);
        ReportPlacement(*r);
    }
    return TRUE;
}

// The rectangle is in screen coordinates. A child is measured by its widget alone, a top-level
// window with the frame the window system puts around it. Without a widget the result is an empty
// rectangle.
void CWnd::GetWindowRect(RECT* rect) const {
    WindowRecord* r = Record(m_hWnd);
    if (!rect)
        return;
    if (!r || !r->widget) {
        *rect = RECT{};
        return;
    }
    QWidget* w = r->widget;
    if (r->IsChild())
        *rect = ToRECT(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
    else
        *rect = ToRECT(w->frameGeometry());
}

// The result starts at 0, 0, so its right and bottom are the client width and height; both are 0
// for a window without a widget.
void CWnd::GetClientRect(RECT* rect) const {
    WindowRecord* r = Record(m_hWnd);
    if (!rect)
        return;
    QSize size = r && r->widget ? r->ClientRectInWidget().size() : QSize();
    *rect = RECT{0, 0, size.width(), size.height()};
}

void CWnd::ClientToScreen(POINT* point) const {
    WindowRecord* r = Record(m_hWnd);
    if (!point || !r || !r->widget)
        return;
    // The client origin turns the client point into a widget point, which Qt can then map to the
    // screen. Without a widget the point stays as it was.
    QPoint p = r->widget->mapToGlobal(r->ClientOrigin() + QPoint(point->x, point->y));
    *point = POINT{p.x(), p.y()};
}

void CWnd::ClientToScreen(RECT* rect) const {
    if (!rect)
        return;
    // Both corners are shifted alike, so the rectangle keeps its size.
    POINT a{rect->left, rect->top}, b{rect->right, rect->bottom};
    ClientToScreen(&a);
    ClientToScreen(&b);
    *rect = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::ScreenToClient(POINT* point) const {
    WindowRecord* r = Record(m_hWnd);
    if (!point || !r || !r->widget)
        return;
    QPoint p = r->widget->mapFromGlobal(QPoint(point->x, point->y)) - r->ClientOrigin();
    *point = POINT{p.x(), p.y()};
}

void CWnd::ScreenToClient(RECT* rect) const {
    if (!rect)
        return;
    POINT a{rect->left, rect->top}, b{rect->right, rect->bottom};
    ScreenToClient(&a);
    ScreenToClient(&b);
    *rect = RECT{a.x, a.y, b.x, b.y};
}

// Goes by way of the screen, and a null pwndTo leaves the points in screen coordinates. From a
// client area at 100, 100 to one at 80, 90, the point 5, 5 becomes 105, 105 and then 25, 15.
void CWnd::MapWindowPoints(CWnd* pwndTo, POINT* points, UINT count) const {
    for (UINT k = 0; k < count; ++k) {
        ClientToScreen(&points[k]);
        if (pwndTo)
            pwndTo->ScreenToClient(&points[k]);
    }
}

void CWnd::MapWindowPoints(CWnd* pwndTo, RECT* rect) const {
    POINT p[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
    MapWindowPoints(pwndTo, p, 2);
    *rect = RECT{p[0].x, p[0].y, p[1].x, p[1].y};
}

void CWnd::BringWindowToTop() {
    SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner) {
    WindowRecord* r = Record(m_hWnd);
    if (!r)
        return;
    CRect outer;
    CWnd* around = pAlternateOwner ? pAlternateOwner : (r->IsChild() ? GetParent() : GetOwner());
    // A child is centred in client coordinates, since SetWindowPos counts its position from the
    // parent's client origin. A top-level window uses screen coordinates, and falls back to the
    // primary screen when its owner is hidden or minimized, as there is then nothing on view to
    // centre on.
    if (r->IsChild() && around) {
        around->GetClientRect(&outer);
    } else if (around && around->IsWindowVisible() && !around->IsIconic()) {
        around->GetWindowRect(&outer);
    } else {
        QScreen* screen = QGuiApplication::primaryScreen();
        outer = ToRECT(screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768));
    }
    CRect mine;
    GetWindowRect(&mine);
    // Half of the spare room goes before the window: 800 wide around 200 gives an offset of 300. A
    // window larger than its surroundings gets a negative offset and sticks out on both sides.
    int x = outer.left + (outer.Width() - mine.Width()) / 2;
    int y = outer.top + (outer.Height() - mine.Height()) / 2;
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- State ---------------------------------------------------------------------------------

BOOL CWnd::EnableWindow(BOOL bEnable) {
    // The leading :: picks the free function; without it the method would call itself.
    return ::EnableWindow(m_hWnd, bEnable);
}

BOOL CWnd::IsWindowEnabled() const {
    return ::IsWindowEnabled(m_hWnd);
}

CWnd* CWnd::SetFocus() {
    return FromHandle(::SetFocus(m_hWnd));
}

CWnd* CWnd::GetFocus() {
    return FromHandle(::GetFocus());
}

CWnd* CWnd::SetActiveWindow() {
    // Read before the activation below, which would otherwise change the answer.
    CWnd* old = GetActiveWindow();
    if (WindowRecord* r = Record(m_hWnd); r && r->widget) {
        r->widget->window()->activateWindow();
        if (!r->IsChild())
            RaiseTopLevel(m_hWnd);
    }
    return old;
}

CWnd* CWnd::GetActiveWindow() {
    return FromHandle(::GetActiveWindow());
}

BOOL CWnd::SetForegroundWindow() {
    WindowRecord* r = Record(m_hWnd);
    if (!r || !r->widget)
        return FALSE;
    // window() is the top-level widget around a child, or the widget itself, so calling this on a
    // control brings its whole window forward.
    r->widget->window()->raise();
    SetActiveWindow();
    return TRUE;
}

CWnd* CWnd::GetForegroundWindow() {
    return FromHandle(::GetForegroundWindow());
}

void CWnd::SetWindowText(const char16_t* lpszString) {
    ::SendMessage(m_hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpszString ? lpszString : u""));
}

std::u16string CWnd::GetWindowText() const {
    LRESULT length = ::SendMessage(m_hWnd, WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0)
        return {};
    // One place more than the length, because the count given to WM_GETTEXT includes the closing
    // zero while its result does not. For "abc" the buffer holds 4, the answer is 3, and the
    // resize drops the zero.
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    LRESULT n = ::SendMessage(m_hWnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(std::max<LRESULT>(n, 0)));
    return text;
}

int CWnd::GetWindowText(char16_t* buffer, int maxCount) const {
    if (!buffer || maxCount <= 0)
        return 0;
    return static_cast<int>(
        ::SendMessage(m_hWnd, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(buffer)));
}

int CWnd::GetWindowTextLength() const {
    return static_cast<int>(::SendMessage(m_hWnd, WM_GETTEXTLENGTH, 0, 0));
}

DWORD CWnd::GetStyle() const {
    WindowRecord* r = Record(m_hWnd);
    if (!r)
        return 0;
    // The stored visible and disabled bits are set aside and worked out from the widget and
    // `enabled`, which hold the current state.
    DWORD style = r->style & ~(WS_VISIBLE | WS_DISABLED);
    // A child keeps its own visible bit while its parent is hidden, as on the platform.
    if (r->widget && (r->IsChild() ? !r->widget->isHidden() : r->widget->isVisible()))
        style |= WS_VISIBLE;
    if (!r->enabled)
        style |= WS_DISABLED;
    return style;
}

DWORD CWnd::GetExStyle() const {
    WindowRecord* r = Record(m_hWnd);
    return r ? r->exStyle : 0;
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    WindowRecord* r = Record(m_hWnd);
    if (!r)
        return FALSE;
    DWORD before = GetStyle();
    DWORD after = (before & ~dwRemove) | dwAdd;
    if (after == before)
        return FALSE;
    // The visible and disabled bits are kept out of the direct write. EnableWindow and ShowWindow
    // below change them, so that the widget follows and the messages go out.
    r->style = (r->style & (WS_VISIBLE | WS_DISABLED)) | (after & ~(WS_VISIBLE | WS_DISABLED));
    if ((before ^ after) & WS_DISABLED)
        EnableWindow(!(after & WS_DISABLED));
    if ((before ^ after) & WS_VISIBLE)
        ShowWindow(after & WS_VISIBLE ? SW_SHOWNA : SW_HIDE);
    // The calls above run handlers that may destroy the window. The layout follows because borders
    // and similar styles can change the client area.
    if ((r = Record(m_hWnd))) {
        LayoutNonClient(*r);
        if (nFlags)
            SetWindowPos(nullptr, 0, 0, 0, 0,
                         nFlags | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    WindowRecord* r = Record(m_hWnd);
    if (!r)
        return FALSE;
    DWORD after = (r->exStyle & ~dwRemove) | dwAdd;
    if (after == r->exStyle)
        return FALSE;
    r->exStyle = after;
    LayoutNonClient(*r);
    if (nFlags)
        SetWindowPos(nullptr, 0, 0, 0, 0, nFlags | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

std::u16string CWnd::GetClassName() const {
    WindowRecord* r = Record(m_hWnd);
    return r ? r->className : std::u16string();
}

// ---- Free functions on handles -------------------------------------------------------------

namespace {

// The default push button of the dialog `top` when it may take the focus from `leaving` (a
// control being disabled): enabled, shown, and neither that control nor inside it; else none.
QWidget* DefaultButtonTaking(QWidget* top, const QWidget* leaving) {
    WindowRecord* dialog = RecordOfWidget(top);
    if (!dialog || dialog->widget != top)
        return nullptr;
    // The dialog answers with the button's id in the low word and DC_HASDEFID in the high word;
    // any other high word means it has no default button.
    const LRESULT answer = SendMessage(dialog->handle, DM_GETDEFID, 0, 0);
    if (HIWORD(answer) != DC_HASDEFID)
        return nullptr;
    if ((dialog = Record(dialog->handle)) == nullptr)
        return nullptr;
    for (HWND child : dialog->children) {
        WindowRecord* c = Record(child);
        if (!c || c->id != LOWORD(answer) || !c->widget)
            continue;
        QWidget* w = c->widget;
        // The first child with the id settles the matter: if it cannot take the focus, no other is
        // tried.
        if (!c->enabled || w->isHidden() || w == leaving || leaving->isAncestorOf(w))
            return nullptr;
        return w;
    }
    return nullptr;
}

} // namespace

// The result tells whether the window was disabled before, as the platform's function does. A call
// that changes nothing returns early and sends no WM_ENABLE.
BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
    WindowRecord* r = Record(hWnd);
    if (!r)
        return FALSE;
    BOOL wasDisabled = r->enabled ? FALSE : TRUE;
    bool enable = bEnable != FALSE;
    if (r->enabled == enable)
        return wasDisabled;
    r->enabled = enable;
    if (enable)
        r->style &= ~WS_DISABLED;
    else
        r->style |= WS_DISABLED;
    // A child's look follows its state; a top-level window only stops taking input, so that
    // the windows it owns stay as they are.
    if (r->IsChild() && r->widget) {
        // A child disabled with the focus in it hands the focus to its dialog's default push
        // button, as dialogs do: the toolkit would hand it to the next control, which then takes
        // the keys meant for the dialog (Enter would press the button after a disabled list,
        // a keypad key, instead of the default one). Without a default button that can take
        // it, the top-level window holds the focus, so that its keys still reach the dialog.
        QWidget* focus = QApplication::focusWidget();
        // The focus has to leave before setEnabled runs, since disabling the widget makes Qt
        // choose the next holder itself. Focus inside a nested widget counts as well.
        if (!enable && focus && (focus == r->widget || r->widget->isAncestorOf(focus)))
            if (QWidget* top = r->widget->window(); top && top != r->widget) {
                QWidget* button = DefaultButtonTaking(top, r->widget);
                (button ? button : top)->setFocus(Qt::OtherFocusReason);
            }
        r->widget->setEnabled(enable);
    }
    // A disabled window must not go on receiving the mouse through a capture it took earlier.
    if (!enable && GetCapture() == hWnd)
        ReleaseCapture();
    if ((r = Record(hWnd)))
        Deliver(*r, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hWnd) {
    WindowRecord* r = Record(hWnd);
    return r && r->enabled ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hWnd) {
    WindowRecord* r = Record(hWnd);
    return r && r->widget && r->widget->isVisible() ? TRUE : FALSE;
}

BOOL ShowWindow(HWND hWnd, int nCmdShow) {
    // The work is left to the CWnd that belongs to the handle; a handle without one gives FALSE.
    CWnd* w = CWnd::FromHandle(hWnd);
    return w ? w->ShowWindow(nCmdShow) : FALSE;
}

BOOL GetClientRect(HWND hWnd, RECT* rect) {
    CWnd* w = CWnd::FromHandle(hWnd);
    if (!w || !rect)
        return FALSE;
    w->GetClientRect(rect);
    return TRUE;
}

BOOL GetWindowRect(HWND hWnd, RECT* rect) {
    CWnd* w = CWnd::FromHandle(hWnd);
    if (!w || !rect)
        return FALSE;
    w->GetWindowRect(rect);
    return TRUE;
}

BOOL ClientToScreen(HWND hWnd, POINT* point) {
    CWnd* w = CWnd::FromHandle(hWnd);
    if (!w || !point)
        return FALSE;
    w->ClientToScreen(point);
    return TRUE;
}

BOOL ScreenToClient(HWND hWnd, POINT* point) {
    CWnd* w = CWnd::FromHandle(hWnd);
    if (!w || !point)
        return FALSE;
    w->ScreenToClient(point);
    return TRUE;
}

HWND WindowFromPoint(POINT point) {
    if (!MayUseWindows())
        return nullptr;
    // widgetAt finds the innermost widget of this application at the screen point; over another
    // program's window it finds none, and the result is null.
    QWidget* w = QApplication::widgetAt(QPoint(point.x, point.y));
    WindowRecord* r = w ? RecordOfWidget(w) : nullptr;
    return r ? r->handle : nullptr;
}
