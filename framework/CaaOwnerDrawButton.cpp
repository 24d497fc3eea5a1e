/*
 * Plays a push button on a plain window. The mouse handlers keep m_tracking (a press began here),
 * m_pressed (it looks held down) and m_hot (the pointer is over it); ItemState turns these into
 * owner-draw bits, and Paint hands them to DrawItem or to the custom-draw route. OnPaint and
 * DrawNow share that path. A release while still pressed ends in NotifyClicked.
 */
#include "framework/CaaOwnerDrawButton.h"

#include "platform/gdi/CDC.h"
#include "platform/windows/CPaintDC.h"
#include "platform/windows/ControlStandIn.h"
#include "platform/gdi/SysColors.h"

BOOL CaaOwnerDrawButton::Create(const char16_t* caption, DWORD style, const RECT& rect, CWnd* parent,
                                UINT id) {
    return CWnd::Create(nullptr, caption ? caption : u"", style | WS_CHILD, rect, parent, id);
}

BOOL ReplaceDlgItem(CWnd& replacement, UINT id, CWnd* parent, DWORD addStyle) {
    if (replacement.GetSafeHwnd() || !parent)
        return FALSE;
    CWnd* old = parent->GetDlgItem(static_cast<int>(id));
    if (!old || old == &replacement)
        return FALSE;
    RECT rect;
    old->GetWindowRect(&rect);
    // GetWindowRect answers in screen coordinates, while a child window is created in its parent's
    // client coordinates.
    parent->ScreenToClient(&rect);
    const std::u16string text = old->GetWindowText();
    const DWORD style = old->GetStyle();
    const DWORD exStyle = old->GetExStyle();
    const std::u16string className = old->GetClassName();
    // The dialog gave the control its font; the replacement draws and measures with it.
    const WPARAM font = static_cast<WPARAM>(::SendMessage(old->m_hWnd, WM_GETFONT, 0, 0));
    // Everything the replacement takes over has been read by now. The old window goes first, so
    // that the parent does not have two children with this id; if CreateEx then fails, it has
    // none.
    old->DestroyWindow();
    if (!replacement.CreateEx(exStyle, nullptr, text.c_str(), style | addStyle | WS_CHILD, rect, parent, id))
        return FALSE;
    KeepClassNameOf(replacement.m_hWnd, className.c_str());
    // A font of 0 means the control used the system font, so there is nothing to pass on.
    if (font)
        ::SendMessage(replacement.m_hWnd, WM_SETFONT, font, FALSE);
    return TRUE;
}

BOOL CaaOwnerDrawButton::SubclassDlgItem(UINT id, CWnd* parent) {
    return ReplaceDlgItem(*this, id, parent);
}

void CaaOwnerDrawButton::DrawItem(LPDRAWITEMSTRUCT) {}

void CaaOwnerDrawButton::SetState(bool pressed) {
    // OnMouseMove calls this for each move of a drag, so an unchanged state must not repaint.
    if (m_pressed == pressed)
        return;
    m_pressed = pressed;
    // The pressed and released looks are drawn at once, as a button control draws them, not
    // at the next paint: a drawn button may act on its pressed drawing (one that repeats while
    // held starts there), and a quick click ends before the next paint would come.
    if (m_hWnd) {
        Invalidate(FALSE);
        UpdateWindow();
    }
}

// Enabled state and focus are asked of the window at each call; pressed and hot come from the
// fields. Without a window only those two can show.
UINT CaaOwnerDrawButton::ItemState() const {
    UINT state = 0;
    if (m_pressed)
        state |= ODS_SELECTED;
    if (m_hWnd && !IsWindowEnabled())
        state |= ODS_DISABLED;
    if (m_hWnd && GetFocus() == this)
        state |= ODS_FOCUS;
    if (m_hot)
        state |= ODS_HOTLIGHT;
    return state;
}

void CaaOwnerDrawButton::Paint(HDC dc, const RECT& client) {
    // The control's font is the DC's font while it draws, as a button control hands it out.
    const int saved = SaveDC(dc);
    if (CFont* font = GetFont())
        SelectObject(dc, font->GetSafeHandle());
    PaintParts(dc, client);
    // Also undoes whatever else the drawing selected or set in the DC.
    RestoreDC(dc, saved);
}

