// The poll timer that drives the application's tick: slow while the program settles, fast
// while the engine asks for speed, re-armed only when that wish changes, and stopped at
// rest until a message comes.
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
    m_pollResting = false;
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
    m_pollResting = false;
}

void CMainFrame::WakePollTimer() {
    if (m_pollResting && m_hWnd)
        SetPollTimer();
}

void CMainFrame::RestPollTimerIfAtRest() {
    const CVexloraApp* app = GetVexloraApp();
    if (!PollTimerId || !app || !app->IsAtRest())
        return;
    KillPollTimer();
    m_pollResting = true;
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
    // A tick that found nothing left to do is the last: every tick after it would only
    // wake the program to find the same.
    RestPollTimerIfAtRest();
}

void CMainFrame::OnEnterIdle(UINT nWhy, CWnd* pWho) {
    CMDIFrameWnd::OnEnterIdle(nWhy, pWho);
    if (EnterIdleWork)
        EnterIdleWork();
    else if (CVexloraApp* app = GetVexloraApp())
        app->OnEnterIdleWork();
}
