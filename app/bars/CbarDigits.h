// The Digits bar: a resizable docking bar that shows the chosen channels while a recording runs.
#pragma once

#include "platform/docview/CControlBar.h"

class CbarDigits : public CSizingControlBar {
public:
    static constexpr UINT kBarId = 8;
    BOOL Create(CWnd* pParentWnd);
};
