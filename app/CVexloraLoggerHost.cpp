/*
 * Shows a run's state in the main window and passes its questions to the program's document
 * dialogs. The display methods find the frame and its bars again at each call and do nothing when
 * these are missing, so a run can go on without a window. They ignore the document they are given:
 * all documents share the one progress bar and mode pane.
 */
#include "app/CVexloraLoggerHost.h"

#include "app/CMainFrame.h"
#include "app/CVexloraApp.h"
#include "app/CVexloraDoc.h"
#include "app/CbarStatus.h"
#include "app/bars/CbarCtrl.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocRequests.h"
#include "platform/base/WinCtrls.h"

// The frame object can exist without its window, so both are tested. The cast also gives null when
// the bar under this id is of another class.
CbarStatus* CVexloraLoggerHost::StatusBar() const {
    CMainFrame* frame = m_app.GetMainFrame();
    if (!frame || !frame->m_hWnd)
        return nullptr;
    return dynamic_cast<CbarStatus*>(frame->GetControlBar(AFX_IDW_STATUS_BAR));
}

CaacStatusProgress* CVexloraLoggerHost::Progress() const {
    CbarStatus* status = StatusBar();
    return status ? &status->m_progress : nullptr;
}

void CVexloraLoggerHost::ShowProgress(CjeDoc&) {
    if (CaacStatusProgress* progress = Progress())
        progress->ShowBar(true);
}

// The range message is sent only when a limit changes: positions 10 and 20 in an unchanged 0 to
// 100 send none. The range goes before the position because the control holds a position within
// its current range.
void CVexloraLoggerHost::SetProgress(CjeDoc&, int pos, int low, int high) {
    CaacStatusProgress* progress = Progress();
    if (!progress)
        return;
    if (progress->m_low != low || progress->m_high != high) {
        progress->m_low = low;
        progress->m_high = high;
        if (progress->m_hWnd)
            progress->SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(low), high);
    }
    progress->SetPosClamped(pos);
}

// Puts the position back to the low end before hiding, since ShowProgress sets none and would show
// the old one again.
void CVexloraLoggerHost::HideProgress(CjeDoc&) {
    CaacStatusProgress* progress = Progress();
    if (!progress)
        return;
    progress->SetPosClamped(progress->m_low);
    progress->ShowBar(false);
}

void CVexloraLoggerHost::UpdateModePane(CjeDoc&) {
    if (CbarStatus* status = StatusBar())
        status->UpdateModePane();
}

void CVexloraLoggerHost::RefreshPanelStatus(CjeDoc&) {
    CMainFrame* frame = m_app.GetMainFrame();
    if (!frame || !frame->m_hWnd)
        return;
    if (auto* panel = dynamic_cast<CbarCtrl*>(frame->GetControlBar(CbarCtrl::kBarId)))
        panel->RefreshFromPanel();
}

// The qualified call skips any override in CVexloraDoc. An engine document with another kind of
// owner is left alone.
void CVexloraLoggerHost::ClearFrameworkModified(CjeDoc& doc) {
    // Only the framework's flag: what the engine counts as changed stays for the save
    // question.
    if (auto* owner = dynamic_cast<CVexloraDoc*>(doc.GetOwner()))
        owner->CDocument::SetModifiedFlag(FALSE);
}

// Posted, not sent: the call returns at once and the command runs later from the message loop.
void CVexloraLoggerHost::PostCommand(int command) {
    CMainFrame* frame = m_app.GetMainFrame();
    if (frame && frame->m_hWnd)
        frame->PostMessage(WM_COMMAND, static_cast<WPARAM>(command), 0);
}

// The dialogs of a run are the program's document dialogs, which say so while one is not
// built yet.
bool CVexloraLoggerHost::RunReplayDuration(ReplayDurationRequest& request) {
    return m_app.DocDialogs().ReplayDuration(request);
}

bool CVexloraLoggerHost::RunTimespan(CjdTimespan& timespan) {
    // The driver refused the document's timespan: the dialog starts on one it offers, so
    // that OK does not hand the refused one back.
    CjeTimespanRequest request;
    request.timespan = timespan;
    request.flag = 1;
    request.face = m_app.DocServices().Face();
    if (!m_app.DocDialogs().Timespan(request))
        return false;
    // Reached only on OK, so a cancelled dialog leaves the caller's timespan as it was.
    timespan = request.timespan;
    return true;
}

bool CVexloraLoggerHost::RunStartCondition(CjdStart& start, CjeInputs& inputs) {
    return m_app.DocDialogs().StartCondition(start, inputs);
}

bool CVexloraLoggerHost::RunControl(CjdControl& control, CjeInputs& inputs) {
    return m_app.DocDialogs().Control(control, inputs);
}
