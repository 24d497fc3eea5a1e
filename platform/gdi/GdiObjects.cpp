/*
 * Keeps the table of GDI objects and implements the calls that create, look up, change, describe
 * and delete them. A creator fills a shared data object and passes it to GdiRegister for a handle;
 * later calls turn that handle back into a shared reference through GdiLookup and its typed
 * variants. Bitmaps hold their pixels in a 32-bit QImage, and a DIB section also has a byte buffer
 * in the caller's format, so code must bring the two into step around each access. Stock objects
 * are built on first request. One mutex guards the handle table and another the stock table, but
 * neither covers an object's contents.
 */
#include "platform/gdi/GdiObjects.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Dib.h"
#include "platform/qt/GdiObjectData.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

// Handles carry a table index and the generation of its slot, so a handle that outlived
// its object is refused even after the slot has been reused.
struct Slot {
    // Null while the slot is free. The table's reference is one of possibly several, so clearing
    // it ends the handle but not necessarily the object.
    std::shared_ptr<GdiObjectData> object;
    // Goes up by one with each deletion. Handles carry its low 16 bits, which is why comparisons
    // mask it the same way.
    std::uint32_t generation = 1;
};

// The mutex covers the entries, the free list and the listener. Entries are not removed, so the
// vector only grows, and freed slots are reused last in, first out. std::mutex is not recursive,
// so nothing that may look up a handle can run while it is held.
struct HandleTable {
    std::mutex mutex;
    std::vector<Slot> entries;
    std::vector<std::uint32_t> freeSlots;
    void (*listener)(HGDIOBJ) = nullptr;
};

HandleTable& Table() {
    static HandleTable* table = new HandleTable; // never destroyed: handles may be used at exit
    return *table;
}

// The low 20 bits hold the index plus one and the 16 bits above them the generation: index 4 with
// generation 1 becomes 0x100005. Adding one keeps index 0 from ever producing a null low part,
// which DecodeHandle refuses.
HGDIOBJ EncodeHandle(std::uint32_t index, std::uint32_t generation) {
    std::uintptr_t v = (static_cast<std::uintptr_t>(generation & 0xFFFFu) << 20) | (index + 1);
    return reinterpret_cast<HGDIOBJ>(v);
}

// Reverses EncodeHandle and refuses values it could not have made: null, a zero low part, or bits
// set above the 36 in use. A true result speaks for the layout alone; callers still have to check
// the index against the table and the generation against the slot.
bool DecodeHandle(HGDIOBJ handle, std::uint32_t& index, std::uint32_t& generation) {
    std::uintptr_t v = reinterpret_cast<std::uintptr_t>(handle);
    if (v == 0)
        return false;
    std::uintptr_t low = v & 0xFFFFFu;
    if (low == 0)
        return false;
    index = static_cast<std::uint32_t>(low - 1);
    generation = static_cast<std::uint32_t>((v >> 20) & 0xFFFFu);
    return (v >> 36) == 0;
}

// The type is compared before the cast because static_pointer_cast checks nothing itself. Extended
// pens are stored under OBJ_PEN as well, so a pen lookup finds both kinds.
template <class T>
std::shared_ptr<T> LookupAs(HGDIOBJ handle, DWORD type) {
    auto object = GdiLookup(handle);
    if (!object || object->type != type)
        return nullptr;
    return std::static_pointer_cast<T>(object);
}

} // namespace

// Puts the object into a free slot, or a new one, and gives it its handle. The table shares
// ownership with the caller, who may go on using its own pointer. Null comes back for a null
// object or a full table.
HGDIOBJ GdiRegister(std::shared_ptr<GdiObjectData> object) {
    if (!object)
        return nullptr;
    HandleTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    std::uint32_t index;
    if (!t.freeSlots.empty()) {
        index = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        // The index plus one has to fit into the handle's 20 low bits; a larger one would spill
        // into the generation.
        if (t.entries.size() >= 0xFFFFFu - 1)
            return nullptr; // the table is full: creation fails as it does when GDI runs out
        index = static_cast<std::uint32_t>(t.entries.size());
        t.entries.emplace_back();
    }
    Slot& slot = t.entries[index];
    slot.object = std::move(object);
    // DeleteObject has already raised the generation of a reused slot, so the new handle differs
    // from the old one: slot 4 first gives 0x100005 and after one deletion 0x200005.
    HGDIOBJ handle = EncodeHandle(index, slot.generation);
    // The object remembers its own handle, which is how GetStockObject can answer from the object
    // alone.
    slot.object->handle = handle;
    return handle;
}

// The shared reference is copied while the lock is held, so the object stays alive for the caller
// even if another thread deletes the handle right afterwards. Null means a malformed handle, an
// unused slot or an outdated generation.
std::shared_ptr<GdiObjectData> GdiLookup(HGDIOBJ handle) {
    std::uint32_t index, generation;
    if (!DecodeHandle(handle, index, generation))
        return nullptr;
    HandleTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (index >= t.entries.size())
        return nullptr;
    const Slot& slot = t.entries[index];
    if (!slot.object || (slot.generation & 0xFFFFu) != generation)
        return nullptr;
    return slot.object;
}

std::shared_ptr<GdiPenData> GdiLookupPen(HGDIOBJ h) {
    return LookupAs<GdiPenData>(h, OBJ_PEN);
}
std::shared_ptr<GdiBrushData> GdiLookupBrush(HGDIOBJ h) {
    return LookupAs<GdiBrushData>(h, OBJ_BRUSH);
}
std::shared_ptr<GdiFontData> GdiLookupFont(HGDIOBJ h) {
    return LookupAs<GdiFontData>(h, OBJ_FONT);
}
std::shared_ptr<GdiBitmapData> GdiLookupBitmap(HGDIOBJ h) {
    return LookupAs<GdiBitmapData>(h, OBJ_BITMAP);
}
std::shared_ptr<GdiRegionData> GdiLookupRegion(HGDIOBJ h) {
    return LookupAs<GdiRegionData>(h, OBJ_REGION);
}
std::shared_ptr<GdiPaletteData> GdiLookupPalette(HGDIOBJ h) {
    return LookupAs<GdiPaletteData>(h, OBJ_PAL);
}

// There is one listener at a time: setting another replaces it, and null turns the notification
// off. DeleteObject calls it with the handle after that handle has stopped resolving.
void GdiSetDeleteListener(void (*listener)(HGDIOBJ)) {
    HandleTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.listener = listener;
}

// Retires the handle at once but frees the data only when the last reference goes. A second call
// with the same handle fails, because the slot is empty or its generation has moved on.
BOOL DeleteObject(HGDIOBJ handle) {
    std::uint32_t index, generation;
    if (!DecodeHandle(handle, index, generation))
        return FALSE;
    HandleTable& t = Table();
    std::shared_ptr<GdiObjectData> doomed;
    void (*listener)(HGDIOBJ) = nullptr;
    {
        std::lock_guard<std::mutex> lock(t.mutex);
        if (index >= t.entries.size())
            return FALSE;
        Slot& slot = t.entries[index];
        if (!slot.object || (slot.generation & 0xFFFFu) != generation)
            return FALSE;
        // Stock objects are shared by the whole process, so deleting one reports success and
        // leaves it in place.
        if (slot.object->stock)
            return TRUE;
        // Moving the reference out delays destruction until the function returns, after the lock
        // is released and the listener has run. Destroying the object here would run its
        // destructor with the table locked.
        doomed = std::move(slot.object);
        slot.object.reset();
        // This has to happen before the slot can be handed out again, otherwise old handles would
        // resolve to the next object placed here.
        ++slot.generation;
        t.freeSlots.push_back(index);
        // The pointer is copied under the lock and called outside it, so the listener may itself
        // look up or delete handles without deadlocking.
        listener = t.listener;
    }
    // A DC that still has the object selected keeps its own reference; the object goes
    // when the last one lets go.
    if (listener)
        listener(handle);
    return TRUE;
}

bool IsValidGdiObject(HGDIOBJ handle) {
    return GdiLookup(handle) != nullptr;
}

