// A window timer that knows whether it runs; starting it again restarts it.
#pragma once

#include "platform/base/WinDef.h"

class CWnd;

class CaaWndTimer {
public:
    CaaWndTimer() = default;
    virtual ~CaaWndTimer() = default;
    // Stops a running timer, then sets it on the window; the answer is the timer (0 on failure).
    virtual UINT_PTR Start(CWnd* pWnd, UINT nElapse);
    virtual void Stop(CWnd* pWnd);
    bool IsRunning() const { return m_nRunning != 0; }

    UINT_PTR m_nTimerId = 1;
    UINT_PTR m_nRunning = 0;
};
