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
// The huge page of x86-64 and of most arm64 kernels. A mapped block starts on one and its
// pages are opened to writing in whole ones, so that every part of it can be backed by huge
// pages: a huge page costs one fault where its ordinary pages cost five hundred.
constexpr std::size_t kHuge = std::size_t{2} << 20;
// The address space a new mapped block reserves to grow into: at least this, and eight times
// what it first holds. Only the part that is opened to writing counts against the memory the
// system lends; the rest is addresses, of which a 64-bit process has plenty.
constexpr std::size_t kReservedAtLeast = std::size_t{32} << 20;

std::size_t HugeRounded(std::size_t bytes) {
    return (bytes + kHuge - 1) & ~(kHuge - 1);
}

// The addresses a block that opens `open` bytes reserves, new or moved.
std::size_t ReservedFor(std::size_t open) {
    return HugeRounded(std::max(kReservedAtLeast, 8 * open));
}

bool IsMapped(std::size_t bytes) {
    return bytes >= kMappedFrom;
}

// A mapped block and the addresses it may grow into: [start, start + reserved) is mapped,
// its first `open` bytes readable and writable, the rest not accessible. `held` of the open
// bytes are pages that a freed block left there (counted while the range is kept).
struct Range {
    char* start;
    std::size_t reserved;
    std::size_t open;
    std::size_t held;
};

