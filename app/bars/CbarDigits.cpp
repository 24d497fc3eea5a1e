#include "app/bars/CbarDigits.h"

BOOL CbarDigits::Create(CWnd* pParentWnd) {
    if (!CSizingControlBar::Create(u"Digits", pParentWnd, kBarId, WS_CHILD | WS_VISIBLE | CBRS_TOP))
        return FALSE;
    SetBarStyle(GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
    return TRUE;
}
