#include "core/CxxMemFile.h"
#include "core/CxxMemFileLoadOnline.h"
#include "platform/system/Clock.h"
#include "tests/core/TestHttpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace {
using Clock = std::chrono::steady_clock;

long long MillisecondsSince(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

bool HoldsPattern(const CxxMemFile& f, std::size_t offset, std::size_t n) {
    if (f.GetSize() != offset + n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (f.GetData()[offset + i] != TestHttpServer::PatternByte(i))
            return false;
    return true;
}
} // namespace

TEST(LoadUrlToMemFile, WholeResourcesArriveInOrder) {
    TestHttpServer server;
    struct Case {
        const char* path;
        std::size_t bytes;
    } cases[] = {{"/bytes/10000", 10000}, {"/chunked/10000", 10000}, {"/redirect", 10000}, {"/empty", 0}};
    for (const auto& c : cases) {
        CxxMemFile f;
        f.Write("head", 4); // bytes are appended at the position
        EXPECT_TRUE(LoadUrlToMemFile(f, server.Url(c.path), nullptr, 5000)) << c.path;
        EXPECT_TRUE(HoldsPattern(f, 4, c.bytes)) << c.path;
    }
    // Names with spaces are escaped on the way out.
    CxxMemFile f;
    EXPECT_FALSE(LoadUrlToMemFile(f, server.Url("/a b"), nullptr, 5000));
    EXPECT_EQ(server.Requests().back(), "GET /a%20b HTTP/1.1");
}

TEST(LoadUrlToMemFile, FailuresEndTheWaitAtOnce) {
    TestHttpServer server;
    const std::u16string refused = u"http://127.0.0.1:" + [] {
        std::string p = std::to_string(TestHttpServer::ClosedPort());
        return std::u16string(p.begin(), p.end());
    }() + u"/x";
    struct Case {
        std::u16string address;
        std::uint64_t cap;
    } cases[] = {{server.Url("/missing"), kDownloadSizeCap},              // a status outside 2xx
                 {refused, kDownloadSizeCap},                             // nothing listens
                 {server.Url("/bytes/20000"), 10000},                     // declared length over the cap
                 {server.Url("/chunked/20000"), 10000},                   // undeclared length over the cap
                 {u"ftp://127.0.0.1/x", kDownloadSizeCap},                // not http
                 {u"", kDownloadSizeCap},                                 // no address
                 {u"http://user:secret@127.0.0.1:1/", kDownloadSizeCap}}; // credentials are never sent
    for (const auto& c : cases) {
        CxxMemFile f;
        auto t = Clock::now();
        EXPECT_FALSE(LoadUrlToMemFile(f, c.address, nullptr, 20000, c.cap));
        EXPECT_LT(MillisecondsSince(t), 5000);
        EXPECT_LE(f.GetSize(), 10000u);
    }
    // An error page never lands in the memory file.
    CxxMemFile page;
    EXPECT_FALSE(LoadUrlToMemFile(page, server.Url("/missing"), nullptr, 5000));
    EXPECT_EQ(page.GetSize(), 0u);
}

// The wait is measured on the millisecond clock, which the test drives: every reading of it is
// a second later than the one before, and at a given time it raises the caller's flag.
namespace {
std::atomic<DWORD> g_clockNow{0};
std::atomic<DWORD> g_raiseAt{0};
std::atomic<std::atomic<bool>*> g_flagToRaise{nullptr};

DWORD SteppingClock() {
    const DWORD now = g_clockNow.fetch_add(1000) + 1000;
    if (std::atomic<bool>* flag = g_flagToRaise.load(); flag && now >= g_raiseAt.load())
        flag->store(true);
    return now;
}

struct SteppedClock {
    SteppedClock(std::atomic<bool>* flag, DWORD raiseAt) : previous(SetMillisecondClock(&SteppingClock)) {
        g_clockNow = 0;
        g_raiseAt = raiseAt;
        g_flagToRaise = flag;
    }
    ~SteppedClock() {
        SetMillisecondClock(previous);
        g_flagToRaise = nullptr;
    }
    MillisecondClock previous;
};
} // namespace

TEST(LoadUrlToMemFile, AStalledTransferEndsByTheFlagWithOneAndByTheTimeLimitWithout) {
    TestHttpServer server;
    {
        // No flag: the limit ends the wait, and not before it.
        SteppedClock clock(nullptr, 0);
        CxxMemFile f;
        EXPECT_FALSE(LoadUrlToMemFile(f, server.Url("/hang"), nullptr, 20000));
        EXPECT_GT(g_clockNow.load(), 20000u);
        EXPECT_LE(g_clockNow.load(), 23000u);
    }
    {
        // A flag: no time limit, neither the wait's (a minute passes on the clock) nor the
        // transfer's own (the limit given is far shorter than the real time the wait takes);
        // the flag alone ends it.
        std::atomic<bool> cancel{false};
        SteppedClock clock(&cancel, 60000);
        CxxMemFile f;
        EXPECT_FALSE(LoadUrlToMemFile(f, server.Url("/hang"), &cancel, 1));
        EXPECT_TRUE(cancel.load());
        EXPECT_GE(g_clockNow.load(), 60000u) << "ended before the flag was raised";
    }
}