// The mapped blocks in use, and the ranges of freed ones whose pages are kept for the next
// large block. A table or a recording that is filled, written and dropped, then filled
// again, would otherwise fault in every page afresh each time; on a virtual machine whose
// host takes freed pages back, that costs more than the work done on them. The kept pages
// are marked free to the system (MADV_FREE): it may take them back whenever it needs memory,
// without writing them anywhere, so keeping them costs nothing a busy machine would notice.
// A kept range keeps its addresses too, so that the block that takes it grows in place over
// pages that are already there, however many blocks grow side by side.
struct Ranges {
    std::mutex lock;
    std::vector<Range> used;   // sorted by start
    std::vector<Range> kept;   // oldest first
    std::size_t keptBytes = 0; // the held bytes of the kept ranges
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

Ranges& All() {
    // Never destroyed: blocks may be freed by other objects' destructors at exit.
    static Ranges* ranges = [] {
        auto* r = new Ranges;
        r->limit = KeptLimit();
        return r;
    }();
    return *ranges;
}

// Maps `reserved` bytes, not accessible, starting on a huge page boundary; null when the
// system has no room.
char* Reserve(std::size_t reserved) {
    // Cut from a mapping one huge page larger; the ends are given back.
    const std::size_t asked = reserved + kHuge;
    // Addresses that cannot be written are not lent memory: opening a part of them is what
    // asks the system for it, and fails as a large mapping would when it has none to lend.
    void* raw = ::mmap(nullptr, asked, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto address = reinterpret_cast<std::uintptr_t>(raw);
    char* start = reinterpret_cast<char*>((address + kHuge - 1) & ~(std::uintptr_t{kHuge} - 1));
    const std::size_t head = static_cast<std::size_t>(start - static_cast<char*>(raw));
    if (head > 0)
        ::munmap(raw, head);
    if (asked - head > reserved)
        ::munmap(start + reserved, asked - head - reserved);
#ifdef MADV_HUGEPAGE
    // The whole range takes the advice, so that each part opened later keeps it.
    ::madvise(start, reserved, MADV_HUGEPAGE);
#endif
    return start;
}

// Opens `r` to writing up to `open` bytes (whole huge pages); false when the system will not
// lend the memory.
bool OpenTo(Range& r, std::size_t open) {
    if (open <= r.open)
        return true;
    if (::mprotect(r.start + r.open, open - r.open, PROT_READ | PROT_WRITE) != 0)
        return false;
    r.open = open;
    return true;
}

std::vector<Range>::iterator FindUsed(Ranges& all, const void* block) {
    const auto it = std::lower_bound(all.used.begin(), all.used.end(), block,
                                     [](const Range& r, const void* p) { return r.start < p; });
    if (it == all.used.end() || it->start != block)
        std::abort(); // not a mapped growable block: the caller's sizes are wrong
    return it;
}

void NoteUsed(Ranges& all, const Range& r) {
    const auto it = std::lower_bound(all.used.begin(), all.used.end(), r.start,
                                     [](const Range& u, const char* p) { return u.start < p; });
    all.used.insert(it, r);
}

// Gives kept pages back, the oldest ranges first, until the kept ones are within the limit.
void TrimKept(Ranges& all) {
    while (all.keptBytes > all.limit && !all.kept.empty()) {
        Range& oldest = all.kept.front();
        const std::size_t excess = all.keptBytes - all.limit;
        if (oldest.held > excess) {
            // Part of it: the pages at its end go, the range stays.
            const std::size_t give = (excess + 4095) & ~std::size_t{4095};
            ::madvise(oldest.start + oldest.held - give, give, MADV_DONTNEED);
            oldest.held -= give;
            all.keptBytes -= give;
            continue;
        }
        ::munmap(oldest.start, oldest.reserved);
        all.keptBytes -= oldest.held;
        all.kept.erase(all.kept.begin());
    }
}

// A mapped block of at least `bytes`: a kept range when one can hold it (the one whose pages
// fit it best, else the one with the most pages), else a fresh one.
void* MapBlock(std::size_t bytes) {
    const std::size_t open = HugeRounded(bytes);
    Ranges& all = All();
    std::lock_guard<std::mutex> hold(all.lock);
    all.used.reserve(all.used.size() + 1); // so that noting the block cannot fail
    std::size_t best = all.kept.size();
    for (std::size_t i = 0; i < all.kept.size(); ++i) {
        const Range& r = all.kept[i];
        if (r.reserved < open)
            continue;
        if (best == all.kept.size()) {
            best = i;
            continue;
        }
        const Range& b = all.kept[best];
        const bool fits = r.held >= open;
        const bool bestFits = b.held >= open;
        if (fits ? !bestFits || r.held < b.held : !bestFits && r.held > b.held)
            best = i;
    }
    if (best < all.kept.size()) {
        Range r = all.kept[best];
        if (OpenTo(r, open)) {
            all.keptBytes -= r.held;
            r.held = 0;
            all.kept.erase(all.kept.begin() + static_cast<std::ptrdiff_t>(best));
            NoteUsed(all, r);
            return r.start;
        }
    }
    const std::size_t reserved = ReservedFor(open);
    Range r{Reserve(reserved), reserved, 0, 0};
    if (!r.start)
        throw std::bad_alloc();
    if (!OpenTo(r, open)) {
        ::munmap(r.start, reserved);
        throw std::bad_alloc();
    }
    NoteUsed(all, r);
    return r.start;
}

void UnmapBlock(void* block) noexcept {
    Ranges& all = All();
    std::lock_guard<std::mutex> hold(all.lock);
    const auto it = FindUsed(all, block);
    Range r = *it;
    all.used.erase(it);
#ifdef MADV_FREE
    if (::madvise(r.start, r.open, MADV_FREE) == 0) {
        try {
            r.held = r.open;
            all.kept.push_back(r);
            all.keptBytes += r.held;
            TrimKept(all);
            return;
        } catch (...) {
            // No room to note it: it goes back to the system at once.
        }
    }
#endif
    ::munmap(r.start, r.reserved);
}

// The mapped block at `block` grown to hold `bytes`, in place within its range when it can,
// else moved to a larger range with `keepBytes` of it.
void* GrowMapped(void* block, std::size_t bytes, std::size_t keepBytes) {
    const std::size_t open = HugeRounded(bytes);
    Ranges& all = All();
    {
        std::lock_guard<std::mutex> hold(all.lock);
        const auto it = FindUsed(all, block);
        if (open <= it->reserved) {
            if (!OpenTo(*it, open))
                throw std::bad_alloc();
            return block;
        }
        // Moving its pages to a new range copies no byte and keeps them all.
        const Range old = *it;
        all.used.reserve(all.used.size() + 1); // so that noting the moved block cannot fail
        const std::size_t reserved = ReservedFor(open);
        Range moved{Reserve(reserved), reserved, 0, 0};
        if (!moved.start)
            throw std::bad_alloc();
        // The new range is opened past where the pages will land first: once they have
        // moved, nothing can fail, and a failure before leaves the block as it was.
        moved.open = old.open;
        if (!OpenTo(moved, open)) {
            ::munmap(moved.start, reserved);
            throw std::bad_alloc();
        }
        void* to = ::mremap(old.start, old.open, old.open, MREMAP_MAYMOVE | MREMAP_FIXED, moved.start);
        if (to != MAP_FAILED) {
            ::munmap(old.start + old.open, old.reserved - old.open);
            all.used.erase(FindUsed(all, block));
            NoteUsed(all, moved);
            return moved.start;
        }
        // Pages that cannot move in one piece (advice on a part of the block split its
        // mapping) are copied below.
        ::munmap(moved.start, reserved);
    }
    void* fresh = MapBlock(bytes);
    std::memcpy(fresh, block, keepBytes);
    UnmapBlock(block);
    return fresh;
}

} // namespace

std::size_t GrowableBlockPagesKept() {
    Ranges& all = All();
    std::lock_guard<std::mutex> hold(all.lock);
    return all.keptBytes;
}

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
    if (!IsMapped(oldBytes) && !IsMapped(newBytes)) {
        // The heap grows a block where it stands when it can.
        void* grown = std::realloc(block, newBytes);
        if (!grown)
            throw std::bad_alloc();
        return grown;
    }
    if (IsMapped(oldBytes) && IsMapped(newBytes)) {
        // Shrinking keeps the pages where they are, for the block to grow back into; the
        // system may take those past the new end whenever it needs them.
        if (newBytes <= oldBytes) {
#ifdef MADV_FREE
            const std::size_t from = HugeRounded(newBytes);
            const std::size_t to = HugeRounded(oldBytes);
            if (to > from)
                ::madvise(static_cast<char*>(block) + from, to - from, MADV_FREE);
#endif
            return block;
        }
        return GrowMapped(block, newBytes, keepBytes);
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
        UnmapBlock(block);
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
