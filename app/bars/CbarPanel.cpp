/*
 * Gives dialog bars their shared frame drawing, flicker-free updates of child controls, and
 * palette handling during a paint. The item helpers look a control up by id and do nothing when it
 * is missing; showing and enabling pass through ShowEnable, which compares before it acts. When a
 * bar itself appears or disappears, OnWindowPosChanged or WindowProc makes the main frame lay out
 * its bars again.
 */
#include "app/bars/CbarPanel.h"

#include "app/bars/CbarHTData.h"

#include "framework/CaaApp.h"
#include "platform/docview/CFrameWnd.h"
#include "platform/gdi/CDC.h"
#include "platform/windows/CWinApp.h"

#include <algorithm>

void DrawRaisedFrame(CDC* dc, const RECT& r) {
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    if (!dc || w <= 0 || h <= 0)
        return;
    dc->FillSolidRect(r.left, r.top, w, 1, kPanelBlack);
    dc->FillSolidRect(r.left, r.bottom - 2, w, 2, kPanelBlack);
    // The sides leave out the top row and the two bottom rows already drawn, hence h - 3: for a
    // height of 20 they cover 17 rows. The white lines use w - 3 in the same way, for one column
    // at the left and two at the right.
    dc->FillSolidRect(r.left, r.top + 1, 1, h - 3, kPanelBlack);
    dc->FillSolidRect(r.right - 2, r.top + 1, 2, h - 3, kPanelBlack);
    dc->FillSolidRect(r.left + 1, r.top + 1, w - 3, 1, kPanelWhite);
    dc->FillSolidRect(r.left + 1, r.top + 1, 1, h - 3, kPanelWhite);
}

void DrawTailFrame(CDC* dc, const RECT& r) {
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    if (!dc || w <= 0 || h <= 0)
        return;
    dc->FillSolidRect(r.left, r.bottom - 1, w, 1, kPanelBlack);
    dc->FillSolidRect(r.right - 1, r.top, 1, h, kPanelBlack);
    // The side lines start at the very top, because this frame has no top edge and has to run on
    // from the frame above it.
    dc->FillSolidRect(r.left, r.top, 1, h - 1, kPanelShadow);
    dc->FillSolidRect(r.left + 1, r.top, 1, h - 1, kPanelWhite);
    dc->FillSolidRect(r.right - 2, r.top, 1, h - 1, kPanelShadow);
    dc->FillSolidRect(r.left + 2, r.bottom - 2, w - 4, 1, kPanelShadow);
}

void CbarPanel::ShowEnable(CWnd* wnd, bool show, bool enable) {
    if (!wnd || !wnd->m_hWnd)
        return;
    // Reads the control's own style bit. IsWindowVisible would also be false whenever the bar is
    // hidden, and the control would then be shown again on each pass.
    if (static_cast<bool>(wnd->GetStyle() & WS_VISIBLE) != show)
        wnd->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
    if (static_cast<bool>(wnd->IsWindowEnabled()) != enable)
        wnd->EnableWindow(enable);
}

void CbarPanel::FlushSlot(CbarHTData& data, CWnd& button, CWnd& text) {
    if (data.shownDirty) {
        ShowEnable(&button, data.shown, data.shown);
        ShowEnable(&text, data.shown, data.shown);
    }
    if (data.headDirty && button.m_hWnd)
        button.Invalidate(FALSE);
    if (data.valueDirty && text.m_hWnd)
        text.Invalidate(FALSE);
    // Clearing the marks last makes a second call without new changes do nothing.
    data.ClearDirty();
}

void CbarPanel::ShowEnableItem(UINT id, bool show, bool enable) {
    ShowEnable(GetDlgItem(static_cast<int>(id)), show, enable);
}

void CbarPanel::SyncItemText(UINT id, const char16_t* text) {
    CWnd* item = GetDlgItem(static_cast<int>(id));
    if (!item)
        return;
    const std::u16string wanted = text ? text : u"";
    if (item->GetWindowText() != wanted)
        item->SetWindowText(wanted.c_str());
}

CRect CbarPanel::GetItemRect(UINT id) const {
    CRect rect(0, 0, 0, 0);
    if (CWnd* item = GetDlgItem(static_cast<int>(id))) {
        item->GetWindowRect(&rect);
        ScreenToClient(&rect);
    }
    return rect;
}

void CbarPanel::MoveItem(UINT id, const RECT& rect) {
    if (CWnd* item = GetDlgItem(static_cast<int>(id)))
        item->MoveWindow(rect, TRUE);
}

int CbarPanel::ShownControlsBottom() const {
    int bottom = 0;
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        if (!(child->GetStyle() & WS_VISIBLE))
            continue;
        CRect rect;
        child->GetWindowRect(&rect);
        ScreenToClient(&rect);
        // Starting from 0 means that controls lying wholly above the client area can't make the
        // result negative.
        bottom = std::max(bottom, static_cast<int>(rect.bottom));
    }
    return bottom;
}

void CbarPanel::StoreDefaultSize() {
    CRect rect;
    GetWindowRect(&rect);
    SetDefaultSize(CSize(rect.Width(), rect.Height()));
}

void CbarPanel::ShowBar() {
    SetWindowPos(nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void CbarPanel::RelayoutMainFrame() {
    if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
        frame->RecalcLayout();
}

void CbarPanel::OnWindowPosChanged(WINDOWPOS* pos) {
    CDialogBar::OnWindowPosChanged(pos);
    // The frame's layout moves this bar too, so reacting to plain moves as well would start a new
    // layout from within a layout.
    if (pos && (pos->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)))
        RelayoutMainFrame();
}

LRESULT CbarPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = CDialogBar::WindowProc(message, wParam, lParam);
    // Our windows report a change of visibility by this message alone.
    if (message == WM_SHOWWINDOW)
        RelayoutMainFrame();
    return result;
}

CbarPaletteScope::CbarPaletteScope(CWnd* wnd, CDC* dc) : m_dc(dc) {
    CaaApp* app = CaaGetApp();
    if (!app || !dc)
        return;
    // There are three outcomes. A changed palette invalidates the window and leaves m_selected
    // false, so the destructor restores nothing; a previous palette handed back is put back by the
    // destructor; with neither there is nothing to undo. A caller has to test Changed before it
    // draws.
    if (app->SelectPalette(dc, m_previous)) {
        m_changed = true;
        if (wnd)
            wnd->Invalidate(FALSE);
        return;
    }
    m_selected = m_previous != nullptr;
}

CbarPaletteScope::~CbarPaletteScope() {
    if (m_selected)
        if (CaaApp* app = CaaGetApp())
            app->RestorePalette(m_dc, m_previous);
}

CWnd* ChildAtScreenPoint(CWnd* parent, POINT screen) {
    if (!parent || !parent->m_hWnd)
        return nullptr;
    // Walks the direct children from the top of the z-order down, so where two overlap the front
    // one wins. Hidden children are passed over, and a point on a child's right or bottom edge
    // counts as outside.
    for (CWnd* child = parent->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        if (!(child->GetStyle() & WS_VISIBLE))
            continue;
        CRect rect;
        child->GetWindowRect(&rect);
        if (rect.PtInRect(screen))
            return child;
    }
    return nullptr;
}