DWORD GetObjectType(HGDIOBJ handle) {
    auto object = GdiLookup(handle);
    if (!object)
        return 0;
    // Both kinds of pen share one stored type, and the extended flag alone tells them apart here.
    if (object->type == OBJ_PEN && static_cast<GdiPenData*>(object.get())->extended)
        return OBJ_EXTPEN;
    return object->type;
}

// --- colours -------------------------------------------------------------------------------

const std::vector<PALETTEENTRY>& DefaultPaletteEntries() {
    // Twenty colours, each as red, green, blue and flags. The order matters beyond this table:
    // GetDIBits takes the first ten and the last ten separately and uses entry 7 as filler, and
    // DEFAULT_PALETTE copies the whole list.
    static const std::vector<PALETTEENTRY> entries = {
        {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
        {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
        {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
        {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0}};
    return entries;
}

// A high byte of 0x01 marks a palette index in the low 16 bits; other values are read as plain
// red, green and blue. Without a palette the default entries serve, so 0x0100000D gives entry 13,
// which is pure red.
QRgb ColorToRgb(COLORREF color, const GdiPaletteData* palette) {
    if ((color >> 24) == 0x01) {
        const auto& entries = palette ? palette->entries : DefaultPaletteEntries();
        // An index past the end falls back to entry 0, and an empty palette gives a
        // default-constructed entry, so no input reads outside the vector.
        std::size_t index = color & 0xFFFF;
        if (index >= entries.size())
            index = 0;
        const PALETTEENTRY& e = entries.empty() ? PALETTEENTRY{} : entries[index];
        return qRgb(e.peRed, e.peGreen, e.peBlue);
    }
    // Plain and palette-relative colours are the same on a true-colour surface.
    return qRgb(GetRValue(color), GetGValue(color), GetBValue(color));
}

// Turns a palette index into a plain colour. A null handle, or one that is not a palette, resolves
// against the default entries.
COLORREF ResolveColor(COLORREF color, HPALETTE palette) {
    auto pal = GdiLookupPalette(palette);
    return RgbToColor(ColorToRgb(color, pal.get()));
}

// --- pens and brushes ----------------------------------------------------------------------

HPEN CreatePen(int style, int width, COLORREF color) {
    auto pen = std::make_shared<GdiPenData>();
    // The mask drops the flag bits above the style number, and numbers beyond PS_ALTERNATE are
    // refused before anything is registered.
    UINT s = static_cast<UINT>(style) & PS_STYLE_MASK;
    if (s > PS_ALTERNATE)
        return nullptr;
    pen->style = s;
    // A negative width becomes 0 and is stored as such; it is not raised to one pixel here.
    pen->width = std::max(0, width);
    // Styled lines exist only one pixel wide; wider pens of those styles draw solid.
    if (pen->width > 1 && s >= PS_DASH && s <= PS_DASHDOTDOT)
        pen->style = PS_SOLID;
    pen->color = color;
    return static_cast<HPEN>(GdiRegister(pen));
}

HPEN CreatePenIndirect(const LOGPEN* lp) {
    if (!lp)
        return nullptr;
    // The width is a POINT of which the x part alone is used.
    return CreatePen(static_cast<int>(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor);
}

// Takes colour, hatch and brush style from the LOGBRUSH and keeps the full style word, type and
// cap bits included, unlike CreatePen. The custom dash array and its length are ignored.
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD, const DWORD*) {
    if (!brush)
        return nullptr;
    auto pen = std::make_shared<GdiPenData>();
    pen->extended = true;
    pen->style = style;
    // Cosmetic pens are one pixel wide whatever width was passed.
    if ((style & PS_TYPE_MASK) == PS_COSMETIC)
        width = 1;
    // The stored width is a signed int, so larger DWORD values are capped instead of turning
    // negative.
    pen->width = static_cast<int>(std::min<DWORD>(width, 0x7FFFFFFF));
    pen->brushStyle = brush->lbStyle;
    pen->color = brush->lbColor;
    pen->hatch = brush->lbHatch;
    // A null brush draws nothing, so the line style becomes PS_NULL while the other style bits
    // stay for GetObjectW to report.
    if (brush->lbStyle == BS_NULL)
        pen->style = (style & ~PS_STYLE_MASK) | PS_NULL;
    return static_cast<HPEN>(GdiRegister(pen));
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto brush = std::make_shared<GdiBrushData>();
    brush->style = BS_SOLID;
    brush->color = color;
    return static_cast<HBRUSH>(GdiRegister(brush));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    // The hatch styles form one contiguous range, so two comparisons cover them.
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS)
        return nullptr;
    auto brush = std::make_shared<GdiBrushData>();
    brush->style = BS_HATCHED;
    brush->hatch = hatch;
    brush->color = color;
    return static_cast<HBRUSH>(GdiRegister(brush));
}

// Copies the pattern out of the bitmap when the brush is made, so later drawing on the bitmap, or
// deleting it, leaves the brush as it was.
HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    auto bm = GdiLookupBitmap(bitmap);
    if (!bm || bm->image.isNull())
        return nullptr;
    // The program may have written straight into the DIB section's memory, so the image is decoded
    // again first. When imageDirty is set the image holds the newer pixels, and decoding would
    // overwrite them.
    if (bm->dibSection && !bm->imageDirty)
        bm->DibToImage();
    auto brush = std::make_shared<GdiBrushData>();
    brush->style = BS_PATTERN;
    // The pattern is at most the top left 8 x 8 pixels; a 20 x 5 bitmap gives one of 8 x 5.
    brush->pattern = bm->image.copy(0, 0, std::min(8, bm->Width()), std::min(8, bm->Height()));
    brush->monoPattern = bm->mono;
    // This is the bare handle with no reference behind it. GetObjectW reports it as lbHatch, and
    // it may have stopped resolving by then.
    brush->patternBitmap = bitmap;
    return static_cast<HBRUSH>(GdiRegister(brush));
}

// Sends each style to the function that validates it. Styles without a case here, DIB patterns
// among them, are refused.
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
    if (!lb)
        return nullptr;
    switch (lb->lbStyle) {
    case BS_SOLID:
        return CreateSolidBrush(lb->lbColor);
    case BS_HATCHED:
        return CreateHatchBrush(static_cast<int>(lb->lbHatch), lb->lbColor);
    case BS_PATTERN:
        // For pattern brushes lbHatch carries the bitmap handle instead of a hatch number.
        return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    case BS_NULL: {
        auto brush = std::make_shared<GdiBrushData>();
        brush->style = BS_NULL;
        return static_cast<HBRUSH>(GdiRegister(brush));
    }
    default:
        return nullptr;
    }
}

// --- fonts ---------------------------------------------------------------------------------

HFONT CreateFontIndirectW(const LOGFONTW* lf) {
    if (!lf)
        return nullptr;
    auto font = std::make_shared<GdiFontData>();
    font->font = *lf;
    // The caller's array may lack a terminator, so the last element is forced to zero and later
    // readers can rely on finding an end.
    font->font.lfFaceName[LF_FACESIZE - 1] = 0;
    return static_cast<HFONT>(GdiRegister(font));
}

// Packs its arguments into a LOGFONTW and leaves the rest to CreateFontIndirectW. The DWORD
// arguments are narrowed to the structure's byte fields, so their low eight bits alone survive.
HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCWSTR faceName) {
    LOGFONTW lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<BYTE>(italic);
    lf.lfUnderline = static_cast<BYTE>(underline);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (faceName) {
        int i = 0;
        // The copy stops one short of the array to leave room for the terminator; longer names are
        // cut.
        for (; i < LF_FACESIZE - 1 && faceName[i]; ++i)
            lf.lfFaceName[i] = faceName[i];
        lf.lfFaceName[i] = 0;
    }
    return CreateFontIndirectW(&lf);
}

// --- bitmaps -------------------------------------------------------------------------------

int DibRowBytes(int width, int bitCount) {
    // DIB rows are padded to four bytes. Five pixels of 24 bits are 120 bits, and (120 + 31) / 32
    // = 4 words makes 16 bytes. The product is taken in 64 bits so that a wide row does not
    // overflow before the division.
    return static_cast<int>(((static_cast<std::int64_t>(width) * bitCount + 31) / 32) * 4);
}

