/*
 * Checks how device-independent bitmaps travel between BMP files and packed memory blocks, and how
 * palettes are made from them. The helpers build headers, tables and bits byte by byte, feed them
 * through stream callbacks over a byte vector, and wrap the resulting block so that it is freed at
 * the end of the scope. The tests then compare blocks and files byte for byte, or decode them and
 * compare pixels. Malformed input must give a null block, while bits that are merely cut short
 * give a smaller bitmap.
 */
#include "core/DibHelpers.h"
#include "platform/gdi/Dib.h"
#include "platform/system/Utf.h"
#include "tests/common/LittleEndian.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace dib_helpers_test {

namespace {

using Bytes = std::vector<BYTE>;

// Reading advances pos, while writing appends at the end and leaves pos alone.
struct MemoryStream {
    Bytes bytes;
    std::size_t pos = 0;
};

// Hands out what is left when less than count remains, and 0 at the end. As pos never passes the
// size, the subtraction cannot wrap.
UINT MemoryRead(void* user, void* buffer, UINT count) {
    auto* s = static_cast<MemoryStream*>(user);
    const std::size_t n = std::min<std::size_t>(count, s->bytes.size() - s->pos);
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (n)
        std::memcpy(buffer, s->bytes.data() + s->pos, n);
    s->pos += n;
    return static_cast<UINT>(n);
}

UINT MemoryWrite(void* user, const void* data, UINT count) {
    auto* s = static_cast<MemoryStream*>(user);
    const auto* p = static_cast<const BYTE*>(data);
    s->bytes.insert(s->bytes.end(), p, p + count);
    return count;
}

// The callbacks keep a pointer to the stream, so it has to outlive them.
StreamCallbacks Callbacks(MemoryStream& s) {
    StreamCallbacks cb;
    cb.userData = &s;
    cb.read = MemoryRead;
    cb.write = MemoryWrite;
    return cb;
}

// Owns the handle and frees it once, so it must not be copied. The refusal tests put a null handle
// in it.
struct Block {
    HGLOBAL h = nullptr;
    explicit Block(HGLOBAL block) : h(block) {}
    ~Block() { GlobalFree(h); }
    // Copies the contents so that they stay valid after the unlock. The length is GlobalSize, so a
    // block of the wrong size shows up in the comparisons.
    Bytes bytes() const {
        const auto* p = static_cast<const BYTE*>(GlobalLock(h));
        Bytes out(p, p + GlobalSize(h));
        GlobalUnlock(h);
        return out;
    }
};

HGLOBAL ReadDib(const Bytes& file) {
    MemoryStream s{file};
    return ReadDibThroughCallbacks(Callbacks(s));
}

Bytes WriteDib(HGLOBAL block) {
    MemoryStream s;
    EXPECT_TRUE(WriteDibThroughCallbacks(Callbacks(s), block));
    return s.bytes;
}

// Builds the 40-byte information header in little-endian order and checks nothing, so that bad
// headers can be made as well. A negative height, which marks rows stored top-down, passes through
// the cast as its two's complement.
Bytes InfoHeader(LONG width, LONG height, WORD bits, DWORD compression = BI_RGB, DWORD colors = 0,
                 DWORD sizeImage = 0) {
    Bytes b;
    Put32(b, 40);
    Put32(b, static_cast<DWORD>(width));
    Put32(b, static_cast<DWORD>(height));
    Put16(b, 1);
    Put16(b, bits);
    Put32(b, compression);
    Put32(b, sizeImage);
    Put32(b, 3779);
    Put32(b, 3779);
    Put32(b, colors);
    Put32(b, 0);
    return b;
}

// A BMP file: file header (bits right after the header and table unless told), header,
// table and bits.
Bytes BmpFile(const Bytes& header, const Bytes& table, const Bytes& bits, DWORD bitsOffset = 0) {
    Bytes f = {'B', 'M'};
    // The file header takes 14 bytes: the two letters and three 32-bit values, with the reserved
    // one in the middle.
    Put32(f, static_cast<DWORD>(14 + header.size() + table.size() + bits.size()));
    Put32(f, 0);
    // Zero stands for the computed offset, so a file whose offset really is zero cannot be asked
    // for.
    Put32(f, bitsOffset ? bitsOffset : static_cast<DWORD>(14 + header.size() + table.size()));
    f.insert(f.end(), header.begin(), header.end());
    f.insert(f.end(), table.begin(), table.end());
    f.insert(f.end(), bits.begin(), bits.end());
    return f;
}

// As 37 is odd, the values repeat only after 256 bytes, so bits moved by a few bytes do not
// compare equal.
Bytes Pattern(std::size_t n, unsigned seed) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<BYTE>(i * 37 + seed);
    return b;
}

