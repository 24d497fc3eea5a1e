/*
 * Exercises in-memory storage: a growable memory file, an archive kept in memory, file names
 * stored in such an archive, and a link that passes raw bytes to whichever target it is given. The
 * archive tests write with the storing flag set, then clear it and seek to 0 before reading the
 * same bytes back. Temporary folders serve the cases that touch the disk. Much of the checking
 * concerns limits: short reads, sizes beyond 32 bits, damaged counts and failing targets, together
 * with the state an object is left in afterwards.
 */
#include "core/CxxArchiveMem.h"
#include "core/CxxFileLink.h"
#include "core/CxxFileSpec.h"
#include "core/CxxMemFile.h"
#include "platform/base/Exceptions.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

namespace cxx_mem_file_test {

namespace {
// Copies the whole content from the first byte, whatever the archive's current position.
std::vector<unsigned char> Bytes(const CxxArchiveMem& ar) {
    return std::vector<unsigned char>(ar.GetData(), ar.GetData() + ar.GetSize());
}
std::vector<unsigned char> Bytes(std::initializer_list<int> list) {
    std::vector<unsigned char> v;
    for (int b : list)
        v.push_back(static_cast<unsigned char>(b));
    return v;
}
// Widens each char to one UTF-16 unit, which is correct for ASCII paths only.
CxxFileSpec Spec(const std::string& native) {
    return CxxFileSpec(std::u16string(native.begin(), native.end()));
}
} // namespace

TEST(CxxMemFile, SizesAndPositionsFollowWritesSeeksAndReads) {
    CxxMemFile f;
    const char ten[] = "0123456789";
    EXPECT_EQ(f.Write(ten, 10), 10u);
    EXPECT_EQ(f.GetCapacity(), 10u);
    EXPECT_EQ(f.GetSize(), 10u);
    EXPECT_EQ(f.GetPosition(), 10u);
    // Writing inside the file overwrites: two bytes at 4 move the position to 6, and the size
    // stays 10.
    f.Seek(4);
    EXPECT_EQ(f.Write("ab", 2), 2u);
    EXPECT_EQ(f.GetSize(), 10u);
    EXPECT_EQ(f.GetPosition(), 6u);
    // A seek past the end stops at the end, so no gap can open up.
    f.Seek(20);
    EXPECT_EQ(f.GetPosition(), 10u);
    f.Seek(6);
    char out[8] = {};
    // Only four bytes remain after position 6, so a request for eight returns 4.
    EXPECT_EQ(f.Read(out, 8), 4u);
    EXPECT_EQ(std::string(out, 4), "6789");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.GetData()), 10), "0123ab6789");

    // Many small writes end with exactly the bytes written.
    CxxMemFile many;
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(many.Write(&i, 1), 1u);
    EXPECT_EQ(many.GetSize(), 5000u);
    // Each write stored the first byte of i, its low byte on a little-endian machine; for 4999
    // that is 135.
    EXPECT_EQ(many.GetData()[4999], static_cast<BYTE>(4999 & 0xFF));

    // A write that would pass 4 GiB fails without touching the file.
    EXPECT_EQ(f.Write(ten, 0xFFFFFFFFu), 0u);
    // The source array is far smaller than the count asked for, so the refusal has to come before
    // any copying.
    EXPECT_EQ(f.GetSize(), 10u);

    // Shrinking pulls the position, which stood at 10, back to the new end. Size 0 also gives up
    // the buffer, hence the null data pointer.
    EXPECT_TRUE(f.SetSize(3));
    EXPECT_EQ(f.GetPosition(), 3u);
    EXPECT_TRUE(f.SetSize(0));
    EXPECT_EQ(f.GetData(), nullptr);
    EXPECT_EQ(f.GetCapacity(), 0u);
}

