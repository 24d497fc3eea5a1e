// The main tool bar at the top of the frame: the file and window commands and the tools of
// the visible windows.
#pragma once

#include "platform/docview/CControlBar.h"

class CbarTool : public CToolBar {
public:
    static constexpr UINT kBarId = AFX_IDW_TOOLBAR;
    // The flat bar with its buttons; false when the window cannot be made.
    BOOL Create(CWnd* pParentWnd);
};