void CaaOwnerDrawButton::PaintParts(HDC dc, const RECT& client) {
    // The button type is a number in the low style bits, not a flag, so it is masked and compared
    // whole. BS_AUTOCHECKBOX (3) shares bits with BS_OWNERDRAW (0xB) and would pass a plain bit
    // test.
    if ((GetStyle() & BS_TYPEMASK) == BS_OWNERDRAW) {
        DRAWITEMSTRUCT item;
        item.CtlType = ODT_BUTTON;
        item.CtlID = static_cast<UINT>(GetDlgCtrlID());
        item.itemAction = ODA_DRAWENTIRE;
        item.itemState = ItemState();
        item.hwndItem = m_hWnd;
        item.hDC = dc;
        item.rcItem = client;
        DrawItem(&item);
        return;
    }
    // A plain push button tells its drawing stages to whoever customises it; here that is
    // the button itself, as the framework reflects the notification back to the control.
    NMCUSTOMDRAW draw;
    draw.hdr.hwndFrom = m_hWnd;
    draw.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    draw.hdr.code = NM_CUSTOMDRAW;
    draw.dwDrawStage = CDDS_PREPAINT;
    draw.hdc = dc;
    draw.rc = client;
    const UINT state = ItemState();
    draw.uItemState = (state & ODS_SELECTED ? CDIS_SELECTED : 0) | (state & ODS_FOCUS ? CDIS_FOCUS : 0) |
                      (state & ODS_HOTLIGHT ? CDIS_HOT : 0) | (state & ODS_DISABLED ? CDIS_DISABLED : 0);
    // Stays the answer when nobody handles the notification, and the plain button below is drawn.
    LRESULT result = CDRF_DODEFAULT;
    OnChildNotify(WM_NOTIFY, draw.hdr.idFrom, reinterpret_cast<LPARAM>(&draw), &result);
    if (result & CDRF_SKIPDEFAULT)
        return;
    // A copy, because DFCS_ADJUSTRECT shrinks it to the inside of the frame, where the text is
    // then centred.
    RECT r = client;
    DrawFrameControl(dc, &r, DFC_BUTTON,
                     DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (state & ODS_SELECTED ? DFCS_PUSHED : 0) |
                         (state & ODS_DISABLED ? DFCS_INACTIVE : 0));
    const std::u16string text = GetWindowText();
    const int saved = SaveDC(dc);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(state & ODS_DISABLED ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    RestoreDC(dc, saved);
}

void CaaOwnerDrawButton::DrawNow(CDC* dc) {
    if (!dc || !m_hWnd)
        return;
    RECT client;
    GetClientRect(&client);
    Paint(dc->GetSafeHdc(), client);
}

void CaaOwnerDrawButton::OnPaint() {
    // Needed even if DrawItem draws nothing: constructing it validates the window, and without
    // that WM_PAINT would keep coming.
    CPaintDC dc(this);
    RECT client;
    GetClientRect(&client);
    Paint(dc.GetSafeHdc(), client);
}

BOOL CaaOwnerDrawButton::OnEraseBkgnd(CDC* dc) {
    // A button without a frame draws on what is behind it: the face colour of its parent.
    if (dc) {
        RECT client;
        GetClientRect(&client);
        dc->FillRect(&client, CBrush::FromHandle(GetSysColorBrush(COLOR_BTNFACE)));
    }
    return TRUE;
}

void CaaOwnerDrawButton::OnLButtonDown(UINT, CPoint) {
    if (!IsWindowEnabled())
        return;
    m_tracking = true;
    // With the capture, moves and the release still arrive when the pointer is outside the button.
    if (GetCapture() != this)
        SetCapture();
    SetState(true);
}

void CaaOwnerDrawButton::OnLButtonDblClk(UINT flags, CPoint point) {
    OnLButtonDown(flags, point);
}

void CaaOwnerDrawButton::OnLButtonUp(UINT, CPoint) {
    if (!m_tracking)
        return;
    // Cleared before ReleaseCapture, which calls back into OnCaptureChanged; that would otherwise
    // take this for a cancelled press.
    m_tracking = false;
    // Read before SetState clears it. It is false when the pointer was dragged off, and then no
    // click is sent.
    const bool click = m_pressed;
    SetState(false);
    if (GetCapture() == this)
        ReleaseCapture();
    // Comes last, since the parent may destroy the button while handling the click.
    if (click)
        NotifyClicked();
}

void CaaOwnerDrawButton::OnMouseMove(UINT, CPoint point) {
    RECT client;
    GetClientRect(&client);
    const bool inside =
        point.x >= client.left && point.x < client.right && point.y >= client.top && point.y < client.bottom;
    if (inside && !m_hot) {
        TRACKMOUSEEVENT track;
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = m_hWnd;
        ::TrackMouseEvent(&track);
        m_hot = true;
        Invalidate(FALSE);
    }
    // Dragging off shows the button released, dragging back shows it pressed again; m_tracking
    // stays set throughout.
    if (m_tracking)
        SetState(inside);
}

void CaaOwnerDrawButton::OnMouseLeave() {
    if (m_hot) {
        m_hot = false;
        Invalidate(FALSE);
    }
}

void CaaOwnerDrawButton::OnCaptureChanged(CWnd* wnd) {
    // Another window took the capture in mid-press: the press is dropped without a click.
    if (m_tracking && wnd != this) {
        m_tracking = false;
        SetState(false);
    }
}

void CaaOwnerDrawButton::OnEnable(BOOL) {
    // ItemState reads the enabled state only while painting, so a change needs a repaint; the two
    // focus handlers below repaint for the same reason.
    Invalidate(FALSE);
}

void CaaOwnerDrawButton::OnSetFocus(CWnd*) {
    Invalidate(FALSE);
}

void CaaOwnerDrawButton::OnKillFocus(CWnd*) {
    Invalidate(FALSE);
}

void CaaOwnerDrawButton::NotifyClicked() {
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID()), BN_CLICKED),
                            reinterpret_cast<LPARAM>(m_hWnd));
}
