/*
 * Signals and timer ticks are kept as plain state under a mutex, with a condition variable to wake
 * waiters. Setters change the state under the lock and notify after releasing it, and waiters
 * re-check the state under that lock, so a signal sent before a wait begins is not lost. The timer
 * has no thread of its own: whoever calls WaitForTick works out the ticks from the steady clock.
 */
#include "platform/system/Threads.h"

void CEvent::SetEvent() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_set = true;
    }
    if (m_manual)
        m_changed.notify_all();
    else
        m_changed.notify_one();
}

void CEvent::ResetEvent() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_set = false;
}

bool CEvent::Wait(DWORD timeoutMs) {
    std::unique_lock<std::mutex> guard(m_lock);
    if (timeoutMs == INFINITE)
        m_changed.wait(guard, [this] { return m_set; });
    else if (!m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [this] { return m_set; }))
        return false;
    // Cleared under the same lock that saw it set, so two waiters cannot both take one auto-reset
    // signal.
    if (!m_manual)
        m_set = false;
    return true;
}

bool CEvent::IsSet() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_set;
}

void CPeriodicTimer::Start(DWORD firstDueMs, DWORD periodMs) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_running = true;
        m_due = Clock::now() + std::chrono::milliseconds(firstDueMs);
        // A period of 0 becomes 1 ms because WaitForTick divides by it.
        m_period = std::chrono::milliseconds(periodMs ? periodMs : 1);
    }
    m_changed.notify_all();
}

void CPeriodicTimer::Stop() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_running = false;
    }
    m_changed.notify_all();
}

bool CPeriodicTimer::IsRunning() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_running;
}

bool CPeriodicTimer::WaitForTick(DWORD timeoutMs) {
    std::unique_lock<std::mutex> guard(m_lock);
    const auto limit = timeoutMs == INFINITE ? Clock::time_point::max()
                                             : Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (!m_running)
            return false;
        auto now = Clock::now();
        // Due at 100 ms with a period of 50 and woken at 230, the step is 50 * (130 / 50 + 1) =
        // 150: the next tick is due at 250, still on the original grid.
        if (now >= m_due) {
            // Skip ticks that passed unobserved; the next one is due a period from the last.
            m_due += m_period * ((now - m_due) / m_period + 1);
            return true;
        }
        if (now >= limit)
            return false;
        // Start and Stop also wake this wait, and the loop then reads m_running and m_due afresh.
        m_changed.wait_until(guard, std::min(m_due, limit));
    }
}
