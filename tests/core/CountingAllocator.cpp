/*
 * Replaces the global operator new and delete to keep running totals in atomics, which the query
 * functions below read. Each block is added and subtracted at its usable size, so the totals
 * balance. A measurement starts with a restart, runs the code, then asks for the peak. Under the
 * address sanitizer only stubs are built.
 */
#include "tests/core/CountingAllocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include <malloc.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UPEX_ADDRESS_SANITIZER 1
#endif
#endif

#if !defined(__SANITIZE_ADDRESS__) && !defined(UPEX_ADDRESS_SANITIZER)

namespace {

std::atomic<long> g_allocations{0};
std::atomic<std::size_t> g_heapBytes{0};
std::atomic<std::size_t> g_heapPeak{0};
std::atomic<std::size_t> g_heapAtRestart{0};

void Freed(void* p) {
    if (p)
        g_heapBytes.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
    std::free(p);
}

} // namespace

// Kept out of line: inlined into a caller, the compiler pairs the program's new with the
// library's free and warns about a mismatch that is none.
[[gnu::noinline]] void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like exhaustion here, so a zero size asks for
    // one byte.
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    const std::size_t now =
        g_heapBytes.fetch_add(malloc_usable_size(p), std::memory_order_relaxed) + malloc_usable_size(p);
    std::size_t peak = g_heapPeak.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop ends once this value is stored or another thread
    // has recorded one at least as high.
    while (now > peak && !g_heapPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
    return p;
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    Freed(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    Freed(p);
}

bool HeapIsCounted() {
    return true;
}
long CountedAllocations() {
    return g_allocations.load();
}
void RestartHeapPeak() {
    g_heapAtRestart.store(g_heapBytes.load());
    g_heapPeak.store(g_heapBytes.load());
}
std::size_t HeapPeakSinceRestart() {
    const std::size_t base = g_heapAtRestart.load();
    const std::size_t peak = g_heapPeak.load();
    // With 1000 bytes at the restart and a peak of 1500 this gives 500. The comparison keeps the
    // unsigned difference from wrapping if another thread frees memory between the restart's two
    // loads.
    return peak > base ? peak - base : 0;
}

#else

bool HeapIsCounted() {
    return false;
}
long CountedAllocations() {
    return 0;
}
void RestartHeapPeak() {}
std::size_t HeapPeakSinceRestart() {
    return 0;
}

#endif
