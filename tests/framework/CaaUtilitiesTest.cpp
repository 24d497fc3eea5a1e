// Framework utilities: picture placement, path helpers, global-memory helpers, the
// low-memory monitor with a played shortage and the delayed wait cursor.
#include "framework/CaaUtilities.h"

#include "core/CxxFileLink.h"
#include "platform/windows/CWinApp.h"
#include "platform/system/Clock.h"
#include "platform/system/Paths.h"
#include "resources/resource.h"
#include "tests/common/TestSupport.h"
#include "tests/core/MessageBoxRecorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <sstream>
#include <string>
#include <sys/resource.h>

namespace {

DWORD g_now = 0;
DWORD FakeClock() {
    return g_now;
}

struct ClockGuard {
    MillisecondClock previous;
    explicit ClockGuard(DWORD start) : previous(SetMillisecondClock(&FakeClock)) { g_now = start; }
    ~ClockGuard() { SetMillisecondClock(previous); }
};

} // namespace

TEST(PicFitTransform, ModesAndAlignments) {
    // Sources are at screen resolution; the common shapes a wide picture into a square.
    constexpr RECT kWide{0, 0, 100, 50}, kSquare{0, 0, 200, 200};
    struct Resolution {
        double x, y;
    };
    constexpr Resolution kScreen{96, 96};
    struct Expected {
        double m11, m22, dx, dy;
    };
    struct Case {
        const char* what;
        RECT source, target;
        Resolution res;
        UINT mode;
        Expected want;
    } cases[] = {
        {"fit inside, centred", kWide, kSquare, kScreen, 0x2210, {2, 2, 0, 50}},
        {"fit inside, centred across, at the top", kWide, kSquare, kScreen, 0x2010, {2, 2, 0, 0}},
        {"fill takes the larger factor", kWide, kSquare, kScreen, 0x2220, {4, 4, -100, 0}},
        {"stretch fills both axes", kWide, {10, 20, 210, 220}, kScreen, 0x30, {2, 4, 10, 20}},
        {"natural size at other resolutions", kWide, {0, 0, 500, 500}, {192, 288}, 0x0000, {2, 3, 0, 0}},
        {"right and bottom", kWide, kSquare, kScreen, 0x1110, {2, 2, 0, 100}},
        {"offset source, right edge", {10, 10, 110, 60}, kSquare, kScreen, 0x1010, {2, 2, -20, -20}},
        {"centring is not truncated", {1, 1, 3, 2}, {0, 0, 7, 7}, kScreen, 0x2210, {3.5, 3.5, -3, -1.5}},
        {"other fit modes take the vertical factor", kWide, kSquare, kScreen, 0x0040, {4, 4, 0, 0}},
    };
    for (const Case& c : cases) {
        PicTransform t;
        PicFitTransform(c.source, kScreen.x, kScreen.y, c.target, c.res.x, c.res.y, c.mode, 1.0, t);
        EXPECT_DOUBLE_EQ(t.m11, c.want.m11) << c.what;
        EXPECT_DOUBLE_EQ(t.m22, c.want.m22) << c.what;
        EXPECT_DOUBLE_EQ(t.dx, c.want.dx) << c.what;
        EXPECT_DOUBLE_EQ(t.dy, c.want.dy) << c.what;
        EXPECT_EQ(t.m12, 0) << c.what;
        EXPECT_EQ(t.m21, 0) << c.what;
    }

    // The placed rectangle, and a source without size that keeps its natural size.
    PicTransform t;
    PicFitTransform(RECT{0, 0, 100, 50}, 96, 96, RECT{0, 0, 200, 200}, 96, 96, 0x2210, 1.0, t);
    RECT placed;
    PicTransformRect(t, RECT{0, 0, 100, 50}, placed);
    EXPECT_EQ(placed.left, 0);
    EXPECT_EQ(placed.top, 50);
    EXPECT_EQ(placed.right, 200);
    EXPECT_EQ(placed.bottom, 150);
    PicFitTransform(RECT{0, 0, 0, 0}, 96, 96, RECT{0, 0, 200, 200}, 96, 96, 0x2210, 1.0, t);
    EXPECT_DOUBLE_EQ(t.m11, 1);

    RECT backwards{10, 20, 0, 5};
    NormalizeRect(backwards);
    EXPECT_EQ(backwards.left, 0);
    EXPECT_EQ(backwards.right, 10);
    EXPECT_EQ(backwards.top, 5);
    EXPECT_EQ(backwards.bottom, 20);
}

