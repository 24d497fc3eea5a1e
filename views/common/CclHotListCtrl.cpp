/*
 * Every mouse move rewrites the selected and focused state of all items from their bounds, so over
 * empty space no item keeps either; the base class then handles the move.
 */
#include "views/common/CclHotListCtrl.h"

void CclHotListCtrl::OnMouseMove(UINT nFlags, CPoint point) {
    const int count = GetItemCount();
    for (int i = 0; i < count; ++i) {
        RECT bounds{};
        const bool under = GetItemRect(i, &bounds, LVIR_BOUNDS) && point.x >= bounds.left &&
                           point.x < bounds.right && point.y >= bounds.top && point.y < bounds.bottom;
        const UINT state = under ? LVIS_SELECTED | LVIS_FOCUSED : 0;
        SetItemState(i, state, LVIS_SELECTED | LVIS_FOCUSED);
    }
    CListCtrl::OnMouseMove(nFlags, point);
}
