#include "core/CxxRuntime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

TEST(CxxRuntime, TickDifferenceWrapsAndCopiesAreBounded) {
    struct Case {
        DWORD earlier, later, difference;
    } cases[] = {{0xFFFFFFF0u, 0x10u, 0x20u}, {5, 5, 0}, {100, 350, 250}, {0, 0xFFFFFFFFu, 0xFFFFFFFFu}};
    for (const auto& c : cases)
        EXPECT_EQ(TickDifference(c.earlier, c.later), c.difference) << c.earlier << " " << c.later;

    char16_t wide[8] = u"zzzzzzz";
    CopyTextN(wide, u"abcdef", 3);
    EXPECT_EQ(std::u16string(wide), u"abc");
    CopyTextN(wide, nullptr, 3);
    EXPECT_EQ(std::u16string(wide), u"");
    char narrow[8];
    CopyTextNA(narrow, "ab", 5);
    EXPECT_STREQ(narrow, "ab");
}

namespace {
// A heap with a fixed budget, so that "fits only once the reserve is given back" can be
// arranged exactly.
struct BudgetHeap {
    static inline std::size_t budget = 0;
    static inline std::size_t used = 0;
    static inline std::map<void*, std::size_t> blocks;
    static void* Allocate(std::size_t size) {
        if (used + size > budget)
            return nullptr;
        void* p = std::malloc(size);
        blocks[p] = size;
        used += size;
        return p;
    }
    static void Release(void* p) {
        used -= blocks[p];
        blocks.erase(p);
        std::free(p);
    }
};
} // namespace

TEST(CxxRuntime, AllocationReleasesTheReserveRetriesAndRefills) {
    BudgetHeap::budget = 10000;
    BlockAllocator previous = SetBlockAllocator({BudgetHeap::Allocate, BudgetHeap::Release});
    ASSERT_TRUE(CreateReserve(4096));
    EXPECT_EQ(GetReserveBlockSize(), 4096u);

    // 8000 bytes fit only without the 4096-byte reserve: the retry gets them, and the
    // reserve comes back as large as what is left allows (2000 bytes: 1024 of 4096, 2048, ...).
    void* block = nullptr;
    ASSERT_TRUE(AllocateBlock(block, 8000));
    EXPECT_NE(block, nullptr);
    EXPECT_EQ(GetReserveBlockSize(), 1024u);

    // Nothing fits even without the reserve: null, and the reserve is made again.
    void* tooBig = reinterpret_cast<void*>(1);
    EXPECT_FALSE(AllocateBlock(tooBig, 50000));
    EXPECT_EQ(tooBig, nullptr);
    EXPECT_EQ(GetReserveBlockSize(), 1024u);

    // Freeing with a refill brings the reserve back to full size.
    ReleaseReserve();
    FreeBlockAndRefillReserve(block);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(GetReserveBlockSize(), 4096u);

    SetBlockAllocator(previous);
    EXPECT_EQ(BudgetHeap::used, 0u); // the reserve went back to the heap that made it
    ReleaseReserve();
}

TEST(CxxRuntime, StartupOnceWithTheFinestTimerPeriod) {
    ASSERT_TRUE(RuntimeStartup());
    EXPECT_EQ(GetTimerPeriodInUse(), 1u);
    EXPECT_EQ(GetReserveBlockSize(), 4096u);
    EXPECT_TRUE(RuntimeStartup());
    RuntimeShutdown();
    EXPECT_EQ(GetTimerPeriodInUse(), 0u);
    EXPECT_EQ(GetReserveBlockSize(), 0u);
}

// The hook timer runs only with a hook to call: without one it is refused, not started idle.
TEST(CxxRuntime, TheHookTimerNeedsAHook) {
    ASSERT_TRUE(ResetTimerHook());
    EXPECT_FALSE(StartHookTimer());
    SetTimerHook([] {});
    EXPECT_TRUE(StartHookTimer());
    EXPECT_TRUE(ResetTimerHook());
}

TEST(CxxRuntime, AGrownBlockKeepsItsBytesAndAFailedGrowthLeavesItAsItWas) {
    // The default allocator grows in place where it can; a replaced one through a new block.
    for (const bool budgeted : {false, true}) {
        BudgetHeap::budget = 100000;
        BlockAllocator previous{};
        if (budgeted)
            previous = SetBlockAllocator({BudgetHeap::Allocate, BudgetHeap::Release});
        char* block = nullptr;
        ASSERT_TRUE(AllocateBlock(block, 16));
        std::memcpy(block, "0123456789abcdef", 16);
        ASSERT_TRUE(GrowBlock(block, 4 << 20 >> (budgeted ? 7 : 0), 10));
        EXPECT_EQ(std::string(block, 10), "0123456789") << budgeted;
        if (budgeted) {
            // Beyond the budget: false, and the old block with its bytes is still there.
            char* kept = block;
            EXPECT_FALSE(GrowBlock(block, 200000, 10));
            EXPECT_EQ(block, kept);
            EXPECT_EQ(std::string(block, 10), "0123456789");
        }
        FreeBlock(block);
        if (budgeted) {
            SetBlockAllocator(previous);
            EXPECT_EQ(BudgetHeap::used, 0u);
        }
    }
}
