/*
 * Turns device-independent bitmaps into rows of 0xFFRRGGBB pixels and writes such pixels back as a
 * packed 32-bit bitmap. ParseDibHeader fills a DibLayout with checked sizes, and DecodeDibColumns
 * relies on them to reach the colour table and the bits. The public decoders lead to that one
 * function; the packed form parses its header once to find the bits and again to decode them.
 * Run-length data passes through an index buffer, other forms go straight to pixels. No state is
 * kept between calls.
 */
#include "platform/gdi/Dib.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

DWORD Load32(const BYTE* p) {
    return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24);
}
WORD Load16(const BYTE* p) {
    return static_cast<WORD>(p[0] | (p[1] << 8));
}

bool KnownInfoHeaderSize(DWORD size) {
    // 40 is the information header; 52 and 56 add colour masks, 108 and 124 colour spaces.
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// One colour channel of a bit-field pixel, scaled to 0..255.
struct Channel {
    unsigned shift = 0;
    std::uint64_t max = 0;
    DWORD mask = 0;
    explicit Channel(DWORD m) : mask(m) {
        if (m) {
            shift = static_cast<unsigned>(std::countr_zero(m));
            // For mask 0x07E0 shift is 5, the shifted mask 0x3F has 26 leading zeros, and max
            // becomes 2^6 - 1 = 63. A full 32-bit mask shifts 1 by 32, which needs the 64-bit
            // type.
            max = (std::uint64_t(1) << (32 - std::countl_zero(m >> shift))) - 1;
        }
    }
    std::uint32_t Get(DWORD pixel) const {
        if (!max)
            return 0;
        const std::uint64_t v = ((pixel & mask) >> shift) & max;
        // Eight bits need no scaling (the rounding below gives the value back).
        if (max == 255)
            return static_cast<std::uint32_t>(v);
        // Rounds to nearest: 16 in a five-bit channel gives (16 * 255 + 15) / 31 = 132, and the
        // top value 31 gives 255.
        return static_cast<std::uint32_t>((v * 255 + max / 2) / max);
    }
};

} // namespace

void DecodeRleIndices(const void* data, std::size_t n, bool four, int width, int height,
                      std::vector<BYTE>& indices) {
    indices.assign(
        static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0)), 0);
    if (!data || width <= 0 || height <= 0)
        return;
    const auto* b = static_cast<const BYTE*>(data);
    // The position stays within the line (a run past its end is cut there) and the rows
    // counted from the bottom stop at the image's top, so no sum can grow without bound.
    std::int64_t x = 0, y = 0;
    // Checks the column but not the row: y must be below height, which the loop tests at its top,
    // and y changes only after a record's pixels are written.
    auto put = [&](std::int64_t at, unsigned index) {
        if (at < width)
            indices[static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(at)] = static_cast<BYTE>(index);
    };
    auto advance = [&](std::int64_t by) { x = std::min<std::int64_t>(x + by, width); };
    std::size_t i = 0;
    while (i + 1 < n && y < height) {
        const unsigned count = b[i], value = b[i + 1];
        i += 2;
        if (count > 0) {
            // A four-bit run alternates the halves of its byte, high half first: count 5 with
            // value 0x12 gives 1, 2, 1, 2, 1.
            for (unsigned k = 0; k < count && x + k < width; ++k)
                put(x + k, four ? ((k & 1) ? (value & 15) : (value >> 4)) : value);
            advance(count);
            continue;
        }
        // After a zero count the second byte is an escape: 0 ends the line, 1 ends the bitmap, 2
        // moves right and up by the next two bytes, and 3 or more announces that many literal
        // pixels.
        if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (i + 1 >= n)
                break;
            advance(b[i]);
            y += b[i + 1];
            i += 2;
        } else {
            const std::size_t bytes = four ? (value + 1) / 2 : value;
            // The loop test covered both record bytes, so i is at most n here and the subtraction
            // cannot wrap.
            if (bytes > n - i)
                break;
            for (unsigned k = 0; k < value && x + k < width; ++k) {
                const BYTE v = b[i + (four ? k / 2 : k)];
                put(x + k, four ? ((k & 1) ? (v & 15) : (v >> 4)) : v);
            }
            advance(value);
            // Literals are padded to an even length: five four-bit pixels fill 3 bytes and i moves
            // by 4. If the pad byte is absent, i passes n and the loop ends.
            i += (bytes + 1) & ~std::size_t(1);
        }
    }
}

