#include "platform/gdi/Dib.h"

#include "tests/common/LittleEndian.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace dib_test {

namespace {

using Bytes = std::vector<BYTE>;

Bytes Header(LONG width, LONG height, WORD bits, DWORD compression, DWORD colors = 0) {
    Bytes b;
    Put32(b, 40);
    Put32(b, static_cast<DWORD>(width));
    Put32(b, static_cast<DWORD>(height));
    Put16(b, 1);
    Put16(b, bits);
    Put32(b, compression);
    for (int i = 0; i < 3; ++i)
        Put32(b, 0);
    Put32(b, colors);
    Put32(b, 0);
    return b;
}

Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<std::uint32_t> Decode(const Bytes& packed) {
    DibPixels p;
    EXPECT_TRUE(DecodePackedDib(packed.data(), packed.size(), p));
    return p.pixels;
}

} // namespace

TEST(DibDecoding, PixelLayouts) {
    // 16 bits in 5-6-5 masks: pure red, pure green, pure blue, white.
    Bytes masks;
    Put32(masks, 0xF800);
    Put32(masks, 0x07E0);
    Put32(masks, 0x001F);
    Bytes bits16;
    for (unsigned v : {0xF800u, 0x07E0u, 0x001Fu, 0xFFFFu})
        Put16(bits16, v);
    EXPECT_EQ(Decode(Cat(Cat(Header(4, 1, 16, BI_BITFIELDS), masks), bits16)),
              (std::vector<std::uint32_t>{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}));

    // 16 bits without masks are 5-5-5.
    Bytes bits555;
    for (unsigned v : {0x7C00u, 0x03E0u})
        Put16(bits555, v);
    EXPECT_EQ(Decode(Cat(Header(2, 1, 16, BI_RGB), bits555)),
              (std::vector<std::uint32_t>{0xFFFF0000, 0xFF00FF00}));

    // 1 bit, rows from the top (negative height); the table's second colour is red.
    const Bytes table = {0, 0, 0, 0, 0, 0, 255, 0};
    const Bytes rows = {0x80, 0, 0, 0, 0x40, 0, 0, 0};
    EXPECT_EQ(Decode(Cat(Cat(Header(2, -2, 1, BI_RGB), table), rows)),
              (std::vector<std::uint32_t>{0xFFFF0000, 0xFF000000, 0xFF000000, 0xFFFF0000}));
    // The same rows from the bottom come out the other way up.
    EXPECT_EQ(Decode(Cat(Cat(Header(2, 2, 1, BI_RGB), table), rows)),
              (std::vector<std::uint32_t>{0xFF000000, 0xFFFF0000, 0xFFFF0000, 0xFF000000}));

    // RLE4: a run of 3 alternating colours 1 and 2, end of line, a delta one pixel right,
    // an absolute run of 3 (padded to a word), end of bitmap. Pixels never set take colour 0.
    Bytes table16(16 * 4, 0);
    table16[4 + 2] = 255;  // colour 1 red
    table16[8 + 1] = 255;  // colour 2 green
    table16[12 + 0] = 255; // colour 3 blue
    const Bytes rle = {3, 0x12, 0, 0, 0, 2, 1, 0, 0, 3, 0x31, 0x20, 0, 1};
    const auto pixels = Decode(Cat(Cat(Header(5, 2, 4, BI_RLE4), table16), rle));
    const std::vector<std::uint32_t> expected = {
        0xFF000000, 0xFF0000FF, 0xFFFF0000, 0xFF00FF00, 0xFF000000, // top row (second in the data)
        0xFFFF0000, 0xFF00FF00, 0xFFFF0000, 0xFF000000, 0xFF000000,
    };
    EXPECT_EQ(pixels, expected);
}

