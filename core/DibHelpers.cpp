/*
 * Moves device-independent bitmaps between byte streams and global memory blocks that hold header,
 * colour masks, colour table and pixel bits in one piece. Streams are reached through a pair of
 * read and write callbacks, so the same code serves a CFile or a growing vector. Reading runs
 * strictly forward, since the callbacks offer no seek: header, masks, table, gap, then bits, with
 * a running byte count that tells where the bits begin. Writing puts a 14-byte file header in
 * front of the block as it stands. The colour count and table size functions fix the layout that
 * the reading, writing and palette code share.
 */
#include "core/DibHelpers.h"

#include "platform/system/CFile.h"
#include "platform/base/Exceptions.h"
#include "platform/system/AtomicFile.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Builds the value byte by byte, low byte first, so the pointer needs no alignment and the
// machine's byte order does not matter.
DWORD Load32(const BYTE* p) {
    return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24);
}
WORD Load16(const BYTE* p) {
    return static_cast<WORD>(p[0] | (p[1] << 8));
}
void Store32(BYTE* p, DWORD v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<BYTE>(v >> (8 * i));
}

// Reads until count bytes arrived or the source gives nothing more.
std::uint64_t ReadUpTo(const StreamCallbacks& cb, void* buffer, std::uint64_t count) {
    // A short read is not the end: the loop asks again until a call delivers 0. A callback that
    // claims more than the chunk it was offered also ends the loop, and its bytes are not counted,
    // so `done` never passes `count`. Requests are capped at 1 MiB because the callback's count is
    // only a UINT.
    auto* p = static_cast<BYTE*>(buffer);
    std::uint64_t done = 0;
    while (done < count) {
        const UINT chunk = static_cast<UINT>(std::min<std::uint64_t>(count - done, 1u << 20));
        const UINT n = cb.read(cb.userData, p + done, chunk);
        if (n == 0 || n > chunk)
            break;
        done += n;
    }
    return done;
}

bool ReadExactly(const StreamCallbacks& cb, void* buffer, std::uint64_t count) {
    return ReadUpTo(cb, buffer, count) == count;
}

// Unlike reading, a partial write is not continued: anything but the full chunk fails the whole
// call.
bool WriteAll(const StreamCallbacks& cb, const void* data, std::uint64_t count) {
    const auto* p = static_cast<const BYTE*>(data);
    std::uint64_t done = 0;
    while (done < count) {
        const UINT chunk = static_cast<UINT>(std::min<std::uint64_t>(count - done, 1u << 20));
        const UINT n = cb.write(cb.userData, p + done, chunk);
        if (n != chunk)
            return false;
        done += n;
    }
    return true;
}

// Exceptions stop here and become a count of 0, which WriteAll takes as failure. FileRead does the
// same, and there ReadUpTo takes the 0 as the end of the data.
UINT FileWrite(void* user, const void* data, UINT count) {
    try {
        static_cast<CFile*>(user)->Write(data, count);
        return count;
    } catch (const CException&) {
        return 0;
    }
}

UINT FileRead(void* user, void* buffer, UINT count) {
    try {
        return static_cast<CFile*>(user)->Read(buffer, count);
    } catch (const CException&) {
        return 0;
    }
}

std::uint64_t ImageBytes(const BITMAPINFOHEADER& h) {
    // A negative height marks a top-down bitmap and its magnitude is the row count. The value is
    // widened before it is negated, because the lowest 32-bit height has no positive 32-bit
    // counterpart.
    const std::int64_t height = h.biHeight < 0 ? -std::int64_t(h.biHeight) : h.biHeight;
    return DibStride(h.biWidth, h.biBitCount) * static_cast<std::uint64_t>(height);
}

} // namespace

// The CFile is only borrowed, so it must outlive every use of the callbacks.
void InitFileCallbacks(StreamCallbacks& callbacks, CFile* file) {
    callbacks.userData = file;
    callbacks.write = FileWrite;
    callbacks.read = FileRead;
}