// The layout is reset at once and filled on the way, so after a false return it may hold part of a
// refused header.
bool ParseDibHeader(const void* data, std::size_t size, DibLayout& layout, bool headerOnly) {
    layout = DibLayout{};
    const auto* p = static_cast<const BYTE*>(data);
    if (!p || size < 4)
        return false;
    const DWORD hs = Load32(p);
    std::int64_t width = 0, height = 0;
    DWORD clrUsed = 0;
    if (hs == 12) {
        if (size < 12)
            return false;
        layout.core = true;
        width = Load16(p + 4);
        height = Load16(p + 6);
        layout.bitCount = Load16(p + 10);
    } else if (KnownInfoHeaderSize(hs)) {
        if (size < hs)
            return false;
        width = static_cast<LONG>(Load32(p + 4));
        height = static_cast<LONG>(Load32(p + 8));
        layout.bitCount = Load16(p + 14);
        layout.compression = Load32(p + 16);
        layout.sizeImage = Load32(p + 20);
        clrUsed = Load32(p + 32);
        if (layout.compression == BI_BITFIELDS) {
            // After a 40-byte header the masks are extra data ahead of the colour table, so they
            // count in maskBytes. Longer headers hold them at the same offset 40 but inside the
            // header, and maskBytes stays 0.
            if (hs == 40) {
                layout.maskBytes = 12;
                if (size < 52 && !headerOnly)
                    return false;
                if (size >= 52)
                    for (int k = 0; k < 3; ++k)
                        layout.masks[k] = Load32(p + 40 + 4 * k);
            } else {
                for (int k = 0; k < (hs >= 56 ? 4 : 3); ++k)
                    layout.masks[k] = Load32(p + 40 + 4 * k);
            }
        }
    } else {
        return false;
    }
    layout.headerSize = hs;
    switch (layout.bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        return false;
    }
    // INT32_MIN has no positive counterpart in 32 bits, so it is refused before the sign is
    // dropped.
    if (width < 0 || height == INT32_MIN)
        return false;
    layout.topDown = height < 0;
    layout.width = static_cast<std::int32_t>(width);
    layout.height = static_cast<std::int32_t>(height < 0 ? -height : height);
    // Above 8 bits the pixels do not use a table, but one of up to 256 entries is accepted and
    // counted, so that the bits after it are found.
    const std::uint64_t maxColors = layout.bitCount <= 8 ? (1u << layout.bitCount) : 256u;
    if (clrUsed > maxColors)
        return false;
    layout.colors = clrUsed ? clrUsed : (layout.bitCount <= 8 ? (1u << layout.bitCount) : 0u);
    layout.tableBytes = layout.maskBytes + std::size_t(layout.colors) * (layout.core ? 3 : 4);
    layout.imageBytes = DibStride(layout.width, layout.bitCount) * static_cast<std::uint64_t>(layout.height);
    if (layout.imageBytes > kMaxDibImageBytes ||
        static_cast<std::uint64_t>(layout.width) * static_cast<std::uint64_t>(layout.height) > kMaxDibPixels)
        return false;
    if (!headerOnly && size - hs < layout.tableBytes)
        return false;
    return true;
}

