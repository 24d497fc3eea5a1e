#include "app/bars/CbarCtrl.h"

BOOL CbarCtrl::Create(CWnd* pParentWnd) {
    const DWORD style = WS_CHILD | WS_VISIBLE | CBRS_LEFT | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_GRIPPER;
    return CreateBar(pParentWnd, style, kBarId, Kind::Docking, u"Control Panel");
}

bool CbarCtrl::GetControlText(UINT, CxxTString&) const {
    return false;
}

void CbarCtrl::RefreshFromPanel() {}
