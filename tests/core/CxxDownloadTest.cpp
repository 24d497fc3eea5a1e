#include "core/CxxMemFile.h"
#include "core/CxxMemFileLoadOnline.h"
#include "tests/core/TestHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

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

TEST(LoadUrlToMemFile, TimeOutAndCancelStopTheTransfer) {
    TestHttpServer server;
    CxxMemFile f;
    auto t = Clock::now();
    EXPECT_FALSE(LoadUrlToMemFile(f, server.Url("/hang"), nullptr, 300));
    long long elapsed = MillisecondsSince(t);
    EXPECT_GE(elapsed, 250);
    EXPECT_LT(elapsed, 5000);

    // The time-out holds with a cancel flag too.
    std::atomic<bool> cancel{false};
    t = Clock::now();
    EXPECT_FALSE(LoadUrlToMemFile(f, server.Url("/hang"), &cancel, 300));
    EXPECT_LT(MillisecondsSince(t), 5000);

    // Raising the flag ends a transfer that would otherwise wait 20 s.
    std::thread raiser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cancel.store(true);
    });
    t = Clock::now();
    EXPECT_FALSE(LoadUrlToMemFile(f, server.Url("/hang"), &cancel, 20000));
    raiser.join();
    EXPECT_LT(MillisecondsSince(t), 3000);
}
