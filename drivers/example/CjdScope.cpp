/*
 * Runs a worker thread that steps the face's stream at a steady pace. Start prepares the timer
 * before the thread begins; each pass of Run then waits in WaitTimer and, while running and
 * enabled are both set, calls the face under its lock. Start sets neither flag, so until both are
 * set the passes do no work.
 */
#include "drivers/example/CjdScope.h"

#include "drivers/example/CjdFace.h"
#include "drivers/example/CjdWelcome.h"
#include "drivers/example/CjdxGlobal.h"

CjdScope::CjdScope(CjdFace* owner) : face(owner) {
    InitScopeSetupRecord(&setup);
}

CjdScope::~CjdScope() {
    // Run uses this object's members, so the worker is stopped before they are destroyed.
    CxxThreadMFC::Stop();
}

void CjdScope::OnStopRequested() {
    // Holding the lock keeps the wake from falling between the waiter's test of m_stopRequested
    // and its sleep.
    std::lock_guard<std::mutex> lock(m_timerLock);
    m_timerWake.notify_all();
}

bool CjdScope::Start(const FaceSessionRecord* run) {
    m_scopeActive = true;
    if (run)
        setup = run->scope;
    WorkerStoppedFlag() = false;
    timerValid = false;
    if (period > 0) {
        // First due 1 ms after the start, then every period.
        m_nextTick = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
        timerValid = true;
    }
    m_passes = 0;
    return CxxThreadMFC::Start();
}

bool CjdScope::Stop() {
    // Cleared before the stop, so a pass that has not yet tested the flags makes no further step.
    enabled = false;
    running = false;
    CxxThreadMFC::Stop();
    WorkerStoppedFlag() = true;
    m_scopeActive = false;
    timerValid = false;
    return true;
}

bool CjdScope::WaitTimer() {
    std::unique_lock<std::mutex> lock(m_timerLock);
    if (timerValid) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(period + 1);
        const auto due = m_nextTick < limit ? m_nextTick : limit;
        m_timerWake.wait_until(lock, due, [this] { return m_stopRequested.load(); });
        m_nextTick += std::chrono::milliseconds(period);
        const auto now = std::chrono::steady_clock::now();
        // Missed ticks are not made up. With period 10, a tick due at 110 but reached at 135 would
        // move to 120, so it is set to 135 instead.
        if (m_nextTick < now)
            m_nextTick = now;
    } else {
        // No timer: the face's step sets the pace; a short wait keeps an idle pass from
        // spinning.
        m_timerWake.wait_for(lock, std::chrono::milliseconds(1), [this] { return m_stopRequested.load(); });
    }
    return !m_stopRequested.load();
}

int CjdScope::Run() {
    CjdxWaitCursor::MarkWorkerThread(true);
    if (steps) {
        bool begun = false;
        while (!m_stopRequested.load()) {
            if (!WaitTimer())
                break;
            ++m_passes;
            if (!running.load() || !enabled.load())
                continue;
            std::lock_guard<std::recursive_mutex> lock(face->Lock());
            if (!begun) {
                // Set before the call, so StreamBegin is tried once per run of the thread, even if
                // it fails.
                begun = true;
                if (!face->StreamBegin(this)) {
                    enabled = false;
                    continue;
                }
            }
            if (!face->StreamStep(this))
                enabled = false;
        }
        // StreamEnd runs once after the loop, even if no pass reached StreamBegin. It needs the
        // face's lock, so the thread cannot finish while another thread holds it.
        std::lock_guard<std::recursive_mutex> lock(face->Lock());
        face->StreamEnd(this);
    } else {
        while (!m_stopRequested.load()) {
            if (!WaitTimer())
                break;
            ++m_passes;
            if (running.load() && enabled.load()) {
                std::lock_guard<std::recursive_mutex> lock(face->Lock());
                if (!face->StreamStep(this))
                    enabled = false;
            }
        }
    }
    CjdxWaitCursor::MarkWorkerThread(false);
    return 0;
}
