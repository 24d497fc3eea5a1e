// A window's messages: the handler table's dispatch, what the platform does with a message
// nobody handled, command and notification routing, and the default handlers.
#include "platform/windows/CWnd.h"

#include "platform/windows/CCmdUI.h"
#include "platform/windows/CMenu.h"
#include "platform/windows/CPaintDC.h"
#include "platform/gdi/SysColors.h"
#include "platform/base/WinCtrls.h"
#include "platform/windows/CWinApp.h"
#include "platform/qt/QtWindow.h"

#include <QApplication>

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

using namespace winqt;

// ---- Messages -----------------------------------------------------------------------------

LRESULT CWnd::Default() {
    // Handlers receive unpacked arguments, so the raw wParam and lParam come from the message in
    // progress. A handler that changes its own arguments before calling this still passes the
    // original ones on. Outside a message there is nothing to forward and the answer is 0.
    const MSG* m = GetCurrentMessage();
    return m ? DefWindowProc(m->message, m->wParam, m->lParam) : 0;
}

// The default runs here just for messages OnWndMsg leaves unhandled. A handler that wants it calls
// Default() itself, so adding a second call here would run it twice, for example destroying a
// window on WM_CLOSE that an override meant to keep open.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    bool handled = false;
    LRESULT result = OnWndMsg(message, wParam, lParam, &handled);
    if (!handled)
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

bool CWnd::IsNativeControl() const {
    WindowRecord* r = Record(m_hWnd);
    return r && r->native;
}