Bytes Fixture(const char* name) {
    return ReadBytes(std::string(UPEX_TEST_SOURCE_DIR) + "/data/" + name);
}

} // namespace

TEST(DibHeaders, ColourCountsAndTableSizes) {
    struct Case {
        Bytes header;
        WORD colors;
        UINT tableSize;
    };
    // A 12-byte core header: its size in 32 bits, then width, height, planes and bit count in 16
    // bits each. Its table entries have three bytes instead of four, so 16 colours take 48.
    Bytes core4 = {12, 0, 0, 0, 3, 0, 2, 0, 1, 0, 4, 0};
    Bytes core24 = {12, 0, 0, 0, 3, 0, 2, 0, 1, 0, 24, 0};
    // Up to 8 bits the count is 2 to the power of the bits unless the header names a smaller one:
    // 5 colours take 20 bytes. Deeper bitmaps without masks have no table here.
    const Case cases[] = {
        {InfoHeader(3, 2, 1), 2, 8},
        {InfoHeader(3, 2, 4), 16, 64},
        {InfoHeader(3, 2, 8), 256, 1024},
        {InfoHeader(3, 2, 8, BI_RGB, 5), 5, 20},
        {InfoHeader(3, 2, 24), 0, 0},
        {InfoHeader(3, 2, 16, BI_BITFIELDS), 0, 12}, // the three masks
        {InfoHeader(3, 2, 32), 0, 0},
        {core4, 16, 48},
        {core24, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DibNumColors(c.header.data()), c.colors);
        EXPECT_EQ(DibColorTableSize(c.header.data()), c.tableSize);
    }
}

TEST(DibFiles, WrittenFileReadsBackIdentical) {
    struct Case {
        LONG width, height;
        WORD bits;
        DWORD colors;
    };
    // Rows are padded to four bytes, and the odd width makes this matter: 9 pixels of 1 bit need 2
    // bytes and take 4, 9 pixels of 24 bits need 27 and take 28.
    for (const Case& c : {Case{9, 5, 1, 2}, Case{9, 5, 4, 16}, Case{9, 5, 8, 256}, Case{9, 5, 8, 7},
                          Case{9, -5, 24, 0}, Case{3, 2, 32, 0}}) {
        // The sign of the height only gives the row order; the size needs its magnitude.
        const LONG h = c.height < 0 ? -c.height : c.height;
        const std::size_t image = DibStride(c.width, c.bits) * h;
        // The image size is filled in because the block read back is compared with this one
        // including its header.
        Bytes dib = InfoHeader(c.width, c.height, c.bits, BI_RGB, c.colors, static_cast<DWORD>(image));
        const Bytes rest = Pattern(c.colors * 4 + image, c.bits);
        dib.insert(dib.end(), rest.begin(), rest.end());
        Block original(GlobalAlloc(GHND, dib.size()));
        std::memcpy(GlobalLock(original.h), dib.data(), dib.size());
        GlobalUnlock(original.h);

        const Bytes file = WriteDib(original.h);
        ASSERT_EQ(file.size(), dib.size() + 14);
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(file[1], 'M');
        // The file size sits at byte 2 and the offset of the bits at byte 10. Neither is aligned
        // for a DWORD, hence the copies.
        DWORD fileSize, offset;
        std::memcpy(&fileSize, file.data() + 2, 4);
        std::memcpy(&offset, file.data() + 10, 4);
        EXPECT_EQ(fileSize, file.size());
        // With 7 colours at 8 bits the bits begin at 14 + 40 + 28 = 82.
        EXPECT_EQ(offset, 14 + 40 + c.colors * 4);

        Block back(ReadDib(file));
        ASSERT_NE(back.h, nullptr) << c.bits;
        EXPECT_EQ(back.bytes(), dib) << c.bits;
    }
}

