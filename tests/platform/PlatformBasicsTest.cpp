#include "platform/system/CArchive.h"
#include "platform/system/CFile.h"
#include "platform/system/Clock.h"
#include "platform/system/LargeMemory.h"
#include "platform/base/Exceptions.h"
#include "platform/system/Resources.h"
#include "platform/system/Utf.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

TEST(Utf, RoundTripsAndRepairs) {
    std::u16string text = u"a\u00E9\u20AC\U0001F600";
    std::string utf8 = Utf16ToUtf8(text);
    EXPECT_EQ(utf8, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf8ToUtf16(utf8), text);
    // Bad bytes, overlong forms, encoded surrogates and lone surrogates become U+FFFD.
    EXPECT_EQ(Utf8ToUtf16("\xFF"
                          "a\xC0\xAF"
                          "b\xED\xA0\x80"),
              u"\xFFFD"
              u"a\xFFFD\xFFFD"
              u"b\xFFFD\xFFFD\xFFFD");
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xD800') + u"x"), "\xEF\xBF\xBDx");
}

// The cheap clock is the same clock as timeGetTime, never ahead of a later read of it and
// at most a few system ticks behind an earlier one; a replacement clock replaces both.
TEST(Clock, TheCoarseClockFollowsTheMillisecondClock) {
    for (int i = 0; i < 1000; ++i) {
        const DWORD before = timeGetTime();
        const DWORD coarse = CoarseTickCount();
        const DWORD after = timeGetTime();
        ASSERT_LE(coarse - (before - 50), after - (before - 50)) << "not ahead of a later read";
        ASSERT_LE(static_cast<std::int32_t>(before - coarse), 50) << "within a few ticks of an earlier read";
    }
    static DWORD frozen = 0;
    frozen = 0xFFFFFFF0u;
    const MillisecondClock previous = SetMillisecondClock([] { return frozen; });
    EXPECT_EQ(CoarseTickCount(), 0xFFFFFFF0u);
    EXPECT_EQ(CoarseTickCount(), timeGetTime());
    SetMillisecondClock(previous);
}

TEST(Resources, LoadStringTruncatesToTheBuffer) {
    const ResStringEntry entries[] = {{1, u"one", 3}, {7, u"seven", 5}};
    const ResourceModule module{"t", entries, 2};
    char16_t buf[4];
    EXPECT_EQ(LoadStringW(&module, 7, buf, 4), 3);
    EXPECT_EQ(std::u16string(buf), u"sev");
    EXPECT_EQ(LoadStringW(&module, 2, buf, 4), 0);
    EXPECT_EQ(buf[0], 0);
    UINT len = 0;
    EXPECT_NE(FindStringResource(&module, 1, &len), nullptr);
    EXPECT_EQ(len, 3u);
    EXPECT_EQ(FindStringResource(nullptr, 1, &len), nullptr);
}

TEST(CArchive, BufferedBytesBothWays) {
    TempDir dir;
    std::u16string path = Utf8ToUtf16(dir.file("a.bin"));
    std::vector<unsigned char> data(10000);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 7);
    {
        CFile f(path, CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&f, CArchive::store, 512);
        EXPECT_TRUE(ar.IsStoring());
        ar.Write(data.data(), 3);
        ar.Write(data.data() + 3, 9997);
        ar.Close();
    }
    CFile f(path, CFile::modeRead);
    CArchive ar(&f, CArchive::load, 512);
    EXPECT_EQ(ar.m_strFileName, path);
    std::vector<unsigned char> back(10000);
    EXPECT_EQ(ar.Read(back.data(), 1), 1u);
    EXPECT_EQ(ar.BytesLeft(), 9999u);
    EXPECT_EQ(ar.Read(back.data() + 1, 20000), 9999u);
    EXPECT_EQ(back, data);
    EXPECT_EQ(ar.BytesLeft(), 0u);
    EXPECT_EQ(ar.Read(back.data(), 1), 0u);
}