namespace {

// The part of a notch each window has turned its wheel by and not yet scrolled: a fine wheel
// or a touch pad sends small steps that add up to a line.
std::unordered_map<HWND, int>& WheelRests() {
    // An entry appears with rest 0 the first time a window's wheel is looked up, and keeps its
    // sign between messages.
    static std::unordered_map<HWND, int> rests;
    return rests;
}

// A window with a scroll bar in the wheel's direction scrolls by the lines the desktop sets
// for a notch (a page when it sets more lines than a page may hold), through the scroll
// codes its bar would send. False when the window has no such bar.
bool WheelScrolls(WindowRecord& r, UINT message, WPARAM wParam) {
    // The bar has to match the wheel's direction: a window with just a vertical bar answers false
    // to a sideways wheel, and the caller then tries the parent.
    const bool vertical = message == WM_MOUSEWHEEL;
    // A toolkit control scrolls itself with the wheel the toolkit also hands it.
    if (r.native || !(r.style & (vertical ? WS_VSCROLL : WS_HSCROLL)))
        return false;
    const HWND h = r.handle;
    int& rest = WheelRests()[h];
    // With a WHEEL_DELTA of 120, three steps of 50 make 50, 100 and 150: the third gives one notch
    // and leaves 30. Division truncates toward zero, so -150 gives -1 notch and leaves -30.
    rest += GET_WHEEL_DELTA_WPARAM(wParam);
    const int notches = rest / WHEEL_DELTA;
    // The rest is settled before messages go out, since a scroll handler may destroy the window or
    // bring in further wheel messages.
    rest -= notches * WHEEL_DELTA;
    // Too little for a notch still counts as taken. Answering false would send the same step on to
    // the parent, which would add it to a rest of its own.
    if (notches == 0)
        return true;
    const UINT scroll = vertical ? WM_VSCROLL : WM_HSCROLL;
    // A wheel turned away from the user scrolls up, as a tilt to the right scrolls right.
    const bool back = vertical ? notches > 0 : notches < 0;
    const int lines = QApplication::wheelScrollLines();
    // A setting of 3 lines and -2 notches sends SB_LINEDOWN 6 times; a setting of 100 or more, or
    // none at all, sends SB_PAGEDOWN twice.
    const bool pages = lines <= 0 || lines >= 100;
    const int steps = std::abs(notches) * (pages ? 1 : lines);
    const WORD code = pages ? (back ? SB_PAGEUP : SB_PAGEDOWN) : (back ? SB_LINEUP : SB_LINEDOWN);
    // The window is tested before every step because a scroll handler may destroy it.
    for (int i = 0; i < steps && IsWindow(h); ++i)
        SendMessage(h, scroll, MAKEWPARAM(code, 0), 0);
    // SB_ENDSCROLL closes the run, as it does when a bar is released. If the window went away, its
    // rest is dropped so that a later window given the same handle does not start with it.
    if (IsWindow(h))
        SendMessage(h, scroll, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
    else
        WheelRests().erase(h);
    return true;
}

// What the platform does with a message nobody handled.
LRESULT StandardDefault(WindowRecord& r, UINT message, WPARAM wParam, LPARAM lParam) {
    // The handle is copied because messages sent below can end the window; later steps use it to
    // look the record up again instead of relying on r.
    HWND h = r.handle;
    switch (message) {
    case WM_CLOSE:
        // A window with no CWnd attached stays open, as destruction goes through the object.
        if (CWnd* w = r.wnd)
            w->DestroyWindow();
        return 0;
    case WM_SETTEXT: {
        // A null pointer clears the text.
        r.text = lParam ? reinterpret_cast<const char16_t*>(lParam) : u"";
        // Top-level windows and the MDI area's child frames show their text on a title bar.
        if (r.widget && (!r.IsChild() || r.widget->inherits("QMdiSubWindow")))
            r.widget->setWindowTitle(ToQString(r.text));
        return TRUE;
    }
    case WM_GETTEXTLENGTH:
        // The count is in UTF-16 units and leaves out the terminator, so a caller needs a buffer
        // one unit longer for WM_GETTEXT.
        return static_cast<LRESULT>(r.text.size());
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<char16_t*>(lParam);
        auto max = static_cast<std::size_t>(wParam);
        // The zero test also protects max - 1 below, which would wrap to a huge unsigned value.
        if (!buffer || max == 0)
            return 0;
        // One unit is kept for the terminator: "Hello" into a buffer of 4 copies "Hel", ends it
        // with a zero and returns 3.
        std::size_t n = std::min(max - 1, r.text.size());
        std::copy(r.text.begin(), r.text.begin() + static_cast<std::ptrdiff_t>(n), buffer);
        buffer[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_SETCURSOR: {
        // Parents are asked before the child sets its cursor, and a parent's own default asks its
        // parent in turn. A nonzero answer means an ancestor chose the cursor, and the child must
        // leave it alone.
        if (r.IsChild()) {
            if (WindowRecord* p = Record(r.parent); p && SendMessage(p->handle, WM_SETCURSOR, wParam, lParam))
                return TRUE;
        }
        // The record is looked up again because a parent's handler may have destroyed this window.
        // Outside the client area the cursor is left as it is. FALSE lets a child that asked its
        // parent go on and set its own cursor over the parent's.
        if (WindowRecord* again = Record(h); again && LOWORD(static_cast<DWORD>(lParam)) == HTCLIENT)
            SetCursor(again->classCursor);
        return FALSE;
    }
    case WM_ERASEBKGND: {
        // A probe asks whether erasing would end up in this default, and with what answer, without
        // painting. It has to be met before the device context is used, and the flag records that
        // no handler took the message over.
        if (r.probingErase) {
            r.erasedByDefault = true;
            return r.background ? TRUE : FALSE;
        }
        auto dc = reinterpret_cast<HDC>(wParam);
        // FALSE tells the sender that the background has not been filled.
        if (!r.background || !dc)
            return FALSE;
        // Filling the clip box covers what is being painted and leaves the rest of the window
        // alone.
        RECT box;
        GetClipBox(dc, &box);
        HBRUSH brush = r.background;
        auto value = reinterpret_cast<std::uintptr_t>(brush);
        // A class background may be a system colour index plus one in place of a brush handle: a
        // value of 6 stands for index 5. Zero was turned away above, so the index cannot fall
        // below 0.
        if (value <= COLOR_MENUBAR + 1)
            brush = GetSysColorBrush(static_cast<int>(value) - 1);
        FillRect(dc, &box, brush);
        return TRUE;
    }
    case WM_SETFONT:
        // The handle alone is stored, so whoever made the font must keep it alive while the window
        // uses it.
        r.font = reinterpret_cast<HFONT>(wParam);
        // The low word of lParam is the sender's request to redraw with the new font.
        if (LOWORD(static_cast<DWORD>(lParam)) && r.wnd)
            r.wnd->Invalidate();
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(r.font);
    case WM_PAINT: {
        // When the plain painting does not apply, an empty BeginPaint and EndPaint pair answers
        // the paint request. Returning without it would leave the area invalid and WM_PAINT due
        // again.
        if (PaintPlainWindow(r))
            return 0;
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_RBUTTONUP: {
        // The button message holds client coordinates while WM_CONTEXTMENU carries screen ones.
        // The client origin is added first because the widget's own origin includes the borders
        // around the client area.
        QPoint global =
            r.widget
                ? r.widget->mapToGlobal(r.ClientOrigin() + QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)))
                : QPoint();
        // The casts to WORD keep negative positions, as on a monitor to the left: -10 is packed as
        // 0xFFF6 and GET_X_LPARAM reads it back as -10.
        SendMessage(h, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(h),
                    MAKELPARAM(static_cast<WORD>(global.x()), static_cast<WORD>(global.y())));
        return 0;
    }
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        // A child that cannot scroll in this direction hands the message up unchanged, so it
        // climbs until a window handles it or a top-level window ends the search. The wheel's
        // point is in screen coordinates and needs no conversion on the way.
        if (WheelScrolls(r, message, wParam))
            return 0;
        if (r.IsChild())
            return SendMessage(r.parent, message, wParam, lParam);
        return 0;
    case WM_CONTEXTMENU:
        // wParam keeps naming the window that was clicked while the message climbs, so a parent
        // can tell which child the menu is for.
        if (r.IsChild())
            return SendMessage(r.parent, message, wParam, lParam);
        return 0;
    case WM_MOUSEACTIVATE:
        // A parent's nonzero answer wins, so a frame can refuse activation for its children. The
        // default answer MA_ACTIVATE is itself nonzero, so the child's own line below is reached
        // just when a parent answers 0.
        if (r.IsChild()) {
            LRESULT answer = SendMessage(r.parent, WM_MOUSEACTIVATE, wParam, lParam);
            if (answer)
                return answer;
        }
        return MA_ACTIVATE;
    case WM_WINDOWPOSCHANGED: {
        auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
        if (!wp || !r.widget)
            return 0;
        // WM_MOVE and WM_SIZE report the client area, not the outer frame that WINDOWPOS
        // describes.
        QRect client = r.ClientRectInWidget();
        if (!(wp->flags & SWP_NOMOVE)) {
            // A child reports its place within its parent, a top-level window its place on the
            // screen. A child put at (10, 20) whose client area starts 2 pixels in reports (12,
            // 22).
            QPoint origin = r.IsChild() ? QPoint(wp->x, wp->y) + client.topLeft()
                                        : r.widget->mapToGlobal(client.topLeft());
            SendMessage(h, WM_MOVE, 0,
                        MAKELPARAM(static_cast<WORD>(origin.x()), static_cast<WORD>(origin.y())));
        }
        // The WM_MOVE handler may have destroyed the window, so the record is checked before the
        // size is sent.
        if (!(wp->flags & SWP_NOSIZE) && Record(h)) {
            UINT kind = r.widget->isMaximized()   ? SIZE_MAXIMIZED
                        : r.widget->isMinimized() ? SIZE_MINIMIZED
                                                  : SIZE_RESTORED;
            SendMessage(h, WM_SIZE, kind,
                        MAKELPARAM(static_cast<WORD>(client.width()), static_cast<WORD>(client.height())));
            // The lookup is repeated after WM_SIZE for the same reason. A self-painting window
            // keeps no invalid area here, so it is left out.
            if (WindowRecord* again = Record(h); again && !again->selfPainting) {
                // The picture is made at the new size when the window is next painted or
                // drawn into, which the invalid area below asks for: windows being built and
                // tiled are resized many times before their first paint.
                again->invalid = QRegion(QRect(QPoint(0, 0), again->ClientRectInWidget().size()));
                again->eraseNeeded = true;
                SchedulePaint();
            }
        }
        return 0;
    }
    case WM_SYSKEYDOWN:
        // The close is posted, not sent, so the window is not destroyed while the key message is
        // still being handled. A child ignores the key here.
        if (wParam == VK_F4 && !r.IsChild())
            PostMessage(h, WM_CLOSE, 0, 0);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits are masked off before the comparison, so 0xF061 closes the window just
        // as 0xF060 does.
        if ((wParam & 0xFFF0) == 0xF060)
            SendMessage(h, WM_CLOSE, 0, 0);
        return 0;
    case WM_CANCELMODE:
        // Capture held by another window is left in place.
        if (GetCapture() == h)
            ReleaseCapture();
        return 0;
    case WM_QUERYNEWPALETTE:
        return FALSE;
    default:
        return 0;
    }
}

} // namespace

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* r = Record(m_hWnd);
    if (!r)
        return 0;
    // A native control's own procedure has the first say. When it returns false its result is
    // dropped and the message goes on to the steps below.
    if (r->nativeProc) {
        LRESULT result = 0;
        if (r->nativeProc(message, wParam, lParam, &result))
            return result;
    }
    // Next comes the toolkit's built-in behaviour for the control. When the request is accepted
    // the message ends here, so the standard default does not act on it as well.
    if (r->native && RequestToolkitDefault(m_hWnd))
        return 0;
    return StandardDefault(*r, message, wParam, lParam);
}

