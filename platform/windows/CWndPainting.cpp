// Painting a window (invalid areas, redrawing, scrolling its contents), its own scroll bars,
// capture and timers.
#include "platform/windows/CWnd.h"

#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/qt/QtWindow.h"

#include <QPainter>

#include <algorithm>

using namespace winqt;

// ---- Painting -------------------------------------------------------------------------------

void CWnd::Invalidate(BOOL bErase) {
    // A null rectangle stands for the whole client area.
    InvalidateRect(nullptr, bErase);
}

void CWnd::InvalidateRect(const RECT* rect, BOOL bErase) {
    WindowRecord* r = Record(m_hWnd);
    if (!r || !r->widget)
        return;
    // A self-painting window leaves its pending areas to the toolkit, so bErase has no effect on
    // it. The rectangle is in client coordinates and is shifted to the widget's.
    if (r->selfPainting) {
        r->widget->update(rect ? ToQRect(*rect).translated(r->ClientOrigin()) : r->widget->rect());
        return;
    }
    QRect client(QPoint(0, 0), r->ClientRectInWidget().size());
    // In a client area of 200 by 100, a rectangle from (150, 50) to (300, 300) is cut to 50 by 50.
    // One lying wholly outside schedules no paint.
    QRect area = rect ? ToQRect(*rect) & client : client;
    if (area.isEmpty())
        return;
    r->invalid += area;
    // The flag is raised but not lowered here, so an erase asked for earlier survives a later call
    // with bErase false.
    if (bErase)
        r->eraseNeeded = true;
    SchedulePaint();
}

void CWnd::ValidateRect(const RECT* rect) {
    WindowRecord* r = Record(m_hWnd);
    if (!r)
        return;
    if (!rect) {
        r->invalid = QRegion();
        r->eraseNeeded = false;
    } else {
        // Validating a part keeps the erase flag, because what remains invalid may still need its
        // background.
        r->invalid -= ToQRect(*rect);
    }
}

void CWnd::UpdateWindow() {
    // This paints at once, without waiting for the scheduled paint.
    if (WindowRecord* r = Record(m_hWnd))
        PaintNow(*r);
}

BOOL CWnd::RedrawWindow(const RECT* rect, void*, UINT flags) {
    if (!Record(m_hWnd))
        return FALSE;
    if (flags & RDW_INVALIDATE)
        InvalidateRect(rect, (flags & RDW_ERASE) != 0);
    if (flags & RDW_VALIDATE)
        ValidateRect(rect);
    // Children get a null rectangle, so their whole client areas are marked even when rect covers
    // a small part of this window. With RDW_UPDATENOW in the flags they also paint before this
    // window does.
    if (flags & RDW_ALLCHILDREN) {
        for (HWND child : ChildrenOf(m_hWnd))
            if (CWnd* w = FromHandle(child))
                w->RedrawWindow(nullptr, nullptr, flags);
    }
    // Painting comes last so that it covers the areas marked above.
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW))
        UpdateWindow();
    return TRUE;
}

BOOL CWnd::GetUpdateRect(RECT* rect, BOOL) {
    WindowRecord* r = Record(m_hWnd);
    // The bounding box can be larger than the invalid area itself: two small areas in opposite
    // corners report nearly the whole window. GetUpdateRgn gives the exact shape.
    QRect area = r ? r->invalid.boundingRect() : QRect();
    if (rect)
        *rect = area.isEmpty() ? RECT{} : ToRECT(area);
    return !area.isEmpty();
}