// A reader may look at the next bytes before it decides how to read them, also where they
// straddle what the archive has read ahead.
TEST(CArchive, PeekLooksAheadWithoutMovingOn) {
    TempDir dir;
    std::u16string path = Utf8ToUtf16(dir.file("b.bin"));
    std::vector<unsigned char> data(200000);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 13 + i / 256);
    WriteBytes(dir.file("b.bin"), data);
    CFile f(path, CFile::modeRead);
    CArchive ar(&f, CArchive::load, 512);
    std::vector<unsigned char> peeked(16), read(16);
    for (std::size_t at : {std::size_t{0}, std::size_t{65530}, std::size_t{131067}}) {
        std::vector<unsigned char> skip(at - (data.size() - ar.BytesLeft()));
        ASSERT_EQ(ar.Read(skip.data(), static_cast<UINT>(skip.size())), skip.size());
        ASSERT_EQ(ar.Peek(peeked.data(), 16), 16u) << at;
        EXPECT_EQ(ar.BytesLeft(), data.size() - at);
        ASSERT_EQ(ar.Read(read.data(), 16), 16u);
        EXPECT_EQ(peeked, read) << at;
        EXPECT_TRUE(std::equal(read.begin(), read.end(), data.begin() + static_cast<std::ptrdiff_t>(at)));
    }
    std::vector<unsigned char> rest(data.size());
    const UINT left = ar.Read(rest.data(), static_cast<UINT>(rest.size()));
    EXPECT_EQ(left, data.size() - 131083);
    EXPECT_EQ(ar.Peek(peeked.data(), 16), 0u); // nothing left to look at
}

namespace {

// Three mebibytes of bytes that differ from their neighbours, written to `path`.
std::vector<unsigned char> LargePatternedFile(const std::string& path) {
    std::vector<unsigned char> data(3 << 20);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 31 + i / 4099);
    WriteBytes(path, data);
    return data;
}

} // namespace

// A long document's stores are read in pieces smaller than the archive's read-ahead and
// straddling it: every byte comes back in its place, whichever way each piece is served.
TEST(CArchive, LargeFileReadInPiecesOfAnySize) {
    TempDir dir;
    const std::vector<unsigned char> data = LargePatternedFile(dir.file("c.bin"));
    CFile f(Utf8ToUtf16(dir.file("c.bin")), CFile::modeRead);
    CArchive ar(&f, CArchive::load);
    std::vector<unsigned char> back(data.size());
    std::size_t at = 0;
    for (std::size_t piece :
         {std::size_t{3}, std::size_t{262144}, std::size_t{70000}, std::size_t{5}, std::size_t{65535},
          std::size_t{1} << 20, std::size_t{262144}, std::size_t{12}}) {
        ASSERT_EQ(ar.Read(back.data() + at, static_cast<UINT>(piece)), piece) << at;
        at += piece;
    }
    EXPECT_EQ(ar.Read(back.data() + at, static_cast<UINT>(data.size())), data.size() - at);
    EXPECT_EQ(back, data);
    EXPECT_EQ(ar.BytesLeft(), 0u);
}

// A look at the head of a long file (is it a document?) reads a short piece of it, not the
// mebibyte a long read ahead takes; the reads after it take the long ones again.
TEST(CArchive, AFirstSmallReadOfALargeFileReadsAheadLittle) {
    TempDir dir;
    const std::vector<unsigned char> data = LargePatternedFile(dir.file("d.bin"));
    CFile f(Utf8ToUtf16(dir.file("d.bin")), CFile::modeRead);
    CArchive ar(&f, CArchive::load, 4096);
    std::vector<unsigned char> head(24);
    ASSERT_EQ(ar.Read(head.data(), 24), 24u);
    EXPECT_TRUE(std::equal(head.begin(), head.end(), data.begin()));
    EXPECT_LE(f.GetPosition(), 64u * 1024);
    std::vector<unsigned char> back(data.size());
    std::size_t at = 24;
    while (at < 200000) {
        ASSERT_EQ(ar.Read(back.data() + at, 100), 100u) << at;
        at += 100;
    }
    EXPECT_GE(f.GetPosition(), 1u << 20);
    EXPECT_TRUE(
        std::equal(back.begin() + 24, back.begin() + static_cast<std::ptrdiff_t>(at), data.begin() + 24));
}

