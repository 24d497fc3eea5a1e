/*
 * Answers the tip control's questions from the bar's slots, looked up afresh at each call.
 */
#include "app/bars/CbarTooltipCtrlInfo.h"

#include "app/bars/CbarBars.h"

const CbarBarsSlot* CbarTooltipCtrlInfo::Slot(int index) const {
    // Null without a bar; the getters then empty the caller's string, so no text from an earlier
    // slot is left in it.
    return m_bar ? m_bar->GetSlot(index) : nullptr;
}

bool CbarTooltipCtrlInfo::HasTip(int) {
    return true;
}

void CbarTooltipCtrlInfo::GetName(int index, CxxTString& out) {
    const CbarBarsSlot* slot = Slot(index);
    out = slot ? slot->m_name : CxxTString();
}

void CbarTooltipCtrlInfo::GetUnits(int index, CxxTString& out) {
    const CbarBarsSlot* slot = Slot(index);
    out = slot ? slot->m_units : CxxTString();
}

void CbarTooltipCtrlInfo::GetExtra(int index, CxxTString& out) {
    const CbarBarsSlot* slot = Slot(index);
    out = slot ? slot->m_extra : CxxTString();
}
