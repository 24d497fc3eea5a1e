// Views larger than their window: a total size in logical units of a mapping mode, shown
// through the window's scroll bars. Drawing and mouse positions stay in document
// coordinates: the view moves the viewport origin by the scroll position.
#pragma once

#include "platform/docview/CView.h"

class CScrollView : public CView {
public:
    // Total, page and line sizes in logical units of the mapping mode (a zero page or line
    // size: a tenth of the total, and a tenth of the page).
    void SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage = SIZE{0, 0},
                        const SIZE& sizeLine = SIZE{0, 0});
    CSize GetTotalSize() const { return m_totalLog; }
    int GetMapMode() const { return m_nMapMode; }
    // The top-left corner shown, in logical units.
    CPoint GetScrollPosition() const;
    void ScrollToPosition(POINT pt);
    // Device units of the document (pixels of the screen).
    CSize GetTotalDeviceSize() const { return m_totalDev; }

    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;

protected:
    void OnSize(UINT nType, int cx, int cy) override;
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;

private:
    void UpdateBars();
    void UpdateBarsOnce();
    void ScrollTo(int bar, int pos);
    void ScrollBy(int bar, UINT code, UINT thumb);
    // Logical units of the mapping to device pixels (positive sizes).
    CSize ToDevice(SIZE logical) const;

    int m_nMapMode = MM_TEXT;
    CSize m_totalLog, m_totalDev, m_pageDev, m_lineDev;
    CPoint m_scroll; // device pixels
};
