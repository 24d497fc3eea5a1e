// The millisecond clock, the timer-resolution calls and thread timers.
//
// The clock is a 32-bit count of milliseconds that wraps about every 49.7 days, as the
// code that measures intervals with it expects (it always subtracts in unsigned 32-bit
// arithmetic). Linux timers need no resolution request, so the period calls only answer.
#pragma once

#include "platform/base/WinDef.h"

#include <functional>

using MMRESULT = UINT;
constexpr MMRESULT TIMERR_NOERROR = 0;
constexpr MMRESULT TIMERR_NOCANDO = 97;

struct TIMECAPS {
    UINT wPeriodMin = 0;
    UINT wPeriodMax = 0;
};

// Milliseconds of a monotonic clock, truncated to 32 bits.
DWORD timeGetTime();
DWORD GetTickCount();
// The same clock read cheaply, for a loop that reads it for every item: the time of the
// system's last tick, up to a few milliseconds behind timeGetTime, and never ahead of a
// timeGetTime read after it. Measure intervals between two of its own reads, or from one
// of them to a later timeGetTime, never from a timeGetTime to a later read of this one.
// The replacement clock when one is set, as timeGetTime.
DWORD CoarseTickCount();

// Replaces the clock (tests that need the wrap or a frozen time); null restores the real
// one. Returns the previous replacement.
using MillisecondClock = DWORD (*)();
MillisecondClock SetMillisecondClock(MillisecondClock clock);

// The finest and coarsest periods the timers offer: 1 ms to 1000000 ms.
MMRESULT timeGetDevCaps(TIMECAPS* caps, UINT size);
MMRESULT timeBeginPeriod(UINT period);
MMRESULT timeEndPeriod(UINT period);

// Thread timers: a periodic callback without a window, run by the user-interface thread's
// event loop. The window layer provides the service; without one no timer can be made.
class ThreadTimerService {
public:
    virtual ~ThreadTimerService() = default;
    // Starts a timer and returns its id (never 0), or 0 when it cannot.
    virtual UINT_PTR Start(UINT periodMs, std::function<void()> callback) = 0;
    virtual void Stop(UINT_PTR id) = 0;
};
// Installs the service and returns the previous one (not owned).
ThreadTimerService* SetThreadTimerService(ThreadTimerService* service);
UINT_PTR StartThreadTimer(UINT periodMs, std::function<void()> callback);
void StopThreadTimer(UINT_PTR id);
