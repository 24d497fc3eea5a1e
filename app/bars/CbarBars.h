// The Bars bar: a resizable docking bar that shows the chosen channels while a recording runs.
#pragma once

#include "platform/docview/CControlBar.h"

class CbarBars : public CSizingControlBar {
public:
    static constexpr UINT kBarId = 7;
    BOOL Create(CWnd* pParentWnd);
};
