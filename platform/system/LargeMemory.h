// Advice for large blocks of memory that are about to be filled: a loaded document's texts
// and values, a table written as text. On a machine where every fresh page costs a fault
// that takes longer than filling it (virtual machines above all), a block filled through
// huge pages costs a few hundred faults where it would otherwise cost tens of thousands.
// The advice changes nothing that the block holds; where the system cannot follow it, it is
// ignored.
#pragma once

#include <cstddef>
#include <new>

// For a block of at least a few megabytes: the whole huge pages inside it are asked to be
// backed by huge pages. Call it before the block is first written.
void AdviseLargeBlock(void* data, std::size_t bytes);

// Blocks for stores that grow while a recording runs. A large block is mapped pages of its
// own, with addresses reserved after it to grow into in place; past them, growing moves the
// pages rather than copying the bytes, and the pages it already holds are never faulted in
// again. A small one is an ordinary heap block. A block of 0 bytes is a null pointer. The
// sizes passed must be the block's own. Failure throws std::bad_alloc and leaves the block
// as it was.
void* AllocateGrowableBlock(std::size_t bytes);
// A block of `newBytes` holding the first `keepBytes` (at most either size) of the old one,
// which is then gone.
void* ResizeGrowableBlock(void* block, std::size_t oldBytes, std::size_t newBytes, std::size_t keepBytes);
// A large block's pages are kept when it is freed, with the addresses it reserved (up to a
// sixteenth of the machine's memory, at most 1 GiB), and given to the next large block, as
// long as the system does not need them first; the bytes of a reused block are whatever they
// were.
void FreeGrowableBlock(void* block, std::size_t bytes) noexcept;
// The bytes of freed blocks' pages kept now.
std::size_t GrowableBlockPagesKept();

// Whether the system would give `bytes` of fresh pages now. The pages are asked for and given
// straight back, untouched, without passing through the heap: a probe block freed through
// the heap would teach it to keep every later block of that size in its own pages.
bool SystemCanGivePages(std::size_t bytes);

// An allocator for containers that may hold millions of elements (the entries of a list of
// texts): their blocks are growable blocks, so a large one is mapped in huge pages and
// reuses the pages of the last one freed.
template <class T>
struct LargeBlockAllocator {
    using value_type = T;
    LargeBlockAllocator() = default;
    template <class U>
    LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T*>(AllocateGrowableBlock(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { FreeGrowableBlock(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const LargeBlockAllocator<U>&) const noexcept {
        return true;
    }
};
