/*
 * Serves milliseconds from a replaceable function or the system's monotonic clock, and hands timer
 * requests to an installed service. Each clock reader looks at the same atomic replacement first,
 * so a test clock drives them alike. The service pointer has a mutex of its own.
 */
#include "platform/system/Clock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>

namespace {
std::atomic<MillisecondClock> g_clock{nullptr};
std::mutex g_timerLock;
ThreadTimerService* g_timers = nullptr;
} // namespace

DWORD timeGetTime() {
    if (MillisecondClock clock = g_clock.load())
        return clock();
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

DWORD CoarseTickCount() {
    if (MillisecondClock clock = g_clock.load())
        return clock();
    // The same monotonic clock as steady_clock, read from the last tick without asking the
    // clock source: several times cheaper on a virtual machine.
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC_COARSE, &now) != 0)
        return timeGetTime();
    const auto ms = static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    // Whole seconds and the nanosecond remainder are joined in 64 bits before the cut: 5 s and
    // 7000000 ns give 5007, and 4294967296 ms gives 0.
    return static_cast<DWORD>(ms);
}

DWORD GetTickCount() {
    return timeGetTime();
}

MillisecondClock SetMillisecondClock(MillisecondClock clock) {
    return g_clock.exchange(clock);
}

MMRESULT timeGetDevCaps(TIMECAPS* caps, UINT size) {
    if (!caps || size < sizeof(TIMECAPS))
        return TIMERR_NOCANDO;
    caps->wPeriodMin = 1;
    caps->wPeriodMax = 1000000;
    return TIMERR_NOERROR;
}

MMRESULT timeBeginPeriod(UINT period) {
    return period == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR;
}

MMRESULT timeEndPeriod(UINT period) {
    return period == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR;
}

ThreadTimerService* SetThreadTimerService(ThreadTimerService* service) {
    std::lock_guard<std::mutex> guard(g_timerLock);
    ThreadTimerService* previous = g_timers;
    g_timers = service;
    return previous;
}

UINT_PTR StartThreadTimer(UINT periodMs, std::function<void()> callback) {
    std::lock_guard<std::mutex> guard(g_timerLock);
    // The lock is held through the call, so the service cannot be swapped between check and use;
    // in turn, its Start and Stop must not call these timer functions on the same thread.
    return g_timers ? g_timers->Start(periodMs, std::move(callback)) : 0;
}

void StopThreadTimer(UINT_PTR id) {
    std::lock_guard<std::mutex> guard(g_timerLock);
    if (g_timers && id)
        g_timers->Stop(id);
}
