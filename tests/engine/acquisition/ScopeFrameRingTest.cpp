/*
 * Feeds hand-made sweep records into the frame ring and checks what each take-out leaves in the
 * working frame; the final test paces redraws with a clock set by hand. Every point's value
 * encodes its own sweep index, so a shifted, overwritten or mixed-up point shows up as a wrong
 * number. Data goes in through AddFrame, is picked up by TakeLatest and is then read from
 * GetWorking. A ring refuses sweeps until its pause is lifted, which is why the fixture does that
 * before any test body runs.
 */
#include "engine/acquisition/CjeScopeUpdate.h"
#include "engine/acquisition/ScopeFrameRing.h"
#include "core/CxxRuntime.h"
#include "platform/system/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

namespace {

// A record of `count` points starting at `first` of a sweep of `length` points, 20 µs
// apart; input 0 carries the point's sweep index plus `base`, input 1 its negative.
std::unique_ptr<ScopeFrameRecord> Part(int first, int count, int length, double base = 0, int step = 20) {
    auto r = std::make_unique<ScopeFrameRecord>();
    // Zeroing has to come before InitScopeFrame, or it would wipe out what that call writes.
    std::memset(r.get(), 0, sizeof *r);
    InitScopeFrame(r.get());
    r->timeStep = step;
    r->inputCount = 2;
    r->firstIndex = first;
    r->count = count;
    r->sweepLength = length;
    // The second bound keeps a count beyond the arrays from writing outside the record; such a
    // record still carries the oversized count.
    for (int i = 0; i < count && i < ScopeFrameRecord::kPoints; ++i) {
        r->values0[i] = base + first + i;
        r->values1[i] = -(base + first + i);
        r->times[i] = (first + i) * step;
    }
    return r;
}

class Ring : public testing::Test {
protected:
    // Google Test's ASSERT macros return from the function and cannot be used in a constructor,
    // hence EXPECT here.
    Ring() {
        EXPECT_TRUE(ring.Allocate());
        ring.SetPaused(false);
    }
    // The temporary record is gone once the call returns, so what the tests read later must be the
    // ring's own copy.
    bool Add(int first, int count, int length, double base = 0, int step = 20) {
        return ring.AddFrame(*Part(first, count, length, base, step));
    }
    // Both outputs are reset first, so a value left from an earlier take-out cannot satisfy a
    // check.
    bool Take(bool merged) {
        first = -1;
        complete = false;
        return ring.TakeLatest(merged, first, complete);
    }
    ScopeFrameRing ring;
    std::int32_t first = -1;
    bool complete = false;
};

TEST_F(Ring, StartsPausedWithoutSlotsAndDropsWhilePaused) {
    // No Allocate call here: the slots appear with the first sweep added after the pause is
    // lifted.
    ScopeFrameRing fresh;
    EXPECT_TRUE(fresh.IsPaused());
    EXPECT_FALSE(fresh.HasSlots());
    EXPECT_FALSE(fresh.AddFrame(*Part(0, 10, 10)));
    std::int32_t f = 0;
    bool c = false;
    EXPECT_FALSE(fresh.TakeLatest(false, f, c));
    EXPECT_TRUE(fresh.SetPaused(false));
    EXPECT_TRUE(fresh.AddFrame(*Part(0, 10, 10)));
    EXPECT_TRUE(fresh.HasSlots());
}

TEST_F(Ring, ContinuingPartsMustFollowTheNewestSweepExactly) {
    // Nothing held: the part is dropped but answered as taken.
    EXPECT_TRUE(Add(5, 5, 20));
    // A true answer from AddFrame does not mean the points were stored, so the held count is
    // checked as well.
    EXPECT_EQ(ring.GetHeldCount(), 0);
    EXPECT_FALSE(Take(false));

    // The sweep now holds points 0 to 4, so only a part starting at 5 may follow. The parts at 6
    // and 3 change nothing, and the one at 5 brings the count to 5 + 3 = 8.
    ASSERT_TRUE(Add(0, 5, 20));
    EXPECT_TRUE(Add(6, 3, 20)); // a gap
    EXPECT_TRUE(Add(3, 3, 20)); // an overlap
    EXPECT_TRUE(Add(5, 3, 20)); // continues
    ASSERT_TRUE(Take(false));
    EXPECT_EQ(ring.GetWorking().count, 8);
    EXPECT_EQ(ring.GetWorking().values0[7], 7.0);
    EXPECT_EQ(ring.GetWorking().values1[5], -5.0);
    EXPECT_EQ(ring.GetWorking().times[6], 120);
    EXPECT_EQ(first, 0); // the new sweep arrived in the same take-out
    EXPECT_FALSE(complete);

    EXPECT_TRUE(Add(8, 4, 20));
    ASSERT_TRUE(Take(false));
    // The reported first index is where the new data begins: points 0 to 7 were already taken, so
    // it is 8.
    EXPECT_EQ(first, 8);
    EXPECT_EQ(ring.GetWorking().count, 12);

    // Past the largest sweep a record can carry.
    ASSERT_TRUE(Add(0, 10000, 10001));
    // 10000 + 2 would make 10002 points, one more than the sweep length, so the whole part is
    // dropped rather than cut short. The take-out below succeeds because of the new sweep, not
    // this part.
    EXPECT_TRUE(Add(10000, 2, 10001));
    ASSERT_TRUE(Take(false));
    EXPECT_EQ(ring.GetWorking().count, 10000);
    EXPECT_TRUE(Add(10000, 1, 10001));
    ASSERT_TRUE(Take(false));
    EXPECT_EQ(ring.GetWorking().count, 10001);
    EXPECT_TRUE(complete);
}

TEST_F(Ring, MalformedRecordsAreDroppedBeforeAnythingIsCopied) {
    ASSERT_TRUE(Add(0, 4, 8));
    // Taking the good sweep first leaves nothing new, so a later successful take-out would prove
    // that a bad record got in.
    ASSERT_TRUE(Take(false));
    struct Case {
        const char* what;
        int first, count, length, inputs;
    } cases[] = {
        {"no points", 0, 0, 8, 2},
        {"too many points", 0, 10002, 10002, 2},
        {"negative count", 4, -3, 8, 2},
        {"no sweep length", 0, 4, 0, 2},
        {"sweep too long", 0, 4, 10002, 2},
        {"first index past the arrays", 10001, 1, 10001, 2},
        {"negative first index", -1, 4, 8, 2},
        {"no inputs", 0, 4, 8, 0},
        {"three inputs", 4, 4, 8, 3},
    };
    for (const Case& c : cases) {
        // The base of 100 marks the bad data: had any of it been copied, the first working value
        // would no longer be 0. Unlike a part that is merely out of sequence, a malformed record
        // is answered with false.
        auto r = Part(0, 4, 8, 100);
        r->firstIndex = c.first;
        r->count = c.count;
        r->sweepLength = c.length;
        r->inputCount = static_cast<std::uint8_t>(c.inputs);
        EXPECT_FALSE(ring.AddFrame(*r)) << c.what;
        EXPECT_FALSE(Take(false)) << c.what;
    }
    EXPECT_EQ(ring.GetHeldCount(), 1);
    EXPECT_EQ(ring.GetWorking().values0[0], 0.0);
}

TEST_F(Ring, TheEleventhSweepOverwritesTheOldest) {
    for (int i = 0; i < 11; ++i)
        ASSERT_TRUE(Add(0, 3, 3, 100.0 * i));
    EXPECT_EQ(ring.GetHeldCount(), 10);
    auto held = std::make_unique<ScopeFrameRecord>();
    // Index 0 is the newest sweep, with base 10 * 100 = 1000, and index 9 the oldest one left. An
    // index equal to the held count is refused.
    ASSERT_TRUE(ring.CopyHeld(0, *held));
    EXPECT_EQ(held->values0[0], 1000.0);
    ASSERT_TRUE(ring.CopyHeld(9, *held));
    EXPECT_EQ(held->values0[0], 100.0); // sweep 0 is gone
    EXPECT_FALSE(ring.CopyHeld(10, *held));
}

TEST_F(Ring, OnHoldTheCompletingPartIsKeptAndLaterOnesDropped) {
    ring.SetHold(true);
    ASSERT_TRUE(Add(0, 5, 10));
    // 5 + 5 points reach the sweep length of 10, and under hold that completion pauses the ring by
    // itself.
    ASSERT_TRUE(Add(5, 5, 10));
    EXPECT_TRUE(ring.IsPaused());
    EXPECT_TRUE(ring.IsComplete());
    EXPECT_FALSE(Add(0, 10, 10, 500));
    // The pause stops only additions; a sweep already held can still be taken out.
    ASSERT_TRUE(Take(false));
    EXPECT_TRUE(complete);
    EXPECT_EQ(ring.GetWorking().count, 10);
    EXPECT_EQ(ring.GetWorking().values0[9], 9.0);
    EXPECT_EQ(ring.GetHeldCount(), 1);

    // Clear keeps the pause and the completion; only a new hold setting resets them.
    ring.Clear();
    EXPECT_TRUE(ring.IsPaused());
    EXPECT_TRUE(ring.IsComplete());
    EXPECT_FALSE(ring.IsTaken());
    EXPECT_EQ(ring.GetHeldCount(), 0);
    ring.SetHold(false);
    EXPECT_FALSE(ring.IsComplete());
}

TEST_F(Ring, MergedTakeOutRollsThePartialSweepOverTheOlderOne) {
    ASSERT_TRUE(Add(0, 10, 10, 1000));
    ASSERT_TRUE(Add(0, 4, 10));
    ASSERT_TRUE(Take(true));
    const ScopeFrameRecord& w = ring.GetWorking();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(w.count, 10);
    EXPECT_EQ(w.sweepLength, 10);
    EXPECT_EQ(w.firstIndex, 0);
    // The older sweep's points 4..9, then the newest 0..3: its newest point at the right end.
    const double expected0[10] = {1004, 1005, 1006, 1007, 1008, 1009, 0, 1, 2, 3};
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(w.values0[k], expected0[k]) << k;
        EXPECT_EQ(w.values1[k], -expected0[k]) << k;
        // The times are renumbered from the left edge: the older sweep's point 4 was at 80 and now
        // stands at 0.
        EXPECT_EQ(w.times[k], 20 * k) << k;
    }
    // Unmerged, the same data show the partial sweep as it is.
    ASSERT_TRUE(Add(4, 1, 10));
    ASSERT_TRUE(Take(false));
    EXPECT_EQ(ring.GetWorking().count, 5);
    // Only point 4 is new since the merged take-out, so the redraw can start there.
    EXPECT_EQ(first, 4);
}