// Messages count as handled from the start. The flag is taken back for a command or notification
// nobody claimed and for messages not listed here, and WindowProc then runs the default. A listed
// message whose handler is not overridden is still handled: the base handler calls Default()
// itself.
LRESULT CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, bool* handled) {
    *handled = true;
    // The coordinates are read as signed words. With the mouse captured it can leave the window,
    // and 0xFFFF must then arrive as -1, not 65535.
    auto point = [lParam] { return CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); };
    // These halves of lParam serve two kinds of message: repeat count and key flags for the
    // keyboard, hit-test code and mouse message for WM_SETCURSOR and WM_MOUSEACTIVATE.
    const UINT rep = LOWORD(static_cast<DWORD>(lParam));
    const UINT keyFlags = HIWORD(static_cast<DWORD>(lParam));
    switch (message) {
    case WM_COMMAND:
        if (OnCommand(wParam, lParam))
            return 1;
        *handled = false;
        return 0;
    case WM_NOTIFY: {
        LRESULT result = 0;
        if (OnNotify(wParam, lParam, &result))
            return result;
        *handled = false;
        return 0;
    }
    case WM_CREATE:
        // The handler's value goes back to whoever is creating the window; by Win32 convention -1
        // refuses the creation.
        return OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_NCDESTROY:
        OnNcDestroy();
        return 0;
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_SIZE:
        OnSize(static_cast<UINT>(wParam), LOWORD(static_cast<DWORD>(lParam)),
               HIWORD(static_cast<DWORD>(lParam)));
        return 0;
    case WM_MOVE:
        // Positions are signed, unlike the sizes above, since a window may lie left of or above
        // its origin.
        OnMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        // A zero wParam reaches the handler as a null CDC, so an override must check before
        // drawing.
        return OnEraseBkgnd(wParam ? CDC::FromHandle(reinterpret_cast<HDC>(wParam)) : nullptr);
    case WM_TIMER:
        OnTimer(wParam);
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(static_cast<UINT>(wParam), point());
        return 0;
    case WM_LBUTTONDOWN:
        OnLButtonDown(static_cast<UINT>(wParam), point());
        return 0;
    case WM_LBUTTONUP:
        OnLButtonUp(static_cast<UINT>(wParam), point());
        return 0;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(static_cast<UINT>(wParam), point());
        return 0;
    case WM_RBUTTONDOWN:
        OnRButtonDown(static_cast<UINT>(wParam), point());
        return 0;
    case WM_RBUTTONUP:
        OnRButtonUp(static_cast<UINT>(wParam), point());
        return 0;
    case WM_RBUTTONDBLCLK:
        OnRButtonDblClk(static_cast<UINT>(wParam), point());
        return 0;
    case WM_MBUTTONDOWN:
        OnMButtonDown(static_cast<UINT>(wParam), point());
        return 0;
    case WM_MBUTTONUP:
        OnMButtonUp(static_cast<UINT>(wParam), point());
        return 0;
    case WM_MBUTTONDBLCLK:
        OnMButtonDblClk(static_cast<UINT>(wParam), point());
        return 0;
    case WM_MOUSEWHEEL:
        // The delta is signed, and this point is in screen coordinates, unlike the client points
        // of the button messages.
        return OnMouseWheel(GET_KEYSTATE_WPARAM(wParam), GET_WHEEL_DELTA_WPARAM(wParam), point());
    case WM_MOUSELEAVE:
        OnMouseLeave();
        return 0;
    case WM_MOUSEHOVER:
        OnMouseHover(static_cast<UINT>(wParam), point());
        return 0;
    case WM_MOUSEACTIVATE:
        return OnMouseActivate(FromHandle(reinterpret_cast<HWND>(wParam)), rep, keyFlags);
    case WM_SETCURSOR:
        return OnSetCursor(FromHandle(reinterpret_cast<HWND>(wParam)), rep, keyFlags);
    case WM_CAPTURECHANGED:
        // The window gaining the capture is in lParam, whereas the focus messages name the other
        // window in wParam.
        OnCaptureChanged(FromHandle(reinterpret_cast<HWND>(lParam)));
        return 0;
    case WM_KEYDOWN:
        OnKeyDown(static_cast<UINT>(wParam), rep, keyFlags);
        return 0;
    case WM_KEYUP:
        OnKeyUp(static_cast<UINT>(wParam), rep, keyFlags);
        return 0;
    case WM_CHAR:
        OnChar(static_cast<UINT>(wParam), rep, keyFlags);
        return 0;
    case WM_SYSKEYDOWN:
        OnSysKeyDown(static_cast<UINT>(wParam), rep, keyFlags);
        return 0;
    case WM_SYSKEYUP:
        OnSysKeyUp(static_cast<UINT>(wParam), rep, keyFlags);
        return 0;
    case WM_SYSCHAR:
        OnSysChar(static_cast<UINT>(wParam), rep, keyFlags);
        return 0;
    case WM_SETFOCUS:
        OnSetFocus(FromHandle(reinterpret_cast<HWND>(wParam)));
        return 0;
    case WM_KILLFOCUS:
        OnKillFocus(FromHandle(reinterpret_cast<HWND>(wParam)));
        return 0;
    case WM_VSCROLL:
    case WM_HSCROLL: {
        // A scroll bar control reports its own scrolling first (it may handle it itself).
        if (lParam) {
            // When the control takes its own scrolling, OnVScroll and OnHScroll of this window are
            // not called.
            CWnd* bar = FromHandle(reinterpret_cast<HWND>(lParam));
            LRESULT result = 0;
            if (bar && bar->OnChildNotify(message, wParam, lParam, &result))
                return 0;
        }
        // A null bar tells the handler that the window's own scroll bar moved. The steps
        // WheelScrolls sends carry a zero lParam and arrive that way too.
        auto* bar =
            lParam ? reinterpret_cast<CScrollBar*>(FromHandle(reinterpret_cast<HWND>(lParam))) : nullptr;
        UINT code = LOWORD(static_cast<DWORD>(wParam));
        // The position is cut to 16 bits, so 70000 arrives as 4464. A handler with a longer range
        // should read the position through GetScrollInfo.
        UINT pos = HIWORD(static_cast<DWORD>(wParam));
        if (message == WM_VSCROLL)
            OnVScroll(code, pos, bar);
        else
            OnHScroll(code, pos, bar);
        return 0;
    }
    case WM_SHOWWINDOW:
        OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
        return 0;
    case WM_ACTIVATE:
        OnActivate(LOWORD(static_cast<DWORD>(wParam)), FromHandle(reinterpret_cast<HWND>(lParam)),
                   HIWORD(static_cast<DWORD>(wParam)));
        return 0;
    case WM_ACTIVATEAPP:
        OnActivateApp(static_cast<BOOL>(wParam), static_cast<DWORD>(lParam));
        return 0;
    case WM_ENABLE:
        OnEnable(static_cast<BOOL>(wParam));
        return 0;
    case WM_CONTEXTMENU:
        OnContextMenu(FromHandle(reinterpret_cast<HWND>(wParam)), point());
        return 0;
    case WM_GETMINMAXINFO:
        OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
        return 0;
    case WM_WINDOWPOSCHANGING:
        OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam));
        return 0;
    case WM_WINDOWPOSCHANGED:
        OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(lParam));
        return 0;
    case WM_INITMENU:
        OnInitMenu(CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)));
        return 0;
    case WM_INITMENUPOPUP:
        OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)),
                        LOWORD(static_cast<DWORD>(lParam)), HIWORD(static_cast<DWORD>(lParam)));
        return 0;
    case WM_ENTERIDLE:
        OnEnterIdle(static_cast<UINT>(wParam), FromHandle(reinterpret_cast<HWND>(lParam)));
        return 0;
    case WM_PALETTECHANGED:
        OnPaletteChanged(FromHandle(reinterpret_cast<HWND>(wParam)));
        return 0;
    case WM_QUERYNEWPALETTE:
        return OnQueryNewPalette();
    case WM_SYSCOLORCHANGE:
        OnSysColorChange();
        return 0;
    case WM_CANCELMODE:
        OnCancelMode();
        return 0;
    case WM_DRAWITEM:
        OnDrawItem(static_cast<int>(wParam), reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_MEASUREITEM:
        OnMeasureItem(static_cast<int>(wParam), reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
        return TRUE;
    default:
        *handled = false;
        return 0;
    }
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    UINT nID = LOWORD(static_cast<DWORD>(wParam));
    int nCode = HIWORD(static_cast<DWORD>(wParam));
    HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
    // Without a control handle the command comes from a menu item or an accelerator; with one it
    // is a control's notification, and the high word is its code.
    if (!hWndCtrl) {
        if (nID == 0)
            return FALSE;
        // A menu item or accelerator whose update handler disables it does not run, even
        // when the key or item was taken before the menu showed its state.
        CTestCmdUI state;
        state.m_nID = nID;
        // The command's own update handler is run first through the same route. TRUE for a
        // disabled command counts it as handled, which keeps it from reaching the command handler
        // or the default.
        OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, &state, nullptr);
        if (!state.m_bEnabled)
            return TRUE;
        // An accelerator has 1 in the high word and a menu item 0; replacing both with one code
        // lets them reach the same handler.
        nCode = CN_COMMAND;
    } else {
        CWnd* ctrl = FromHandle(hWndCtrl);
        LRESULT result = 0;
        // The control is offered its own notification before the parent's handlers. The test
        // against this keeps a window from reflecting a message to itself.
        if (ctrl && ctrl != this && ctrl->OnChildNotify(WM_COMMAND, wParam, lParam, &result))
            return TRUE;
        // This comes after the reflection, so a control with ID 0 can still handle its own
        // notifications, though they cannot be routed by ID.
        if (nID == 0)
            return FALSE;
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    // Without a header there is neither a sender nor a code to route by.
    if (!header)
        return FALSE;
    if (CWnd* ctrl = FromHandle(header->hwndFrom); ctrl && ctrl != this) {
        // As with commands, the sending control has the first chance, and it fills in pResult
        // itself when it takes the notification.
        if (ctrl->OnChildNotify(WM_NOTIFY, header->idFrom, lParam, pResult))
            return TRUE;
    }
    // The handler gets the header and the place for its answer together through pExtra, so both
    // must stay valid until OnCmdMsg returns.
    AFX_NOTIFY notify;
    notify.pResult = pResult;
    notify.pNMHDR = header;
    // Adding the base keeps notification codes apart from the WM_COMMAND codes that use the same
    // map. The cast makes the code signed, so a code of -2 becomes the base minus 2.
    return OnCmdMsg(static_cast<UINT>(header->idFrom),
                    CCommandMap::kNotifyRecordBase + static_cast<int>(header->code), &notify, nullptr);
}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) {
    // FALSE passes the message back to the parent's handlers. A control class that overrides this
    // returns TRUE to keep it.
    return FALSE;
}

