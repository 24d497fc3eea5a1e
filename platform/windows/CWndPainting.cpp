// Painting a window (invalid areas, redrawing, scrolling its contents), its own scroll bars,
// capture and timers.
#include "platform/windows/CWnd.h"

#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/qt/QtWindow.h"

#include <QImage>

#include <algorithm>
#include <cstring>

using namespace winqt;

namespace {

// Moves the pixels that land in `to` by (dx, dy), from a copy of their sources so that rows
// overlapping each other read what was there before the move.
void MovePixels(QImage& image, const QRegion& to, int dx, int dy) {
    const QRect sources = to.boundingRect().translated(-dx, -dy) & image.rect();
    if (sources.isEmpty())
        return;
    const QImage before = image.copy(sources);
    for (const QRect& part : to) {
        const QRect into = part & image.rect() & sources.translated(dx, dy);
        const std::size_t bytes = static_cast<std::size_t>(into.width()) * sizeof(QRgb);
        for (int y = into.top(); y <= into.bottom(); ++y) {
            const auto* from = reinterpret_cast<const QRgb*>(before.constScanLine(y - dy - sources.top())) +
                               (into.left() - dx - sources.left());
            auto* row = reinterpret_cast<QRgb*>(const_cast<uchar*>(image.constScanLine(y))) + into.left();
            std::memcpy(row, from, bytes);
        }
    }
}

} // namespace

// ---- Painting -------------------------------------------------------------------------------

void CWnd::Invalidate(BOOL bErase) {
    InvalidateRect(nullptr, bErase);
}

void CWnd::InvalidateRect(const RECT* rect, BOOL bErase) {
    WindowRecord* r = Record(m_hWnd);
    if (!r || !r->widget)
        return;
    if (r->selfPainting) {
        r->widget->update(rect ? ToQRect(*rect).translated(r->ClientOrigin()) : r->widget->rect());
        return;
    }
    QRect client(QPoint(0, 0), r->ClientRectInWidget().size());
    QRect area = rect ? ToQRect(*rect) & client : client;
    if (area.isEmpty())
        return;
    r->invalid += area;
    if (bErase)
        r->eraseNeeded = true;
    // Asked inside the window's own paint, the paint's end decides whether it comes again.
    if (!r->painting)
        RequestPaint(*r, area);
}

void CWnd::ValidateRect(const RECT* rect) {
    WindowRecord* r = Record(m_hWnd);
    if (!r)
        return;
    if (!rect) {
        r->invalid = QRegion();
        r->eraseNeeded = false;
    } else {
        r->invalid -= ToQRect(*rect);
    }
}

void CWnd::UpdateWindow() {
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
    if (flags & RDW_ALLCHILDREN) {
        for (HWND child : ChildrenOf(m_hWnd))
            if (CWnd* w = FromHandle(child))
                w->RedrawWindow(nullptr, nullptr, flags);
    }
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW))
        UpdateWindow();
    return TRUE;
}

BOOL CWnd::GetUpdateRect(RECT* rect, BOOL) {
    WindowRecord* r = Record(m_hWnd);
    QRect area = r ? r->invalid.boundingRect() : QRect();
    if (rect)
        *rect = area.isEmpty() ? RECT{} : ToRECT(area);
    return !area.isEmpty();
}

int CWnd::GetUpdateRgn(CRgn* region, BOOL) {
    WindowRecord* r = Record(m_hWnd);
    if (!r || !region || !region->m_hObject)
        return RGN_ERROR;
    const HRGN into = *region;
    ::SetRectRgn(into, 0, 0, 0, 0);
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
        r->redrawOff = !bRedraw;
        if (r->widget)
            r->widget->setUpdatesEnabled(bRedraw);
    }
}

void CWnd::ScrollWindow(int xAmount, int yAmount, const RECT* lpRect, const RECT* lpClipRect) {
    WindowRecord* r = Record(m_hWnd);
    if (!r || !r->widget || (xAmount == 0 && yAmount == 0))
        return;
    if (!r->selfPainting) {
        const QRect client(QPoint(0, 0), r->ClientRectInWidget().size());
        const QRect area = lpRect ? ToQRect(*lpRect) & client : client;
        const QRect clip = lpClipRect ? ToQRect(*lpClipRect) & client : client;
        const QRect scrolled = area & clip;
        // The pending invalid area moves with the pixels.
        const QRegion moved = r->invalid.translated(xAmount, yAmount) & QRegion(scrolled);
        r->invalid = r->invalid.subtracted(QRegion(scrolled)) + moved;
        // The pixels move in the backing store, where drawing outside the paint reads them
        // again; what the move uncovered, or brought from a covered part, is painted anew.
        ScreenSurface surface;
        if (!scrolled.isEmpty() && !r->painting && OpenScreenSurface(*r, surface)) {
            // Only pixels in sight move, and only to places in sight: what lies under a child
            // or another window is theirs.
            const QRect from = scrolled.translated(-xAmount, -yAmount) & scrolled;
            const QRegion valid =
                (QRegion(from) & surface.visible).translated(xAmount, yAmount) & surface.visible;
            MovePixels(*surface.image, valid, xAmount, yAmount);
            CloseScreenSurface(surface, !valid.isEmpty());
            r->invalid += QRegion(scrolled).subtracted(valid);
        } else if (r->widget->isVisible()) {
            r->invalid += scrolled;
        } else {
            // Out of sight nothing shows and its showing paints it all: what the move would
            // uncover is what waits for the paint, as on screen.
            r->invalid +=
                QRegion(scrolled).subtracted(QRegion(scrolled.translated(xAmount, yAmount) & scrolled));
        }
        r->eraseNeeded = true;
        RequestPaint(*r, r->invalid);
    }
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
    lpScrollInfo->fMask = nMask;
    if (nMask & SIF_RANGE) {
        lpScrollInfo->nMin = i.nMin;
        lpScrollInfo->nMax = i.nMax;
    }
    if (nMask & SIF_PAGE)
        lpScrollInfo->nPage = i.nPage;
    if (nMask & SIF_POS)
        lpScrollInfo->nPos = i.nPos;
    if (nMask & SIF_TRACKPOS)
        lpScrollInfo->nTrackPos = ScrollState(*r, nBar == SB_VERT).tracking ? i.nTrackPos : i.nPos;
    return TRUE;
}

int CWnd::SetScrollPos(int nBar, int nPos, BOOL bRedraw) {
    int old = GetScrollPos(nBar);
    SCROLLINFO info;
    info.fMask = SIF_POS;
    info.nPos = nPos;
    SetScrollInfo(nBar, &info, bRedraw);
    return old;
}

int CWnd::GetScrollPos(int nBar) const {
    SCROLLINFO info;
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
    return std::max(info.nMax - std::max(static_cast<int>(info.nPage) - 1, 0), info.nMin);
}

void CWnd::ShowScrollBar(UINT nBar, BOOL bShow) {
    DWORD bits = nBar == SB_VERT ? WS_VSCROLL : nBar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL | WS_HSCROLL;
    ModifyStyle(bShow ? 0 : bits, bShow ? bits : 0);
}

BOOL CWnd::EnableScrollBar(int nSBFlags, UINT nArrowFlags) {
    WindowRecord* r = Record(m_hWnd);
    if (!r)
        return FALSE;
    bool enable = nArrowFlags == ESB_ENABLE_BOTH;
    if (nSBFlags == SB_VERT || nSBFlags == SB_BOTH)
        r->vert.enabled = enable;
    if (nSBFlags == SB_HORZ || nSBFlags == SB_BOTH)
        r->horz.enabled = enable;
    LayoutNonClient(*r);
    return TRUE;
}