namespace {

// Decodes the columns [first, first + columns) of the bitmap, clipped to its width; the whole
// bitmap when columns is negative.
bool DecodeDibColumns(const void* info, std::size_t infoSize, const void* bitsData, std::size_t bitsSize,
                      UINT usage, int first, int columns, DibPixels& out) {
    // Cleared first and filled after the last check, so a false return leaves an empty image.
    out = DibPixels{};
    DibLayout l;
    if (usage != DIB_RGB_COLORS || !ParseDibHeader(info, infoSize, l) || l.width == 0 || l.height == 0 ||
        !bitsData)
        return false;
    if (columns < 0) {
        first = 0;
        columns = l.width;
    }
    if (first < 0 || columns == 0 || first >= l.width)
        return false;
    columns = std::min(columns, l.width - first);
    const bool rle = l.compression == BI_RLE8 || l.compression == BI_RLE4;
    if (rle) {
        if (l.topDown || l.bitCount != (l.compression == BI_RLE8 ? 8u : 4u))
            return false;
    } else if (l.compression == BI_BITFIELDS) {
        if (l.bitCount != 16 && l.bitCount != 32)
            return false;
    } else if (l.compression != BI_RGB) {
        return false;
    }
    const auto* bits = static_cast<const BYTE*>(bitsData);
    if (!rle && bitsSize < l.imageBytes)
        return false;
    // Run data has no fixed size to compare, so its length is held against the pixel count before
    // buffers are made: a 4096 x 4096 image needs at least 1024 bytes.
    if (rle && !RleRunsCover(std::uint64_t(l.width) * std::uint64_t(l.height), bitsSize))
        return false;

    const BYTE* table = static_cast<const BYTE*>(info) + l.headerSize + l.maskBytes;
    std::vector<std::uint32_t> palette(l.colors);
    for (unsigned k = 0; k < l.colors; ++k) {
        const BYTE* e = table + std::size_t(k) * (l.core ? 3 : 4);
        palette[k] = 0xFF000000u | (std::uint32_t(e[2]) << 16) | (std::uint32_t(e[1]) << 8) | e[0];
    }

    out.width = columns;
    out.height = l.height;
    const std::size_t count = static_cast<std::size_t>(columns) * static_cast<std::size_t>(l.height);
    if (rle) {
        // Runs may leave pixels unset: those take the table's first colour.
        out.pixels.assign(count, palette.empty() ? 0xFF000000u : palette[0]);
        std::vector<BYTE> indices;
        DecodeRleIndices(bits, bitsSize, l.compression == BI_RLE4, l.width, l.height, indices);
        for (std::size_t k = 0; k < indices.size(); ++k) {
            // Runs can be followed only from the start, so the whole image was decoded and
            // unwanted columns fall out here. With width 10, first 4 and columns 3, k = 25 is row
            // 2, column 5, and lands at 2 * 3 + 1 = 7.
            const int x = static_cast<int>(k % static_cast<std::size_t>(l.width)) - first;
            if (x >= 0 && x < columns)
                out.pixels[k / static_cast<std::size_t>(l.width) * static_cast<std::size_t>(columns) +
                           static_cast<std::size_t>(x)] =
                    indices[k] < palette.size() ? palette[indices[k]] : 0xFF000000u;
        }
        return true;
    }
    // Every pixel is written below, so no fill colour is needed (sizing the vector still
    // clears it).
    out.pixels.resize(count);

    DWORD masks[3] = {l.masks[0], l.masks[1], l.masks[2]};
    if (l.compression == BI_RGB) {
        // Without stored masks, 16-bit pixels have five bits per channel and 32-bit pixels eight;
        // the bits above red are ignored.
        masks[0] = l.bitCount == 16 ? 0x7C00 : 0xFF0000;
        masks[1] = l.bitCount == 16 ? 0x03E0 : 0x00FF00;
        masks[2] = l.bitCount == 16 ? 0x001F : 0x0000FF;
    }
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]);
    const std::size_t rowBytes = static_cast<std::size_t>(DibStride(l.width, l.bitCount));
    const unsigned bitCount = l.bitCount;
    // The layout is chosen once per row rather than per pixel: a tool bar's strip is tens of
    // thousands of pixels, decoded while the main window is being made.
    for (int r = 0; r < l.height; ++r) {
        const BYTE* row = bits + rowBytes * r;
        // Stored rows run upward unless topDown is set: with height 3, stored row 0 goes to output
        // row 2.
        std::uint32_t* dst =
            out.pixels.data() + static_cast<std::size_t>(l.topDown ? r : l.height - 1 - r) * columns;
        const int end = first + columns;
        switch (bitCount) {
        case 1:
        case 4:
        case 8: {
            const unsigned valueMask = (1u << bitCount) - 1;
            for (int x = first; x < end; ++x) {
                // The leftmost pixel sits in the high bits: at 4 bits, x = 2 has bitPos 8, so it
                // is byte 1 shifted right by 4.
                const unsigned bitPos = unsigned(x) * bitCount;
                const unsigned index = (row[bitPos / 8] >> (8 - bitCount - bitPos % 8)) & valueMask;
                dst[x - first] = index < palette.size() ? palette[index] : 0xFF000000u;
            }
            break;
        }
        case 24:
            for (int x = first; x < end; ++x) {
                const BYTE* p = row + std::size_t(x) * 3;
                dst[x - first] =
                    0xFF000000u | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
            }
            break;
        default:
            for (int x = first; x < end; ++x) {
                const DWORD v =
                    bitCount == 16 ? Load16(row + std::size_t(x) * 2) : Load32(row + std::size_t(x) * 4);
                dst[x - first] = 0xFF000000u | (red.Get(v) << 16) | (green.Get(v) << 8) | blue.Get(v);
            }
            break;
        }
    }
    return true;
}

} // namespace

bool DecodeDib(const void* info, std::size_t infoSize, const void* bits, std::size_t bitsSize, UINT usage,
               DibPixels& out) {
    return DecodeDibColumns(info, infoSize, bits, bitsSize, usage, 0, -1, out);
}

bool DecodePackedDib(const void* dib, std::size_t size, DibPixels& out) {
    return DecodePackedDibColumns(dib, size, 0, -1, out);
}

bool DecodePackedDibColumns(const void* dib, std::size_t size, int first, int columns, DibPixels& out) {
    DibLayout l;
    if (!ParseDibHeader(dib, size, l))
        return false;
    // tableBytes includes any masks; a full 8-bit table after a 40-byte header puts the bits at
    // 1064. The parse has checked that this much is present, so size - offset cannot wrap.
    const std::size_t offset = l.headerSize + l.tableBytes;
    return DecodeDibColumns(dib, size, static_cast<const BYTE*>(dib) + offset, size - offset, DIB_RGB_COLORS,
                            first, columns, out);
}

std::vector<BYTE> EncodePackedDib32(const DibPixels& image) {
    BITMAPINFOHEADER h;
    h.biWidth = image.width;
    h.biHeight = image.height;
    h.biBitCount = 32;
    h.biSizeImage = static_cast<DWORD>(std::size_t(image.width) * image.height * 4);
    std::vector<BYTE> out(sizeof h + h.biSizeImage);
    std::memcpy(out.data(), &h, sizeof h);
    BYTE* p = out.data() + sizeof h;
    // The positive height means rows from the bottom, so the last row goes first. Four-byte pixels
    // fill whole 32-bit units, so rows need no padding.
    for (int y = image.height - 1; y >= 0; --y)
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t c = image.At(x, y);
            *p++ = static_cast<BYTE>(c);
            *p++ = static_cast<BYTE>(c >> 8);
            *p++ = static_cast<BYTE>(c >> 16);
            *p++ = 0;
        }
    return out;
}
