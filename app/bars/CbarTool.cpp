#include "app/bars/CbarTool.h"

BOOL CbarTool::Create(CWnd* pParentWnd) {
    const DWORD style =
        WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC;
    return CreateEx(pParentWnd, 0, style, CRect(0, 0, 0, 0), kBarId);
}