TEST(DibFiles, CoreHeaderWidensToInformationHeader) {
    // 3 x 2 pixels, 4 bits, 16 three-byte colours (blue, green, red).
    Bytes header = {12, 0, 0, 0, 3, 0, 2, 0, 1, 0, 4, 0};
    Bytes table;
    for (int i = 0; i < 16; ++i)
        table.insert(table.end(), {BYTE(i), BYTE(i * 2), BYTE(i * 3)});
    // Two rows of three 4-bit pixels, each padded to four bytes: 1, 2, 3 and then 15, 14, 13.
    const Bytes bits = {0x12, 0x30, 0, 0, 0xFE, 0xD0, 0, 0};
    Block block(ReadDib(BmpFile(header, table, bits)));
    ASSERT_NE(block.h, nullptr);
    const Bytes b = block.bytes();
    // The header grows from 12 to 40 bytes and the table from 48 to 64, which with 8 bytes of bits
    // makes 112.
    ASSERT_EQ(b.size(), 40u + 16 * 4 + 8);
    BITMAPINFOHEADER info;
    std::memcpy(&info, b.data(), 40);
    EXPECT_EQ(info.biSize, 40u);
    EXPECT_EQ(info.biWidth, 3);
    EXPECT_EQ(info.biHeight, 2);
    EXPECT_EQ(info.biBitCount, 4);
    EXPECT_EQ(info.biCompression, BI_RGB);
    EXPECT_EQ(info.biClrUsed, 16u);
    EXPECT_EQ(info.biClrImportant, 16u);
    EXPECT_EQ(info.biSizeImage, 8u);
    // The colours keep their byte order and each gains a zero as its fourth byte.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(b[40 + i * 4], i);
        EXPECT_EQ(b[40 + i * 4 + 1], i * 2);
        EXPECT_EQ(b[40 + i * 4 + 2], i * 3);
        EXPECT_EQ(b[40 + i * 4 + 3], 0);
    }
    EXPECT_TRUE(std::equal(bits.begin(), bits.end(), b.end() - 8));
}

TEST(DibFiles, BareHeaderAndGapsBeforeTheBits) {
    Bytes dib = InfoHeader(2, 2, 24);
    // Two 24-bit pixels take 6 bytes, padded to 8, so two rows make 16.
    const Bytes bits = Pattern(16, 1);
    Bytes bare = dib;
    bare.insert(bare.end(), bits.begin(), bits.end());
    // No file header here: the data starts with the information header itself and must be
    // recognised by that.
    Block fromBare(ReadDib(bare));
    ASSERT_NE(fromBare.h, nullptr);
    EXPECT_TRUE(std::equal(bits.begin(), bits.end(), fromBare.bytes().begin() + 40));

    // The file header's offset may leave a gap after the header; the bits are found past it.
    Bytes gap(10, 0xEE);
    gap.insert(gap.end(), bits.begin(), bits.end());
    // The bits start at 64 in the file but at 40 in the block, so the filler bytes must have been
    // dropped.
    Block fromGap(ReadDib(BmpFile(dib, {}, gap, 14 + 40 + 10)));
    ASSERT_NE(fromGap.h, nullptr);
    EXPECT_TRUE(std::equal(bits.begin(), bits.end(), fromGap.bytes().begin() + 40));
}

