/*
 * Scrolls a document larger than its window by one offset, m_scroll, held in device pixels.
 * SetScrollSizes converts logical sizes to pixels, the unit the bars and scroll steps then use.
 * Bar messages and the wheel end in ScrollTo, which clamps the offset and repaints; OnPrepareDC
 * turns that offset into the viewport origin for drawing.
 */
#include "platform/docview/CScrollView.h"

#include "platform/gdi/CDC.h"
#include "platform/docview/CPrintInfo.h"

#include <algorithm>
#include <cstdlib>

// Mapping modes whose y axis points up give negative device heights, so the absolute values keep
// sizes positive.
CSize CScrollView::ToDevice(SIZE logical) const {
    CDC dc;
    dc.CreateIC();
    dc.SetMapMode(m_nMapMode);
    SIZE s = logical;
    dc.LPtoDP(&s);
    return CSize(std::abs(s.cx), std::abs(s.cy));
}

void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage, const SIZE& sizeLine) {
    // Must be set before the ToDevice calls below, which convert with it.
    m_nMapMode = nMapMode;
    m_totalLog = CSize(sizeTotal.cx, sizeTotal.cy);
    m_totalDev = ToDevice(sizeTotal);
    m_pageDev = ToDevice(sizePage);
    m_lineDev = ToDevice(sizeLine);
    if (m_pageDev.cx == 0)
        m_pageDev.cx = m_totalDev.cx / 10;
    if (m_pageDev.cy == 0)
        m_pageDev.cy = m_totalDev.cy / 10;
    if (m_lineDev.cx == 0)
        m_lineDev.cx = std::max<LONG>(1, m_pageDev.cx / 10);
    if (m_lineDev.cy == 0)
        m_lineDev.cy = std::max<LONG>(1, m_pageDev.cy / 10);
    UpdateBars();
}

CPoint CScrollView::GetScrollPosition() const {
    CDC dc;
    dc.CreateIC();
    dc.SetMapMode(m_nMapMode);
    POINT p{m_scroll.x, m_scroll.y};
    dc.DPtoLP(&p);
    return CPoint(p.x, p.y);
}

// Takes logical units; the absolute y lets modes with an upward y axis scroll down the document,
// and ScrollTo clamps the result.
void CScrollView::ScrollToPosition(POINT pt) {
    CDC dc;
    dc.CreateIC();
    dc.SetMapMode(m_nMapMode);
    dc.LPtoDP(&pt);
    ScrollTo(SB_HORZ, pt.x);
    ScrollTo(SB_VERT, std::abs(pt.y));
}

void CScrollView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
    pDC->SetMapMode(m_nMapMode);
    // A printed page starts at the document's origin: pages choose their own part.
    if (!pDC->IsPrinting())
        pDC->SetViewportOrg(-m_scroll.x, -m_scroll.y);
    CView::OnPrepareDC(pDC, pInfo);
}

void CScrollView::UpdateBars() {
    // Before the window exists the sizes are only stored; OnSize sets the bars later.
    if (!m_hWnd)
        return;
    // Showing one bar narrows the client area for the other: the second pass sees that.
    for (int pass = 0; pass < 2; ++pass)
        UpdateBarsOnce();
}

void CScrollView::UpdateBarsOnce() {
    CRect client;
    GetClientRect(&client);
    for (int bar : {SB_HORZ, SB_VERT}) {
        const LONG total = bar == SB_HORZ ? m_totalDev.cx : m_totalDev.cy;
        const LONG page = bar == SB_HORZ ? client.Width() : client.Height();
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_ALL;
        info.nMin = 0;
        // The range's end is inclusive: for a total of 1000 and a client of 300, nMax is 999,
        // nPage 300 and the last position 700.
        info.nMax = std::max<LONG>(0, total - 1);
        info.nPage = static_cast<UINT>(std::max<LONG>(0, std::min(page, total)));
        LONG& pos = bar == SB_HORZ ? m_scroll.x : m_scroll.y;
        // Writes through to m_scroll: if that client grows to 400, an offset of 700 drops to 600.
        pos = std::clamp<LONG>(pos, 0, std::max<LONG>(0, total - page));
        info.nPos = pos;
        SetScrollInfo(bar, &info, TRUE);
        ShowScrollBar(bar, total > page);
    }
}

// Without a window the client counts as empty, so the offset may reach the whole total until
// UpdateBars clamps it.
void CScrollView::ScrollTo(int bar, int pos) {
    CRect client;
    if (m_hWnd)
        GetClientRect(&client);
    const LONG total = bar == SB_HORZ ? m_totalDev.cx : m_totalDev.cy;
    const LONG page = bar == SB_HORZ ? client.Width() : client.Height();
    LONG& current = bar == SB_HORZ ? m_scroll.x : m_scroll.y;
    const LONG target = std::clamp<LONG>(pos, 0, std::max<LONG>(0, total - page));
    if (target == current)
        return;
    current = target;
    if (m_hWnd) {
        SetScrollPos(bar, target, TRUE);
        Invalidate(TRUE);
    }
}

void CScrollView::ScrollBy(int bar, UINT code, UINT thumb) {
    const LONG line = bar == SB_HORZ ? m_lineDev.cx : m_lineDev.cy;
    CRect client;
    GetClientRect(&client);
    const LONG page = bar == SB_HORZ ? client.Width() : client.Height();
    const LONG current = bar == SB_HORZ ? m_scroll.x : m_scroll.y;
    switch (code) {
    case SB_LINEUP:
        ScrollTo(bar, current - line);
        break;
    case SB_LINEDOWN:
        ScrollTo(bar, current + line);
        break;
    case SB_PAGEUP:
        ScrollTo(bar, current - page);
        break;
    case SB_PAGEDOWN:
        ScrollTo(bar, current + page);
        break;
    case SB_TOP:
        ScrollTo(bar, 0);
        break;
    case SB_BOTTOM:
        // Passes the whole total and relies on ScrollTo to stop one client size short of it.
        ScrollTo(bar, bar == SB_HORZ ? m_totalDev.cx : m_totalDev.cy);
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        // The bar's range is in device pixels, so the thumb position needs no conversion.
        ScrollTo(bar, static_cast<int>(thumb));
        break;
    default:
        break;
    }
}

void CScrollView::OnSize(UINT nType, int cx, int cy) {
    CView::OnSize(nType, cx, cy);
    UpdateBars();
}

void CScrollView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*) {
    ScrollBy(SB_VERT, nSBCode, nPos);
}

void CScrollView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar*) {
    ScrollBy(SB_HORZ, nSBCode, nPos);
}

BOOL CScrollView::OnMouseWheel(UINT, short zDelta, CPoint) {
    // Three lines a notch, as the platform's default.
    const int lines = -zDelta * 3 / 120;
    // A delta of 120 gives -3 lines, so with 10-pixel lines the offset goes from 200 to 170.
    ScrollTo(SB_VERT, m_scroll.y + lines * m_lineDev.cy);
    return TRUE;
}
