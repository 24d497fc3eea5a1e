// A timed recording's reads made in runs on the library's thread: each item handed out as
// the same driver read item by item gives it, the driver sent the same reads with the same
// records, the time limit kept per driver call, and what a hung driver delivered before it
// hung handed out before the lost link.
#include "engine/records/CjdDriverEntry.h"
#include "engine/records/CjdGlobal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <span>
#include <thread>
#include <vector>

namespace {

constexpr std::int32_t kCapacity = 3;

// What a read was given.
struct Seen {
    std::int32_t state;
    std::int32_t readingCount;
    std::int32_t firstRaw;
    std::int32_t triggerDelay;
    bool operator==(const Seen& o) const {
        return state == o.state && readingCount == o.readingCount && firstRaw == o.firstRaw &&
               triggerDelay == o.triggerDelay;
    }
};

// The limits' clock, stepped by a look only while a driver read still waits for looks of it: a
// driver read can ask for looks, so that it lasts a known share of the limit whatever the
// machine's speed. A look when no read waits (the driver's thread between its reads, or not
// scheduled at all on a busy machine) does not step it: otherwise the waiting thread could look
// the clock past the limit while the driver had no chance to run.
std::atomic<std::uint64_t> g_looks{0};
std::atomic<std::int64_t> g_looksOwed{0};
std::uint64_t SteppingClock() {
    std::int64_t owed = g_looksOwed.load();
    while (owed > 0 && !g_looksOwed.compare_exchange_weak(owed, owed - 1)) {
    }
    if (owed > 0)
        return ++g_looks * 250;
    return g_looks.load() * 250;
}

// A driver read waits for this many looks of the limits' clock.
void WaitForLooks(std::int64_t looks) {
    g_looksOwed.store(looks);
    while (g_looksOwed.load() > 0)
        std::this_thread::yield();
}

// A driver call that hangs until released: the clock runs on for as long as the waiting
// thread looks. The thread of an earlier test's given-up library, released as that test
// ended, may come back only now on a busy machine and stop the clock: it is set running again
// while this call hangs, and stopped after it only if no one else has set it since.
void HangUntil(const std::atomic<int>& release) {
    constexpr std::int64_t kRunning = std::numeric_limits<std::int64_t>::max();
    while (release.load() == 0) {
        g_looksOwed.store(kRunning);
        std::this_thread::yield();
    }
    std::int64_t running = kRunning;
    g_looksOwed.compare_exchange_strong(running, 0);
}

// A timed driver with `waiting` items; then it answers `endAnswer`. Item n writes readings
// raw 100 n + i, marks the record (state, timer fields), and from item 3 on moves the scope
// set-up, every third item. Each instance (Tag) is a library of its own: one given up stays
// given up.
template <int Tag>
struct TimedDriver {
    static inline int waiting = 0;
    static inline int handed = 0;
    static inline std::int32_t endAnswer = 1;
    // The read (counted from 0) that does not come back until released; -1 none.
    static inline int hangAt = -1;
    static inline std::atomic<int> release{0};
    // Each read lasts this many looks of the limits' clock.
    static inline int looksPerRead = 0;
    static inline std::vector<Seen> seen;

    static void Reset(int items, std::int32_t end) {
        waiting = items;
        handed = 0;
        endAnswer = end;
        hangAt = -1;
        looksPerRead = 0;
        seen.clear();
    }

    static std::int32_t Entry(std::int32_t code, void* p, std::intptr_t, std::intptr_t) {
        if (code != DriverCommand::kTimedRead)
            return 0;
        auto* run = static_cast<FaceSessionRecord*>(p);
        seen.push_back({run->state, run->readingCount, run->readingBuffer ? run->readingBuffer[0].raw : -1,
                        run->scope.triggerDelay});
        if (static_cast<int>(seen.size()) - 1 == hangAt) {
            HangUntil(release);
            return 0x8006;
        }
        WaitForLooks(looksPerRead);
        if (handed == waiting)
            return endAnswer;
        const int n = handed++;
        run->state = n;
        run->timerBits = 7 * n;
        run->timerDelta = 1000 * n;
        if (n >= 3)
            run->scope.triggerDelay = n / 3;
        for (std::int32_t i = 0; i < run->readingCount && run->readingBuffer; ++i) {
            run->readingBuffer[i].raw = 100 * n + i;
            run->readingBuffer[i].value = n + 0.5 * i;
        }
        return 0;
    }
};

// The host's side of a run: its record, its buffer and what each read left.
struct Host {
    Host() {
        // Padding included, so that records compare byte for byte.
        std::memset(&session, 0, sizeof session);
        InitFaceSessionRecord(&session);
        session.readingCount = kCapacity;
        for (InputReading& reading : buffer)
            InitInputReading(&reading);
        session.readingBuffer = buffer;
    }
    // The record as the host sees it after a read, its buffer address aside.
    std::vector<unsigned char> Record() const {
        FaceSessionRecord copy = session;
        copy.readingBuffer = nullptr;
        const auto* bytes = reinterpret_cast<const unsigned char*>(&copy);
        return std::vector<unsigned char>(bytes, bytes + sizeof copy);
    }

