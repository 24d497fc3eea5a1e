// The poll timer that drives the application's tick: slow at rest, fast while the engine
// asks for speed, and re-armed only when that wish changes.
#include "app/CMainFrame.h"

#include "app/CVexloraApp.h"
#include "engine/document/settings/CjeGlobal.h"

namespace {

bool EngineWantsSpeed() {
    CjeGlobal* global = CjeGlobal::Get();
    return global && global->IsFast();
}

} // namespace

void CMainFrame::SetPollTimer() {
    PollTimerFast = EngineWantsSpeed();
    if (PollTimerId)
        KillTimer(PollTimerId);
    m_pollPeriod = PollTimerFast ? kFastPollPeriod : kPollPeriod;
    PollTimerId = m_hWnd ? SetTimer(kPollTimer, m_pollPeriod) : 0;
}

void CMainFrame::KillPollTimer() {
    if (PollTimerId && m_hWnd)
        KillTimer(PollTimerId);
    PollTimerId = 0;
}

void CMainFrame::RearmPollTimerIfSpeedChanged() {
    if (EngineWantsSpeed() != PollTimerFast)
        SetPollTimer();
}

void CMainFrame::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kPollTimer || !PollTimerId) {
        CMDIFrameWnd::OnTimer(nIDEvent);
        return;
    }
    // A tick that opens a message box runs the message loop, and with it this timer: the
    // tick must not start again inside itself.
    if (m_inTick)
        return;
    m_inTick = true;
    if (TimerIdle)
        TimerIdle();
    else if (CVexloraApp* app = GetVexloraApp())
        app->OnTimerIdle();
    m_inTick = false;
    CMDIFrameWnd::OnTimer(nIDEvent);
    RearmPollTimerIfSpeedChanged();
}

void CMainFrame::OnEnterIdle(UINT nWhy, CWnd* pWho) {
    CMDIFrameWnd::OnEnterIdle(nWhy, pWho);
    if (EnterIdleWork)
        EnterIdleWork();
    else if (CVexloraApp* app = GetVexloraApp())
        app->OnEnterIdleWork();
}
