// The base of every worker thread: a derived class supplies the body (Run); the base
// starts it, offers a stop request that the body polls, and a 1 ms tick the body may pace
// itself by.
//
// Stop never leaves a body running behind the owner's back: it asks the body to stop,
// waits for it (a body that takes longer than 5 s is still waited for) and joins the
// thread, so nothing the body uses can be freed under it. A derived worker must call Stop
// in its own destructor, before its own members go; the base destructor stops too, for
// bodies that use only what the base holds.
#pragma once

#include "platform/base/WinDef.h"

#include <atomic>
#include <memory>
#include <thread>

class CxxThreadMFC {
public:
    static constexpr DWORD kStopWaitMs = 5000;

    CxxThreadMFC() = default;
    CxxThreadMFC(const CxxThreadMFC&) = delete;
    CxxThreadMFC& operator=(const CxxThreadMFC&) = delete;
    virtual ~CxxThreadMFC();

    // Starts the body on a new thread unless one exists; true when a thread runs (or ran
    // and has not been stopped yet).
    bool Start();
    // Requests the stop and waits for the body to end; false when there was no thread.
    bool Stop();
    // The body; the base returns 0 at once.
    virtual int Run();

    bool HasThread() const { return m_thread.joinable(); }
    // True when the body has returned within the time (the worker's done event).
    bool WaitForBody(DWORD timeoutMs) const;
    // Run's result once the body has returned.
    int GetExitCode() const;

    // Work is enabled (derived workers' own flag); cleared by Start and Stop.
    std::atomic<bool> m_active{false};
    // Set by Stop; every body polls it and returns soon after.
    std::atomic<bool> m_stopRequested{false};

protected:
    // Waits for the next tick of the worker's timer (first 1 ms after the start, then
    // every 1 ms); false once a stop is requested or after the time-out.
    bool WaitForTick(DWORD timeoutMs);
    // Called by Stop after the stop flag is set, to wake a body that blocks elsewhere.
    virtual void OnStopRequested() {}

private:
    struct Shared;
    static void WorkerThreadProc(CxxThreadMFC* self, std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};
