#include "platform/system/LargeMemory.h"

#include <cstdint>

#include <sys/mman.h>

void AdviseLargeBlock(void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    // The huge page of x86-64 and of most arm64 kernels; a block smaller than two of them
    // gains too little to be worth a system call.
    constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
    if (!data || bytes < 2 * kHuge)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t end = (start + bytes) & ~(kHuge - 1);
    if (end > first)
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}