BOOL CWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    // FALSE lets the walk in WalkPreTranslateTree go on to the next parent.
    return FALSE;
}

BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg) {
    // The walk goes from the target window outwards, so the innermost window can take a key before
    // its frame does. The stop window is itself asked before the loop ends. If it is null or not
    // an ancestor, the walk runs up to the last parent.
    for (HWND h = pMsg->hwnd; h; h = ::GetParent(h)) {
        if (CWnd* w = FromHandle(h); w && w->PreTranslateMessage(pMsg))
            return TRUE;
        if (h == hWndStop)
            break;
    }
    return FALSE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep) {
    for (HWND child : ChildrenOf(m_hWnd)) {
        ::SendMessage(child, message, wParam, lParam);
        // A child gets the message before its own children do. A child without a CWnd object still
        // receives it, but the walk does not go below that child.
        if (bDeep)
            if (CWnd* w = FromHandle(child))
                w->SendMessageToDescendants(message, wParam, lParam, TRUE);
    }
}

// ---- Default handlers -------------------------------------------------------------------------

int CWnd::OnCreate(LPCREATESTRUCT) {
    return static_cast<int>(Default());
}
void CWnd::OnDestroy() {
    Default();
}
void CWnd::OnNcDestroy() {
    // The main window going ends the program's message loop.
    CWinApp* app = AfxGetApp();
    // The pointer is cleared first, so code running later in the shutdown does not find a main
    // window that is going away.
    if (app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        PostQuitMessage(0);
    }
    // This must come before m_hWnd is cleared: DefWindowProc finds the window's record through it
    // and would otherwise return 0 without doing anything.
    Default();
    // Nothing more reaches this object through its window, which may now delete it.
    if (WindowRecord* r = Record(m_hWnd); r && r->wnd == this)
        r->wnd = nullptr;
    m_hWnd = nullptr;
    // This stays the last step, because an override may delete the object here. OnWndMsg and
    // WindowProc touch no members after it either.
    PostNcDestroy();
}
void CWnd::OnClose() {
    // The default destroys the window, so an override that asks the user first skips this call to
    // keep the window open.
    Default();
}
void CWnd::OnSize(UINT, int, int) {
    Default();
}
void CWnd::OnMove(int, int) {
    Default();
}
void CWnd::OnPaint() {
    // An override that draws opens its own paint context and leaves this out, since the default
    // does a whole paint of its own.
    Default();
}
BOOL CWnd::OnEraseBkgnd(CDC*) {
    return static_cast<BOOL>(Default());
}
void CWnd::OnTimer(UINT_PTR) {
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonUp(UINT, CPoint) {
    // The default turns the release into WM_CONTEXTMENU; an override that does not call it gets no
    // context menu from the click.
    Default();
}
void CWnd::OnRButtonDblClk(UINT, CPoint) {
    Default();
}
void CWnd::OnMButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnMButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnMButtonDblClk(UINT, CPoint) {
    Default();
}
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) {
    return static_cast<BOOL>(Default());
}
void CWnd::OnMouseLeave() {
    Default();
}
void CWnd::OnMouseHover(UINT, CPoint) {
    Default();
}
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) {
    return static_cast<int>(Default());
}
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) {
    return static_cast<BOOL>(Default());
}
void CWnd::OnCaptureChanged(CWnd*) {
    Default();
}
void CWnd::OnKeyDown(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnChar(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnSysKeyDown(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnSysKeyUp(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnSysChar(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnSetFocus(CWnd*) {
    Default();
}
void CWnd::OnKillFocus(CWnd*) {
    Default();
}
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) {
    Default();
}
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) {
    Default();
}
void CWnd::OnShowWindow(BOOL, UINT) {
    Default();
}
void CWnd::OnActivate(UINT, CWnd*, BOOL) {
    Default();
}
void CWnd::OnActivateApp(BOOL, DWORD) {
    Default();
}
void CWnd::OnEnable(BOOL) {
    Default();
}
void CWnd::OnContextMenu(CWnd*, CPoint) {
    Default();
}
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) {
    Default();
}
void CWnd::OnWindowPosChanging(WINDOWPOS*) {
    Default();
}
void CWnd::OnWindowPosChanged(WINDOWPOS*) {
    // WM_MOVE and WM_SIZE come out of this default, so an override that leaves it out stops OnMove
    // and OnSize from being called for the change.
    Default();
}
void CWnd::OnInitMenu(CMenu*) {
    Default();
}
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) {
    Default();
}
void CWnd::OnEnterIdle(UINT, CWnd*) {
    Default();
}
void CWnd::OnPaletteChanged(CWnd*) {
    Default();
}
BOOL CWnd::OnQueryNewPalette() {
    return static_cast<BOOL>(Default());
}
void CWnd::OnSysColorChange() {
    Default();
}
void CWnd::OnCancelMode() {
    Default();
}

namespace {
// Offers an owner-draw request to the control it is about (MFC-style reflection), so that a
// control class draws its own items unless the parent does.
bool ReflectOwnerDraw(const CWnd* parent, UINT message, void* record) {
    if (!record)
        return false;
    CWnd* control = nullptr;
    // A draw request names the control by handle, a measure request just by ID, which has to be
    // looked up among the parent's children.
    if (message == WM_DRAWITEM)
        control = CWnd::FromHandle(static_cast<DRAWITEMSTRUCT*>(record)->hwndItem);
    else
        control = parent->GetDlgItem(static_cast<int>(static_cast<MEASUREITEMSTRUCT*>(record)->CtlID));
    LRESULT result = 0;
    // The answer says whether the control took the request; the value it left in result is not
    // passed on.
    return control && control != parent &&
           control->OnChildNotify(message, 0, reinterpret_cast<LPARAM>(record), &result);
}
} // namespace

void CWnd::OnDrawItem(int, DRAWITEMSTRUCT* lpDrawItemStruct) {
    // An override in the parent replaces this whole step, which is how the parent's drawing comes
    // before the control's.
    if (!ReflectOwnerDraw(this, WM_DRAWITEM, lpDrawItemStruct))
        Default();
}

void CWnd::OnMeasureItem(int, MEASUREITEMSTRUCT* lpMeasureItemStruct) {
    if (!ReflectOwnerDraw(this, WM_MEASUREITEM, lpMeasureItemStruct))
        Default();
}