TEST(CxxMemFile, StoredFormAndDamagedCounts) {
    CxxMemFile f;
    f.Write("abc", 3);
    CxxArchiveMem ar;
    ar.m_storing = true;
    f.Serialize(ar);
    // 0A 00 is the length of the ten-character class name, low byte first. After the name come the
    // byte count, 3 in four bytes, and then the data itself.
    std::vector<unsigned char> expected = Bytes({0x01, 0x00, 0x0A, 0x00});
    for (char c : std::string("CxxMemFile"))
        expected.push_back(static_cast<unsigned char>(c));
    for (int b : {0x03, 0x00, 0x00, 0x00, int('a'), int('b'), int('c')})
        expected.push_back(static_cast<unsigned char>(b));
    EXPECT_EQ(Bytes(ar), expected);

    ar.m_storing = false;
    ar.Seek(0);
    CxxMemFile back;
    // Loading must replace earlier content, not append to it, and leave the position at the start.
    back.Write("old data", 8);
    back.Serialize(ar);
    EXPECT_EQ(back.GetSize(), 3u);
    EXPECT_EQ(back.GetPosition(), 0u);
    EXPECT_EQ(std::memcmp(back.GetData(), "abc", 3), 0);

    // A count larger than the data left is refused before anything is allocated for it.
    CxxArchiveMem damaged;
    damaged.m_storing = true;
    // The class header is written properly so that reading gets past it and the count is the first
    // thing wrong: 0x7FFFFFF0 bytes announced, three present.
    damaged.SerializeClass(CxxMemFile::Creator());
    damaged.WriteUInt32(0x7FFFFFF0u);
    damaged.RawWrite("abc", 1, 3);
    damaged.m_storing = false;
    damaged.Seek(0);
    CxxMemFile victim;
    EXPECT_THROW(victim.Serialize(damaged), CFileException);
    EXPECT_EQ(victim.GetCapacity(), 0u);
}

TEST(CxxMemFile, FilesRoundTripAndFailuresLeaveItEmpty) {
    TempDir dir;
    CxxMemFile f;
    f.Write("hello", 5);
    ASSERT_TRUE(f.SaveToFile(Spec(dir.file("a.bin"))));
    EXPECT_EQ(ReadBytes(dir.file("a.bin")), Bytes({'h', 'e', 'l', 'l', 'o'}));

    CxxMemFile g;
    ASSERT_TRUE(g.LoadFile(Spec(dir.file("A.BIN")))); // shipped names are found in any case
    EXPECT_EQ(g.GetSize(), 5u);
    EXPECT_EQ(g.GetPosition(), 0u);

    WriteBytes(dir.file("empty"), {});
    EXPECT_TRUE(g.LoadFile(Spec(dir.file("empty"))));
    EXPECT_EQ(g.GetSize(), 0u);
    // Gives the file a byte again, so that the failed load has something to clear.
    g.Write("x", 1);
    EXPECT_FALSE(g.LoadFile(Spec(dir.file("missing"))));
    EXPECT_EQ(g.GetSize(), 0u);
    EXPECT_FALSE(g.LoadFile(Spec(dir.path()))); // a folder is no file

    // A file that never held data still saves successfully and creates an empty file on disk.
    CxxMemFile none;
    ASSERT_TRUE(none.SaveToFile(Spec(dir.file("zero"))));
    EXPECT_TRUE(ReadBytes(dir.file("zero")).empty());
    // Saving does not create the folders of a path.
    EXPECT_FALSE(f.SaveToFile(Spec(dir.file("no/such/folder/x"))));

    // Copies own their bytes.
    CxxMemFile copy(f);
    // The write must land on the first byte for the comparison with the original to mean anything.
    copy.Seek(0);
    copy.Write("J", 1);
    EXPECT_EQ(f.GetData()[0], 'h');
    EXPECT_EQ(copy.GetData()[0], 'J');
}

