// Events, locks and periodic timers for worker threads, on the C++ standard library.
#pragma once

#include "platform/base/WinDef.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

constexpr DWORD INFINITE = 0xFFFFFFFF;

// A signal between threads. An auto-reset event releases one waiter and clears itself; a
// manual-reset event stays set until Reset.
class CEvent {
public:
    explicit CEvent(bool manualReset = false, bool initiallySet = false)
        : m_manual(manualReset), m_set(initiallySet) {}
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    void SetEvent();
    void ResetEvent();
    // True when the event was (or became) set within the time; INFINITE waits for ever.
    bool Wait(DWORD timeoutMs = INFINITE);
    bool IsSet() const;

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_manual;
    bool m_set;
};

// A lock that its owner may take again (as the critical sections of the original).
class CCriticalSection {
public:
    void Lock() { m_lock.lock(); }
    void Unlock() { m_lock.unlock(); }
    bool TryLock() { return m_lock.try_lock(); }
    // For std::lock_guard and std::unique_lock.
    void lock() { m_lock.lock(); }
    void unlock() { m_lock.unlock(); }
    bool try_lock() { return m_lock.try_lock(); }

private:
    std::recursive_mutex m_lock;
};

// A periodic timer that a worker waits on: first due `firstDueMs` after Start, then every
// `periodMs`. Ticks that were missed while nobody waited are not queued up: a wait after
// a late wake-up returns at once, once.
class CPeriodicTimer {
public:
    void Start(DWORD firstDueMs, DWORD periodMs);
    void Stop();
    bool IsRunning() const;
    // Waits for the next tick; false when the timer is stopped or `timeoutMs` passes first.
    bool WaitForTick(DWORD timeoutMs = INFINITE);

private:
    using Clock = std::chrono::steady_clock;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_running = false;
    Clock::time_point m_due{};
    Clock::duration m_period{};
};
