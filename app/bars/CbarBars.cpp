#include "app/bars/CbarBars.h"

BOOL CbarBars::Create(CWnd* pParentWnd) {
    if (!CSizingControlBar::Create(u"Bars", pParentWnd, kBarId, WS_CHILD | WS_VISIBLE | CBRS_TOP))
        return FALSE;
    SetBarStyle(GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
    return TRUE;
}
