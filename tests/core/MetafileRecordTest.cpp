#include "core/MetafileRecord.h"
#include "platform/gdi/CDC.h"
#include "tests/common/LittleEndian.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace metafile_record_test {

namespace {

using Bytes = std::vector<BYTE>;

// A placeable metafile with a bounding box, a rectangle record and the end record.
Bytes Placeable(short left, short top, short right, short bottom, WORD unitsPerInch = 1440) {
    Bytes b;
    Put32(b, kPlaceableMetafileKey);
    Put16(b, 0);
    for (short v : {left, top, right, bottom})
        Put16(b, static_cast<WORD>(v));
    Put16(b, unitsPerInch);
    Put32(b, 0);
    Put16(b, 0x1234);
    const DWORD words = 9 + 7 + 3;
    Put16(b, 1);
    Put16(b, 9);
    Put16(b, 0x300);
    Put32(b, words);
    Put16(b, 0);
    Put32(b, 7);
    Put16(b, 0);
    Put32(b, 7); // Rectangle(10, 20, 30, 40): parameters bottom, right, top, left
    Put16(b, 0x041B);
    for (WORD v : {40, 30, 20, 10})
        Put16(b, v);
    Put32(b, 3);
    Put16(b, 0);
    return b;
}

// An enhanced metafile of only its header (headerSize bytes) and end record.
Bytes Enhanced(DWORD headerSize = 108) {
    Bytes b;
    Put32(b, EMR_HEADER);
    Put32(b, headerSize);
    for (LONG v : {0, 0, 99, 49, 0, 0, 2646, 1323})
        Put32(b, static_cast<DWORD>(v));
    Put32(b, ENHMETA_SIGNATURE);
    Put32(b, 0x10000);
    Put32(b, headerSize + 20);
    Put32(b, 2);
    Put16(b, 1);
    Put16(b, 0);
    for (DWORD v : {0u, 0u, 0u, 1024u, 768u, 271u, 203u})
        Put32(b, v);
    while (b.size() < headerSize)
        Put32(b, b.size() >= 100 ? 0x55 : 0);
    for (DWORD v : {EMR_EOF, 20u, 0u, 16u, 20u})
        Put32(b, v);
    return b;
}

Bytes BlockBytes(HGLOBAL block) {
    const auto* p = static_cast<const BYTE*>(GlobalLock(block));
    Bytes out(p, p + GlobalSize(block));
    GlobalUnlock(block);
    return out;
}

Bytes Fixture(const char* name) {
    return ReadBytes(std::string(UPEX_TEST_SOURCE_DIR) + "/data/" + name);
}

} // namespace

TEST(MetafileRecord, DefaultsAndExtents) {
    MetafileRecord r;
    EXPECT_TRUE(MetafileIsEmpty(r));
    EXPECT_EQ(r.picture.mm, 8); // MM_ANISOTROPIC
    EXPECT_EQ(r.picture.xExt, 7622);
    EXPECT_EQ(r.picture.yExt, 7622);

    // A box drawn from right to left, or bottom to top, has the same extents.
    const Bytes forward = Placeable(0, 0, 2880, 1440);
    const Bytes backward = Placeable(2880, 1440, 0, 0);
    MetafileRecord a, b;
    ASSERT_TRUE(ParseMetafileHeader(a, forward.data(), forward.size()));
    ASSERT_TRUE(ParseMetafileHeader(b, backward.data(), backward.size()));
    EXPECT_EQ(a.picture.xExt, b.picture.xExt);
    EXPECT_EQ(a.picture.yExt, b.picture.yExt);
    EXPECT_EQ(a.picture.xExt, 5081); // ceil(2 inches in 0.01 mm)
    EXPECT_EQ(a.picture.yExt, 2541);
}

TEST(MetafileRecord, PlaceableBitsRoundTrip) {
    const Bytes file = Placeable(-10, 0, 300, 200, 96);
    MetafileRecord r;
    ASSERT_TRUE(SetMetafileBits(r, static_cast<UINT>(file.size()), file.data()));
    EXPECT_EQ(r.kind, kMetafilePlaceable);
    EXPECT_FALSE(MetafileIsEmpty(r));
    EXPECT_EQ(r.placeable.left, -10);
    EXPECT_EQ(r.placeable.unitsPerInch, 96);
    const DWORD words = r.header.mtSize; // a packed field: copied before comparing
    EXPECT_EQ(words, 19u);
    EXPECT_EQ(GetMetafileBitsSize(r), file.size());

    UINT size = 0;
    HGLOBAL block = nullptr;
    ASSERT_TRUE(GetMetafileBits(r, size, block));
    ASSERT_EQ(size, file.size());
    const Bytes bits = BlockBytes(block);
    EXPECT_EQ(Bytes(bits.begin(), bits.begin() + size), file);

    MetafileRecord again;
    ASSERT_TRUE(SetMetafileBits(again, size, bits.data()));
    GlobalFree(block);
    EXPECT_TRUE(MetafilesEqual(r, again));
    EXPECT_TRUE(MetafilesEqual(again, r));

    // Loading over a loaded record releases what it held (the sanitizer run sees leaks).
    ASSERT_TRUE(SetMetafileBits(again, static_cast<UINT>(file.size()), file.data()));

    const Bytes other = Placeable(-10, 0, 301, 200, 96);
    MetafileRecord different;
    ASSERT_TRUE(SetMetafileBits(different, static_cast<UINT>(other.size()), other.data()));
    EXPECT_FALSE(MetafilesEqual(r, different));

    MetafileRecord empty1, empty2;
    EXPECT_TRUE(MetafilesEqual(empty1, empty2));
    EXPECT_FALSE(MetafilesEqual(empty1, r));
    EXPECT_FALSE(MetafilesEqual(r, empty1));

    // Moving hands the handles over; the source is left empty.
    MetafileRecord moved(std::move(r));
    EXPECT_TRUE(MetafileIsEmpty(r));
    EXPECT_TRUE(MetafilesEqual(moved, again));
}

