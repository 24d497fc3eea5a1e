/*
 * Keeps the process-wide state behind one accessor: the system timer period, a periodic hook timer
 * and a spare memory block. An allocation that fails gives up the spare block, tries once more and
 * then takes a new spare. The block functions share one lock that is not recursive, so the helpers
 * ending in Locked expect it to be held already, while the public functions take it themselves.
 * Start-up sets the period first, and shutdown stops the hook timer first.
 */
#include "core/CxxRuntime.h"

#include "core/CxxDevice.h"

#include "platform/system/Clock.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {
constexpr UINT kRequestedPeriod = 1;
constexpr UINT kDefaultHookPeriod = 5;

void* MallocBlock(std::size_t size) {
    return std::malloc(size);
}
void FreeMallocBlock(void* block) {
    std::free(block);
}

struct State {
    bool started = false;
    UINT periodInUse = 0;
    std::atomic<TimerHookFunction> hook{nullptr};
    UINT_PTR hookTimer = 0;
    // The reserve is touched by worker threads too (download buffers): one lock for it.
    std::mutex reserveLock;
    // The size asked for, kept apart from reserveHeld, which may be smaller when memory was short
    // at the last refill.
    int reserveSize = 0;
    void* reserve = nullptr;
    std::size_t reserveHeld = 0;
    BlockAllocator allocator{MallocBlock, FreeMallocBlock};
};

State& S() {
    // Built at the first call, so the state is ready whichever function is called first.
    static State state;
    return state;
}

void* RawAllocate(std::size_t size) {
    return S().allocator.allocate(size ? size : 1);
}

void RefillLocked() {
    State& s = S();
    if (s.reserve)
        return;
    // Halves the request until one succeeds: 4096, 2048, 1024 and so on down to 1. A size of zero
    // or less makes no reserve.
    for (std::size_t size = static_cast<std::size_t>(std::max(s.reserveSize, 0)); size >= 1; size /= 2) {
        if (void* p = RawAllocate(size)) {
            s.reserve = p;
            s.reserveHeld = size;
            return;
        }
    }
}

void ReleaseLocked() {
    State& s = S();
    if (s.reserve) {
        s.allocator.release(s.reserve);
        s.reserve = nullptr;
        s.reserveHeld = 0;
    }
}
} // namespace

bool RuntimeStartup() {
    State& s = S();
    if (s.started)
        return true;
    // On failure started stays false, so a later call tries the whole start-up again.
    if (!SetTimerPeriod())
        return false;
    CreateReserve(4096);
    // The devices' outcome is recorded there; it never fails the start-up.
    DeviceModuleStartup();
    // Clears a hook set before start-up, so a hook has to be set after it.
    ResetTimerHook();
    s.started = true;
    return true;
}

void RuntimeShutdown() {
    StopHookTimer();
    DeviceModuleShutdown();
    ReleaseReserve();
    EndTimerPeriod();
}

bool SetTimerPeriod() {
    // Each timeBeginPeriod needs a timeEndPeriod with the same value, so the earlier period ends
    // before a new one is recorded.
    EndTimerPeriod();
    TIMECAPS caps;
    if (timeGetDevCaps(&caps, sizeof caps) != TIMERR_NOERROR)
        return false;
    // Clamped to the device's range: with a minimum of 10 the wanted 1 becomes 10.
    UINT period = std::min(std::max(kRequestedPeriod, caps.wPeriodMin), caps.wPeriodMax);
    timeBeginPeriod(period);
    S().periodInUse = period;
    return true;
}

void EndTimerPeriod() {
    State& s = S();
    if (s.periodInUse) {
        timeEndPeriod(s.periodInUse);
        s.periodInUse = 0;
    }
}

UINT GetTimerPeriodInUse() {
    return S().periodInUse;
}

void SetTimerHook(TimerHookFunction hook) {
    S().hook.store(hook);
}

TimerHookFunction GetTimerHook() {
    return S().hook.load();
}

void CallTimerHook() {
    // Loaded once into a local, so a hook cleared by another thread after the test cannot turn
    // this into a call through null.
    if (TimerHookFunction hook = S().hook.load())
        hook();
}