int GdiBitmapData::DibStride() const {
    return DibRowBytes(Width(), dibHeader.biBitCount);
}

namespace {

// Largest bitmap the platform makes: beyond it creation fails as it does on a real device
// when memory runs out, instead of asking the allocator for gigabytes.
constexpr std::int64_t kMaxBitmapPixels = 256ll * 1024 * 1024 / 4;

// Common start of the bitmap creators: checks the size, makes an opaque black RGB32 image and
// notes whether the bitmap is monochrome. Even a monochrome bitmap has 32 bits per pixel in
// memory; mono governs what is written to it and how it is reported. The result is not registered
// yet.
std::shared_ptr<GdiBitmapData> NewBitmap(int width, int height, bool mono) {
    // The product is computed in 64 bits. The limit comes to 67,108,864 pixels, for example 8192 x
    // 8192.
    if (width < 0 || height < 0 || static_cast<std::int64_t>(width) * height > kMaxBitmapPixels)
        return nullptr;
    auto bm = std::make_shared<GdiBitmapData>();
    // A zero-sized bitmap still needs a surface to select; GDI hands out a 1 x 1 one.
    bm->image = QImage(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    if (bm->image.isNull())
        return nullptr;
    bm->image.fill(0xFF000000u);
    bm->mono = mono;
    bm->bitsPixel = mono ? 1 : 32;
    return bm;
}

// Rows of a device-dependent bitmap: WORD aligned, top-down.
int DdbRowBytes(int width, int bitsPixel) {
    // Nine monochrome pixels give (9 + 15) / 16 = 1 word, so 2 bytes; seventeen need 4 bytes. DIB
    // rows are padded differently, so the two helpers cannot stand in for each other.
    return ((width * bitsPixel + 15) / 16) * 2;
}

void SetDdbBits(GdiBitmapData& bm, const unsigned char* bits, std::size_t bytes) {
    const int w = bm.Width(), h = bm.Height();
    const int row = DdbRowBytes(w, bm.bitsPixel);
    for (int y = 0; y < h; ++y) {
        // Stops before the first row the buffer does not hold in full; the rows from there on keep
        // their old pixels.
        if (static_cast<std::size_t>(row) * (y + 1) > bytes)
            break;
        const unsigned char* src = bits + static_cast<std::size_t>(row) * y;
        QRgb* dst = reinterpret_cast<QRgb*>(bm.image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            if (bm.mono) {
                // The leftmost pixel is the top bit of its byte: pixel 10 is in byte 1, shifted
                // down by 5. A set bit is white.
                bool white = (src[x >> 3] >> (7 - (x & 7))) & 1;
                dst[x] = white ? 0xFFFFFFFFu : 0xFF000000u;
            } else {
                const unsigned char* p = src + x * 4;
                // The bytes are stored blue, green, red; the fourth is skipped and qRgb makes the
                // pixel opaque.
                dst[x] = qRgb(p[2], p[1], p[0]);
            }
        }
    }
}

} // namespace

// One plane of one bit makes a monochrome bitmap. Without initial bits the bitmap stays black.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    bool mono = planes * bitsPerPixel == 1;
    auto bm = NewBitmap(width, height, mono);
    if (!bm)
        return nullptr;
    if (bits) {
        // The caller gives no buffer size, so it is worked out from the bitmap's dimensions. The
        // caller has to supply that many bytes.
        std::size_t bytes = static_cast<std::size_t>(DdbRowBytes(bm->Width(), bm->bitsPixel)) * bm->Height();
        SetDdbBits(*bm, static_cast<const unsigned char*>(bits), bytes);
    }
    return static_cast<HBITMAP>(GdiRegister(bm));
}

HBITMAP CreateBitmapIndirect(const BITMAP* b) {
    if (!b)
        return nullptr;
    return CreateBitmap(b->bmWidth, b->bmHeight, b->bmPlanes, b->bmBitsPixel, b->bmBits);
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    // Compatible with a memory DC means compatible with the bitmap it holds.
    bool mono = dc && dc->HasMonochromeSurface();
    auto bm = NewBitmap(width, height, mono);
    if (!bm)
        return nullptr;
    return static_cast<HBITMAP>(GdiRegister(bm));
}

