/*
 * Loads and draws picture buttons and repeats a command while one is held. A press takes the mouse
 * capture and calls Start, which sends the command and sets a timer; each tick goes through
 * CaaComRpt::OnTimer, which re-arms the timer and sends again. Release, leaving the button, a lost
 * capture and destruction all end in Stop. The hot variant adds a border while the pointer is over
 * it.
 */
#include "framework/CaaMappedBitmapButton.h"

#include "platform/gdi/CDC.h"
#include "platform/windows/CWinApp.h"
#include "platform/gdi/ImageList.h"

// --- CaaComRpt -------------------------------------------------------------------------------------

void CaaComRpt::SendCommand(CWnd* button) {
    // The notification code and lParam are both 0, so the receiver sees what a menu command would
    // send.
    CWnd* target = m_toParent ? (button ? button->GetParent() : nullptr) : AfxGetMainWnd();
    if (target)
        target->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(m_commandId), 0), 0);
}

void CaaComRpt::Start(CWnd* button) {
    // With the default delays a held button sends at about 0, 500, 600, 700 ms and so on.
    SendCommand(button);
    Restart(button, m_firstDelay);
}

void CaaComRpt::Restart(CWnd* button, UINT interval) {
    if (!button || !button->GetSafeHwnd())
        return;
    if (m_runningTimer)
        button->KillTimer(m_runningTimer);
    // SetTimer gives 0 when it fails, which RunningInterval reports as stopped.
    m_runningTimer = button->SetTimer(m_timerId, interval);
    m_runningInterval = interval;
}

void CaaComRpt::Stop(CWnd* button) {
    if (m_runningTimer && button && button->GetSafeHwnd())
        button->KillTimer(m_runningTimer);
    m_runningTimer = 0;
}

void CaaComRpt::OnTimer(CWnd* button) {
    // Holding the capture stands for being pressed; once another window has it, the repeat ends
    // unless m_ignoreCapture is set.
    if (!m_ignoreCapture && CWnd::GetCapture() != button) {
        Stop(button);
        return;
    }
    // The receiver may pump messages while it handles the command; a tick that arrives
    // meanwhile must not send again.
    if (m_busy)
        return;
    m_busy = true;
    // Re-armed before the send, so that a Stop made while the command is handled holds. The other
    // way round, the timer would be started again after it.
    Restart(button, m_repeatInterval);
    SendCommand(button);
    m_busy = false;
}

// --- CaaMappedBitmapButton -------------------------------------------------------------------------

BOOL CaaMappedBitmapButton::Create(const char16_t*, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CaaBitmapButtonBase::Create(u"", style | BS_OWNERDRAW, rect, parent, id);
}

bool CaaMappedBitmapButton::LoadMappedBitmaps(UINT normal, UINT selected, UINT focused, UINT disabled) {
    // The old pictures go first, as Attach needs empty objects. When the normal picture then fails
    // to load, the button is left with none of the four.
    m_bitmap.DeleteObject();
    m_bitmapSel.DeleteObject();
    m_bitmapFocus.DeleteObject();
    m_bitmapDisabled.DeleteObject();
    if (!m_bitmap.Attach(CreateMappedBitmap(nullptr, normal, 0, nullptr, 0)))
        return false;
    bool all = true;
    const std::pair<CBitmap*, UINT> others[] = {
        {&m_bitmapSel, selected}, {&m_bitmapFocus, focused}, {&m_bitmapDisabled, disabled}};
    // An id of 0 means not requested and is no failure; a picture that fails does not keep the
    // later ones from loading.
    for (const auto& [bitmap, id] : others)
        if (id && !bitmap->Attach(CreateMappedBitmap(nullptr, id, 0, nullptr, 0)))
            all = false;
    return all;
}

void CaaMappedBitmapButton::SizeToBitmap() {
    BITMAP bm;
    if (!m_hWnd || !m_bitmap.GetSafeHandle() || !m_bitmap.GetBitmap(&bm))
        return;
    SetWindowPos(nullptr, 0, 0, bm.bmWidth + 4, bm.bmHeight + 4,
                 SWP_NOMOVE | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOZORDER);
}