    // One timed read as the face makes it: an item read ahead is handed out in place, and
    // the buffer takes the last one's readings only before a read that reaches the driver.
    std::int32_t Read(CjdTimedReadAhead& ahead, const CjdDriverEntry& entry, const CjdReadAheadBound& bound) {
        if (!ahead.HasItems() && !behind.empty()) {
            std::copy(behind.begin(), behind.end(), buffer);
            behind = {};
        }
        const std::int32_t result = ahead.Read(entry, session, kCapacity, bound);
        if (!ahead.HandedReadings().empty())
            behind = ahead.HandedReadings();
        return result;
    }
    // The readings the last read left, where they are.
    std::vector<std::int32_t> Raws() const {
        std::vector<std::int32_t> raws;
        for (const InputReading& reading : behind.empty() ? std::span<const InputReading>(buffer) : behind)
            raws.push_back(reading.raw);
        return raws;
    }

    FaceSessionRecord session;
    InputReading buffer[kCapacity];
    std::span<const InputReading> behind;
};

struct Step {
    std::int32_t result;
    std::int32_t lastResult;
    std::vector<unsigned char> record;
    std::vector<std::int32_t> raws;
};

Step After(std::int32_t result, const Host& host) {
    return Step{result, CjdGlobal::Get()->GetLastResult(), host.Record(), host.Raws()};
}

struct Notices {
    static inline int count = 0;
    static inline std::int32_t code = 0;
    static void Tell(const std::u16string&, std::int32_t c, std::uint32_t) {
        ++count;
        code = c;
    }
};

class TimedReadAhead : public testing::Test {
protected:
    void SetUp() override {
        m_clock = SetDriverCallClock(&SteppingClock);
        m_notice = SetDriverAbandonNotice(&Notices::Tell);
        Notices::count = 0;
    }
    void TearDown() override {
        SetDriverCallClock(m_clock);
        SetDriverAbandonNotice(m_notice);
    }

    CjdGlobal global;

private:
    DriverCallClock m_clock = nullptr;
    DriverAbandonNotice m_notice = nullptr;
};

} // namespace

// The same driver script read item by item and in runs of every bound: the same answers at
// the same points (a "nothing waiting" and a failure after the items before them), the same
// records, readings and lastResult per read, and the driver given the same records.
TEST_F(TimedReadAhead, RunsHandOutWhatReadsOneByOneGive) {
    using Single = TimedDriver<1>;
    using Runs = TimedDriver<2>;
    for (const std::int32_t end : {1, 0x8006}) {
        SCOPED_TRACE(end);
        Single::Reset(11, end);
        Host single;
        CjdDriverEntry singleEntry(&Single::Entry);
        std::vector<Step> expected;
        for (int k = 0; k < 13; ++k) {
            const std::int32_t result = singleEntry.Call(DriverCommand::kTimedRead, &single.session);
            StoreDriverResult(result);
            expected.push_back(After(result, single));
        }
        ASSERT_EQ(expected[10].result, 0);
        ASSERT_EQ(expected[11].result, end);

        // Runs cut by their count, by the caller's question, or by the driver's answer.
        static int asked = 0;
        const auto thrice = [](std::uintptr_t) { return ++asked % 3 != 0; };
        for (const CjdReadAheadBound bound :
             {CjdReadAheadBound{4, nullptr, 0}, CjdReadAheadBound{256, thrice, 0},
              CjdReadAheadBound{256, nullptr, 0}}) {
            SCOPED_TRACE(bound.items);
            Runs::Reset(11, end);
            asked = 0;
            Host host;
            CjdDriverEntry entry(&Runs::Entry);
            CjdTimedReadAhead ahead;
            for (int k = 0; k < 13; ++k) {
                SCOPED_TRACE(k);
                const Step step = After(host.Read(ahead, entry, bound), host);
                EXPECT_EQ(step.result, expected[static_cast<std::size_t>(k)].result);
                EXPECT_EQ(step.lastResult, expected[static_cast<std::size_t>(k)].lastResult);
                EXPECT_TRUE(step.record == expected[static_cast<std::size_t>(k)].record);
                EXPECT_EQ(step.raws, expected[static_cast<std::size_t>(k)].raws);
                EXPECT_EQ(host.session.readingBuffer, host.buffer);
            }
            EXPECT_TRUE(Runs::seen == Single::seen);
            EXPECT_FALSE(ahead.HasItems());
        }
    }
}

