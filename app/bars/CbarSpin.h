// The flat spin of the control panel's header: two black triangles on the dark face, the
// pressed one nudged a pixel down and right. The step itself is the parent's.
#pragma once

#include "platform/controls/Controls.h"

class CDC;

class CbarSpin : public CSpinButtonCtrl {
public:
    // Both arrows into a client rectangle, the whole rectangle filled.
    static void Paint(CDC* dc, const RECT& client, bool upperPressed, bool lowerPressed);
    // The rows of one triangle: the widest (the base) first, in a half of the given size.
    static int BaseWidth(int width, int halfHeight);

    // The reflected step notification marks the arrow pressed and lets the parent step.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnPaint() override;
    // Painting covers the whole client area, so there is nothing to erase.
    BOOL OnEraseBkgnd(CDC* dc) override;

    bool m_upperPressed = false;
    bool m_lowerPressed = false;
    bool m_pressed = false;
};