TEST_F(Ring, MergeShowsThePartialSweepWhenThereIsNothingToMergeWith) {
    struct Case {
        const char* what;
        int olderLength, olderCount, olderStep, olderInputs;
    } cases[] = {
        {"one sweep held", 0, 0, 20, 2},         {"older one incomplete", 10, 7, 20, 2},
        {"sweep length changed", 12, 12, 20, 2}, {"time step changed", 10, 10, 40, 2},
        {"input count changed", 10, 10, 20, 1},
    };
    for (const Case& c : cases) {
        ring.Clear();
        // A length of 0 stands for the case without an older sweep. In the others the older sweep
        // differs from the newest in one respect, which is enough to prevent the merge and leave 4
        // points instead of 10.
        if (c.olderLength > 0) {
            auto older = Part(0, c.olderCount, c.olderLength, 1000, c.olderStep);
            older->inputCount = static_cast<std::uint8_t>(c.olderInputs);
            ASSERT_TRUE(ring.AddFrame(*older));
        }
        ASSERT_TRUE(Add(0, 4, 10));
        ASSERT_TRUE(Take(true)) << c.what;
        EXPECT_EQ(ring.GetWorking().count, 4) << c.what;
        EXPECT_EQ(ring.GetWorking().values0[3], 3.0) << c.what;
    }
}