TEST(FrameworkPaths, SegmentsFileNamesAndTheProgramFolder) {
    struct Case {
        std::u16string path, part, joined;
    } cases[] = {
        {u"C:\\Data\\", u"\\Demos", u"C:\\Data\\Demos"},
        {u"C:\\Data", u"Demos", u"C:\\Data\\Demos"},
        {u"C:\\Data\\", u"Demos", u"C:\\Data\\Demos"},
        {u"C:\\Data", u"\\Demos", u"C:\\Data\\Demos"},
        {u"", u"\\Demos", u"Demos"},
        {u"", u"Demos", u"Demos"},
        {u"/opt/share/", u"Demos", u"/opt/share/Demos"},
    };
    for (const Case& c : cases) {
        std::u16string path = c.path;
        AppendPathSegment(path, c.part);
        EXPECT_EQ(path, c.joined);
    }
    std::u16string longPath(1020, u'a');
    AppendPathSegment(longPath, u"bcdefgh");
    EXPECT_EQ(longPath.size(), kFrameworkPathLimit - 1);

    struct Strip {
        std::u16string path, folder;
    } strips[] = {
        {u"C:\\Data\\run.upx", u"C:\\Data\\"}, {u"C:run.upx", u"C:"}, {u"/a/b", u"/a/"}, {u"run.upx", u""}};
    for (const Strip& s : strips) {
        std::u16string path = s.path;
        StripFileName(path);
        EXPECT_EQ(path, s.folder);
    }

    const std::u16string folder = GetModuleFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), u'/');
    std::u16string shouted = folder;
    for (char16_t& ch : shouted)
        ch = (ch >= u'a' && ch <= u'z') ? char16_t(ch - 32) : ch;
    std::u16string relative;
    EXPECT_EQ(MakePathRelativeToModule(&relative, shouted + u"Demos\\Run.upx"), 14u);
    EXPECT_EQ(relative, u"Demos\\Run.upx");
    EXPECT_EQ(MakePathRelativeToModule(nullptr, u"/elsewhere/x"), 13u);
    EXPECT_EQ(MakePathRelativeToModule(&relative, u"/elsewhere/x"), 13u);
    EXPECT_EQ(relative, u"/elsewhere/x");
}

TEST(FrameworkPaths, ShortcutsAreSymbolicLinks) {
    TempDir dir;
    WriteBytes(dir.file("target.upx"), {1, 2, 3});
    std::filesystem::create_symlink(dir.file("target.upx"), dir.file("link.upx"));
    auto wide = [](const std::string& s) { return std::u16string(s.begin(), s.end()); };
    std::u16string target;
    ASSERT_TRUE(ResolveShortcut(nullptr, wide(dir.file("link.upx")), target));
    EXPECT_EQ(target, wide(std::filesystem::canonical(dir.file("target.upx")).string()));
    EXPECT_FALSE(ResolveShortcut(nullptr, wide(dir.file("target.upx")), target)); // not a link
    std::filesystem::remove(dir.file("target.upx"));
    EXPECT_FALSE(ResolveShortcut(nullptr, wide(dir.file("link.upx")), target)); // dangling

    std::u16string full;
    ASSERT_TRUE(FullPath(full, u"/a/b/../c/./d"));
    EXPECT_EQ(full, u"/a/c/d");
    EXPECT_FALSE(FullPath(full, u""));
}