// A file cut short is the rows it holds (a row begun is completed with zeros) and runs the
// runs it holds: what it claims beyond its bytes costs nothing. A bitmap claiming 5 x 11.7
// million pixels over 20 bytes took half a minute to draw.
TEST(DibFiles, BitsCutShortAreTheRowsTheyHold) {
    auto headerOf = [](const Bytes& block) {
        BITMAPINFOHEADER info;
        std::memcpy(&info, block.data(), sizeof info);
        return info;
    };
    // A row of two 24-bit pixels takes 8 bytes, so 10 bytes are one row and a begun second: height
    // 2, 16 bytes. Top-down, 6 bytes are one begun row, and the height stays negative at -1. Five
    // 1-bit pixels take 4 bytes a row, so 20 bytes hold 5 rows.
    struct Case {
        const char* what;
        Bytes header;
        Bytes table;
        Bytes bits;
        LONG height;        // the block's
        Bytes expectedBits; // the block's, after header and table
    } cases[] = {
        {"bottom-up, a row and a half",
         InfoHeader(2, 3, 24),
         {},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         2,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0, 0, 0, 0, 0}},
        {"top-down, part of a row",
         InfoHeader(2, -2, 24),
         {},
         {1, 2, 3, 4, 5, 6},
         -1,
         {1, 2, 3, 4, 5, 6, 0, 0}},
        {"5 x 11.7 million, 20 bytes", InfoHeader(5, 0xB30003, 1), Bytes(8, 0x7F), Pattern(20, 3), 5,
         Pattern(20, 3)},
        {"runs cut short",
         InfoHeader(4, 4, 8, BI_RLE8, 2, 400),
         Bytes(8, 0x33),
         {4, 1, 0, 0, 4},
         4,
         {4, 1, 0, 0, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Block block(ReadDib(BmpFile(c.header, c.table, c.bits)));
        ASSERT_NE(block.h, nullptr);
        const Bytes b = block.bytes();
        const BITMAPINFOHEADER info = headerOf(b);
        EXPECT_EQ(info.biHeight, c.height);
        // For runs the height stays as claimed, since the byte count does not tell the rows; only
        // the image size drops, from 400 to the 5 bytes present.
        EXPECT_EQ(info.biSizeImage, c.expectedBits.size());
        const std::size_t at = 40 + c.table.size();
        ASSERT_EQ(b.size(), at + c.expectedBits.size());
        EXPECT_EQ(Bytes(b.begin() + static_cast<std::ptrdiff_t>(at), b.end()), c.expectedBits);
        DibPixels pixels;
        // The block has to decode by itself, which needs a header that agrees with the bytes it
        // now has.
        EXPECT_TRUE(DecodePackedDib(b.data(), b.size(), pixels));
        EXPECT_EQ(pixels.height, std::abs(c.height));
    }
    // Nothing of the image at all: no bitmap.
    Block none(ReadDib(BmpFile(InfoHeader(5, 0xB30003, 1), Bytes(8, 0), {})));
    EXPECT_EQ(none.h, nullptr);
}

TEST(DibFiles, MalformedFilesAreRefused) {
    Bytes v6 = InfoHeader(2, 2, 24);
    v6[0] = 64; // an unknown header size
    // Ten colours need 40 bytes, and the table has 39.
    Bytes shortTable = BmpFile(InfoHeader(2, 2, 8, BI_RGB, 10), Bytes(39, 0), {});
    shortTable.resize(14 + 40 + 39);
    Bytes minHeight = InfoHeader(2, 2, 24);
    // The height is at byte 8. These bytes make it 0x80000000, the one negative value whose
    // magnitude does not fit into a LONG.
    minHeight[8] = 0, minHeight[9] = 0, minHeight[10] = 0, minHeight[11] = 0x80;
    // At four bytes a pixel, 70000 x 70000 needs 19.6 thousand million bytes, more than 32 bits
    // can count. The last case claims 0x7FFFFFFF bytes of runs and is refused, although the claim
    // of 400 bytes in the test above is merely cut down.
    const Bytes cases[] = {
        Fixture("truncated-header.bmp"),
        Fixture("huge-dimensions.bmp"),
        Fixture("too-many-colours.bmp"),
        Bytes{'B', 'M', 0},
        Bytes{},
        BmpFile(v6, {}, Bytes(16, 0)),
        shortTable,
        BmpFile(InfoHeader(2, 2, 7), {}, Bytes(16, 0)),                         // no such bit count
        BmpFile(InfoHeader(2, 2, 8, BI_RGB, 300), Bytes(1200, 0), Bytes(8, 0)), // more colours than 8 bits
        BmpFile(InfoHeader(-2, 2, 24), {}, Bytes(16, 0)),
        BmpFile(minHeight, {}, Bytes(16, 0)),
        BmpFile(InfoHeader(70000, 70000, 32), {}, Bytes(16, 0)), // beyond any sane size
        BmpFile(InfoHeader(2, 2, 8, BI_RLE8, 0, 0x7FFFFFFF), Bytes(1024, 0), Bytes(4, 0)),
    };
    int i = 0;
    for (const Bytes& file : cases) {
        Block block(ReadDib(file));
        EXPECT_EQ(block.h, nullptr) << "case " << i;
        ++i;
    }
}

TEST(DibFiles, BitmapsFromAnIndependentToolReadIntoTheSamePixels) {
    UPEX_REQUIRE_PROGRAM(convert, "convert-im6.q16", "convert-im6", "magick", "convert");
    TempDir dir;
    const int w = 7, h = 5;
    Bytes ppm;
    const std::string head = "P6\n7 5\n255\n";
    ppm.assign(head.begin(), head.end());
    // The largest values are 240, 240 and 250, so no channel wraps in a byte.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ppm.insert(ppm.end(), {BYTE(x * 40), BYTE(y * 60), BYTE((x + y) * 25)});
    const std::string ref = dir.file("ref.ppm");
    WriteBytes(ref, ppm);

    struct Case {
        const char* name;
        std::vector<std::string> options;
        DWORD headerSize;
        WORD bits;
        DWORD compression;
    };
    const Case cases[] = {
        {"BMP3:1.bmp", {"-colors", "2", "-type", "palette"}, 40, 1, BI_RGB},
        {"BMP3:4.bmp", {"-colors", "16", "-type", "palette", "-compress", "none"}, 40, 4, BI_RGB},
        {"BMP3:8.bmp", {"-type", "palette", "-compress", "none"}, 40, 8, BI_RGB},
        {"BMP3:8rle.bmp", {"-type", "palette", "-compress", "rle"}, 40, 8, BI_RLE8},
        {"BMP3:24.bmp", {"-type", "truecolor"}, 40, 24, BI_RGB},
        {"BMP:32.bmp", {"-type", "truecolormatte", "-alpha", "on"}, 124, 32, BI_BITFIELDS},
        {"BMP2:core.bmp", {"-colors", "16", "-type", "palette"}, 12, 4, BI_RGB},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.name);
        // The part before the colon tells the tool which BMP form to write, and the rest is the
        // file name; the prefix is put back before the full path below.
        const std::string path = dir.file(name.substr(name.find(':') + 1));
        std::vector<std::string> args = {convert, ref};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(name.substr(0, name.find(':') + 1) + path);
        ASSERT_EQ(RunProgram(args), 0) << name;
        const Bytes file = ReadBytes(path);
        ASSERT_GT(file.size(), 18u);
        DWORD headerSize;
        std::memcpy(&headerSize, file.data() + 14, 4);
        // Without this check a case could pass on a header form it was not meant to cover.
        ASSERT_EQ(headerSize, c.headerSize) << name << ": the tool wrote another form";

        std::string expected;
        // The expected pixels come from the BMP and not from ref.ppm, because reducing the colours
        // may have changed them.
        ASSERT_EQ(RunProgram({convert, path, "-depth", "8", "rgb:-"}, &expected), 0);
        ASSERT_EQ(expected.size(), std::size_t(w * h * 3));

        Block block(ReadDib(file));
        ASSERT_NE(block.h, nullptr) << name;
        BITMAPINFOHEADER info;
        ASSERT_TRUE(GetDibInfo(block.h, info));
        EXPECT_EQ(info.biBitCount, c.bits) << name;
        EXPECT_EQ(info.biCompression, c.compression) << name;
        const Bytes bytes = block.bytes();
        DibPixels pixels;
        ASSERT_TRUE(DecodePackedDib(bytes.data(), bytes.size(), pixels)) << name;
        ASSERT_EQ(pixels.width, w);
        ASSERT_EQ(pixels.height, h);
        // Counts the pixels that differ. At gives red in bits 16 to 23, green in 8 to 15 and blue
        // in 0 to 7; the top byte is ignored. The tool's output has three bytes a pixel without
        // padding, so pixel (2, 1) starts at (7 + 2) * 3 = 27.
        auto samePixels = [&](const std::string& rgb) {
            int differing = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const std::uint32_t p = pixels.At(x, y);
                    const auto* e = reinterpret_cast<const BYTE*>(rgb.data()) + (y * w + x) * 3;
                    if (BYTE(p >> 16) != e[0] || BYTE(p >> 8) != e[1] || BYTE(p) != e[2])
                        ++differing;
                }
            return differing;
        };
        EXPECT_EQ(samePixels(expected), 0) << name;

        // What we write from that block, the tool reads into the same pixels.
        const std::string ours = dir.file("ours.bmp");
        WriteBytes(ours, WriteDib(block.h));
        std::string seen;
        ASSERT_EQ(RunProgram({convert, ours, "-depth", "8", "rgb:-"}, &seen), 0) << name;
        EXPECT_EQ(seen, expected) << name;
    }
}