TEST_F(Ring, ASecondTakeOutWithoutNewDataLeavesTheWorkingFrame) {
    ASSERT_TRUE(Add(0, 6, 6, 7));
    ASSERT_TRUE(Take(true));
    EXPECT_TRUE(ring.IsTaken());
    EXPECT_FALSE(Take(true));
    // Being taken applies to both modes: after a merged take-out, an unmerged one finds nothing
    // new either.
    EXPECT_FALSE(Take(false));
    EXPECT_EQ(ring.GetWorking().values0[5], 12.0);
    ring.ClearTaken();
    EXPECT_FALSE(ring.IsTaken());
}

TEST(RingMemory, SlotsThatCannotBeHadRefuseEverySweep) {
    BlockAllocator failing{[](std::size_t) -> void* { return nullptr; }, [](void*) {}};
    // The allocator is shared by the whole process, so the previous one is put back before the
    // results are checked.
    BlockAllocator previous = SetBlockAllocator(failing);
    ScopeFrameRing ring;
    bool allocated = ring.Allocate();
    ring.SetPaused(false);
    bool added = ring.AddFrame(*Part(0, 5, 5));
    SetBlockAllocator(previous);
    EXPECT_FALSE(allocated);
    EXPECT_FALSE(added);
    EXPECT_FALSE(ring.HasSlots());
}

