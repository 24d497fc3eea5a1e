#include "views/common/CcbInputsGeneric.h"

#include "framework/CaaApp.h"
#include "views/common/SensorIcons.h"

void CcbInputsGeneric::SetIcon(int icon, int second) {
    if (icon == m_icon && second == m_second)
        return;
    m_icon = icon;
    m_second = second;
    if (GetSafeHwnd())
        Invalidate();
}

void CcbInputsGeneric::DrawItem(LPDRAWITEMSTRUCT item) {
    CDC* dc = item ? CDC::FromHandle(item->hDC) : nullptr;
    if (!dc)
        return;
    CPalette* previous = nullptr;
    CaaApp* app = CaaGetApp();
    // A palette realised anew changes the colours the icon would be drawn in: draw again
    // once it has taken effect.
    if (app && app->SelectPalette(dc, previous)) {
        Invalidate();
        return;
    }
    DrawSensorIconEx(dc, item->rcItem, m_icon);
    if (previous)
        dc->SelectPalette(previous, TRUE);
}