namespace {

// Entries of the colour table the pixels index. Deeper bitmaps may carry a table as a
// palette hint, which drawing does not use (and a stored count there is not trusted).
std::size_t ColorTableEntries(const BITMAPINFOHEADER& h) {
    if (h.biBitCount > 8)
        return 0;
    // At 8 bits a biClrUsed of 16 gives 16 entries, 0 means the full 256, and 300 is cut to 256.
    // The cap bounds how far the table is read behind the header.
    std::size_t full = std::size_t(1) << h.biBitCount;
    return h.biClrUsed ? std::min<std::size_t>(h.biClrUsed, full) : full;
}

// Accepts the uncompressed layouts the pixel loops handle: a positive width, a height of either
// sign but not zero, and channel masks at 16 and 32 bits alone. Run-length data fails here, which
// is why DecodeDib checks it separately.
bool ValidDibHeader(const BITMAPINFOHEADER& h) {
    if (h.biSize < 40 || h.biWidth <= 0 || h.biHeight == 0 || h.biPlanes != 1)
        return false;
    switch (h.biBitCount) {
    case 1:
    case 4:
    case 8:
    case 24:
        return h.biCompression == BI_RGB;
    case 16:
    case 32:
        return h.biCompression == BI_RGB || h.biCompression == BI_BITFIELDS;
    default:
        return false;
    }
}

// Position of the lowest set bit: 0x07E0 gives 5. The zero test is needed because the loop would
// never end without a set bit.
int MaskShift(DWORD mask) {
    if (!mask)
        return 0;
    int s = 0;
    while (!(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

// Counts the set bits in a row from the lowest one: 0x07E0 gives 6, and a zero mask gives 0.
int MaskBits(DWORD mask) {
    mask >>= MaskShift(mask);
    int n = 0;
    while (mask & 1) {
        mask >>= 1;
        ++n;
    }
    return n;
}

// Takes one channel out of a pixel and brings it to 0..255. A missing mask reads as 0.
BYTE ExtractChannel(DWORD pixel, DWORD mask) {
    if (!mask)
        return 0;
    int bits = MaskBits(mask);
    DWORD v = (pixel & mask) >> MaskShift(mask);
    // Channels wider than eight bits keep their top eight.
    if (bits >= 8)
        return static_cast<BYTE>(v >> (bits - 8));
    DWORD max = (1u << bits) - 1;
    // Narrower channels are stretched with rounding so that full scale stays full: for five bits
    // 31 gives 255, and 16 gives (4080 + 15) / 31 = 132.
    return static_cast<BYTE>((v * 255 + max / 2) / max);
}

} // namespace

// Turns a DIB into a top-down RGB32 image. The checks run before the image is allocated, and out
// is left alone until they have passed. A bitsBytes of size_t(-1) means the caller does not know
// the buffer's length; uncompressed data is then read on trust in the header, while run-length
// data needs biSizeImage.
bool DecodeDib(const BITMAPINFO* info, UINT usage, const void* bitsPtr, std::size_t bitsBytes, QImage& out,
               const GdiPaletteData* palette, bool keepAlpha) {
    if (!info || !bitsPtr)
        return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // Run-length-encoded bitmaps are drawn as well as read: rows from the bottom only, their
    // stored size telling how many bytes of runs there are.
    const bool rle = (h.biCompression == BI_RLE8 && h.biBitCount == 8) ||
                     (h.biCompression == BI_RLE4 && h.biBitCount == 4);
    if (rle ? h.biSize < 40 || h.biWidth <= 0 || h.biHeight <= 0 || h.biPlanes != 1 : !ValidDibHeader(h))
        return false;
    const int w = h.biWidth;
    // The sign of the height tells the row order alone; sizes use its absolute value.
    const int hgt = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    if (static_cast<std::int64_t>(w) * hgt > kMaxBitmapPixels)
        return false;
    const bool topDown = h.biHeight < 0;
    const std::size_t stride = static_cast<std::size_t>(DibRowBytes(w, h.biBitCount));
    // Uncompressed data has a length known in advance, so a buffer too short for all rows is
    // refused before any is read.
    if (!rle && bitsBytes != static_cast<std::size_t>(-1) && stride * hgt > bitsBytes)
        return false;
    std::size_t runBytes = 0;
    if (rle) {
        // The smaller of the two sizes wins, and an unknown bitsBytes is the largest possible
        // value, so biSizeImage prevails then. If both are unknown the marker itself comes through
        // and is caught below.
        runBytes = h.biSizeImage ? std::min<std::size_t>(h.biSizeImage, bitsBytes) : bitsBytes;
        if (runBytes == static_cast<std::size_t>(-1))
            return false; // neither the header nor the caller says where the runs end
        // This comes before the allocation, so a short run buffer claiming a huge picture is
        // turned away without memory being set aside for it.
        if (!RleRunsCover(std::uint64_t(w) * std::uint64_t(hgt), runBytes))
            return false;
    }
    // The colour table begins where the header ends, and headers may be longer than 40 bytes, so
    // the stored size is used instead of the structure's.
    const unsigned char* colorBytes = reinterpret_cast<const unsigned char*>(info) + h.biSize;
    DWORD masks[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};
    // Without explicit masks, 16-bit pixels have five bits per channel and leave the top bit
    // unused.
    if (h.biBitCount == 16)
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    if (h.biCompression == BI_BITFIELDS)
        std::memcpy(masks, colorBytes, sizeof masks);
    std::vector<QRgb> table(ColorTableEntries(h));
    for (std::size_t i = 0; i < table.size(); ++i) {
        // With DIB_PAL_COLORS the table holds 16-bit palette indices, two bytes apart instead of
        // four. The values are copied out with memcpy because the table need not be aligned.
        if (usage == DIB_PAL_COLORS) {
            WORD index;
            std::memcpy(&index, colorBytes + i * 2, 2);
            table[i] = ColorToRgb(PALETTEINDEX(index), palette);
        } else {
            RGBQUAD q;
            std::memcpy(&q, colorBytes + i * 4, 4);
            table[i] = qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
        }
    }
    out = QImage(w, hgt, QImage::Format_RGB32);
    if (out.isNull())
        return false;
    const unsigned char* bits = static_cast<const unsigned char*>(bitsPtr);
    // A short table, say 16 entries at 8 bits, leaves pixel values that name no entry; they come
    // out as opaque black.
    auto lookup = [&](std::size_t i) { return i < table.size() ? table[i] : 0xFF000000u; };
    if (rle) {
        std::vector<BYTE> indices;
        // The runs are expanded to one byte per pixel first, with w bytes per row and no padding,
        // so the loop below treats 4-bit and 8-bit runs alike. Its rows are taken in the order the
        // indices come, without a flip.
        DecodeRleIndices(bits, runBytes, h.biCompression == BI_RLE4, w, hgt, indices);
        for (int y = 0; y < hgt; ++y) {
            QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
            const BYTE* src = indices.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
            for (int x = 0; x < w; ++x)
                dst[x] = lookup(src[x]);
        }
        return true;
    }
    for (int y = 0; y < hgt; ++y) {
        // The image is top-down while a DIB with positive height stores its bottom row first: at
        // height 4, image row 0 comes from stored row 3.
        const unsigned char* src = bits + stride * static_cast<std::size_t>(topDown ? y : hgt - 1 - y);
        QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            switch (h.biBitCount) {
            case 1:
                dst[x] = lookup((src[x >> 3] >> (7 - (x & 7))) & 1);
                break;
            case 4:
                // Two pixels share a byte, the left one in the high half.
                dst[x] = lookup((src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF);
                break;
            case 8:
                dst[x] = lookup(src[x]);
                break;
            case 16: {
                DWORD p = src[x * 2] | (src[x * 2 + 1] << 8);
                dst[x] = qRgb(ExtractChannel(p, masks[0]), ExtractChannel(p, masks[1]),
                              ExtractChannel(p, masks[2]));
                break;
            }
            case 24:
                dst[x] = qRgb(src[x * 3 + 2], src[x * 3 + 1], src[x * 3]);
                break;
            case 32: {
                DWORD p;
                std::memcpy(&p, src + x * 4, 4);
                dst[x] = qRgb(ExtractChannel(p, masks[0]), ExtractChannel(p, masks[1]),
                              ExtractChannel(p, masks[2]));
                // The top byte is kept only on request and only without explicit masks, where it
                // is not claimed by a channel. DibToImage asks for it so that alpha written into a
                // DIB section reaches the image.
                if (keepAlpha && h.biCompression == BI_RGB)
                    dst[x] = (dst[x] & 0x00FFFFFFu) | (p & 0xFF000000u);
                break;
            }
            }
        }
    }
    return true;
}

namespace {

// Finds the entry with the smallest squared distance in red, green and blue. The first of equally
// near entries wins, and an empty table gives 0.
std::size_t NearestIndex(const std::vector<RGBQUAD>& table, QRgb c) {
    std::size_t best = 0;
    // Larger than the greatest possible distance, 3 * 255 * 255 = 195075, so the first entry is
    // taken whatever its colour.
    int bestD = 1 << 30;
    for (std::size_t i = 0; i < table.size(); ++i) {
        int dr = table[i].rgbRed - qRed(c), dg = table[i].rgbGreen - qGreen(c),
            db = table[i].rgbBlue - qBlue(c);
        int d = dr * dr + dg * dg + db * db;
        if (d < bestD) {
            bestD = d;
            best = i;
            if (d == 0)
                break;
        }
    }
    return best;
}

// The counterpart of ExtractChannel, but it cuts the low bits off instead of rounding. With mask
// 0x7C00, 200 becomes 200 >> 3 = 25 and lands at 25 << 10 = 0x6400.
DWORD PackChannel(BYTE v, DWORD mask) {
    if (!mask)
        return 0;
    int bits = MaskBits(mask);
    DWORD x = bits >= 8 ? (DWORD(v) << (bits - 8)) : (DWORD(v) >> (8 - bits));
    return (x << MaskShift(mask)) & mask;
}

// Writes RGB32 pixels into DIB rows of the given layout.
void EncodeDib(const QImage& image, const BITMAPINFOHEADER& h, const std::vector<RGBQUAD>& table,
               const DWORD* masksIn, unsigned char* bits) {
    // The size comes from the image, while depth, row order and compression come from the header.
    // Callers make sure that both describe the same dimensions, or the rows would land outside the
    // buffer.
    const int w = image.width(), hgt = image.height();
    const bool topDown = h.biHeight < 0;
    const std::size_t stride = static_cast<std::size_t>(DibRowBytes(w, h.biBitCount));
    DWORD masks[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};
    if (h.biBitCount == 16)
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    if (h.biCompression == BI_BITFIELDS)
        std::memcpy(masks, masksIn, sizeof masks);
    for (int y = 0; y < hgt; ++y) {
        unsigned char* dst = bits + stride * static_cast<std::size_t>(topDown ? y : hgt - 1 - y);
        const QRgb* src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // Pixels below eight bits are combined into their bytes with OR, so what an earlier
        // encoding left there must be cleared first.
        if (h.biBitCount <= 8)
            std::memset(dst, 0, stride);
        for (int x = 0; x < w; ++x) {
            QRgb c = src[x];
            switch (h.biBitCount) {
            case 1:
                // With two entries the nearest index is 0 or 1, and 1 sets the pixel's bit. The
                // left pixel has the top bit, matching DecodeDib.
                if (NearestIndex(table, c))
                    dst[x >> 3] |= static_cast<unsigned char>(0x80 >> (x & 7));
                break;
            case 4:
                dst[x >> 1] |= static_cast<unsigned char>(NearestIndex(table, c) << ((x & 1) ? 0 : 4));
                break;
            case 8:
                dst[x] = static_cast<unsigned char>(NearestIndex(table, c));
                break;
            case 16: {
                DWORD p = PackChannel(qRed(c), masks[0]) | PackChannel(qGreen(c), masks[1]) |
                          PackChannel(qBlue(c), masks[2]);
                // The two bytes are written low one first, the order in which DecodeDib puts them
                // together.
                dst[x * 2] = static_cast<unsigned char>(p);
                dst[x * 2 + 1] = static_cast<unsigned char>(p >> 8);
                break;
            }
            case 24:
                dst[x * 3] = static_cast<unsigned char>(qBlue(c));
                dst[x * 3 + 1] = static_cast<unsigned char>(qGreen(c));
                dst[x * 3 + 2] = static_cast<unsigned char>(qRed(c));
                break;
            case 32: {
                DWORD p;
                if (h.biCompression == BI_BITFIELDS) {
                    p = PackChannel(qRed(c), masks[0]) | PackChannel(qGreen(c), masks[1]) |
                        PackChannel(qBlue(c), masks[2]);
                } else {
                    // Keep the fourth byte as the caller wrote it: alpha-blending code keeps
                    // its alpha there.
                    DWORD old;
                    std::memcpy(&old, dst + x * 4, 4);
                    p = (old & 0xFF000000u) | (c & 0x00FFFFFFu);
                }
                std::memcpy(dst + x * 4, &p, 4);
                break;
            }
            }
        }
    }
}

// Rebuilds a packed header with the masks or colour table right behind it, the form DecodeDib
// reads. The returned pointer points into storage, so it holds only as long as the caller keeps
// that vector alive and unchanged.
BITMAPINFO* InfoWithTable(const BITMAPINFOHEADER& h, const std::vector<RGBQUAD>& table, const DWORD* masks,
                          std::vector<unsigned char>& storage) {
    // At least 12 bytes follow the header, which leaves room for three masks when there is no
    // table.
    storage.assign(sizeof(BITMAPINFOHEADER) + std::max<std::size_t>(table.size() * 4, 12), 0);
    std::memcpy(storage.data(), &h, sizeof h);
    // DecodeDib finds the table through biSize, so this has to match the offset used for the
    // copies below.
    reinterpret_cast<BITMAPINFOHEADER*>(storage.data())->biSize = 40;
    if (h.biCompression == BI_BITFIELDS)
        std::memcpy(storage.data() + 40, masks, 12);
    else if (!table.empty())
        std::memcpy(storage.data() + 40, table.data(), table.size() * 4);
    return reinterpret_cast<BITMAPINFO*>(storage.data());
}

} // namespace

// Refreshes the image from the section's memory. Call it before reading the image while imageDirty
// is clear, since the program can write to that memory without notice. If decoding fails, the
// image keeps its former pixels.
void GdiBitmapData::DibToImage() {
    if (!dibSection)
        return;
    std::vector<unsigned char> storage;
    BITMAPINFO* info = InfoWithTable(dibHeader, dibColors, dibMasks, storage);
    QImage decoded;
    if (DecodeDib(info, DIB_RGB_COLORS, dibBits.data(), dibBits.size(), decoded, nullptr, true))
        image = decoded;
}

// Writes the image back into the section's memory. It does not touch imageDirty, so the caller
// clears the flag afterwards.
void GdiBitmapData::ImageToDib() {
    if (!dibSection)
        return;
    EncodeDib(image, dibHeader, dibColors, dibMasks, dibBits.data());
}

// Makes a bitmap whose pixels the program can reach directly through the returned pointer. The DC
// is not used, so palette-index colour tables resolve against the default palette. The out pointer
// is cleared first and stays null on each failure.
HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
    if (bits)
        *bits = nullptr;
    if (!info || section)
        return nullptr; // sections over file mappings are not offered
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (!ValidDibHeader(h))
        return nullptr;
    const int w = h.biWidth, hgt = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    auto bm = NewBitmap(w, hgt, false);
    if (!bm)
        return nullptr;
    bm->dibSection = true;
    bm->dibHeader = h;
    // The copy is normalised to the plain 40-byte header, because the masks and colours are kept
    // in fields of their own.
    bm->dibHeader.biSize = 40;
    bm->bitsPixel = h.biBitCount;
    const unsigned char* colorBytes = reinterpret_cast<const unsigned char*>(info) + h.biSize;
    if (h.biCompression == BI_BITFIELDS)
        std::memcpy(bm->dibMasks, colorBytes, sizeof bm->dibMasks);
    std::size_t entries = ColorTableEntries(h);
    for (std::size_t i = 0; i < entries; ++i) {
        if (usage == DIB_PAL_COLORS) {
            WORD index;
            std::memcpy(&index, colorBytes + i * 2, 2);
            // The table is turned into real colours once, here, so later palette changes do not
            // affect the section.
            QRgb c = ColorToRgb(PALETTEINDEX(index), nullptr);
            bm->dibColors.push_back(RGBQUAD{static_cast<BYTE>(qBlue(c)), static_cast<BYTE>(qGreen(c)),
                                            static_cast<BYTE>(qRed(c)), 0});
        } else {
            RGBQUAD q;
            std::memcpy(&q, colorBytes + i * 4, 4);
            bm->dibColors.push_back(q);
        }
    }
    // One bit per pixel is not enough to count as monochrome: the table must be exactly black then
    // white. Other two-colour sections keep their colours and are treated as colour bitmaps.
    bm->mono = h.biBitCount == 1 && entries == 2 && bm->dibColors[0].rgbRed == 0 &&
               bm->dibColors[0].rgbGreen == 0 && bm->dibColors[0].rgbBlue == 0 &&
               bm->dibColors[1].rgbRed == 255 && bm->dibColors[1].rgbGreen == 255 &&
               bm->dibColors[1].rgbBlue == 255;
    // The pixel buffer can be large, so running out of memory becomes a null handle like the other
    // failures instead of an exception leaving the API.
    try {
        bm->dibBits.assign(static_cast<std::size_t>(DibRowBytes(w, h.biBitCount)) * hgt, 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // The buffer is all zeros, which stands for colour 0 of the table and not necessarily for the
    // black NewBitmap filled in.
    bm->DibToImage();
    HBITMAP handle = static_cast<HBITMAP>(GdiRegister(bm));
    // The program keeps this address, so dibBits must not be resized or replaced while the object
    // lives.
    if (handle && bits)
        *bits = bm->dibBits.data();
    return handle;
}

// Creates a bitmap compatible with the DC and optionally fills it through SetDIBits. The header
// gives the size, while info describes the bits and may differ in format.
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
    if (!header)
        return nullptr;
    int w = header->biWidth, h = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    HBITMAP bitmap = CreateCompatibleBitmap(dc, w, h);
    // The transfer's result is not looked at: if it fails, the caller still gets the bitmap, black
    // throughout.
    if (bitmap && (init & CBM_INIT) && bits && info)
        SetDIBits(dc, bitmap, 0, static_cast<UINT>(h), bits, info, usage);
    return bitmap;
}

// Decodes the whole source first, then copies the part both sizes share into the top left of the
// bitmap. Returns the number of rows copied, or 0 if the source is refused, in which case the
// bitmap is unchanged.
int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info,
              UINT usage) {
    auto bm = GdiLookupBitmap(bitmap);
    if (!bm || !info || !bits)
        return 0;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    int hgt = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    // Only whole-bitmap transfers of matching size are taken; partial bands are rare.
    if (start != 0 || static_cast<int>(lines) < hgt)
        return 0;
    QImage decoded;
    std::shared_ptr<GdiPaletteData> pal;
    if (dc)
        pal = GdiLookupPalette(dc->GetCurrentObject(OBJ_PAL));
    // The API passes no buffer length, hence the unknown-size marker; run-length sources therefore
    // need biSizeImage.
    if (!DecodeDib(info, usage, bits, static_cast<std::size_t>(-1), decoded, pal.get()))
        return 0;
    // The copy may cover just a part of the bitmap, and the write-back below encodes all of it.
    // Without this step the uncovered part would overwrite the program's newer pixels with old
    // ones.
    if (bm->dibSection && !bm->imageDirty)
        bm->DibToImage();
    const int w = std::min(decoded.width(), bm->Width()), hh = std::min(decoded.height(), bm->Height());
    for (int y = 0; y < hh; ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(decoded.constScanLine(y));
        QRgb* dst = reinterpret_cast<QRgb*>(bm->image.scanLine(y));
        for (int x = 0; x < w; ++x)
            dst[x] = bm->mono ? MonoOf(src[x]) : src[x];
    }
    // The result goes to the section's memory at once, so the program sees it through its pointer,
    // and clearing the flag records that both sides agree.
    if (bm->dibSection) {
        bm->ImageToDib();
        bm->imageDirty = false;
    }
    return hh;
}

// Has two uses: without a buffer it fills in the header and image size, and with one it converts
// the whole bitmap into the format the header asks for. The DC and the usage argument are not
// used.
int GetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT) {
    auto bm = GdiLookupBitmap(bitmap);
    if (!bm || !info)
        return 0;
    BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize < 40)
        return 0;
    // A biBitCount of 0 asks for the bitmap's format; with another value the caller's own size and
    // depth stay and biSizeImage alone is worked out from them.
    if (!bits) {
        // Fill in the format of the bitmap when the caller did not ask for one.
        if (h.biBitCount == 0) {
            h.biWidth = bm->Width();
            h.biHeight = bm->Height();
            h.biPlanes = 1;
            h.biBitCount = bm->mono ? 1 : 32;
            h.biCompression = BI_RGB;
        }
        h.biSizeImage = static_cast<DWORD>(DibRowBytes(h.biWidth, h.biBitCount)) *
                        static_cast<DWORD>(h.biHeight < 0 ? -h.biHeight : h.biHeight);
        return bm->Height();
    }
    // A transfer must cover the complete bitmap at its own size. Nothing is scaled, and EncodeDib
    // takes its dimensions from the image, so a mismatch would write past the caller's buffer.
    if (h.biWidth != bm->Width() || std::abs(h.biHeight) != bm->Height() || start != 0 ||
        static_cast<int>(lines) < bm->Height())
        return 0;
    if (!(h.biBitCount == 1 || h.biBitCount == 4 || h.biBitCount == 8 || h.biBitCount == 16 ||
          h.biBitCount == 24 || h.biBitCount == 32) ||
        (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS))
        return 0;
    if (bm->dibSection && !bm->imageDirty)
        bm->DibToImage();
    std::vector<RGBQUAD> table;
    if (h.biBitCount <= 8) {
        // The colour table handed back: black and white for two colours, else the
        // default palette spread over the entries.
        std::size_t n = std::size_t(1) << h.biBitCount;
        if (n == 2) {
            table = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
        } else {
            const auto& def = DefaultPaletteEntries();
            for (std::size_t i = 0; i < n; ++i) {
                // The system colours go to both ends and light grey fills the gap. With 256
                // entries, 246 to 255 take colours 10 to 19 and 10 to 245 take colour 7. With 16
                // entries, 0 to 9 are direct and 10 to 15 take colours 14 to 19.
                const PALETTEENTRY& e = def[i < 10 ? i : (i >= n - 10 ? 20 - (n - i) : 7)];
                table.push_back(RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0});
            }
        }
        std::memcpy(reinterpret_cast<unsigned char*>(info) + 40, table.data(), table.size() * 4);
    }
    DWORD masks[3] = {0, 0, 0};
    if (h.biCompression == BI_BITFIELDS)
        std::memcpy(masks, reinterpret_cast<unsigned char*>(info) + 40, sizeof masks);
    // EncodeDib keeps the fourth byte of uncompressed 32-bit pixels, so without clearing, the
    // caller's old buffer contents would show up there.
    std::memset(bits, 0, static_cast<std::size_t>(DibRowBytes(h.biWidth, h.biBitCount)) * bm->Height());
    EncodeDib(bm->image, h, table, masks, static_cast<unsigned char*>(bits));
    return bm->Height();
}