// The driver's streaming thread adds whole and partial sweeps, and damaged ones, while the
// user-interface thread takes them out; the sanitizer run checks that the lock covers it all.
TEST(RingThreads, AProducerThreadStreamsWhileTheTimerTakesSweepsOut) {
    ScopeFrameRing ring;
    ASSERT_TRUE(ring.Allocate());
    ring.SetPaused(false);
    std::atomic<bool> done{false};
    std::thread producer([&] {
        for (int sweep = 0; sweep < 300; ++sweep) {
            auto a = Part(0, 500, 1001, sweep);
            auto b = Part(500, 501, 1001, sweep);
            auto bad = Part(0, 10, 10);
            // Only the count is damaged. This record arrives between two halves of a sweep and
            // must not stop the second half from being appended.
            bad->count = 20000;
            ring.AddFrame(*a);
            ring.AddFrame(*bad);
            ring.AddFrame(*b);
        }
        done = true;
    });
    int taken = 0;
    bool torn = false;
    std::int32_t first = 0;
    bool complete = false;
    for (;;) {
        // The flag is read before the take-out. Read afterwards, it could turn true just after a
        // failed take-out, and the loop would end with the last sweep still waiting.
        const bool finished = done.load();
        const bool merged = taken % 2 == 1;
        if (ring.TakeLatest(merged, first, complete)) {
            ++taken;
            // An unmerged sweep comes from one slot: every point must belong to it.
            const ScopeFrameRecord& w = ring.GetWorking();
            torn = torn || w.count < 1 || w.count > 1001;
            // Merged frames are skipped because they join points of two sweeps with different
            // bases, so their values do not rise by exactly 1 throughout.
            for (int k = 0; !merged && !torn && k < w.count; ++k)
                torn = w.values0[k] != w.values0[0] + k;
        } else if (finished) {
            break;
        }
    }
    producer.join();
    EXPECT_FALSE(torn);
    EXPECT_GT(taken, 0);
    EXPECT_EQ(ring.GetHeldCount(), 10);
}

// The clock hook is a plain function pointer and cannot capture anything, so the time it returns
// lives in a global.
DWORD g_now = 0;
DWORD FakeNow() {
    return g_now;
}

TEST(ScopeUpdate, RedrawsArePacedByTheDrawingTimeAndTheCeiling) {
    MillisecondClock previous = SetMillisecondClock(&FakeNow);
    CjeScopeUpdate update;
    g_now = 1000;
    update.Reset();
    EXPECT_FALSE(update.IsRedrawDue());
    update.NoteFrame(false, 10, 20);
    update.NoteFrame(false, 5, 15);
    // Ranges noted between redraws are united: 10 to 20 and 5 to 15 give 5 to 20.
    EXPECT_EQ(update.m_rangeFirst, 5);
    EXPECT_EQ(update.m_rangeLast, 20);
    EXPECT_FALSE(update.m_fullRedraw);
    EXPECT_TRUE(update.IsRedrawDue()); // more than 500 ms since the (reset) last redraw
    update.MarkRedrawn();
    EXPECT_FALSE(update.IsRedrawDue());

    // A drawing of 100 ms: the next one waits 50 ms after it ends.
    update.MarkDrawStart();
    g_now += 100;
    update.MarkDrawEnd();
    // The first measured drawing becomes the average as it stands; later ones are averaged with
    // it.
    EXPECT_DOUBLE_EQ(update.m_drawAverage, 100.0);
    update.NoteFrame(true, 0, 1000);
    EXPECT_TRUE(update.m_fullRedraw);
    g_now += 49;
    EXPECT_FALSE(update.IsRedrawDue());
    g_now += 1;
    EXPECT_TRUE(update.IsRedrawDue());

    // Across the clock's wrap.
    g_now = 0xFFFFFFF0u;
    update.MarkRedrawn();
    update.MarkDrawStart();
    // Unsigned subtraction carries the measurement over the wrap: 0x10 - 0xFFFFFFF0 is 0x20, or 32
    // ms.
    g_now = 0x10;
    update.MarkDrawEnd();
    EXPECT_DOUBLE_EQ(update.m_drawAverage, (100.0 + 32.0) / 2);
    SetMillisecondClock(previous);
}

} // namespace
