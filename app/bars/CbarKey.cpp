#include "app/bars/CbarKey.h"

BOOL CbarKey::Create(CWnd* pParentWnd) {
    const DWORD style =
        WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | CBRS_LEFT | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_GRIPPER;
    return CreateBar(pParentWnd, style, kBarId, Kind::Docking, u"Key");
}

bool CbarKey::GetControlText(UINT, CxxTString&) const {
    return false;
}

bool CbarKey::Refill() {
    return false;
}