TEST(DibFiles, WriteDibFileWritesTheWholeFile) {
    TempDir dir;
    Bytes dib = InfoHeader(1, 1, 24);
    // One 24-bit pixel takes 3 bytes, padded to 4, after the 40 of the header. With the file
    // header that makes the 58 bytes expected below.
    dib.resize(44, 0x7F);
    Block block(GlobalAlloc(GHND, dib.size()));
    std::memcpy(GlobalLock(block.h), dib.data(), dib.size());
    GlobalUnlock(block.h);
    const std::string path = dir.file("x.bmp");
    EXPECT_TRUE(WriteDibFile(Utf8ToUtf16(path), block.h));
    EXPECT_EQ(ReadBytes(path).size(), 58u);
    EXPECT_FALSE(WriteDibFile(Utf8ToUtf16(path), nullptr));
    // A missing directory is not created; writing fails.
    EXPECT_FALSE(WriteDibFile(Utf8ToUtf16(dir.file("missing/x.bmp")), block.h));
}

TEST(DibPalette, ColourTableOrCubeOrNothing) {
    // A 24-bit bitmap without colour table gets the 256-colour cube.
    const Bytes rgb = InfoHeader(2, 2, 24);
    HPALETTE cube = CreateDibPalette(reinterpret_cast<const BITMAPINFOHEADER*>(rgb.data()), rgb.size());
    ASSERT_NE(cube, nullptr);
    PALETTEENTRY entries[256];
    ASSERT_EQ(GetPaletteEntries(cube, 0, 256, entries), 256u);
    struct Entry {
        int index;
        BYTE r, g, b;
    };
    // The index holds red in its low three bits, green in the next three and blue in the top two,
    // with steps of 32, 32 and 64. So 8 is the first green step, and 255 gives 7 * 32, 7 * 32 and
    // 3 * 64.
    for (const Entry& e : {Entry{0, 0, 0, 0}, Entry{1, 32, 0, 0}, Entry{8, 0, 32, 0}, Entry{64, 0, 0, 64},
                           Entry{255, 224, 224, 192}}) {
        EXPECT_EQ(entries[e.index].peRed, e.r) << e.index;
        EXPECT_EQ(entries[e.index].peGreen, e.g) << e.index;
        EXPECT_EQ(entries[e.index].peBlue, e.b) << e.index;
    }
    DeleteObject(cube);

    // A 4-bit bitmap with 3 colours in use: the table, red taken from the third byte.
    Bytes indexed = InfoHeader(2, 2, 4, BI_RGB, 3);
    for (BYTE i : {1, 2, 3})
        indexed.insert(indexed.end(), {BYTE(i * 10), BYTE(i * 20), BYTE(i * 30), 0});
    Block block(GlobalAlloc(GHND, indexed.size()));
    std::memcpy(GlobalLock(block.h), indexed.data(), indexed.size());
    GlobalUnlock(block.h);
    HPALETTE table = CreateDibPaletteFromBlock(block.h);
    ASSERT_NE(table, nullptr);
    // Asking for 256 entries yields 3: the palette has the colours in use, not the 16 that 4 bits
    // allow.
    ASSERT_EQ(GetPaletteEntries(table, 0, 256, entries), 3u);
    EXPECT_EQ(entries[2].peRed, 90);
    EXPECT_EQ(entries[2].peGreen, 60);
    EXPECT_EQ(entries[2].peBlue, 30);
    DeleteObject(table);

    // No palette: 32 bits without a table, a table cut short, a core header, no block.
    const Bytes rgb32 = InfoHeader(2, 2, 32);
    EXPECT_EQ(CreateDibPalette(reinterpret_cast<const BITMAPINFOHEADER*>(rgb32.data()), rgb32.size()),
              nullptr);
    // Header and table need 40 + 12 = 52 bytes; one less must be noticed from the size passed in.
    EXPECT_EQ(CreateDibPalette(reinterpret_cast<const BITMAPINFOHEADER*>(indexed.data()), indexed.size() - 1),
              nullptr);
    Bytes core = {12, 0, 0, 0, 3, 0, 2, 0, 1, 0, 24, 0};
    // Padded to 40 bytes so that it is the header's form that is refused and not its length.
    core.resize(40);
    EXPECT_EQ(CreateDibPalette(reinterpret_cast<const BITMAPINFOHEADER*>(core.data()), core.size()), nullptr);
    EXPECT_EQ(CreateDibPaletteFromBlock(nullptr), nullptr);
}

} // namespace dib_helpers_test