// A run whose reads each take most of the limit is waited for as long as it delivers; the
// driver is read ahead only when nothing read is left, and Clear drops what was.
TEST_F(TimedReadAhead, TheLimitIsEachReadsAndClearDropsWhatWasRead) {
    using Slow = TimedDriver<3>;
    Slow::Reset(20, 1);
    Slow::looksPerRead = 2;
    Host host;
    CjdDriverEntry entry(&Slow::Entry);
    CjdTimedReadAhead ahead;
    const std::uint64_t before = g_looks.load();
    EXPECT_EQ(host.Read(ahead, entry, CjdReadAheadBound{5, nullptr, 0}), 0);
    EXPECT_GT((g_looks.load() - before) * 250, 2000u) << "the run lasted longer than one read's limit";
    EXPECT_FALSE(entry.IsAbandoned());
    EXPECT_EQ(Notices::count, 0);
    EXPECT_EQ(Slow::seen.size(), 5u);
    for (int k = 1; k < 5; ++k)
        EXPECT_EQ(host.Read(ahead, entry, CjdReadAheadBound{5, nullptr, 0}), 0);
    EXPECT_EQ(host.Raws()[0], 400);
    EXPECT_EQ(Slow::seen.size(), 5u) << "items read ahead come without the driver";

    Slow::looksPerRead = 0;
    EXPECT_EQ(host.Read(ahead, entry, CjdReadAheadBound{5, nullptr, 0}), 0);
    EXPECT_EQ(host.Raws()[0], 500);
    EXPECT_TRUE(ahead.HasItems());
    ahead.Clear();
    EXPECT_FALSE(ahead.HasItems());
    EXPECT_EQ(host.Read(ahead, entry, CjdReadAheadBound{5, nullptr, 0}), 0);
    EXPECT_EQ(host.Raws()[0], 1000) << "after a clear the driver is read again";
    EXPECT_EQ(Slow::seen.size(), 15u);
}

// A read that hangs is given up at its limit: the items the driver gave before it are handed
// out first, then the lost link; the library is not called again. What the waiting thread
// sends meanwhile gets the busy driver's answer at once and leaves the run alone.
TEST_F(TimedReadAhead, ItemsReadBeforeAHangComeBeforeTheLostLink) {
    using Hung = TimedDriver<4>;
    Hung::Reset(10, 1);
    Hung::hangAt = 3;
    Host host;
    CjdDriverEntry entry(&Hung::Entry);
    CjdTimedReadAhead ahead;
    struct Nested : CjdDriverCallWaiter {
        std::uint32_t WhileWaiting(std::uint32_t) override {
            if (nested == -1) {
                Host other;
                nested = ahead->Read(*entry, other.session, kCapacity, CjdReadAheadBound{8, nullptr, 0});
            }
            return 0;
        }
        void Ended() override { ++ended; }
        CjdTimedReadAhead* ahead = nullptr;
        const CjdDriverEntry* entry = nullptr;
        std::int32_t nested = -1;
        int ended = 0;
    } waiter;
    waiter.ahead = &ahead;
    waiter.entry = &entry;
    CjdDriverCallWaiter* previous = SetDriverCallWaiter(&waiter);

    std::vector<std::int32_t> results;
    std::vector<std::int32_t> raws;
    for (int k = 0; k < 5; ++k) {
        results.push_back(host.Read(ahead, entry, CjdReadAheadBound{8, nullptr, 0}));
        raws.push_back(host.Raws()[0]);
    }
    SetDriverCallWaiter(previous);
    EXPECT_EQ(results, (std::vector<std::int32_t>{0, 0, 0, 0x8006, 0x8006}));
    EXPECT_EQ(raws, (std::vector<std::int32_t>{0, 100, 200, 200, 200}));
    EXPECT_EQ(global.GetLastResult(), 0x8006);
    EXPECT_TRUE(entry.IsAbandoned());
    EXPECT_EQ(Notices::count, 1);
    EXPECT_EQ(Notices::code, DriverCommand::kTimedRead);
    EXPECT_EQ(waiter.nested, 0x8001);
    EXPECT_EQ(waiter.ended, 1);
    EXPECT_EQ(Hung::seen.size(), 4u) << "nothing reached the driver after the hung read";
    Hung::release = 1;
}

// A driver given up with no notice installed (a driver probed with no engine globals) is
// still told, on the error output, by its library's name.
TEST_F(TimedReadAhead, AGivenUpDriverIsToldOnTheErrorOutputWithoutANotice) {
    using Hung = TimedDriver<5>;
    Hung::Reset(10, 1);
    Hung::hangAt = 0;
    SetDriverAbandonNotice(nullptr);
    Host host;
    CjdDriverEntry entry(&Hung::Entry);
    entry.SetLibraryName(u"Stuck.so");
    CjdTimedReadAhead ahead;
    testing::internal::CaptureStderr();
    const std::int32_t result = ahead.Read(entry, host.session, kCapacity, CjdReadAheadBound{8, nullptr, 0});
    const std::string said = testing::internal::GetCapturedStderr();
    Hung::release = 1;
    EXPECT_EQ(result, 0x8006);
    EXPECT_TRUE(entry.IsAbandoned());
    EXPECT_EQ(Notices::count, 0);
    EXPECT_NE(said.find("the driver Stuck.so did not answer command 118 within 1000 ms and was given up"),
              std::string::npos)
        << said;
}