// Copies the pixels out as word-aligned, top-down rows and returns the bytes written. Only whole
// rows are given: a monochrome bitmap ten pixels wide has 2-byte rows, so room for 5 bytes yields
// two rows and the answer 4.
LONG GetBitmapBits(HBITMAP bitmap, LONG bytes, void* bits) {
    auto bm = GdiLookupBitmap(bitmap);
    if (!bm || !bits || bytes <= 0)
        return 0;
    if (bm->dibSection && !bm->imageDirty)
        bm->DibToImage();
    const int w = bm->Width(), h = bm->Height();
    // Colour bitmaps are handed out as 32 bits whatever depth a DIB section was created with.
    const int bpp = bm->mono ? 1 : 32;
    const int row = DdbRowBytes(w, bpp);
    auto* out = static_cast<unsigned char*>(bits);
    LONG written = 0;
    for (int y = 0; y < h && written + row <= bytes; ++y) {
        unsigned char* dst = out + static_cast<std::size_t>(row) * y;
        std::memset(dst, 0, row);
        const QRgb* src = reinterpret_cast<const QRgb*>(bm->image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            if (bpp == 1) {
                // Anything but pure black counts as white; the alpha byte is masked off because it
                // is normally set.
                if (src[x] & 0xFFFFFF)
                    dst[x >> 3] |= static_cast<unsigned char>(0x80 >> (x & 7));
            } else {
                // The fourth byte stays at the zero set by memset, so no alpha is passed on.
                dst[x * 4] = static_cast<unsigned char>(qBlue(src[x]));
                dst[x * 4 + 1] = static_cast<unsigned char>(qGreen(src[x]));
                dst[x * 4 + 2] = static_cast<unsigned char>(qRed(src[x]));
            }
        }
        written += row;
    }
    return written;
}

