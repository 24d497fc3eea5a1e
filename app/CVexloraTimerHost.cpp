#include "app/CVexloraTimerHost.h"

#include "app/CMainFrame.h"
#include "app/CVexloraApp.h"
#include "app/CVexloraMissingDialogs.h"
#include "app/bars/CbarCtrl.h"
#include "resources/resource.h"

void CVexloraTimerHost::SwapLamps(CjeDoc& doc, bool waiting) {
    SetLamps(doc, waiting, !waiting);
}

void CVexloraTimerHost::SetLamps(CjeDoc&, bool first, bool second) {
    CMainFrame* frame = m_app.GetMainFrame();
    if (!frame || !frame->m_hWnd)
        return;
    if (auto* panel = dynamic_cast<CbarCtrl*>(frame->GetControlBar(CbarCtrl::kBarId))) {
        panel->SetLampState(CbarCtrl::kReadyLamp, first ? 1 : 0);
        panel->SetLampState(CbarCtrl::kLoggingLamp, second ? 1 : 0);
    }
}

bool CVexloraTimerHost::RunUnits(CjeTimerBases&) {
    TellDialogMissing(IDS_DIALOG_NAME_TIMING_UNITS);
    return false;
}

bool CVexloraTimerHost::RunParameters(CjeTimerParam&, const CjeTimerSetup&) {
    TellDialogMissing(IDS_DIALOG_NAME_TIMING_PARAMETERS);
    return false;
}