TEST(MetafileRecord, EnhancedBitsAndHeaderCopy) {
    // An old-style 88-byte header: the copy is zero beyond it.
    const Bytes old = Enhanced(88);
    MetafileRecord r;
    ASSERT_TRUE(SetMetafileBits(r, static_cast<UINT>(old.size()), old.data()));
    EXPECT_EQ(r.kind, kMetafileEnhanced);
    ASSERT_NE(r.enhHeader, nullptr);
    EXPECT_EQ(r.enhHeader->rclFrame.right, 2646);
    EXPECT_EQ(r.enhHeader->szlMillimeters.cx, 271);
    EXPECT_EQ(r.enhHeader->cbPixelFormat, 0u);
    EXPECT_EQ(r.enhHeader->szlMicrometers.cx, 0);
    EXPECT_EQ(GetMetafileBitsSize(r), old.size());

    const Bytes modern = Enhanced(108);
    MetafileRecord m, m2;
    ASSERT_TRUE(SetMetafileBits(m, static_cast<UINT>(modern.size()), modern.data()));
    EXPECT_EQ(m.enhHeader->szlMicrometers.cx, 0x55);
    UINT size = 0;
    HGLOBAL block = nullptr;
    ASSERT_TRUE(GetMetafileBits(m, size, block));
    EXPECT_EQ(BlockBytes(block), modern);
    ASSERT_TRUE(SetMetafileBits(m2, size, BlockBytes(block).data()));
    GlobalFree(block);
    EXPECT_TRUE(MetafilesEqual(m, m2));
    EXPECT_FALSE(MetafilesEqual(m, r));
}

TEST(MetafileRecord, MalformedDataIsRefused) {
    Bytes plain = Placeable(0, 0, 10, 10);
    plain.erase(plain.begin(), plain.begin() + 22); // a Windows metafile without placeable header
    Bytes noUnits = Placeable(0, 0, 10, 10, 0);
    Bytes badType = Placeable(0, 0, 10, 10);
    badType[22] = 7;
    Bytes cutPlaceable = Placeable(0, 0, 10, 10);
    cutPlaceable.resize(30);
    Bytes cutRecords = Placeable(0, 0, 10, 10);
    cutRecords.resize(cutRecords.size() - 8);
    Bytes cutEnhanced = Enhanced();
    cutEnhanced.resize(60);
    Bytes misaligned = Enhanced();
    misaligned[108 + 4] = 18; // end record of 18 bytes: not a multiple of four
    Bytes zeroRecord = Enhanced();
    zeroRecord[108 + 4] = 0;
    Bytes garbage(64, 0xAB);
    const Bytes cases[] = {plain,
                           noUnits,
                           badType,
                           cutPlaceable,
                           cutRecords,
                           cutEnhanced,
                           misaligned,
                           zeroRecord,
                           garbage,
                           Fixture("claims-more.emf"),
                           Fixture("zero-size-record.emf")};
    int i = 0;
    for (const Bytes& data : cases) {
        MetafileRecord r;
        EXPECT_FALSE(SetMetafileBits(r, static_cast<UINT>(data.size()), data.data())) << "case " << i;
        EXPECT_TRUE(MetafileIsEmpty(r)) << "case " << i;
        EXPECT_EQ(GetMetafileBitsSize(r), 0u);
        ++i;
    }
    MetafileRecord r;
    EXPECT_FALSE(SetMetafileBits(r, 0, garbage.data()));
    EXPECT_FALSE(SetMetafileBits(r, 10, nullptr));
    // A record past the placeable header's byte count is never read: only 3 bytes given.
    EXPECT_FALSE(ParseMetafileHeader(r, Placeable(0, 0, 1, 1).data(), 3));
}