LONG SetBitmapBits(HBITMAP bitmap, DWORD bytes, const void* bits) {
    auto bm = GdiLookupBitmap(bitmap);
    if (!bm || !bits)
        return 0;
    // The buffer may hold fewer rows than the bitmap, so the rows it does not reach have to be
    // current before the image is encoded back.
    if (bm->dibSection && !bm->imageDirty)
        bm->DibToImage();
    SetDdbBits(*bm, static_cast<const unsigned char*>(bits), bytes);
    if (bm->dibSection) {
        bm->ImageToDib();
        bm->imageDirty = false;
    }
    return static_cast<LONG>(bytes);
}

// --- regions -------------------------------------------------------------------------------

namespace {

// Common end of the region creators: copies the QRegion into a new object and registers it.
HRGN NewRegion(const QRegion& r) {
    auto region = std::make_shared<GdiRegionData>();
    region->region = r;
    return static_cast<HRGN>(GdiRegister(region));
}

// Puts the edges in order and goes from GDI's exclusive right and bottom to QRect's inclusive
// ones: 0 to 10 becomes 0 to 9, ten pixels wide. Equal edges give a width or height of 0, which
// isEmpty reports.
QRect RectOf(int l, int t, int r, int b) {
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

// Sorts a region into empty, a single rectangle or more than one, the answer GDI's region calls
// return.
int RegionType(const QRegion& r) {
    if (r.isEmpty())
        return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

} // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    QRect r = RectOf(left, top, right, bottom);
    // An empty rectangle still yields a valid handle to an empty region, not a failure.
    return NewRegion(r.isEmpty() ? QRegion() : QRegion(r));
}

HRGN CreateRectRgnIndirect(const RECT* r) {
    return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : nullptr;
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
    QRect r = RectOf(left, top, right, bottom);
    return NewRegion(r.isEmpty() ? QRegion() : QRegion(r, QRegion::Ellipse));
}

HRGN CreateEllipticRgnIndirect(const RECT* r) {
    return r ? CreateEllipticRgn(r->left, r->top, r->right, r->bottom) : nullptr;
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
    // Zero points are allowed and give an empty region.
    if (!points || count < 0)
        return nullptr;
    QPolygon poly;
    for (int i = 0; i < count; ++i)
        poly << QPoint(points[i].x, points[i].y);
    // Fill modes other than WINDING are treated as alternate filling.
    return NewRegion(QRegion(poly, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill));
}

// Builds the shape from two overlapping rectangles that form a cross, plus an ellipse in each
// corner. For a 100 x 50 rectangle with a 20 x 10 ellipse, the cross leaves 10 x 5 pixels open per
// corner, which the ellipses round off.
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height) {
    QRect r = RectOf(left, top, right, bottom);
    if (r.isEmpty())
        return NewRegion(QRegion());
    // The ellipse is limited to the rectangle, so oversized corners turn the shape into a full
    // ellipse instead of reaching outside it.
    int ew = std::min(std::abs(width), r.width()), eh = std::min(std::abs(height), r.height());
    QRegion region(r.adjusted(ew / 2, 0, -ew / 2, 0));
    region += QRegion(r.adjusted(0, eh / 2, 0, -eh / 2));
    if (ew > 0 && eh > 0) {
        region += QRegion(QRect(r.left(), r.top(), ew, eh), QRegion::Ellipse);
        // right() is the last pixel inside, hence the + 1: with right() at 99 and a width of 20
        // the ellipse starts at 80 and ends at 99.
        region += QRegion(QRect(r.right() - ew + 1, r.top(), ew, eh), QRegion::Ellipse);
        region += QRegion(QRect(r.left(), r.bottom() - eh + 1, ew, eh), QRegion::Ellipse);
        region += QRegion(QRect(r.right() - ew + 1, r.bottom() - eh + 1, ew, eh), QRegion::Ellipse);
    }
    return NewRegion(region);
}

