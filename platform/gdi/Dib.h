// Device-independent bitmaps: the header records of the BMP format and a bounds-checked
// decoder from the packed form (header, colour table, bits) to 32-bit pixels.
#pragma once

#include "platform/base/WinGdi.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#pragma pack(push, 2)
struct BITMAPFILEHEADER {
    WORD bfType = 0;
    DWORD bfSize = 0;
    WORD bfReserved1 = 0;
    WORD bfReserved2 = 0;
    DWORD bfOffBits = 0;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14);

struct BITMAPCOREHEADER {
    DWORD bcSize = 12;
    WORD bcWidth = 0;
    WORD bcHeight = 0;
    WORD bcPlanes = 1;
    WORD bcBitCount = 0;
};
static_assert(sizeof(BITMAPCOREHEADER) == 12);

struct RGBTRIPLE {
    BYTE rgbtBlue = 0;
    BYTE rgbtGreen = 0;
    BYTE rgbtRed = 0;
};

constexpr WORD kBitmapFileType = 0x4D42; // "BM"

constexpr DWORD BI_JPEG = 4;
constexpr DWORD BI_PNG = 5;

// Limits on what a bitmap from outside may claim: beyond them a header is refused before
// anything is allocated for it.
constexpr std::uint64_t kMaxDibImageBytes = std::uint64_t(256) << 20;
constexpr std::uint64_t kMaxDibPixels = std::uint64_t(64) << 20;
// Run-length-encoded bits may leave any part of the image unset, so a few bytes of runs can
// claim the largest image. Real runs never reach 16,384 pixels a byte (a blank row costs
// one run per 255 pixels); beyond that, or 1 M pixels for the smallest images, an image
// is refused, so that decoding costs what its runs hold.
constexpr std::uint64_t kMaxRlePixelsPerByte = 16384;
constexpr std::uint64_t kMinRlePixels = std::uint64_t(1) << 20;
constexpr bool RleRunsCover(std::uint64_t pixels, std::uint64_t runBytes) {
    return pixels <= kMinRlePixels || pixels / kMaxRlePixelsPerByte <= runBytes;
}

// Bytes in one row of pixels (rows are padded to 32 bits), in 64 bits so that no width
// can overflow it.
constexpr std::uint64_t DibStride(std::int64_t width, unsigned bitCount) {
    const std::int64_t w = width < 0 ? -width : width;
    return ((static_cast<std::uint64_t>(w) * bitCount + 31) / 32) * 4;
}

// What a packed bitmap header says, checked: header sizes 12, 40 and the longer forms (read
// as 40 plus their colour masks), bit counts 1, 4, 8, 16, 24 and 32, a colour table no
// longer than the bit count allows, dimensions within the limits above.
struct DibLayout {
    DWORD headerSize = 0;
    bool core = false; // 12-byte header: 3-byte colour-table entries
    std::int32_t width = 0;
    std::int32_t height = 0; // always positive; see topDown
    bool topDown = false;
    unsigned bitCount = 0;
    DWORD compression = BI_RGB;
    unsigned colors = 0;           // colour-table entries
    DWORD masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha for BI_BITFIELDS
    std::size_t maskBytes = 0;     // masks stored after a 40-byte header
    std::size_t tableBytes = 0;    // colour table (and masks after a 40-byte header)
    std::uint64_t imageBytes = 0;  // uncompressed size of the bits
    DWORD sizeImage = 0;           // as stored (the compressed size for RLE)
};

// Reads the header at data (size bytes available). The colour table must follow within size
// unless headerOnly is set. False for anything malformed.
bool ParseDibHeader(const void* data, std::size_t size, DibLayout& layout, bool headerOnly = false);

// A bitmap decoded into rows from the top, each pixel 0xFFRRGGBB.
struct DibPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Decodes a bitmap whose header and colour table are at info (infoSize bytes) and whose
// bits are at bits (bitsSize bytes). Uncompressed bits shorter than the image are refused;
// RLE data that ends early leaves the remaining pixels at colour 0. DIB_PAL_COLORS and the
// embedded JPEG and PNG forms are not decoded.
bool DecodeDib(const void* info, std::size_t infoSize, const void* bits, std::size_t bitsSize, UINT usage,
               DibPixels& out);
// The same for a packed bitmap: header, colour table and bits in one run of bytes.
bool DecodePackedDib(const void* dib, std::size_t size, DibPixels& out);
// The columns [first, first + columns) of a packed bitmap, clipped to its width, without
// decoding the rest: one picture of a strip. False as for the whole bitmap, or when no
// column is inside it.
bool DecodePackedDibColumns(const void* dib, std::size_t size, int first, int columns, DibPixels& out);

// Run-length-encoded bits (BI_RLE8, or BI_RLE4 when `four`; size bytes) as one colour-table
// index per pixel, rows from the top. Runs past the end of a line are cut there, moves past
// the image end the decoding, and pixels the data never reaches are index 0.
void DecodeRleIndices(const void* bits, std::size_t size, bool four, int width, int height,
                      std::vector<BYTE>& indices);

// A packed 32-bit bitmap (40-byte header, rows from the bottom) of the given pixels.
std::vector<BYTE> EncodePackedDib32(const DibPixels& image);