namespace {

// A placeable metafile of the kind other programs write: its own window set-up, then a
// red rectangle over the left half of its box (0, 0, 1000, 500).
Bytes PlaceableWithWindow() {
    Bytes records;
    auto record = [&](WORD function, std::vector<int> words) {
        Put32(records, static_cast<DWORD>(3 + words.size()));
        Put16(records, function);
        for (int w : words)
            Put16(records, static_cast<WORD>(w));
    };
    record(0x020B, {0, 0});                 // window origin
    record(0x020C, {500, 1000});            // window extent: y, x
    record(0x02FC, {0, 0x00FF, 0x0000, 0}); // solid red brush -> slot 0
    record(0x02FA, {5, 0, 0, 0, 0});        // null pen -> slot 1
    record(0x012D, {0});
    record(0x012D, {1});
    record(0x041B, {500, 500, 0, 0}); // rectangle (0, 0, 500, 500)
    record(0x0000, {});
    Bytes b;
    Put32(b, kPlaceableMetafileKey);
    Put16(b, 0);
    for (int v : {0, 0, 1000, 500, 1000})
        Put16(b, static_cast<WORD>(v));
    Put32(b, 0);
    Put16(b, 0);
    Put16(b, 1);
    Put16(b, 9);
    Put16(b, 0x300);
    Put32(b, static_cast<DWORD>(9 + records.size() / 2));
    Put16(b, 2);
    Put32(b, 7);
    Put16(b, 0);
    b.insert(b.end(), records.begin(), records.end());
    return b;
}

} // namespace

TEST(MetafileRecord, PlaysIntoARectangleAndKeepsTheContext) {
    const Bytes file = PlaceableWithWindow();
    MetafileRecord r;
    ASSERT_TRUE(SetMetafileBits(r, static_cast<UINT>(file.size()), file.data()));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateBitmap(220, 120, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, 220, 120, RGB(255, 255, 255));
    dc.SetTextColor(RGB(1, 2, 3));
    EXPECT_TRUE(PlayMetafileRecord(r, &dc, nullptr, RECT{10, 10, 210, 110}));
    EXPECT_EQ(dc.GetMapMode(), MM_TEXT);
    EXPECT_EQ(dc.GetTextColor(), RGB(1, 2, 3));
    auto at = [&](int x, int y) {
        COLORREF c = dc.GetPixel(x, y);
        return static_cast<unsigned>(RGB(GetBValue(c), GetGValue(c), GetRValue(c)));
    };
    EXPECT_EQ(at(12, 12), 0xFF0000u);
    EXPECT_EQ(at(108, 108), 0xFF0000u);
    EXPECT_EQ(at(112, 60), 0xFFFFFFu);
    EXPECT_EQ(at(5, 5), 0xFFFFFFu);
    // Nothing loaded: nothing drawn, and that is no failure.
    MetafileRecord empty;
    EXPECT_TRUE(PlayMetafileRecord(empty, &dc, nullptr, RECT{0, 0, 10, 10}));
    EXPECT_EQ(at(5, 5), 0xFFFFFFu);
    dc.SelectObject(old);
}

TEST(MetafileRecord, HeaderCountingMoreWordsThanPresentPlaysWhatIsThere) {
    // The common mistake: the Windows metafile's size counts the placeable header too.
    Bytes overcounted = PlaceableWithWindow();
    const DWORD present = static_cast<DWORD>((overcounted.size() - 22) / 2), claimed = present + 11;
    std::memcpy(overcounted.data() + 22 + 6, &claimed, 4);
    MetafileRecord r;
    ASSERT_TRUE(SetMetafileBits(r, static_cast<UINT>(overcounted.size()), overcounted.data()));
    const DWORD words = r.header.mtSize;
    EXPECT_EQ(words, present);
    EXPECT_EQ(GetMetafileBitsSize(r), overcounted.size());
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateBitmap(220, 120, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, 220, 120, RGB(255, 255, 255));
    EXPECT_TRUE(PlayMetafileRecord(r, &dc, nullptr, RECT{10, 10, 210, 110}));
    EXPECT_EQ(dc.GetPixel(60, 60), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(160, 60), RGB(255, 255, 255));
    dc.SelectObject(old);

    // Only an end record, and a size of 5000 words.
    const Bytes endOnly = Fixture("claims-more.wmf");
    MetafileRecord e;
    EXPECT_TRUE(SetMetafileBits(e, static_cast<UINT>(endOnly.size()), endOnly.data()));

    // A record cut short is refused all the same, whatever the header counted.
    for (std::size_t cut : {2u, 7u}) {
        Bytes shortened = overcounted;
        shortened.resize(shortened.size() - cut);
        MetafileRecord s;
        EXPECT_FALSE(SetMetafileBits(s, static_cast<UINT>(shortened.size()), shortened.data())) << cut;
        EXPECT_TRUE(MetafileIsEmpty(s)) << cut;
    }
}

} // namespace metafile_record_test