// Stores the combination in dest, which must already exist, and returns the kind of region that
// resulted. On an error dest keeps its old contents.
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
    auto d = GdiLookupRegion(dest);
    auto a = GdiLookupRegion(src1);
    if (!d || !a)
        return RGN_ERROR;
    // The result is built apart from dest, because dest may be the same region as one of the
    // sources.
    QRegion result;
    if (mode == RGN_COPY) {
        result = a->region;
    } else {
        // The second source is looked up only for modes that need it, so RGN_COPY works with a
        // null src2.
        auto b = GdiLookupRegion(src2);
        if (!b)
            return RGN_ERROR;
        switch (mode) {
        case RGN_AND:
            result = a->region & b->region;
            break;
        case RGN_OR:
            result = a->region | b->region;
            break;
        case RGN_XOR:
            result = a->region ^ b->region;
            break;
        case RGN_DIFF:
            result = a->region - b->region;
            break;
        default:
            return RGN_ERROR;
        }
    }
    d->region = result;
    return RegionType(result);
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
    auto r = GdiLookupRegion(region);
    if (!r)
        return FALSE;
    QRect rect = RectOf(left, top, right, bottom);
    // Changes the existing object in place, so the handle stays the same and other holders of the
    // object see the new shape.
    r->region = rect.isEmpty() ? QRegion() : QRegion(rect);
    return TRUE;
}

int OffsetRgn(HRGN region, int dx, int dy) {
    auto r = GdiLookupRegion(region);
    if (!r)
        return RGN_ERROR;
    r->region.translate(dx, dy);
    return RegionType(r->region);
}

int GetRgnBox(HRGN region, RECT* rect) {
    auto r = GdiLookupRegion(region);
    if (!r || !rect)
        return RGN_ERROR;
    QRect b = r->region.boundingRect();
    // An empty region is reported as all zeros. Otherwise the + 1 turns Qt's inclusive edges back
    // into GDI's exclusive ones.
    if (r->region.isEmpty())
        *rect = RECT{0, 0, 0, 0};
    else
        *rect = RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    return RegionType(r->region);
}

BOOL PtInRegion(HRGN region, int x, int y) {
    auto r = GdiLookupRegion(region);
    return r && r->region.contains(QPoint(x, y)) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN region, const RECT* rect) {
    auto r = GdiLookupRegion(region);
    if (!r || !rect)
        return FALSE;
    QRect q = RectOf(rect->left, rect->top, rect->right, rect->bottom);
    // An empty test rectangle touches nothing, so it answers FALSE without asking the region.
    return !q.isEmpty() && r->region.intersects(q) ? TRUE : FALSE;
}

BOOL EqualRgn(HRGN a, HRGN b) {
    auto ra = GdiLookupRegion(a), rb = GdiLookupRegion(b);
    // Two handles that do not resolve are not equal: both have to name regions before their shapes
    // are compared.
    return ra && rb && ra->region == rb->region ? TRUE : FALSE;
}

// Returns the number of rectangles in the region even when it exceeds maxRects, so a call without
// a buffer tells how much room to provide.
int GetRegionRects(HRGN region, RECT* rects, int maxRects) {
    auto r = GdiLookupRegion(region);
    if (!r)
        return 0;
    int n = 0;
    for (const QRect& q : r->region) {
        if (rects && n < maxRects)
            rects[n] = RECT{q.left(), q.top(), q.right() + 1, q.bottom() + 1};
        ++n;
    }
    return n;
}

// --- palettes ------------------------------------------------------------------------------

HPALETTE CreatePalette(const LOGPALETTE* lp) {
    // 0x300 is the one version GDI defines for logical palettes. An empty palette is refused as
    // well.
    if (!lp || lp->palVersion != 0x300 || lp->palNumEntries == 0)
        return nullptr;
    auto pal = std::make_shared<GdiPaletteData>();
    // The entries follow the structure in the caller's memory, which must really hold
    // palNumEntries of them.
    pal->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
    return static_cast<HPALETTE>(GdiRegister(pal));
}

// Without a buffer it returns the palette's total size and ignores start and count. Otherwise it
// returns how many entries were copied, which is less than count when the range runs past the end.
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
    auto pal = GdiLookupPalette(palette);
    if (!pal)
        return 0;
    UINT size = static_cast<UINT>(pal->entries.size());
    if (!entries)
        return size;
    if (start >= size)
        return 0;
    // Subtracting from the size cannot wrap because start is known to be smaller, whereas start +
    // count could overflow.
    UINT n = std::min(count, size - start);
    std::copy_n(pal->entries.begin() + start, n, entries);
    return n;
}

UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
    auto pal = GdiLookupPalette(palette);
    // The stock palette is shared by all its users, so it cannot be changed.
    if (!pal || pal->stock || !entries)
        return 0;
    UINT size = static_cast<UINT>(pal->entries.size());
    if (start >= size)
        return 0;
    UINT n = std::min(count, size - start);
    std::copy_n(entries, n, pal->entries.begin() + start);
    return n;
}

BOOL ResizePalette(HPALETTE palette, UINT count) {
    auto pal = GdiLookupPalette(palette);
    // Stock palettes, a size of zero and more than 1024 entries are refused. Refusing zero keeps a
    // palette from losing the entry 0 that ColorToRgb falls back to.
    if (!pal || pal->stock || count == 0 || count > 1024)
        return FALSE;
    pal->entries.resize(count);
    return TRUE;
}

