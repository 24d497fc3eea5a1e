/*
 * Keeps the id SetTimer returned in m_nRunning; Stop kills that timer, or merely forgets it
 * without a window.
 */
#include "framework/CaaWndTimer.h"

#include "platform/windows/CWnd.h"

UINT_PTR CaaWndTimer::Start(CWnd* pWnd, UINT nElapse) {
    Stop(pWnd);
    m_nRunning = pWnd ? pWnd->SetTimer(m_nTimerId, nElapse) : 0;
    return m_nRunning;
}

void CaaWndTimer::Stop(CWnd* pWnd) {
    if (!m_nRunning)
        return;
    if (pWnd)
        pWnd->KillTimer(m_nRunning);
    m_nRunning = 0;
}