int CWnd::GetUpdateRgn(CRgn* region, BOOL) {
    WindowRecord* r = Record(m_hWnd);
    // The caller's object must already hold a region, since the result is written into that one
    // and no new region is attached.
    if (!r || !region || !region->m_hObject)
        return RGN_ERROR;
    const HRGN into = *region;
    ::SetRectRgn(into, 0, 0, 0, 0);
    // The region was emptied first, so its old contents do not mix in. Combining copies each
    // piece, which must then be deleted or its handle would leak.
    for (const QRect& part : r->invalid) {
        const RECT rect = ToRECT(part);
        const HRGN piece = ::CreateRectRgnIndirect(&rect);
        ::CombineRgn(into, into, piece, RGN_OR);
        ::DeleteObject(piece);
    }
    if (r->invalid.isEmpty())
        return NULLREGION;
    return r->invalid.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

void CWnd::SetRedraw(BOOL bRedraw) {
    if (WindowRecord* r = Record(m_hWnd)) {
        // InvalidateRect does not look at this flag, so areas marked while drawing is off are
        // still gathered.
        r->redrawOff = !bRedraw;
        if (r->widget)
            r->widget->setUpdatesEnabled(bRedraw);
    }
}

void CWnd::ScrollWindow(int xAmount, int yAmount, const RECT* lpRect, const RECT* lpClipRect) {
    WindowRecord* r = Record(m_hWnd);
    if (!r || !r->widget || (xAmount == 0 && yAmount == 0))
        return;
    if (!r->selfPainting && r->pictureDropped) {
        // A window that gave its picture up paints the whole area again instead.
        QRect client(QPoint(0, 0), r->ClientRectInWidget().size());
        QRect area = lpRect ? ToQRect(*lpRect) & client : client;
        QRect clip = lpClipRect ? ToQRect(*lpClipRect) & client : client;
        r->pictureHeld -= area & clip;
        r->invalid += area & clip;
        r->eraseNeeded = true;
        SchedulePaint();
    } else if (!r->selfPainting) {
        // The picture has to exist at the right size before its contents can be moved.
        EnsureBackingImage(*r);
        QRect client(QPoint(0, 0), r->BackingSize());
        QRect area = lpRect ? ToQRect(*lpRect) & client : client;
        QRect clip = lpClipRect ? ToQRect(*lpClipRect) & client : client;
        // This is where moved pixels land. In a client area of 100 by 100 scrolled by -10
        // vertically, rows 0 to 89 are filled from rows 10 to 99, and rows 90 to 99 are uncovered.
        QRect moved = area.translated(xAmount, yAmount) & area & clip;
        if (!moved.isEmpty()) {
            // Source and target overlap in the same image, so the pixels are copied out before
            // being drawn back.
            QImage copy = r->backing->copy(moved.translated(-xAmount, -yAmount));
            QPainter p(r->backing.get());
            p.drawImage(moved.topLeft(), copy);
        }
        // The pending invalid area moves with the picture; what was uncovered is invalid.
        QRegion invalid = r->invalid.translated(xAmount, yAmount) & QRegion(clip);
        invalid += QRegion(area & clip).subtracted(QRegion(moved));
        // Invalid parts outside the scrolled area stay where they were; inside it the shifted
        // region replaces the old one.
        r->invalid = (r->invalid.subtracted(QRegion(area & clip))) + invalid;
        r->eraseNeeded = true;
        // The moved picture is shown now, ahead of the paint that fills the uncovered strip.
        ShowBackingArea(*r, area & clip);
        SchedulePaint();
    }
    // Child windows move along just when the whole client area scrolls; with a rectangle given
    // they stay in place.
    if (!lpRect) {
        for (HWND child : ChildrenOf(m_hWnd)) {
            if (QWidget* w = WidgetOf(child))
                w->move(w->pos() + QPoint(xAmount, yAmount));
        }
    }
}

// ---- Capture and timers -----------------------------------------------------------------------

CWnd* CWnd::SetCapture() {
    return FromHandle(::SetCapture(m_hWnd));
}

CWnd* CWnd::GetCapture() {
    return FromHandle(::GetCapture());
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer) {
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
    return ::KillTimer(m_hWnd, nIDEvent);
}

// ---- Scroll bars -------------------------------------------------------------------------------

BOOL CWnd::SetScrollInfo(int nBar, const SCROLLINFO* lpScrollInfo, BOOL bRedraw) {
    WindowRecord* r = Record(m_hWnd);
    // These are the window's own two bars; a scroll bar control is turned away here.
    if (!r || !lpScrollInfo || (nBar != SB_VERT && nBar != SB_HORZ))
        return FALSE;
    SetScrollInfoOf(*r, nBar == SB_VERT, *lpScrollInfo, bRedraw);
    return TRUE;
}

BOOL CWnd::GetScrollInfo(int nBar, SCROLLINFO* lpScrollInfo, UINT nMask) const {
    WindowRecord* r = Record(m_hWnd);
    if (!r || !lpScrollInfo || (nBar != SB_VERT && nBar != SB_HORZ))
        return FALSE;
    const SCROLLINFO& i = ScrollState(*r, nBar == SB_VERT).info;
    // Fields not asked for in nMask keep the caller's values.
    lpScrollInfo->fMask = nMask;
    if (nMask & SIF_RANGE) {
        lpScrollInfo->nMin = i.nMin;
        lpScrollInfo->nMax = i.nMax;
    }
    if (nMask & SIF_PAGE)
        lpScrollInfo->nPage = i.nPage;
    if (nMask & SIF_POS)
        lpScrollInfo->nPos = i.nPos;
    // The tracking position has meaning during a drag; at other times the settled position is
    // given in its place.
    if (nMask & SIF_TRACKPOS)
        lpScrollInfo->nTrackPos = ScrollState(*r, nBar == SB_VERT).tracking ? i.nTrackPos : i.nPos;
    return TRUE;
}

int CWnd::SetScrollPos(int nBar, int nPos, BOOL bRedraw) {
    // The old position has to be read before the new one is stored.
    int old = GetScrollPos(nBar);
    SCROLLINFO info;
    info.fMask = SIF_POS;
    info.nPos = nPos;
    SetScrollInfo(nBar, &info, bRedraw);
    return old;
}

int CWnd::GetScrollPos(int nBar) const {
    SCROLLINFO info;
    // A missing bar also reads as 0, so a caller cannot tell it from a bar at position 0.
    return GetScrollInfo(nBar, &info, SIF_POS) ? info.nPos : 0;
}

void CWnd::SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw) {
    SCROLLINFO info;
    info.fMask = SIF_RANGE;
    info.nMin = nMinPos;
    info.nMax = nMaxPos;
    SetScrollInfo(nBar, &info, bRedraw);
}

