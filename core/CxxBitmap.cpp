/*
 * Fills a GDI bitmap object from a resource, either through the colour-mapping loader or by taking
 * the stored bitmap file apart. The second way checks the file signature, copies the packed
 * picture to aligned memory, works out where its pixels start and lets the screen's device context
 * build the bitmap, with the palette selected meanwhile.
 */
#include "core/CxxBitmap.h"

#include "platform/windows/CPaintDC.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/ImageList.h"

#include <cstdint>
#include <cstring>
#include <vector>

UINT DibColorCount(const BITMAPINFOHEADER* header) {
    if (!header)
        return 0;
    // A stated count wins at every depth: a 24-bit picture with 16 used colours has 16 entries to
    // skip before its pixels.
    if (header->biClrUsed != 0)
        return header->biClrUsed;
    if (header->biBitCount <= 8)
        return 1u << header->biBitCount;
    return 0;
}

bool CxxBitmap::LoadResource(UINT bitmapId) {
    HBITMAP bitmap = CreateMappedBitmap(nullptr, bitmapId, 0, nullptr, 0);
    if (!bitmap)
        return false;
    // Deleted only once the new bitmap exists, which is what keeps the old picture after a failed
    // load.
    DeleteObject();
    return Attach(bitmap) != FALSE;
}

bool CxxBitmap::LoadDibResource(UINT bitmapId, CPalette* palette) {
    // Here the old picture goes first, so after a failure below it is gone.
    DeleteObject();
    const ResFileEntry* entry = FindFileResource(nullptr, RT_BITMAP_ID, bitmapId);
    if (!entry) {
        Attach(nullptr);
        return false;
    }
    const bool isBmp = entry->size > sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) &&
                       entry->data[0] == 'B' && entry->data[1] == 'M';
    if (!isBmp) {
        // Pictures kept in other formats carry no colour table to realise.
        HBITMAP bitmap = LoadBitmapW(nullptr, MAKEINTRESOURCE(bitmapId));
        return bitmap && Attach(bitmap);
    }
    // The packed bitmap sits two bytes past a 4-byte boundary after the file header; the
    // header records are read in place, so they get an aligned copy.
    const std::size_t size = entry->size - sizeof(BITMAPFILEHEADER);
    // Rounded up to whole 32-bit words: 41 bytes take 11 words.
    std::vector<std::uint32_t> aligned((size + 3) / 4);
    std::memcpy(aligned.data(), entry->data + sizeof(BITMAPFILEHEADER), size);
    const auto* packed = reinterpret_cast<const unsigned char*>(aligned.data());
    DibLayout layout;
    // Core layouts are refused because the code below reads the header as a BITMAPINFOHEADER.
    if (!ParseDibHeader(packed, size, layout) || layout.core)
        return false;
    BITMAPINFOHEADER header;
    std::memcpy(&header, packed, sizeof header);
    // The pixels follow the header, the 4-byte colour entries and the masks. An 8-bit picture with
    // a 40-byte header, no used-colours count and no masks starts at 40 + 256 * 4 = 1064.
    const std::size_t bitsOffset =
        layout.headerSize + static_cast<std::size_t>(DibColorCount(&header)) * 4 + layout.maskBytes;
    if (bitsOffset >= size)
        return false;
    HDC screen = GetDC(nullptr);
    HPALETTE previous = nullptr;
    if (palette && palette->GetSafeHandle()) {
        previous = SelectPalette(screen, static_cast<HPALETTE>(palette->GetSafeHandle()), FALSE);
        RealizePalette(screen);
    }
    HBITMAP bitmap = CreateDIBitmap(screen, &header, CBM_INIT, packed + bitsOffset,
                                    reinterpret_cast<const BITMAPINFO*>(packed), DIB_RGB_COLORS);
    // The palette must be out of the device context before that is released.
    if (previous)
        SelectPalette(screen, previous, FALSE);
    ReleaseDC(nullptr, screen);
    return bitmap && Attach(bitmap);
}