// Searches by squared distance like NearestIndex; of equally near entries the lowest index wins.
// CLR_INVALID means there is no palette to search.
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color) {
    auto pal = GdiLookupPalette(palette);
    if (!pal || pal->entries.empty())
        return CLR_INVALID;
    // The colour may itself be a palette index, so it is resolved against this palette before it
    // is compared.
    QRgb c = ColorToRgb(color, pal.get());
    UINT best = 0;
    int bestD = 1 << 30;
    for (UINT i = 0; i < pal->entries.size(); ++i) {
        const PALETTEENTRY& e = pal->entries[i];
        int dr = e.peRed - qRed(c), dg = e.peGreen - qGreen(c), db = e.peBlue - qBlue(c);
        int d = dr * dr + dg * dg + db * db;
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

// --- stock objects -------------------------------------------------------------------------

namespace {

// Builds the data for one stock id and returns null for numbers without an object. It neither
// registers nor marks the result; GdiStock does both.
std::shared_ptr<GdiObjectData> MakeStock(int id) {
    auto brush = [](COLORREF c, UINT style = BS_SOLID) {
        auto b = std::make_shared<GdiBrushData>();
        b->style = style;
        b->color = c;
        return b;
    };
    auto pen = [](COLORREF c, UINT style = PS_SOLID) {
        auto p = std::make_shared<GdiPenData>();
        p->style = style;
        p->width = 0;
        p->color = c;
        return p;
    };
    auto font = [](LONG height, LONG weight, const char16_t* face, BYTE pitch) {
        auto f = std::make_shared<GdiFontData>();
        f->font.lfHeight = height;
        f->font.lfWeight = weight;
        f->font.lfPitchAndFamily = pitch;
        f->font.lfQuality = DEFAULT_QUALITY;
        for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i)
            f->font.lfFaceName[i] = face[i];
        // Set on stock fonts and not by CreateFontIndirectW, so the two can be told apart later.
        f->stockDevice = true;
        return f;
    };
    switch (id) {
    case WHITE_BRUSH:
        return brush(RGB(255, 255, 255));
    case LTGRAY_BRUSH:
        return brush(RGB(192, 192, 192));
    case GRAY_BRUSH:
        return brush(RGB(128, 128, 128));
    case DKGRAY_BRUSH:
        return brush(RGB(64, 64, 64));
    case BLACK_BRUSH:
        return brush(RGB(0, 0, 0));
    case NULL_BRUSH:
        return brush(0, BS_NULL);
    case WHITE_PEN:
        return pen(RGB(255, 255, 255));
    case BLACK_PEN:
        return pen(RGB(0, 0, 0));
    case NULL_PEN:
        return pen(0, PS_NULL);
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT:
        return font(16, FW_NORMAL, u"Courier", FIXED_PITCH | FF_MODERN);
    case ANSI_VAR_FONT:
        return font(13, FW_NORMAL, u"MS Sans Serif", VARIABLE_PITCH | FF_SWISS);
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
        return font(16, FW_BOLD, u"System", VARIABLE_PITCH | FF_SWISS);
    case DEFAULT_GUI_FONT:
        // A negative height asks for the character height, whereas the positive ones above mean
        // the cell height with internal leading.
        return font(-11, FW_NORMAL, u"MS Shell Dlg", VARIABLE_PITCH | FF_SWISS);
    case DEFAULT_PALETTE: {
        auto p = std::make_shared<GdiPaletteData>();
        p->entries = DefaultPaletteEntries();
        return p;
    }
    case DC_BRUSH: {
        auto b = brush(RGB(255, 255, 255));
        // The flag separates this brush from WHITE_BRUSH, which has the same style and colour.
        b->dcBrush = true;
        return b;
    }
    case DC_PEN: {
        auto p = pen(RGB(0, 0, 0));
        p->dcPen = true;
        return p;
    }
    default:
        return nullptr;
    }
}

// Filled on demand and guarded by its own mutex. The array index is the stock id itself, so its
// length has to stay in step with the bound checked in GdiStock.
struct StockTable {
    std::mutex mutex;
    std::shared_ptr<GdiObjectData> objects[20];
    std::shared_ptr<GdiBitmapData> defaultBitmap;
};

// Deliberately never freed, like the handle table, so stock objects can still be used during exit.
StockTable& Stock() {
    static StockTable* table = new StockTable;
    return *table;
}

} // namespace

// Returns the one shared object for an id and makes it on the first call. GdiRegister takes the
// handle table's mutex while the stock mutex is held, so code holding the table's mutex must not
// come here, or two threads could block each other.
std::shared_ptr<GdiObjectData> GdiStock(int id) {
    if (id < 0 || id >= 20)
        return nullptr;
    StockTable& s = Stock();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.objects[id]) {
        auto object = MakeStock(id);
        if (!object)
            return nullptr;
        // Marked before registration, so the object is not reachable through a handle while
        // DeleteObject would still remove it.
        object->stock = true;
        GdiRegister(object);
        s.objects[id] = object;
    }
    return s.objects[id];
}

// The 1 x 1 monochrome bitmap, shared and marked as stock. It has a handle but no stock id, so
// GetStockObject does not return it.
std::shared_ptr<GdiBitmapData> GdiDefaultBitmap() {
    StockTable& s = Stock();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.defaultBitmap) {
        auto bm = NewBitmap(1, 1, true);
        bm->stock = true;
        GdiRegister(bm);
        s.defaultBitmap = bm;
    }
    return s.defaultBitmap;
}

// The object is cached, so repeated calls give the same handle. Unknown ids give null.
HGDIOBJ GetStockObject(int id) {
    auto object = GdiStock(id);
    return object ? object->handle : nullptr;
}

// --- descriptions --------------------------------------------------------------------------

int GetObjectW(HGDIOBJ handle, int size, void* buffer) {
    auto object = GdiLookup(handle);
    if (!object)
        return 0;
    // Common answer for all types: the needed size without a buffer, otherwise as many bytes as
    // fit. A short buffer receives the front part of the structure and the count says how much.
    auto give = [&](const void* data, int bytes) {
        if (!buffer)
            return bytes;
        int n = std::min(size, bytes);
        if (n <= 0)
            return 0;
        std::memcpy(buffer, data, static_cast<std::size_t>(n));
        return n;
    };
    switch (object->type) {
    case OBJ_PEN: {
        auto* p = static_cast<GdiPenData*>(object.get());
        // Extended pens answer with a different, larger structure, so callers should ask for the
        // size first.
        if (p->extended) {
            EXTLOGPEN e;
            e.elpPenStyle = p->style;
            e.elpWidth = static_cast<DWORD>(p->width);
            e.elpBrushStyle = p->brushStyle;
            e.elpColor = p->color;
            e.elpHatch = p->hatch;
            return give(&e, sizeof e);
        }
        LOGPEN lp;
        lp.lopnStyle = p->style;
        lp.lopnWidth = POINT{p->width, 0};
        lp.lopnColor = p->color;
        return give(&lp, sizeof lp);
    }
    case OBJ_BRUSH: {
        auto* b = static_cast<GdiBrushData*>(object.get());
        LOGBRUSH lb;
        lb.lbStyle = b->style;
        lb.lbColor = b->color;
        // The field's meaning follows the style: a hatch number, the handle of the bitmap the
        // pattern was taken from, or 0.
        lb.lbHatch = b->style == BS_HATCHED   ? static_cast<ULONG_PTR>(b->hatch)
                     : b->style == BS_PATTERN ? reinterpret_cast<ULONG_PTR>(b->patternBitmap)
                                              : 0;
        return give(&lb, sizeof lb);
    }
    case OBJ_FONT:
        return give(&static_cast<GdiFontData*>(object.get())->font, sizeof(LOGFONTW));
    case OBJ_BITMAP: {
        auto* bm = static_cast<GdiBitmapData*>(object.get());
        DIBSECTION ds;
        ds.dsBm.bmWidth = bm->Width();
        ds.dsBm.bmHeight = bm->Height();
        ds.dsBm.bmPlanes = 1;
        if (bm->dibSection) {
            ds.dsBm.bmBitsPixel = bm->dibHeader.biBitCount;
            ds.dsBm.bmWidthBytes = bm->DibStride();
            // This is the same address CreateDIBSection handed out, and it stays valid as long as
            // the bitmap lives.
            ds.dsBm.bmBits = bm->dibBits.data();
            ds.dsBmih = bm->dibHeader;
            std::memcpy(ds.dsBitfields, bm->dibMasks, sizeof ds.dsBitfields);
            // The full DIBSECTION goes only to a buffer that can hold it. A smaller buffer, or a
            // size query, gets the plain BITMAP, so a query never reveals the larger form.
            if (buffer && size >= static_cast<int>(sizeof(DIBSECTION)))
                return give(&ds, sizeof ds);
        } else {
            ds.dsBm.bmBitsPixel = bm->mono ? 1 : 32;
            ds.dsBm.bmWidthBytes = DdbRowBytes(bm->Width(), ds.dsBm.bmBitsPixel);
        }
        return give(&ds.dsBm, sizeof(BITMAP));
    }
    case OBJ_PAL: {
        // A palette answers with its entry count as a WORD; the entries themselves come from
        // GetPaletteEntries.
        WORD n = static_cast<WORD>(static_cast<GdiPaletteData*>(object.get())->entries.size());
        return give(&n, sizeof n);
    }
    default:
        return 0;
    }
}

BOOL GdiFlush() {
    // Drawing is immediate; only DIB sections held by DCs need their memory brought up
    // to date, which the DCs do on request.
    DeviceContext::FlushAllDibSections();
    return TRUE;
}
