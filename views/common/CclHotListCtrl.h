// A list control whose selection follows the pointer: the item under the mouse is selected
// and focused as the mouse moves, so a word or object list reads like a menu.
#pragma once

#include "platform/controls/Controls.h"

class CclHotListCtrl : public CListCtrl {
public:
    void OnMouseMove(UINT nFlags, CPoint point) override;
};