TEST(CxxArchiveMem, RawTransfersAndTheirLimits) {
    CxxArchiveMem ar;
    ar.m_storing = true;
    unsigned char ten[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(ar.RawWrite(ten, 1, 10), 10u);
    // An element size times count beyond 32 bits is refused, not wrapped.
    EXPECT_EQ(ar.RawWrite(ten, 0x10000, 0x10001), 0u);
    // The product is 0x100010000, which would wrap to 65536, far beyond the ten bytes here.
    // RawWrite reports this by returning 0, WriteOrFail by throwing, and in both cases the archive
    // stays at ten bytes.
    EXPECT_THROW(ar.WriteOrFail(ten, 0x10000, 0x10001), CMemoryException);
    EXPECT_EQ(ar.GetSize(), 10u);

    ar.m_storing = false;
    ar.Seek(0);
    std::uint32_t words[3] = {};
    EXPECT_EQ(ar.RawRead(words, 4, 3), 2u); // only whole elements
    // Ten bytes hold two elements of four. The two odd bytes stay unread, so the position is 8 and
    // not 10.
    EXPECT_EQ(ar.GetPosition(), 8u);
    EXPECT_THROW(ar.ReadOrFail(words, 4, 1), CFileException); // data ending early is damage
    // Seek returns the position actually reached, here the end.
    EXPECT_EQ(ar.Seek(100), 10u);
    EXPECT_EQ(ar.GetPosition(), 10u);

    // Maps each error code to the exception type that Raise should throw and to its cause. Memory
    // exceptions carry no cause to compare, so theirs is a filler 0.
    struct Case {
        int code;
        int kind; // 0 memory, 1 file, 2 archive
        int cause;
    } cases[] = {{2, 0, 0},
                 {3, 1, CFileException::genericException},
                 {4, 2, CArchiveException::badIndex},
                 {8, 2, CArchiveException::badIndex},
                 {9, 2, CArchiveException::badSchema},
                 {10, 2, CArchiveException::badClass},
                 {11, 2, CArchiveException::genericException}};
    for (const auto& c : cases) {
        try {
            ar.Raise(c.code);
        } catch (const CMemoryException&) {
            EXPECT_EQ(c.kind, 0) << c.code;
        } catch (const CFileException& e) {
            EXPECT_EQ(c.kind, 1) << c.code;
            EXPECT_EQ(e.m_cause, c.cause);
        } catch (const CArchiveException& e) {
            EXPECT_EQ(c.kind, 2) << c.code;
            EXPECT_EQ(e.m_cause, c.cause) << c.code;
        }
    }
}

TEST(CxxArchiveMem, SavingWritesBlocksOf1024AndLoadingKeepsThePlace) {
    // Saving goes on until a block comes out shorter than 1024 bytes. 2500 ends with 452, while
    // 2048 is an exact multiple and ends with an empty block, so a writer must accept a length of
    // 0.
    for (auto [total, blocks] : {std::pair<UINT, std::vector<std::size_t>>{2500, {1024, 1024, 452}},
                                 std::pair<UINT, std::vector<std::size_t>>{2048, {1024, 1024, 0}}}) {
        CxxArchiveMem ar;
        ar.m_storing = true;
        std::vector<unsigned char> data(total);
        for (UINT i = 0; i < total; ++i)
            data[i] = static_cast<unsigned char>(i * 7);
        ar.RawWrite(data.data(), 1, total);
        // A position in the middle shows that saving neither starts there nor moves it.
        ar.Seek(17);
        std::vector<std::size_t> seen;
        std::vector<unsigned char> written;
        ASSERT_TRUE(ar.SaveTo([&](const void* p, std::size_t n) {
            seen.push_back(n);
            written.insert(written.end(), static_cast<const unsigned char*>(p),
                           static_cast<const unsigned char*>(p) + n);
            return true;
        }));
        EXPECT_EQ(seen, blocks);
        EXPECT_EQ(written, data);
        EXPECT_TRUE(ar.IsStoring());
        EXPECT_EQ(ar.GetPosition(), 17u);
    }

    TempDir dir;
    CxxArchiveMem ar;
    ar.m_storing = true;
    ar.RawWrite("payload", 1, 7);
    ASSERT_TRUE(ar.SaveToFile(Spec(dir.file("p.bin"))));
    EXPECT_EQ(ReadBytes(dir.file("p.bin")), Bytes({'p', 'a', 'y', 'l', 'o', 'a', 'd'}));

    // A failed load leaves the archive empty and in loading mode; the load after it must still
    // work.
    CxxArchiveMem in;
    in.Seek(0);
    EXPECT_FALSE(in.LoadFromFile(Spec(dir.file("missing"))));
    EXPECT_FALSE(in.IsStoring());
    EXPECT_EQ(in.GetSize(), 0u);
    ASSERT_TRUE(in.LoadFromFile(Spec(dir.file("p.bin"))));
    EXPECT_FALSE(in.IsStoring());
    EXPECT_EQ(in.GetPosition(), 0u);
    EXPECT_EQ(Bytes(in), ReadBytes(dir.file("p.bin")));
}

TEST(CxxFileSpec, StoredPathIsCutAt1023Units) {
    CxxArchiveMem ar;
    ar.m_storing = true;
    // Writes the class header and string by hand, because a path this long has to reach the stored
    // form uncut. The second object after it shows whether reading consumed all 1500 units while
    // keeping 1023: otherwise "short" would be read from the wrong place.
    ar.SerializeClass(CxxFileSpec::Creator());
    CxxTString(1500, u'p').Write(ar);
    CxxFileSpec stored(u"short");
    stored.Serialize(ar);
    // Read back through a fresh archive, as a file would be.
    CxxArchiveMem copy;
    copy.m_storing = true;
    copy.RawWrite(ar.GetData(), 1, ar.GetSize());
    copy.m_storing = false;
    copy.Seek(0);
    CxxFileSpec a, b;
    a.Serialize(copy);
    b.Serialize(copy);
    EXPECT_EQ(a.GetPath(), CxxTString(1023, u'p'));
    EXPECT_EQ(b.GetPath(), u"short");
}

TEST(CxxFileLink, RoutesRawBytesToItsTarget) {
    CxxMemFile mem;
    mem.Write("0123456789", 10);
    mem.Seek(0);
    CxxFileLink link;
    link.m_memFile = &mem;
    StreamCallbacks cb;
    link.GetCallbacks(cb);
    char buffer[16];
    // The callbacks are plain functions that find their link through userData, so it is passed on
    // each call. The read returns the ten bytes there are and leaves the position at the end,
    // where the next write appends two.
    EXPECT_EQ(cb.read(cb.userData, buffer, 16), 10u);
    EXPECT_EQ(cb.write(cb.userData, "ab", 2), 2u);
    EXPECT_EQ(mem.GetSize(), 12u);

    // Over an archive: exactly the bytes, with no tag, length or swapping.
    CxxArchiveMem ar;
    ar.m_storing = true;
    // Byte swapping is switched on to show that raw bytes pass through unaffected.
    ar.m_swapBytes = true;
    CxxFileLink toArchive;
    toArchive.m_archive = &ar;
    toArchive.m_memFile = &mem; // the archive comes first
    const unsigned char raw[] = {1, 2, 3, 4};
    EXPECT_EQ(toArchive.Write(raw, 4), 4u);
    EXPECT_EQ(Bytes(ar), Bytes({1, 2, 3, 4}));
    EXPECT_EQ(mem.GetSize(), 12u);

    // No target: everything is accepted and nothing changes.
    CxxFileLink none;
    char keep[4] = {'k', 'e', 'e', 'p'};
    EXPECT_EQ(none.Read(keep, 4), 4u);
    EXPECT_EQ(std::string(keep, 4), "keep");
    EXPECT_EQ(none.Write(keep, 4), 4u);

    // Streams: a failed output stream gives 0; an input stream gives what it delivered.
    std::ostringstream out;
    out.setstate(std::ios::badbit);
    CxxFileLink toStream;
    toStream.m_output = &out;
    EXPECT_EQ(toStream.Write("x", 1), 0u);
    std::istringstream in("abc");
    CxxFileLink fromStream;
    fromStream.m_input = &in;
    // The stream hits its end after three bytes and sets its fail bit, yet the bytes delivered
    // still count.
    EXPECT_EQ(fromStream.Read(buffer, 16), 3u);

    // An exception of the target is a failure of the transfer, not of the caller.
    std::istringstream throwing("x");
    // Asking a one-byte stream for 16 bytes sets both bits, and this mask turns that into a throw.
    // The result is then 0, although one byte was available.
    throwing.exceptions(std::ios::eofbit | std::ios::failbit);
    CxxFileLink fromThrowing;
    fromThrowing.m_input = &throwing;
    EXPECT_EQ(fromThrowing.Read(buffer, 16), 0u);
}

} // namespace cxx_mem_file_test
