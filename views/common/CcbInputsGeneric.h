// An owner-drawn button that shows a sensor icon, tinted as buttons show them. The second
// index is a value its dialog keeps with the icon (a colour or a mark): a change of either
// repaints the button.
#pragma once

#include "platform/controls/Controls.h"

class CcbInputsGeneric : public CButton {
public:
    void SetIcon(int icon, int second);
    int GetIconIndex() const { return m_icon; }
    int GetSecondIndex() const { return m_second; }
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

private:
    int m_icon = 0;
    int m_second = 0;
};
