/*
 * Passes a timing run's requests on to the user interface: lamp changes reach the control panel
 * through the main frame, and dialog requests return the answer of the application's document
 * dialogs unchanged.
 */
#include "app/CVexloraTimerHost.h"

#include "app/CMainFrame.h"
#include "app/CVexloraApp.h"
#include "app/bars/CbarCtrl.h"

void CVexloraTimerHost::SwapLamps(CjeDoc& doc, bool waiting) {
    SetLamps(doc, waiting, !waiting);
}

void CVexloraTimerHost::SetLamps(CjeDoc&, bool first, bool second) {
    CMainFrame* frame = m_app.GetMainFrame();
    // The panel is looked up afresh for each change; without a frame window or the panel the
    // change is dropped.
    if (!frame || !frame->m_hWnd)
        return;
    if (auto* panel = dynamic_cast<CbarCtrl*>(frame->GetControlBar(CbarCtrl::kBarId))) {
        panel->SetLampState(CbarCtrl::kReadyLamp, first ? 1 : 0);
        panel->SetLampState(CbarCtrl::kLoggingLamp, second ? 1 : 0);
    }
}

bool CVexloraTimerHost::RunUnits(CjeTimerBases& bases) {
    return m_app.DocDialogs().TimingUnits(bases);
}

bool CVexloraTimerHost::RunParameters(CjeTimerParam& param, const CjeTimerSetup& setup) {
    return m_app.DocDialogs().TimingParameters(param, setup);
}