TEST(CFile, OpenFailuresAndBackslashPaths) {
    TempDir dir;
    CFileException error;
    CFile f;
    EXPECT_FALSE(f.Open(Utf8ToUtf16(dir.file("missing")), CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    EXPECT_FALSE(f.Open(Utf8ToUtf16(dir.path()), CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::accessDenied);
    // Stored paths keep backslashes; they are separators at the file system.
    WriteBytes(dir.file("x.txt"), {'h', 'i'});
    std::u16string stored = Utf8ToUtf16(dir.path()) + u"\\x.txt";
    ASSERT_TRUE(f.Open(stored, CFile::modeRead, &error));
    EXPECT_EQ(f.GetLength(), 2u);
    EXPECT_EQ(f.GetFileName(), u"x.txt");
    EXPECT_THROW(CFile(Utf8ToUtf16(dir.file("nope/x")), CFile::modeRead), CFileException);
}

// A growable block keeps what it holds through every change of size: within the heap, from
// the heap into mapped pages, moved as pages, within the whole huge pages a large block is
// rounded to, back to a size that is not rounded, past the addresses it reserved to grow
// into, and when advice on a part of it has split its mapping so that it cannot be moved whole.
TEST(GrowableBlock, KeepsItsBytesAcrossEveryKindOfGrowth) {
    // Every byte of a small block; in a large one a byte every 509, which still tells a page
    // or a part of one that went missing or moved.
    const auto stride = [](std::size_t bytes) {
        return bytes > (std::size_t{1} << 20) ? std::size_t{509} : 1;
    };
    const auto fill = [&](void* block, std::size_t bytes) {
        auto* p = static_cast<unsigned char*>(block);
        for (std::size_t i = 0; i < bytes; i += stride(bytes))
            p[i] = static_cast<unsigned char>(i * 31 + i / 4096);
    };
    const auto holds = [&](const void* block, std::size_t bytes, std::size_t filled) {
        const auto* p = static_cast<const unsigned char*>(block);
        for (std::size_t i = 0; i < bytes; i += stride(filled))
            if (p[i] != static_cast<unsigned char>(i * 31 + i / 4096))
                return false;
        return true;
    };
    const std::size_t sizes[] = {100,       5000,     3u << 20,        4000000, 4100000, (8u << 20) + 123,
                                 20u << 20, 2u << 20, (40u << 20) + 5, 700};
    std::size_t bytes = sizes[0];
    void* block = AllocateGrowableBlock(bytes);
    fill(block, bytes);
    for (std::size_t i = 1; i < std::size(sizes); ++i) {
        if (bytes >= (8u << 20))
            AdviseLargeBlock(static_cast<char*>(block) + 4096, bytes - 8192);
        const std::size_t kept = std::min(bytes, sizes[i]);
        block = ResizeGrowableBlock(block, bytes, sizes[i], kept);
        EXPECT_TRUE(holds(block, kept, bytes)) << sizes[i];
        bytes = sizes[i];
        fill(block, bytes);
    }
    FreeGrowableBlock(block, bytes);
    EXPECT_EQ(AllocateGrowableBlock(0), nullptr);
    FreeGrowableBlock(nullptr, 1u << 20);
}

TEST(GrowableBlock, FreedPagesGoToTheNextLargeBlock) {
    // A large block freed keeps its pages for the next one, which takes them rather than
    // fresh ones; a block that shrinks and grows again takes its own pages back in place;
    // a block moved into kept pages keeps every byte.
    constexpr std::size_t kBlock = std::size_t{24} << 20;
    auto* first = static_cast<unsigned char*>(AllocateGrowableBlock(kBlock));
    std::fill_n(first, kBlock, 0x5A);
    const std::size_t keptBefore = GrowableBlockPagesKept();
    FreeGrowableBlock(first, kBlock);
    // At least its own pages: it may have taken a range that held more.
    const std::size_t keptFreed = GrowableBlockPagesKept();
    EXPECT_GE(keptFreed, keptBefore + kBlock);
    auto* second = static_cast<unsigned char*>(AllocateGrowableBlock(kBlock));
    EXPECT_LE(GrowableBlockPagesKept(), keptFreed - kBlock);
    for (std::size_t i = 0; i < kBlock; i += 4096)
        second[i] = static_cast<unsigned char>(i >> 12);

    void* shrunk = ResizeGrowableBlock(second, kBlock, kBlock / 4, kBlock / 4);
    EXPECT_EQ(shrunk, second);
    void* regrown = ResizeGrowableBlock(shrunk, kBlock / 4, kBlock, kBlock / 4);
    EXPECT_EQ(regrown, second);

    // Grown past its kept neighbours: moved or copied, its first quarter stays.
    constexpr std::size_t kLarger = 3 * kBlock;
    auto* larger = static_cast<unsigned char*>(ResizeGrowableBlock(regrown, kBlock, kLarger, kBlock));
    bool same = true;
    for (std::size_t i = 0; i < kBlock / 4; i += 4096)
        same = same && larger[i] == static_cast<unsigned char>(i >> 12);
    EXPECT_TRUE(same);
    FreeGrowableBlock(larger, kLarger);
    EXPECT_GE(GrowableBlockPagesKept(), kLarger);
}

// Stores that grow side by side, as a recording's channels do, each grow in place over the
// pages the last ones left: the second recording faults in next to nothing.
TEST(GrowableBlock, BlocksGrowingSideBySideReuseFreedPagesInPlace) {
    constexpr int kBlocks = 4;
    const auto faults = [] {
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        return usage.ru_minflt;
    };
    const auto record = [](void*(&blocks)[kBlocks], bool& stayed) {
        std::size_t bytes = 0;
        stayed = true;
        for (std::size_t next = std::size_t{1} << 20; next <= (std::size_t{8} << 20); next += next / 2) {
            for (void*& block : blocks) {
                void* grown =
                    bytes ? ResizeGrowableBlock(block, bytes, next, bytes) : AllocateGrowableBlock(next);
                stayed = stayed && (bytes == 0 || grown == block);
                block = grown;
                std::fill(static_cast<char*>(block) + bytes, static_cast<char*>(block) + next, char{7});
            }
            bytes = next;
        }
        for (void* block : blocks)
            FreeGrowableBlock(block, bytes);
    };
    void* blocks[kBlocks] = {};
    bool stayed = false;
    const long before = faults();
    record(blocks, stayed);
    const long first = faults() - before;
    EXPECT_TRUE(stayed);
    record(blocks, stayed);
    const long second = faults() - before - first;
    EXPECT_TRUE(stayed);
    EXPECT_LE(second, first / 2 + 8) << first;
}

// A block larger than the system will lend is refused with std::bad_alloc, as a document
// asking for more room than there is must hear, and a block that cannot grow so far keeps
// what it holds.
TEST(GrowableBlock, ARequestTheSystemCannotLendFailsAndLeavesTheBlock) {
    std::ifstream policy("/proc/sys/vm/overcommit_memory");
    int mode = 0;
    if (policy >> mode && mode == 1)
        GTEST_SKIP() << "this system lends whatever is asked";
    constexpr std::size_t kTooMuch = std::size_t{1} << 42;
    EXPECT_THROW(AllocateGrowableBlock(kTooMuch), std::bad_alloc);
    constexpr std::size_t kBlock = std::size_t{4} << 20;
    auto* block = static_cast<unsigned char*>(AllocateGrowableBlock(kBlock));
    for (std::size_t i = 0; i < kBlock; i += 4096)
        block[i] = static_cast<unsigned char>(i >> 12);
    EXPECT_THROW(ResizeGrowableBlock(block, kBlock, kTooMuch, kBlock), std::bad_alloc);
    bool same = true;
    for (std::size_t i = 0; i < kBlock; i += 4096)
        same = same && block[i] == static_cast<unsigned char>(i >> 12);
    EXPECT_TRUE(same);
    FreeGrowableBlock(block, kBlock);
}

TEST(GrowableBlock, KeptPagesStayWithinTheLimit) {
    // Blocks are mapped and freed untouched, so a few gigabytes of them cost nothing here.
    constexpr std::size_t kBlock = std::size_t{256} << 20;
    std::vector<void*> blocks;
    for (int i = 0; i < 12; ++i)
        blocks.push_back(AllocateGrowableBlock(kBlock));
    for (void* b : blocks)
        FreeGrowableBlock(b, kBlock);
    EXPECT_GT(GrowableBlockPagesKept(), 0u);
    EXPECT_LE(GrowableBlockPagesKept(), std::size_t{1} << 30);
}