TEST(FrameworkGlobalMemory, CompareWriteAndReadBlocks) {
    HGLOBAL a = nullptr, b = nullptr;
    std::memcpy(GlobalAllocLock(a, 8), "abcdefgh", 8);
    std::memcpy(GlobalAllocLock(b, 4), "abcx", 4);
    GlobalUnlock(a);
    GlobalUnlock(b);
    EXPECT_TRUE(GlobalMemEqual(a, b, 3));
    EXPECT_FALSE(GlobalMemEqual(a, b, 4));
    EXPECT_FALSE(GlobalMemEqual(a, b, 8)); // b is shorter: never read past it
    EXPECT_TRUE(GlobalMemEqual(a, nullptr, 0));
    EXPECT_FALSE(GlobalMemEqual(a, nullptr, 1));
    EXPECT_EQ(GlobalSizeOf(a), 8u);

    std::stringstream stream;
    CxxFileLink out;
    out.m_output = &stream;
    EXPECT_TRUE(GlobalWriteTo(out, a, 8));
    EXPECT_FALSE(GlobalWriteTo(out, b, 8)); // more than the block holds
    CxxFileLink in;
    in.m_input = &stream;
    HGLOBAL c = nullptr;
    ASSERT_TRUE(GlobalReadFrom(in, c, 8));
    EXPECT_TRUE(GlobalMemEqual(a, c, 8));
    HGLOBAL d = nullptr;
    EXPECT_FALSE(GlobalReadFrom(in, d, 8)); // nothing left: no block handed out
    EXPECT_EQ(d, nullptr);
    GlobalFree(a);
    GlobalFree(b);
    GlobalFree(c);
}

// A block the compiler must make, though the test only counts it.
void* volatile g_kept = nullptr;

// Whether a fresh block of this size is mapped pages of its own rather than cut from the
// heap. Freed after, it leaves the allocator keeping blocks up to this size in its heap.
bool MappedApart(std::size_t size) {
    const std::size_t before = mallinfo2().hblks;
    g_kept = std::malloc(size);
    const bool mapped = mallinfo2().hblks == before + 1;
    std::free(g_kept);
    return mapped;
}

// The real probe runs in a process of its own, since what it must not disturb is the
// process's allocator: it asks the system, so a limit on the address space shows as a
// shortage, and after it a large block is still mapped pages of its own rather than cut from
// the heap (where a zeroed one is cleared page by page and a freed one stays resident).
TEST(LowMemoryMonitor, TheRealProbeAsksTheSystemAndLeavesTheAllocatorAsItWas) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto probeAlone = [] {
        // The smallest block the allocator maps apart now; below the large probe, a block
        // between the two shows whether the probe moved the allocator's line.
        std::size_t apart = 0x10000;
        while (!MappedApart(apart)) {
            apart += 0x10000;
            if (apart > (std::size_t{64} << 20))
                std::_Exit(6); // an allocator that never maps a block apart: nothing to see
        }
        LowMemoryMonitor monitor;
        if (monitor.Probe() != 0)
            std::_Exit(2);
        const std::size_t between = apart + 0x10000;
        if (between < static_cast<std::size_t>(monitor.m_largeProbe) && !MappedApart(between))
            std::_Exit(3);
        // Room for the small probe but not the large one.
        std::ifstream status("/proc/self/status");
        std::string line;
        rlim_t used = 0;
        while (std::getline(status, line))
            if (line.rfind("VmSize:", 0) == 0)
                used = static_cast<rlim_t>(std::stoull(line.substr(7))) * 1024;
        const rlimit limit{used + 0x60000, used + 0x60000};
        if (used == 0 || setrlimit(RLIMIT_AS, &limit) != 0)
            std::_Exit(4);
        std::_Exit(monitor.Probe() == 1 ? 0 : 5);
    };
    EXPECT_EXIT(probeAlone(), testing::ExitedWithCode(0), "");
}