bool ResetTimerHook() {
    StopHookTimer();
    S().hook.store(nullptr);
    return true;
}

bool StartHookTimer(UINT periodMs) {
    StopHookTimer();
    // A timer with no hook would wake the program for nothing: refused, so a caller that
    // forgot SetTimerHook hears it.
    if (!S().hook.load())
        return false;
    // The callback looks the hook up at each tick, so a hook replaced later takes effect without
    // restarting the timer.
    S().hookTimer = StartThreadTimer(periodMs ? periodMs : kDefaultHookPeriod, [] { CallTimerHook(); });
    return S().hookTimer != 0;
}

void StopHookTimer() {
    State& s = S();
    if (s.hookTimer) {
        StopThreadTimer(s.hookTimer);
        s.hookTimer = 0;
    }
}

bool CreateReserve(int size) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.reserveLock);
    ReleaseLocked();
    s.reserveSize = size;
    RefillLocked();
    return true;
}

void RefillReserve() {
    std::lock_guard<std::mutex> guard(S().reserveLock);
    RefillLocked();
}

void ReleaseReserve() {
    std::lock_guard<std::mutex> guard(S().reserveLock);
    ReleaseLocked();
}

std::size_t GetReserveBlockSize() {
    std::lock_guard<std::mutex> guard(S().reserveLock);
    return S().reserveHeld;
}

bool AllocateBlock(void*& block, std::size_t size) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.reserveLock);
    block = RawAllocate(size);
    if (block)
        return true;
    ReleaseLocked();
    block = RawAllocate(size);
    // Runs even when the retry failed; the new reserve may be smaller than the one given up.
    RefillLocked();
    return block != nullptr;
}

bool GrowBlock(void*& block, std::size_t size, std::size_t keep) {
    State& s = S();
    {
        std::lock_guard<std::mutex> guard(s.reserveLock);
        // Only blocks from malloc may go to realloc. With another allocator, or no block yet, the
        // code below allocates, copies and frees.
        if (block && s.allocator.allocate == MallocBlock) {
            void* grown = std::realloc(block, size ? size : 1);
            if (!grown) {
                ReleaseLocked();
                grown = std::realloc(block, size ? size : 1);
                RefillLocked();
            }
            if (!grown)
                return false;
            block = grown;
            return true;
        }
    }
    void* grown = nullptr;
    // The lock was dropped at the end of the scope above because AllocateBlock takes it again.
    if (!AllocateBlock(grown, size))
        return false;
    if (block && keep)
        std::memcpy(grown, block, std::min(keep, size));
    FreeBlock(block);
    block = grown;
    return true;
}

void FreeBlock(void*& block) {
    if (block) {
        std::lock_guard<std::mutex> guard(S().reserveLock);
        S().allocator.release(block);
    }
    block = nullptr;
}

void FreeBlockAndRefillReserve(void*& block) {
    FreeBlock(block);
    RefillReserve();
}

BlockAllocator SetBlockAllocator(BlockAllocator allocator) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.reserveLock);
    BlockAllocator previous = s.allocator;
    // The reserve goes back to the allocator that made it and comes from the new one.
    bool hadReserve = s.reserve != nullptr;
    // Must come before the allocator changes, since the release goes through the current one.
    ReleaseLocked();
    s.allocator =
        allocator.allocate && allocator.release ? allocator : BlockAllocator{MallocBlock, FreeMallocBlock};
    if (hadReserve)
        RefillLocked();
    return previous;
}

namespace {
template <class Char>
void CopyBounded(Char* out, const Char* source, std::size_t n) {
    if (!out)
        return;
    std::size_t i = 0;
    // With n = 3, "abcdef" becomes "abc" and the terminator lands in out[3]; a null source gives
    // an empty text.
    for (; source && i < n && source[i]; ++i)
        out[i] = source[i];
    out[i] = 0;
}
} // namespace

void CopyTextN(char16_t* out, const char16_t* source, std::size_t n) {
    CopyBounded(out, source, n);
}

void CopyTextNA(char* out, const char* source, std::size_t n) {
    CopyBounded(out, source, n);
}