// Takes either header kind, told apart by its size field. The core header has its bit count at
// byte 10 and no count of used colours; the longer ones have it at byte 14, and a nonzero used
// count at byte 32 wins over the depth. Depths above 8 give 0 unless that count is set.
WORD DibNumColors(const void* header) {
    const auto* p = static_cast<const BYTE*>(header);
    WORD bitCount;
    if (Load32(p) == sizeof(BITMAPCOREHEADER)) {
        bitCount = Load16(p + 10);
    } else {
        const DWORD used = Load32(p + 32);
        if (used)
            return static_cast<WORD>(used);
        bitCount = Load16(p + 14);
    }
    switch (bitCount) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

// Bytes between the header and the bits. For 256 colours that is 768 after a core header, with
// three bytes an entry, and 1024 otherwise. The 12 mask bytes count only after a 40-byte header,
// as longer headers hold the masks inside themselves.
UINT DibColorTableSize(const void* header) {
    const auto* p = static_cast<const BYTE*>(header);
    const DWORD size = Load32(p);
    if (size == sizeof(BITMAPCOREHEADER))
        return DibNumColors(header) * 3u;
    const UINT masks = size == sizeof(BITMAPINFOHEADER) && Load32(p + 16) == BI_BITFIELDS ? 12u : 0u;
    return DibNumColors(header) * 4u + masks;
}

// Fills only the caller's copy: a zero image size or colour count is worked out there, while the
// block keeps its zeros. A false result can still leave `header` overwritten, since the size field
// is checked after the copy.
bool GetDibInfo(HGLOBAL block, BITMAPINFOHEADER& header) {
    if (!block || GlobalSize(block) < sizeof(BITMAPINFOHEADER))
        return false;
    const void* p = GlobalLock(block);
    std::memcpy(&header, p, sizeof header);
    GlobalUnlock(block);
    if (header.biSize != sizeof(BITMAPINFOHEADER))
        return false;
    if (header.biSizeImage == 0)
        header.biSizeImage = static_cast<DWORD>(ImageBytes(header));
    if (header.biClrUsed == 0)
        header.biClrUsed = DibNumColors(&header);
    return true;
}

// `available` is the number of readable bytes from the header on, and the table must lie wholly
// within it before an entry is read. A 24-bit bitmap without a table gets a made-up palette of 256
// colours; other depths without one give null. The caller owns the palette.
HPALETTE CreateDibPalette(const BITMAPINFOHEADER* header, std::size_t available) {
    if (!header || available < sizeof(BITMAPINFOHEADER) || header->biSize != sizeof(BITMAPINFOHEADER))
        return nullptr;
    const UINT n = DibNumColors(header);
    const auto* table = reinterpret_cast<const BYTE*>(header) + sizeof(BITMAPINFOHEADER) +
                        (header->biCompression == BI_BITFIELDS ? 12 : 0);
    const UINT entries = n > 0 ? n : (header->biBitCount == 24 ? 256u : 0u);
    if (entries == 0)
        return nullptr;
    if (n > 0 &&
        std::uint64_t(table - reinterpret_cast<const BYTE*>(header)) + std::uint64_t(n) * 4 > available)
        return nullptr;
    // LOGPALETTE already contains one entry, hence the `entries - 1`.
    std::vector<BYTE> storage(sizeof(LOGPALETTE) + (entries - 1) * sizeof(PALETTEENTRY));
    auto* palette = reinterpret_cast<LOGPALETTE*>(storage.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = static_cast<WORD>(entries);
    BYTE r = 0, g = 0, b = 0;
    for (UINT i = 0; i < entries; ++i) {
        PALETTEENTRY& e = palette->palPalEntry[i];
        if (n > 0) {
            e.peBlue = table[i * 4];
            e.peGreen = table[i * 4 + 1];
            e.peRed = table[i * 4 + 2];
        } else {
            // The colour cube: red steps fastest, then green, then blue in larger steps.
            e.peRed = r;
            e.peGreen = g;
            e.peBlue = b;
            // The steps rely on BYTE wrapping at 256: red returns to 0 after 8 steps and moves
            // green on, green after its 8 moves blue on by 64. That makes 8 x 8 x 4 = 256 distinct
            // colours; entry 8, for example, is red 0, green 32, blue 0.
            r = static_cast<BYTE>(r + 32);
            if (r == 0) {
                g = static_cast<BYTE>(g + 32);
                if (g == 0)
                    b = static_cast<BYTE>(b + 64);
            }
        }
        e.peFlags = 0;
    }
    return CreatePalette(palette);
}

HPALETTE CreateDibPaletteFromBlock(HGLOBAL block) {
    if (!block)
        return nullptr;
    const void* p = GlobalLock(block);
    HPALETTE palette = CreateDibPalette(static_cast<const BITMAPINFOHEADER*>(p), GlobalSize(block));
    GlobalUnlock(block);
    return palette;
}

// Accepts a bitmap with or without the file header and returns a block the caller must free, or
// null. The result carries a 40-byte header whatever kind came in.
HGLOBAL ReadDibThroughCallbacks(const StreamCallbacks& cb) {
    if (!cb.read)
        return nullptr;
    BYTE first[4];
    if (!ReadExactly(cb, first, 4))
        return nullptr;
    std::uint64_t consumed = 4;
    std::uint64_t bitsOffset = 0;
    DWORD headerSize = Load32(first);
    // The four bytes are either the start of a file header or already the header size; no accepted
    // size begins with the bytes of "BM". With a file header, 14 more bytes complete it and take
    // in the size field, 18 in all, so `rest + 6` is file offset 10, where the position of the
    // bits is stored.
    if (first[0] == 'B' && first[1] == 'M') {
        BYTE rest[14];
        if (!ReadExactly(cb, rest, 14))
            return nullptr;
        bitsOffset = Load32(rest + 6);
        headerSize = Load32(rest + 10);
        consumed = 18;
    }
    // The longer information headers (colour masks, colour spaces) are read as 40 bytes.
    if (headerSize != 12 && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 &&
        headerSize != 124)
        return nullptr;
    std::vector<BYTE> raw(headerSize);
    // The size field was already taken from the stream, so it is put back to give ParseDibHeader
    // the header in one piece.
    Store32(raw.data(), headerSize);
    if (!ReadExactly(cb, raw.data() + 4, headerSize - 4))
        return nullptr;
    consumed += headerSize - 4;
    DibLayout layout;
    if (!ParseDibHeader(raw.data(), raw.size(), layout, true))
        return nullptr;

    BITMAPINFOHEADER info;
    // Core headers have 16-bit fields, read here as unsigned, so the height is never negative and
    // the rows count as bottom-up.
    if (layout.core) {
        info.biWidth = Load16(raw.data() + 4);
        info.biHeight = Load16(raw.data() + 6);
        info.biPlanes = Load16(raw.data() + 8);
        info.biBitCount = Load16(raw.data() + 10);
        info.biClrUsed = info.biClrImportant = DibNumColors(raw.data());
        info.biSizeImage = static_cast<DWORD>(ImageBytes(info));
    } else {
        std::memcpy(&info, raw.data(), sizeof info);
        // Only the first 40 bytes are kept, so the size must say 40 or readers would look for the
        // table too far on.
        info.biSize = sizeof info;
        // An uncompressed bitmap's bits are always the whole image; a smaller stored size
        // would let drawing read past the block.
        const std::uint64_t image = ImageBytes(info);
        const bool compressed = info.biCompression != BI_RGB && info.biCompression != BI_BITFIELDS;
        if (info.biSizeImage == 0 || (!compressed && info.biSizeImage < image))
            info.biSizeImage = static_cast<DWORD>(image);
        if (info.biSizeImage > kMaxDibImageBytes)
            return nullptr;
        if (info.biClrUsed == 0)
            info.biClrUsed = DibNumColors(&info);
    }

    const UINT colors = layout.colors;
    const std::size_t maskBytes = info.biCompression == BI_BITFIELDS ? 12 : 0;
    const std::size_t headerBytes = sizeof info + maskBytes + std::size_t(colors) * 4;
    HGLOBAL block = GlobalAlloc(GHND, headerBytes);
    if (!block)
        return nullptr;
    auto* p = static_cast<BYTE*>(GlobalLock(block));
    std::memcpy(p, &info, sizeof info);
    bool ok = true;
    if (maskBytes) {
        // After a 40-byte header the masks are the next bytes of the stream. In a longer header
        // they sit at offset 40, were read with it and are already in `consumed`.
        if (headerSize == 40) {
            ok = ReadExactly(cb, p + sizeof info, maskBytes);
            consumed += maskBytes;
        } else {
            std::memcpy(p + sizeof info, raw.data() + 40, maskBytes);
        }
    }
    BYTE* table = p + sizeof info + maskBytes;
    if (ok && colors > 0) {
        if (layout.core) {
            ok = ReadExactly(cb, table, std::uint64_t(colors) * 3);
            // Widen the three-byte entries in place, last first, so none is overwritten early.
            for (UINT i = colors; ok && i-- > 0;) {
                // All three bytes are fetched before any is stored because an entry can overlap
                // its own target: entry 1 moves from bytes 3-5 to 4-7, so storing blue at 4
                // destroys the old green.
                const BYTE b = table[i * 3], g = table[i * 3 + 1], r = table[i * 3 + 2];
                table[i * 4] = b;
                table[i * 4 + 1] = g;
                table[i * 4 + 2] = r;
                table[i * 4 + 3] = 0;
            }
            consumed += std::uint64_t(colors) * 3;
        } else {
            ok = ReadExactly(cb, table, std::uint64_t(colors) * 4);
            consumed += std::uint64_t(colors) * 4;
        }
    }
    GlobalUnlock(block);
    if (!ok) {
        GlobalFree(block);
        return nullptr;
    }

    bool atEnd = false;
    // Skips a gap before the bits by reading it away. An 8-bit file usually has none: 14 + 40 +
    // 1024 = 1078 bytes are consumed and the offset says 1078. An offset of 0 or one already
    // passed is ignored, and the bits are taken from the current position.
    if (bitsOffset > consumed) {
        std::vector<BYTE> scratch(std::min<std::uint64_t>(bitsOffset - consumed, 1u << 16));
        while (consumed < bitsOffset && !atEnd) {
            const std::uint64_t want = std::min<std::uint64_t>(bitsOffset - consumed, scratch.size());
            const std::uint64_t got = ReadUpTo(cb, scratch.data(), want);
            consumed += got;
            atEnd = got < want;
        }
    }
    // The bits as they arrive, never more than the file holds: a file of a few bytes that
    // claims a huge image costs what it holds, not what it claims.
    std::vector<BYTE> bits;
    while (!atEnd && bits.size() < info.biSizeImage) {
        const std::size_t at = bits.size();
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(info.biSizeImage - at, 1u << 20));
        bits.resize(at + want);
        const std::uint64_t got = ReadUpTo(cb, bits.data() + at, want);
        bits.resize(at + static_cast<std::size_t>(got));
        atEnd = got < want;
    }
    if (bits.size() < info.biSizeImage) {
        if (info.biCompression == BI_RGB || info.biCompression == BI_BITFIELDS) {
            // A bitmap cut short is the rows it holds (the rows stored first: the bottom ones
            // of a bottom-up bitmap); a row it holds only in part is completed with zeros.
            const std::uint64_t stride = DibStride(info.biWidth, info.biBitCount);
            // Rounded up to count a partial row: 250 bytes at a stride of 100 make 3 rows and an
            // image size of 300. The missing 50 bytes are the zeros that GHND gives the enlarged
            // block.
            const std::uint64_t rows = stride ? (bits.size() + stride - 1) / stride : 0;
            if (rows == 0) {
                GlobalFree(block);
                return nullptr;
            }
            // The sign is kept so that the shortened bitmap still runs in the same direction.
            info.biHeight = info.biHeight < 0 ? -static_cast<LONG>(rows) : static_cast<LONG>(rows);
            info.biSizeImage = static_cast<DWORD>(rows * stride);
        } else {
            // Runs: those it holds.
            info.biSizeImage = static_cast<DWORD>(bits.size());
        }
        // The block received its header before the bits were read, so the corrected height and
        // size must be copied in again.
        std::memcpy(GlobalLock(block), &info, sizeof info);
        GlobalUnlock(block);
    }
    // The block grows only now that the real image size is known. A failed call leaves the old
    // block allocated, so it is freed here.
    if (!GlobalReAlloc(block, headerBytes + info.biSizeImage, GHND)) {
        GlobalFree(block);
        return nullptr;
    }
    if (!bits.empty()) {
        p = static_cast<BYTE*>(GlobalLock(block));
        std::memcpy(p + headerBytes, bits.data(), bits.size());
        GlobalUnlock(block);
    }
    return block;
}

// The block is only read and stays the caller's. Its size plus 14 must fit the 32-bit size field
// of the file header, which explains the upper limit.
bool WriteDibThroughCallbacks(const StreamCallbacks& cb, HGLOBAL block) {
    const std::size_t size = GlobalSize(block);
    if (!block || !cb.write || size < sizeof(BITMAPINFOHEADER) || size > 0xFFFFFFFFu - 14)
        return false;
    const auto* p = static_cast<const BYTE*>(GlobalLock(block));
    const DWORD headerSize = Load32(p);
    // Distance from the block's start to the bits, 40 + 1024 = 1064 for a full 8-bit table. The
    // file header stores it 14 larger, and a table reaching past the block is refused before
    // anything is written.
    const std::uint64_t offset = std::uint64_t(headerSize) + DibColorTableSize(p);
    bool ok = headerSize == sizeof(BITMAPINFOHEADER) && offset <= size;
    if (ok) {
        BYTE fileHeader[14] = {'B', 'M'};
        Store32(fileHeader + 2, static_cast<DWORD>(size + 14));
        Store32(fileHeader + 10, static_cast<DWORD>(14 + offset));
        ok = WriteAll(cb, fileHeader, sizeof fileHeader) && WriteAll(cb, p, size);
    }
    GlobalUnlock(block);
    return ok;
}

// The bitmap is built in memory first, so a block that cannot be converted never touches the file
// on disk.
bool WriteDibFile(const std::u16string& fileName, HGLOBAL block) {
    if (!block)
        return false;
    std::vector<BYTE> bytes;
    StreamCallbacks cb;
    cb.userData = &bytes;
    cb.write = [](void* user, const void* data, UINT count) -> UINT {
        auto* out = static_cast<std::vector<BYTE>*>(user);
        const auto* d = static_cast<const BYTE*>(data);
        out->insert(out->end(), d, d + count);
        return count;
    };
    return WriteDibThroughCallbacks(cb, block) &&
           WriteFileAtomically(ToNativePath(fileName), bytes.data(), bytes.size());
}
