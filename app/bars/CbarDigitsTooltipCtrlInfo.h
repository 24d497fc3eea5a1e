// The texts of the Digits bar's two-line slot tips.
#pragma once

#include "core/CxxTString.h"
#include "views/common/CctTooltipCtrl.h"

class CbarDigits;

// The two-line tip texts of a read-out: tool index i is slot i.
class CbarDigitsTooltipCtrlInfo : public CctTooltipCtrlInfo {
public:
    explicit CbarDigitsTooltipCtrlInfo(CbarDigits* bar) : m_bar(bar) {}
    bool HasTip(int index) override;
    void GetName(int index, CxxTString& out) override;
    void GetUnits(int index, CxxTString& out) override;
    void GetExtra(int index, CxxTString& out) override;

private:
    CbarDigits* m_bar;
};
