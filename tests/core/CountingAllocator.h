// The core test program's own operator new: it counts allocations and follows the heap's
// size and peak, so that a test can show that a path allocates nothing, or how much a read
// cost at most. The sanitizer builds keep their own allocator (and its checks) instead, and
// HeapIsCounted() says so.
#pragma once

#include <cstddef>

bool HeapIsCounted();
long CountedAllocations();
// The highest the heap stood since the last restart, counted from where it stood then.
void RestartHeapPeak();
std::size_t HeapPeakSinceRestart();
