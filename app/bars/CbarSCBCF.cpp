/*
 * Shared work of the display bars: it sets up slot tips, lays slots out only when a paint needs
 * it, and passes palette changes to the application.
 */
#include "app/bars/CbarSCBCF.h"

#include "framework/CaaApp.h"
#include "views/common/CctTooltipCtrl.h"

bool CbarSCBCF::CreateSlotTip(CctTooltipCtrl& tip, CctTooltipCtrlInfo* info) {
    if (!tip.Create(this, TTS_ALWAYSTIP))
        return false;
    tip.SetInfo(info);
    tip.SetMaxTipWidth(0x7FFF);
    tip.SetDelayTime(TTDT_AUTOPOP, 0x7FFF);
    tip.SetDelayTime(TTDT_INITIAL, 200);
    tip.SetDelayTime(TTDT_RESHOW, 200);
    tip.SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return true;
}

bool CbarSCBCF::PrepareSlots() {
    if (m_linked)
        TakeRecords();
    if (!HasSlots())
        return false;
    // LayoutStale compares the client area with m_layoutRect, so the rectangle is stored first;
    // LayOutSlots then places the slots inside it.
    if (LayoutStale()) {
        GetClientRect(&m_layoutRect);
        LayOutSlots();
        m_laidOut = true;
    }
    return true;
}

void CbarSCBCF::OnSize(UINT nType, int cx, int cy) {
    CSizingControlBarCF::OnSize(nType, cx, cy);
    m_laidOut = false;
    Invalidate();
}

void CbarSCBCF::OnPaletteChanged(CWnd* pFocusWnd) {
    if (CaaApp* app = CaaGetApp())
        app->OnPaletteChanged(this, pFocusWnd);
}