TEST(LowMemoryMonitor, WarnsOnceEachTimeMemoryGetsWorse) {
    ClockGuard clock(100000);
    MessageBoxRecorder boxes;
    LowMemoryMonitor monitor;
    std::size_t available = 1 << 30;
    int probes = 0;
    monitor.SetAllocator([&](std::size_t bytes) {
        ++probes;
        return bytes <= available;
    });
    EXPECT_EQ(monitor.Check(), 0);
    EXPECT_TRUE(boxes.boxes.empty());

    available = 0x50000; // 256 KB but not 512 KB
    g_now += 10000;
    EXPECT_EQ(monitor.Check(), 1);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, u"Available memory is low. Save your work and close other applications.");
    EXPECT_EQ(boxes.boxes[0].type & MB_ICONMASK, MB_ICONWARNING);

    // Within 10 s nothing is probed; later the same level warns no more.
    probes = 0;
    available = 0;
    g_now += 9999;
    EXPECT_EQ(monitor.Check(), 1);
    EXPECT_EQ(probes, 0);
    available = 0x50000;
    g_now += 1;
    EXPECT_EQ(monitor.Check(), 1);
    EXPECT_EQ(boxes.boxes.size(), 1u);

    available = 0x1000;
    g_now += 10000;
    EXPECT_EQ(monitor.Check(), 2);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[1].text,
              u"Available memory is very low. Save your work and close other applications.");
    // From very low to low is better: no new warning. Recovery, then a new shortage warns.
    available = 0x50000;
    g_now += 10000;
    EXPECT_EQ(monitor.Check(), 1);
    EXPECT_EQ(boxes.boxes.size(), 2u);
    available = 1 << 30;
    g_now += 10000;
    EXPECT_EQ(monitor.Check(), 0);
    available = 0x50000;
    g_now += 10000;
    EXPECT_EQ(monitor.Check(), 1);
    EXPECT_EQ(boxes.boxes.size(), 3u);

    // The tick counter wraps; the interval is still measured right.
    g_now = 0xFFFFFF00u;
    monitor.m_lastCheck = g_now;
    g_now += 0x200; // wrapped, 512 ms later
    probes = 0;
    EXPECT_EQ(monitor.Check(), 1);
    EXPECT_EQ(probes, 0);
}

TEST(WaitCursorTimer, BeginsAfterTheDelayAndEndsAsOftenAsItBegan) {
    ClockGuard clock(5000);
    CWinApp app;
    {
        WaitCursorTimer wait;
        wait.Start(300);
        EXPECT_FALSE(wait.Poll());
        EXPECT_EQ(app.m_nWaitCursorCount, 0);
        g_now += 300;
        EXPECT_TRUE(wait.Poll());
        EXPECT_TRUE(wait.Poll());
        EXPECT_EQ(app.m_nWaitCursorCount, 1);
    }
    EXPECT_EQ(app.m_nWaitCursorCount, 0);
    WaitCursorTimer now;
    now.Start(0);
    EXPECT_EQ(now.m_shown, 1);
    EXPECT_EQ(app.m_nWaitCursorCount, 1);
    now.Stop();
    EXPECT_EQ(app.m_nWaitCursorCount, 0);
}

TEST(FrameworkResources, FileResourcesByModuleTypeAndId) {
    static const unsigned char wave[] = {'R', 'I', 'F', 'F', 4, 0, 0, 0};
    static const ResFileEntry files[] = {{10, 501, wave, sizeof wave}};
    ResourceModule module;
    module.files = files;
    module.fileCount = 1;
    std::size_t size = 99;
    EXPECT_EQ(LockResourceBytes(&module, 501, 10, &size), wave);
    EXPECT_EQ(size, sizeof wave);
    EXPECT_EQ(ResourceSizeOf(&module, 501, 10), sizeof wave);
    EXPECT_EQ(LockResourceBytes(&module, 501, 2, &size), nullptr); // another type
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(ResourceSizeOf(&module, 502, 10), 0u);
}
