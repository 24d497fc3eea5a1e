/*
 * Builds each tip text from the bar's slot at the moment it is asked for, so nothing has to be
 * refreshed when a slot changes. With no bar or no slot at the index, the texts come out empty.
 */
#include "app/bars/CbarDigitsTooltipCtrlInfo.h"

#include "app/bars/CbarDigits.h"
#include "engine/document/settings/CjeGlobal.h"
#include "engine/document/objects/CjeSOB.h"

bool CbarDigitsTooltipCtrlInfo::HasTip(int) {
    return true;
}

void CbarDigitsTooltipCtrlInfo::GetName(int index, CxxTString& out) {
    out.clear();
    const CbarDigitsSlot* slot = m_bar ? m_bar->GetSlot(index) : nullptr;
    if (!slot)
        return;
    CxxTString name = slot->m_name;
    if (!slot->m_secondName.empty())
        name = CxxTString(name + u" " + slot->m_secondName);
    // Both names go in as one, so "A" and "B" are passed on as "A B".
    CjeSOB::ComposeLabel(out, slot->m_tipPrefix, name, CxxTString(), CjeGlobal::UserLabelStyle());
}

void CbarDigitsTooltipCtrlInfo::GetUnits(int index, CxxTString& out) {
    const CbarDigitsSlot* slot = m_bar ? m_bar->GetSlot(index) : nullptr;
    out = slot ? slot->m_units : CxxTString();
}

void CbarDigitsTooltipCtrlInfo::GetExtra(int index, CxxTString& out) {
    const CbarDigitsSlot* slot = m_bar ? m_bar->GetSlot(index) : nullptr;
    out = slot ? slot->m_tipExtra : CxxTString();
}
