#include "platform/system/LargeMemory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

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

// Pages of freed mapped blocks, kept for the next large block. A table or a recording that
// is filled, written and dropped, then filled again, would otherwise fault in every page
// afresh each time; on a virtual machine whose host takes freed pages back, that costs more
// than the work done on them. The kept pages are marked free to the system (MADV_FREE): it
// may take them back whenever it needs memory, without writing them anywhere, so keeping
// them costs nothing a busy machine would notice. Regions are kept sorted by address, with
// neighbours joined, so that a block can grow into the pages just after it.
struct KeptRegion {
    char* start;
    std::size_t bytes;
    char* end() const { return start + bytes; }
};

struct KeptPages {
    std::mutex lock;
    std::vector<KeptRegion> regions; // sorted by start, never touching
    std::size_t bytes = 0;
    std::size_t limit = 0;
};

// One sixteenth of the machine's memory, between 64 MiB and 1 GiB.
std::size_t KeptLimit() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long page = ::sysconf(_SC_PAGESIZE);
    const std::size_t total =
        pages > 0 && page > 0 ? static_cast<std::size_t>(pages) * static_cast<std::size_t>(page) : 0;
    // Whole pages: what passes the limit is given back by the page.
    const std::size_t limit = std::clamp(total / 16, std::size_t{64} << 20, std::size_t{1} << 30);
    return limit & ~(std::size_t{4095});
}

KeptPages& Kept() {
    // Never destroyed: blocks may be freed by other objects' destructors at exit.
    static KeptPages* kept = [] {
        auto* k = new KeptPages;
        k->limit = KeptLimit();
        return k;
    }();
    return *kept;
}

// Takes `bytes` from the start of the kept region at `i`.
char* TakeFrom(KeptPages& kept, std::size_t i, std::size_t bytes) {
    KeptRegion& r = kept.regions[i];
    char* taken = r.start;
    r.start += bytes;
    r.bytes -= bytes;
    kept.bytes -= bytes;
    if (r.bytes == 0)
        kept.regions.erase(kept.regions.begin() + static_cast<std::ptrdiff_t>(i));
    return taken;
}

// The smallest kept region that holds `bytes`, taken from its start; null when none does.
char* TakeKept(std::size_t bytes) {
    KeptPages& kept = Kept();
    std::lock_guard<std::mutex> hold(kept.lock);
    std::size_t best = kept.regions.size();
    for (std::size_t i = 0; i < kept.regions.size(); ++i) {
        const std::size_t size = kept.regions[i].bytes;
        if (size >= bytes && (best == kept.regions.size() || size < kept.regions[best].bytes))
            best = i;
    }
    return best == kept.regions.size() ? nullptr : TakeFrom(kept, best, bytes);
}

// Takes `bytes` of kept pages that start exactly at `at`; false when they are not all kept.
bool TakeKeptAt(char* at, std::size_t bytes) {
    KeptPages& kept = Kept();
    std::lock_guard<std::mutex> hold(kept.lock);
    const auto it = std::lower_bound(kept.regions.begin(), kept.regions.end(), at,
                                     [](const KeptRegion& r, char* p) { return r.start < p; });
    if (it == kept.regions.end() || it->start != at || it->bytes < bytes)
        return false;
    TakeFrom(kept, static_cast<std::size_t>(it - kept.regions.begin()), bytes);
    return true;
}

// Keeps the mapped pages [start, start + bytes), page-aligned, for a later block; gives the
// system back whatever passes the limit.
void KeepPages(char* start, std::size_t bytes) {
    if (bytes == 0)
        return;
#ifdef MADV_FREE
    if (::madvise(start, bytes, MADV_FREE) != 0) {
        ::munmap(start, bytes);
        return;
    }
#else
    ::munmap(start, bytes);
    return;
#endif
    KeptPages& kept = Kept();
    std::lock_guard<std::mutex> hold(kept.lock);
    auto it = std::lower_bound(kept.regions.begin(), kept.regions.end(), start,
                               [](const KeptRegion& r, char* p) { return r.start < p; });
    try {
        it = kept.regions.insert(it, KeptRegion{start, bytes});
    } catch (...) {
        // No room to note them: they go back to the system at once.
        ::munmap(start, bytes);
        return;
    }
    kept.bytes += bytes;
    if (auto next = it + 1; next != kept.regions.end() && it->end() == next->start) {
        it->bytes += next->bytes;
        kept.regions.erase(next);
    }
    if (it != kept.regions.begin()) {
        if (auto prev = it - 1; prev->end() == it->start) {
            prev->bytes += it->bytes;
            kept.regions.erase(it);
        }
    }
    // Past the limit the highest pages go back first. Which ones matters little, as long as
    // the kept ones stay within the limit; the last region is the one that costs nothing to
    // shorten or drop from the list.
    while (kept.bytes > kept.limit) {
        KeptRegion& last = kept.regions.back();
        const std::size_t give = std::min(last.bytes, kept.bytes - kept.limit);
        ::munmap(last.end() - give, give);
        last.bytes -= give;
        kept.bytes -= give;
        if (last.bytes == 0)
            kept.regions.pop_back();
    }
}

void* MapOrReuse(std::size_t bytes) {
    if (char* kept = TakeKept(MappedBytes(bytes)))
        return kept;
    return MapBlock(bytes);
}

} // namespace

std::size_t GrowableBlockPagesKept() {
    KeptPages& kept = Kept();
    std::lock_guard<std::mutex> hold(kept.lock);
    return kept.bytes;
}

void* AllocateGrowableBlock(std::size_t bytes) {
    if (bytes == 0)
        return nullptr;
    if (IsMapped(bytes))
        return MapOrReuse(bytes);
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
    if (!IsMapped(oldBytes) && !IsMapped(newBytes)) {
        // The heap grows a block where it stands when it can.
        void* grown = std::realloc(block, newBytes);
        if (!grown)
            throw std::bad_alloc();
        return grown;
    }
    if (IsMapped(oldBytes) && IsMapped(newBytes)) {
        const std::size_t had = MappedBytes(oldBytes);
        const std::size_t wants = MappedBytes(newBytes);
        char* start = static_cast<char*>(block);
        if (wants == had)
            return block;
        if (wants < had) {
            KeepPages(start + wants, had - wants);
            return block;
        }
        // Growing: into kept pages just after the block, else by moving the block's pages to
        // a larger mapping (no byte is copied, and a recording's last items cost what its
        // first did), else, for a block whose pages cannot move in one piece, into a kept
        // region that holds it all.
        if (TakeKeptAt(start + had, wants - had))
            return block;
        void* moved = ::mremap(block, had, wants, MREMAP_MAYMOVE);
        if (moved != MAP_FAILED)
            return moved; // the advice moves with the pages
        if (char* kept = TakeKept(wants)) {
            std::memcpy(kept, block, keepBytes);
            KeepPages(start, had);
            return kept;
        }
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
        KeepPages(static_cast<char*>(block), MappedBytes(bytes));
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
