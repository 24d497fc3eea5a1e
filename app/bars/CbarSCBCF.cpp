#include "app/bars/CbarSCBCF.h"

#include "views/common/CctTooltipCtrl.h"

bool CbarSCBCF::CreateSlotTip(CctTooltipCtrl& tip, CctTooltipCtrlInfo* info) {
    if (!tip.Create(this, TTS_ALWAYSTIP))
        return false;
    tip.SetInfo(info);
    tip.SetMaxTipWidth(0x7FFF);
    tip.SetDelayTime(TTDT_AUTOPOP, 0x7FFF);
    tip.SetDelayTime(TTDT_INITIAL, 200);
    tip.SetDelayTime(TTDT_RESHOW, 200);
    tip.SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return true;
}
