// The texts of the Bars bar's two-line slot tips.
#pragma once

#include "core/CxxTString.h"
#include "views/common/CctTooltipCtrl.h"

class CbarBars;
class CbarBarsSlot;

// The two-line tip texts of a slot: tool index i is slot i.
class CbarTooltipCtrlInfo : public CctTooltipCtrlInfo {
public:
    explicit CbarTooltipCtrlInfo(CbarBars* bar) : m_bar(bar) {}
    bool HasTip(int index) override;
    void GetName(int index, CxxTString& out) override;
    void GetUnits(int index, CxxTString& out) override;
    void GetExtra(int index, CxxTString& out) override;

private:
    const CbarBarsSlot* Slot(int index) const;
    CbarBars* m_bar;
};