namespace {

// Link polls that mark the record they are given with a number of their own. The slow one
// answers only once `go` is set; the hanging one only once `release` is, and then still
// writes its mark, as a driver that answers after it was given up does.
template <int Tag>
struct MarkingPoll {
    static inline std::atomic<int> go{1};
    static inline std::atomic<int> release{0};
    static inline std::atomic<int> wrote{0};
    static inline bool hangs = false;
    // Run inside the poll before it marks the record.
    static inline void (*inside)() = nullptr;

    static std::int32_t Entry(std::int32_t code, void* p, std::intptr_t, std::intptr_t) {
        if (code != DriverCommand::kPollLink)
            return 0;
        if (hangs)
            HangUntil(release);
        while (go.load() == 0)
            std::this_thread::yield();
        if (inside)
            inside();
        static_cast<FaceSessionRecord*>(p)->state = 100 + Tag;
        wrote = 1;
        return 0;
    }
};

// A waiter that sends one link poll of its own the first time it is asked to wait.
struct PollingWaiter : CjdDriverCallWaiter {
    std::uint32_t WhileWaiting(std::uint32_t) override {
        if (answer == -1) {
            InitFaceSessionRecord(&session);
            answer = entry->PollLink(session) ? 1 : 0;
            after();
        }
        return 0;
    }
    void Ended() override {}
    const CjdDriverEntry* entry = nullptr;
    void (*after)() = nullptr;
    FaceSessionRecord session;
    int answer = -1;
};

} // namespace

// A poll given up while its driver hangs leaves that driver the copy of the record it was
// given: when the driver comes back later and writes into it, the record of the thread's next
// poll (of another library, answering meanwhile) keeps that poll's own answer.
TEST_F(TimedReadAhead, ADriverAnsweringAfterItWasGivenUpWritesIntoNoLaterRecord) {
    using Late = MarkingPoll<1>;
    using Next = MarkingPoll<2>;
    Late::hangs = true;
    // The next poll lets the given-up one go on, and answers once that one wrote its mark.
    Next::inside = [] {
        Late::release = 1;
        while (Late::wrote.load() == 0)
            std::this_thread::yield();
    };
    const CjdDriverEntry late(&Late::Entry);
    const CjdDriverEntry next(&Next::Entry);
    FaceSessionRecord session;
    InitFaceSessionRecord(&session);
    EXPECT_FALSE(late.PollLink(session));
    EXPECT_TRUE(late.IsAbandoned());
    EXPECT_NE(session.state, 101);

    InitFaceSessionRecord(&session);
    EXPECT_TRUE(next.PollLink(session));
    EXPECT_EQ(Late::wrote.load(), 1);
    EXPECT_EQ(session.state, 102) << "the given-up driver's late write reached the next poll's record";
    EXPECT_FALSE(next.IsAbandoned());
}

// A poll sent from what the thread runs while it waits for another library's poll goes to
// that library with a job of its own: each record gets its own driver's mark.
TEST_F(TimedReadAhead, APollSentWhileWaitingForAnotherLibraryKeepsItsOwnRecord) {
    using Outer = MarkingPoll<3>;
    using Inner = MarkingPoll<4>;
    // The outer poll answers only after the inner one did.
    Outer::go = 0;
    const CjdDriverEntry outer(&Outer::Entry);
    const CjdDriverEntry inner(&Inner::Entry);
    PollingWaiter waiter;
    waiter.entry = &inner;
    waiter.after = [] { Outer::go = 1; };
    CjdDriverCallWaiter* previous = SetDriverCallWaiter(&waiter);
    FaceSessionRecord session;
    InitFaceSessionRecord(&session);
    const bool answered = outer.PollLink(session);
    SetDriverCallWaiter(previous);
    EXPECT_TRUE(answered);
    EXPECT_EQ(session.state, 103);
    EXPECT_EQ(waiter.answer, 1);
    EXPECT_EQ(waiter.session.state, 104);
    // And the thread's next polls of either library still answer into their own records.
    InitFaceSessionRecord(&session);
    EXPECT_TRUE(inner.PollLink(session));
    EXPECT_EQ(session.state, 104);
    InitFaceSessionRecord(&session);
    EXPECT_TRUE(outer.PollLink(session));
    EXPECT_EQ(session.state, 103);
}