TEST(DibDecoding, TrueColourAndIndexedRows) {
    struct Case {
        const char* name;
        Bytes packed;
        std::vector<std::uint32_t> pixels;
    };
    // 24 bits, 3 pixels a row padded to 12 bytes, bottom row first.
    const Bytes rows24 = {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0, // bottom: red, green, blue
                          1, 2, 3,   4, 5,   6, 7,   8, 9, 0, 0, 0};
    Bytes rows32;
    for (DWORD v : {0x00123456u, 0xFFABCDEFu})
        Put32(rows32, v);
    // 10-10-10 masks: full scale, half scale and none in each channel.
    Bytes masks1010;
    Put32(masks1010, 0x3FF00000);
    Put32(masks1010, 0x000FFC00);
    Put32(masks1010, 0x000003FF);
    Bytes rows1010;
    Put32(rows1010, 0x3FF00000u | (0x200u << 10));
    // 8 bits with a two-colour table: an index past the table is black.
    const Bytes table2 = {0, 0, 255, 0, 255, 0, 0, 0};
    const Bytes rows8 = {1, 0, 7, 0};
    const Case cases[] = {
        {"24 bits with row padding",
         Cat(Header(3, 2, 24, BI_RGB), rows24),
         {0xFF030201, 0xFF060504, 0xFF090807, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF}},
        {"32 bits ignore the top byte", Cat(Header(2, 1, 32, BI_RGB), rows32), {0xFF123456, 0xFFABCDEF}},
        {"32 bits in 10-bit channels are scaled",
         Cat(Cat(Header(1, 1, 32, BI_BITFIELDS), masks1010), rows1010),
         {0xFFFF8000}},
        {"8 bits through the table",
         Cat(Cat(Header(3, 1, 8, BI_RGB, 2), table2), rows8),
         {0xFF0000FF, 0xFFFF0000, 0xFF000000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(c.packed), c.pixels);
    }
}

TEST(DibDecoding, RefusedLayouts) {
    const Bytes rgb24 = Cat(Header(2, 2, 24, BI_RGB), Bytes(16, 0));
    Bytes shortBits = rgb24;
    shortBits.resize(shortBits.size() - 1);
    const Bytes topDownRle = Cat(Cat(Header(2, -2, 8, BI_RLE8), Bytes(1024, 0)), Bytes{0, 1});
    const Bytes jpeg = Cat(Header(2, 2, 0, BI_JPEG), Bytes(16, 0));
    const Bytes bitfields24 = Cat(Cat(Header(2, 2, 24, BI_BITFIELDS), Bytes(12, 0)), Bytes(16, 0));
    const Bytes empty = Header(0, 2, 24, BI_RGB);
    for (const Bytes& b : {shortBits, topDownRle, jpeg, bitfields24, empty}) {
        DibPixels p;
        EXPECT_FALSE(DecodePackedDib(b.data(), b.size(), p));
        EXPECT_TRUE(p.pixels.empty());
    }
    DibPixels p;
    EXPECT_FALSE(DecodeDib(rgb24.data(), 40, rgb24.data() + 40, 16, DIB_PAL_COLORS, p));
    EXPECT_TRUE(DecodeDib(rgb24.data(), 40, rgb24.data() + 40, 16, DIB_RGB_COLORS, p));
}

TEST(DibDecoding, EncodedBitmapDecodesToTheSamePixels) {
    DibPixels image;
    image.width = 3;
    image.height = 2;
    image.pixels = {0xFF010203, 0xFF040506, 0xFF070809, 0xFF0A0B0C, 0xFF0D0E0F, 0xFF101112};
    const Bytes packed = EncodePackedDib32(image);
    DibPixels back;
    ASSERT_TRUE(DecodePackedDib(packed.data(), packed.size(), back));
    EXPECT_EQ(back.pixels, image.pixels);
}

TEST(DibDecoding, ColumnsOfABitmapAreThoseOfTheWholeOne) {
    // Bitmaps whose columns do not start on a byte or a pixel's bytes: 1 bit from the top, 4
    // bits run-length encoded, 24 bits with row padding from the bottom.
    const Bytes table = {0, 0, 0, 0, 0, 0, 255, 0};
    Bytes oneBit = Cat(Header(11, -2, 1, BI_RGB), table);
    for (const BYTE b : {0xA5, 0x60, 0, 0, 0x3C, 0xE0, 0, 0})
        oneBit.push_back(b);
    Bytes table16(16 * 4, 0);
    table16[4 + 2] = 255;
    table16[8 + 1] = 255;
    const Bytes rle4 =
        Cat(Cat(Header(5, 2, 4, BI_RLE4), table16), Bytes{3, 0x12, 0, 0, 0, 2, 1, 0, 0, 3, 0x21, 0x20, 0, 1});
    Bytes rgb24 = Header(5, 2, 24, BI_RGB);
    for (int k = 0; k < 2 * 16; ++k)
        rgb24.push_back(static_cast<BYTE>(k * 7 + 1));
    for (const Bytes* packed : std::initializer_list<const Bytes*>{&oneBit, &rle4, &rgb24}) {
        DibPixels whole;
        ASSERT_TRUE(DecodePackedDib(packed->data(), packed->size(), whole));
        for (int first = 0; first < whole.width; ++first)
            for (int columns = 1; columns <= whole.width + 1; ++columns) {
                SCOPED_TRACE(testing::Message()
                             << whole.width << " wide, columns " << first << " + " << columns);
                DibPixels part;
                ASSERT_TRUE(DecodePackedDibColumns(packed->data(), packed->size(), first, columns, part));
                const int kept = std::min(columns, whole.width - first);
                ASSERT_EQ(part.width, kept) << "cut at the bitmap's edge";
                ASSERT_EQ(part.height, whole.height);
                for (int y = 0; y < whole.height; ++y)
                    for (int x = 0; x < kept; ++x)
                        EXPECT_EQ(part.At(x, y), whole.At(first + x, y)) << x << ", " << y;
            }
        DibPixels none;
        EXPECT_FALSE(DecodePackedDibColumns(packed->data(), packed->size(), whole.width, 1, none));
        EXPECT_FALSE(DecodePackedDibColumns(packed->data(), packed->size(), -1, 2, none));
        EXPECT_FALSE(DecodePackedDibColumns(packed->data(), packed->size(), 0, 0, none));
        EXPECT_TRUE(none.pixels.empty());
    }
}

} // namespace dib_test
