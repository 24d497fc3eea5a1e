// Process-wide services without objects: start-up and exit, the timer resolution, the
// timer hook that keeps the engine ticking during long drawing, the reserve block that
// makes one failed allocation recoverable, tick arithmetic and bounded text copies.
#pragma once

#include "platform/base/WinDef.h"

#include <cstddef>

// Once per process (later calls answer true at once): timer period, a 4096-byte reserve,
// the device module, and a cleared timer hook. False when no timer period can be set.
bool RuntimeStartup();
void RuntimeShutdown();

// The timer period: the wanted 1 ms within what the system offers.
bool SetTimerPeriod();
void EndTimerPeriod();
UINT GetTimerPeriodInUse();

// later - earlier in unsigned 32-bit arithmetic, right across the wrap of the clock.
inline DWORD TickDifference(DWORD earlier, DWORD later) {
    return later - earlier;
}

// The timer hook: long drawing operations call CallTimerHook so that the engine's tick
// (registered by the global object's Start, CxxGlobal::TickCurrent) keeps running meanwhile.
// Before a global object starts, and after it stops, there is no tick to keep running and
// the call does nothing; the program's start-up test checks the hook it runs with.
using TimerHookFunction = void (*)();
void SetTimerHook(TimerHookFunction hook);
TimerHookFunction GetTimerHook();
void CallTimerHook();
bool ResetTimerHook();
// A periodic thread timer (5 ms for 0) that calls the hook; replaces any earlier one.
// False, with no timer, while no hook is set.
bool StartHookTimer(UINT periodMs = 0);
void StopHookTimer();

// The reserve block: released when an allocation fails so that the retry, and the error
// handling after a failure, find memory; made again afterwards as large as possible.
bool CreateReserve(int size);
void RefillReserve();
void ReleaseReserve();
// The size of the reserve block held now (0 when there is none).
std::size_t GetReserveBlockSize();

// Allocates a block of `size` bytes (a block of 0 bytes is still a valid block); on
// failure releases the reserve, tries once more and refills the reserve. `block` gets
// the block or null. Safe from any thread.
bool AllocateBlock(void*& block, std::size_t size);
template <class T>
bool AllocateBlock(T*& block, std::size_t size) {
    void* p = nullptr;
    bool ok = AllocateBlock(p, size);
    block = static_cast<T*>(p);
    return ok;
}
// Frees the block (if any) and clears the variable.
void FreeBlock(void*& block);
template <class T>
void FreeBlock(T*& block) {
    void* p = block;
    FreeBlock(p);
    block = nullptr;
}
void FreeBlockAndRefillReserve(void*& block);
// Makes the block `size` bytes long, keeping its first `keep` bytes; the default allocator
// grows it in place where it can (a large block's pages are moved, not copied). On failure
// (after the reserve was tried as for AllocateBlock) the block is left as it was.
bool GrowBlock(void*& block, std::size_t size, std::size_t keep);
template <class T>
bool GrowBlock(T*& block, std::size_t size, std::size_t keep) {
    void* p = block;
    bool ok = GrowBlock(p, size, keep);
    block = static_cast<T*>(p);
    return ok;
}

// Where blocks come from; tests replace it to make allocations fail on purpose. Returns
// the previous allocator. Blocks must be freed by the allocator that made them.
struct BlockAllocator {
    void* (*allocate)(std::size_t size);
    void (*release)(void* block);
};
BlockAllocator SetBlockAllocator(BlockAllocator allocator);

// Empties `out` and appends at most n characters of `source` and a terminator (`out`
// holds n + 1 characters).
void CopyTextN(char16_t* out, const char16_t* source, std::size_t n);
void CopyTextNA(char* out, const char* source, std::size_t n);