void CWnd::GetScrollRange(int nBar, int* lpMinPos, int* lpMaxPos) const {
    SCROLLINFO info;
    GetScrollInfo(nBar, &info, SIF_RANGE);
    if (lpMinPos)
        *lpMinPos = info.nMin;
    if (lpMaxPos)
        *lpMaxPos = info.nMax;
}

int CWnd::GetScrollLimit(int nBar) const {
    SCROLLINFO info;
    if (!GetScrollInfo(nBar, &info, SIF_RANGE | SIF_PAGE))
        return 0;
    // The last position still shows a full page: a range of 0 to 99 with a page of 10 gives 99 - 9
    // = 90. A page of 0 takes nothing off, and a page longer than the range gives nMin.
    return std::max(info.nMax - std::max(static_cast<int>(info.nPage) - 1, 0), info.nMin);
}

void CWnd::ShowScrollBar(UINT nBar, BOOL bShow) {
    // A value other than SB_VERT or SB_HORZ selects both bars.
    DWORD bits = nBar == SB_VERT ? WS_VSCROLL : nBar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL | WS_HSCROLL;
    ModifyStyle(bShow ? 0 : bits, bShow ? bits : 0);
}

BOOL CWnd::EnableScrollBar(int nSBFlags, UINT nArrowFlags) {
    WindowRecord* r = Record(m_hWnd);
    if (!r)
        return FALSE;
    // Arrows are not disabled singly: a request to disable one of them disables the whole bar.
    bool enable = nArrowFlags == ESB_ENABLE_BOTH;
    if (nSBFlags == SB_VERT || nSBFlags == SB_BOTH)
        r->vert.enabled = enable;
    if (nSBFlags == SB_HORZ || nSBFlags == SB_BOTH)
        r->horz.enabled = enable;
    LayoutNonClient(*r);
    return TRUE;
}