// --- CaaRepeaterMappedBitmapButton ---------------------------------------------------------------

void CaaRepeaterMappedBitmapButton::OnLButtonDown(UINT flags, CPoint point) {
    // Captured before Start, because the repeat's ticks stop it when they find the capture
    // elsewhere.
    SetCapture();
    m_repeat.m_commandId = static_cast<UINT>(GetDlgCtrlID());
    m_repeat.Start(this);
    CaaMappedBitmapButton::OnLButtonDown(flags, point);
}

void CaaRepeaterMappedBitmapButton::OnLButtonDblClk(UINT flags, CPoint point) {
    // The second press of a fast pair arrives as a double click; treated as a press, it sends and
    // repeats too.
    OnLButtonDown(flags, point);
}

void CaaRepeaterMappedBitmapButton::OnLButtonUp(UINT flags, CPoint point) {
    if (GetCapture() == this)
        ReleaseCapture();
    m_repeat.Stop(this);
    CaaMappedBitmapButton::OnLButtonUp(flags, point);
}

void CaaRepeaterMappedBitmapButton::OnMouseMove(UINT flags, CPoint point) {
    if (GetCapture() != this)
        m_repeat.Stop(this);
    RECT client;
    GetClientRect(&client);
    // Right and bottom are exclusive: in a client 20 wide, x 19 is inside and 20 is out. Going out
    // gives up the capture, so coming back does not resume the repeat.
    if (point.x < client.left || point.x >= client.right || point.y < client.top ||
        point.y >= client.bottom) {
        if (GetCapture() == this)
            ReleaseCapture();
        m_repeat.Stop(this);
    }
    CaaMappedBitmapButton::OnMouseMove(flags, point);
}

void CaaRepeaterMappedBitmapButton::OnTimer(UINT_PTR id) {
    m_repeat.OnTimer(this);
    CaaMappedBitmapButton::OnTimer(id);
}

void CaaRepeaterMappedBitmapButton::OnDestroy() {
    // Stopped while the window still exists, since KillTimer needs its handle.
    m_repeat.Stop(this);
    CaaMappedBitmapButton::OnDestroy();
}

// --- CaaHotRepeatButton ----------------------------------------------------------------------------

void CaaHotRepeatButton::OnMouseMove(UINT flags, CPoint point) {
    // A leave request is used up by one WM_MOUSELEAVE, so it is made once per entry; m_hotFrame
    // guards that.
    if (!m_hotFrame) {
        TRACKMOUSEEVENT track;
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = m_hWnd;
        ::TrackMouseEvent(&track);
        m_hotFrame = true;
        Invalidate(TRUE);
    }
    CaaRepeaterMappedBitmapButton::OnMouseMove(flags, point);
}

void CaaHotRepeatButton::OnMouseLeave() {
    if (GetCapture() == this)
        ReleaseCapture();
    m_repeat.Stop(this);
    m_hotFrame = false;
    Invalidate(TRUE);
    CaaRepeaterMappedBitmapButton::OnMouseLeave();
}

void CaaHotRepeatButton::DrawItem(LPDRAWITEMSTRUCT item) {
    CBitmap* picture = PictureFor(item->itemState);
    BITMAP bm;
    if (!picture || !picture->GetBitmap(&bm))
        return;
    CDC* dc = CDC::FromHandle(item->hDC);
    const RECT& r = item->rcItem;
    CDC memory;
    memory.CreateCompatibleDC(dc);
    CBitmap* old = memory.SelectObject(picture);
    // Centred: a picture 20 wide in a rectangle 24 wide starts 2 pixels from its left edge.
    dc->BitBlt(r.left + (r.right - r.left - bm.bmWidth) / 2, r.top + (r.bottom - r.top - bm.bmHeight) / 2,
               bm.bmWidth, bm.bmHeight, &memory, 0, 0, SRCCOPY);
    // The picture must be out of the memory DC before that goes, or it could not be selected
    // elsewhere or deleted.
    memory.SelectObject(old);
    if (m_hotFrame) {
        if (item->itemState & ODS_SELECTED)
            DrawSunkenBorder(dc, r);
        else
            DrawRaisedBorder(dc, r);
    }
}
