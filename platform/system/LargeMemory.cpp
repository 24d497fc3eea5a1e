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
// The huge page of x86-64 and of most arm64 kernels. From one of them on, a mapped block
// starts on a huge page boundary: an unaligned one has up to a huge page less a page at
// each end in ordinary pages, which costs a thousand faults to fill where the huge pages
// cost one each.
constexpr std::size_t kHuge = std::size_t{2} << 20;
constexpr std::size_t kAlignedFrom = kHuge;

std::size_t PageRounded(std::size_t bytes) {
    constexpr std::size_t kPage = 4096;
    return (bytes + kPage - 1) & ~(kPage - 1);
}

bool IsMapped(std::size_t bytes) {
    return bytes >= kMappedFrom;
}

// The bytes mapped for a block of `bytes`: whole pages, and from kAlignedFrom on whole huge
// pages when that adds no more than an eighth, so that the block's last part is one huge
// page too. Only a function of the size, so that every call on a block maps the same.
std::size_t MappedBytes(std::size_t bytes) {
    if (bytes >= kAlignedFrom) {
        const std::size_t huge = (bytes + kHuge - 1) & ~(kHuge - 1);
        if (huge - bytes <= bytes / 8)
            return huge;
    }
    return PageRounded(bytes);
}

void* MapBlock(std::size_t bytes) {
    const std::size_t mapped = MappedBytes(bytes);
    const bool aligned = bytes >= kAlignedFrom;
    // An aligned block is cut from a mapping one huge page larger; the ends are given back.
    const std::size_t asked = aligned ? mapped + kHuge : mapped;
    void* raw = ::mmap(nullptr, asked, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    char* block = static_cast<char*>(raw);
    if (aligned) {
        const auto start = reinterpret_cast<std::uintptr_t>(raw);
        block = reinterpret_cast<char*>((start + kHuge - 1) & ~(std::uintptr_t{kHuge} - 1));
        const std::size_t head = static_cast<std::size_t>(block - static_cast<char*>(raw));
        if (head > 0)
            ::munmap(raw, head);
        if (asked - head > mapped)
            ::munmap(block + mapped, asked - head - mapped);
    }
#ifdef MADV_HUGEPAGE
    // The whole mapping takes the advice: advice on a part of it would split it in the
    // system's books, and a split mapping can no longer be moved in one piece.
    ::madvise(block, mapped, MADV_HUGEPAGE);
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
        if (MappedBytes(oldBytes) == MappedBytes(newBytes))
            return block;
        void* moved = ::mremap(block, MappedBytes(oldBytes), MappedBytes(newBytes), MREMAP_MAYMOVE);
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
        ::munmap(block, MappedBytes(bytes));
    else
        std::free(block);
}

bool SystemCanGivePages(std::size_t bytes) {
    if (bytes == 0)
        return true;
    void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return false;
    ::munmap(block, bytes);
    return true;
}
