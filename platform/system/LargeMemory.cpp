#include "platform/system/LargeMemory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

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

namespace {

// From this size on a growable block is mapped pages: below it the heap serves faster, and
// copying what it holds costs less than a mapping.
constexpr std::size_t kMappedFrom = std::size_t{1} << 20;

std::size_t PageRounded(std::size_t bytes) {
    constexpr std::size_t kPage = 4096;
    return (bytes + kPage - 1) & ~(kPage - 1);
}

bool IsMapped(std::size_t bytes) {
    return bytes >= kMappedFrom;
}

void* MapBlock(std::size_t bytes) {
    void* block =
        ::mmap(nullptr, PageRounded(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    // The whole mapping takes the advice: advice on a part of it would split it in the
    // system's books, and a split mapping can no longer be moved in one piece.
    ::madvise(block, PageRounded(bytes), MADV_HUGEPAGE);
#endif
    return block;
}

} // namespace

void* AllocateGrowableBlock(std::size_t bytes) {
    if (bytes == 0)
        return nullptr;
    if (IsMapped(bytes))
        return MapBlock(bytes);
    void* block = std::malloc(bytes);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void* ResizeGrowableBlock(void* block, std::size_t oldBytes, std::size_t newBytes, std::size_t keepBytes) {
    if (!block)
        return AllocateGrowableBlock(newBytes);
    if (newBytes == 0) {
        FreeGrowableBlock(block, oldBytes);
        return nullptr;
    }
    keepBytes = std::min(keepBytes, std::min(oldBytes, newBytes));
    if (IsMapped(oldBytes) && IsMapped(newBytes)) {
        if (PageRounded(oldBytes) == PageRounded(newBytes))
            return block;
        void* moved = ::mremap(block, PageRounded(oldBytes), PageRounded(newBytes), MREMAP_MAYMOVE);
        if (moved != MAP_FAILED)
            return moved; // the advice moves with the pages
        // A mapping split by advice on a part of it cannot be moved whole: it is copied.
    }
    void* fresh = AllocateGrowableBlock(newBytes);
    if (keepBytes > 0)
        std::memcpy(fresh, block, keepBytes);
    FreeGrowableBlock(block, oldBytes);
    return fresh;
}

void FreeGrowableBlock(void* block, std::size_t bytes) noexcept {
    if (!block)
        return;
    if (IsMapped(bytes))
        ::munmap(block, PageRounded(bytes));
    else
        std::free(block);
}
